// Writes ZSF scene files for test fixtures and the demo data: a model part (models, layers with
// box, vertices, indices and textured surfaces) and a scene part (header, camera item, items
// with nine key channels and parents). Every count field can be overridden and the magics and
// version replaced, and a file can be cut short, so that the loader's failure paths can be
// reached: names of 64 bytes or more are stored without their terminator, indices and ranges
// are written as given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zsfwriter {

struct Vertex {
  float x = 0, y = 0, z = 0;
  uint32_t diffuse = 0xFFFFFFFFu;
  float u = 0, v = 0;
};

struct Surface {
  std::string texture;
  int32_t firstIndex = 0;
  int32_t indexCount = 0;
};

struct Layer {
  float boxMin[3] = {};
  float boxMax[3] = {};
  std::vector<Vertex> vertices;
  std::vector<uint16_t> indices;
  std::vector<Surface> surfaces;
  // Count fields as written; unset: the sizes of the vectors.
  std::optional<int32_t> indexCountField, vertexCountField, surfaceCountField;
};

struct Model {
  std::string name;
  std::vector<Layer> layers;
  std::optional<int32_t> layerCountField;
};

struct Key {
  int32_t shape = 3;
  float time = 0;
  float value = 0;
  float p[6] = {};
};

struct Channel {
  int32_t pre = 1;
  int32_t post = 1;
  std::vector<Key> keys;
  std::optional<int32_t> keyCountField;
};

struct Item {
  int32_t kind = 1;
  std::string name;
  uint32_t kept[4] = {};
  int32_t parentKind = 0;
  int32_t parentNumber = -1;
  // Position x, y, z; rotation about y, x, z (engine angles); scale x, y, z.
  Channel channels[9];
};

struct Scene {
  std::vector<Model> models;
  std::string name = "scene";
  int32_t firstFrame = 0, lastFrame = 100;
  int32_t frameValueA = 0, frameValueB = 0;
  float aspect = 4.0f / 3.0f;
  float fovA = 0.0f;
  float fovB = 1.0471976f;  // 60 degrees
  Item camera;
  std::vector<Item> items;
  // Fault knobs.
  std::string modelMagic{"ZMD\0", 4};
  std::string sceneMagic{"ZSD\0", 4};
  uint32_t version = 0x10000;
  std::optional<int32_t> modelCountField, itemCountField;
};

// A box from min to max, twelve triangles facing outward, every vertex of one colour, texture
// coordinates 0 / 1 at the corners of each face; one surface of all its indices.
Layer Box(const float min[3], const float max[3], uint32_t diffuse, const std::string& texture);
// A quad in the plane y = height from (x0, z0) to (x1, z1), facing up, u along x, v along z.
Layer Ground(float x0, float z0, float x1, float z1, float height, uint32_t diffuse,
             const std::string& texture);
// A channel of linear keys (time, value).
Channel Linear(const std::vector<std::pair<float, float>>& keys, int32_t pre = 1, int32_t post = 1);

std::vector<uint8_t> Bytes(const Scene& scene);
// Writes Bytes(scene), or only its first truncateTo bytes when that is smaller.
bool WriteFile(const std::string& path, const Scene& scene, size_t truncateTo = SIZE_MAX);

}  // namespace zsfwriter
