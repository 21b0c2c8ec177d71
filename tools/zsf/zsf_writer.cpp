/*
 * Serialises a scene description into one byte stream, models first, then the scene header, the
 * camera and the items. Box, Ground and Linear build the geometry and key channels that callers
 * place in a Scene; Bytes walks that Scene and appends its fields to an Out, using PutItem for the
 * camera and the items alike. Count fields go through Count, so a forced value changes only the
 * number written, not the amount of data that follows. WriteFile saves the result of Bytes.
 */
#include "tools/zsf/zsf_writer.h"

#include <cstdio>
#include <cstring>

namespace zsfwriter {
namespace {

class Out {
 public:
  // Copies the value as it lies in memory, so the byte order is the host's and the field's width
  // is that of the argument's type: changing a member's type changes the file layout.
  template <typename T>
  void Put(T value) {
    uint8_t b[sizeof(T)];
    std::memcpy(b, &value, sizeof(T));
    bytes.insert(bytes.end(), b, b + sizeof(T));
  }
  // 64 bytes: the name's first 64 bytes, zero-padded (a name of 64 or more has no terminator).
  void Name(const std::string& name) {
    char field[64] = {};
    std::memcpy(field, name.data(), name.size() < 64 ? name.size() : 64);
    bytes.insert(bytes.end(), field, field + 64);
  }
  // Exactly size bytes come out: longer text is cut and shorter text is filled with zeros, so a
  // replaced magic cannot shift what follows.
  void Raw(const std::string& text, size_t size) {
    for (size_t i = 0; i < size; ++i) bytes.push_back(i < text.size() ? text[i] : 0);
  }
  std::vector<uint8_t> bytes;
};

int32_t Count(const std::optional<int32_t>& field, size_t size) {
  return field ? *field : static_cast<int32_t>(size);
}

// The part before the channels takes 92 bytes, a channel 12 and a key 36, so an item with nine
// empty channels takes 200.
void PutItem(Out* out, const Item& item) {
  out->Put(item.kind);
  out->Name(item.name);
  for (uint32_t k : item.kept) out->Put(k);
  out->Put(item.parentKind);
  out->Put(item.parentNumber);
  for (const Channel& c : item.channels) {
    out->Put(Count(c.keyCountField, c.keys.size()));
    out->Put(c.pre);
    out->Put(c.post);
    for (const Key& k : c.keys) {
      out->Put(k.shape);
      out->Put(k.time);
      out->Put(k.value);
      for (float p : k.p) out->Put(p);
    }
  }
}

}  // namespace

Layer Box(const float min[3], const float max[3], uint32_t diffuse, const std::string& texture) {
  Layer layer;
  std::memcpy(layer.boxMin, min, sizeof layer.boxMin);
  std::memcpy(layer.boxMax, max, sizeof layer.boxMax);
  // Each face: its four corners clockwise seen from outside, as (x, y, z) picks of min / max.
  const float x[2] = {min[0], max[0]}, y[2] = {min[1], max[1]}, z[2] = {min[2], max[2]};
  // The corner order fixes both the winding and the texture corners, since uv is indexed by the
  // same c. On the four side faces corners 1 and 2 are the upper ones and get v = 0. Swapping min
  // and max on a single axis would turn the faces inward.
  const int faces[6][4][3] = {
      {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}},  // z min, seen from -z
      {{1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {0, 0, 1}},  // z max
      {{0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {0, 0, 0}},  // x min
      {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}},  // x max
      {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}},  // y max
      {{0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {1, 0, 1}},  // y min
  };
  const float uv[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
  for (const auto& face : faces) {
    // Faces share no vertices because a corner needs different texture coordinates on each. The
    // third face starts at vertex 8, so its indices are 8, 9, 10, 8, 10, 11.
    const uint16_t first = static_cast<uint16_t>(layer.vertices.size());
    for (int c = 0; c < 4; ++c)
      layer.vertices.push_back(
          {x[face[c][0]], y[face[c][1]], z[face[c][2]], diffuse, uv[c][0], uv[c][1]});
    for (uint16_t i : {0, 1, 2, 0, 2, 3}) layer.indices.push_back(static_cast<uint16_t>(first + i));
  }
  // Added after the loop, when the index count has reached its final 36.
  layer.surfaces.push_back({texture, 0, static_cast<int32_t>(layer.indices.size())});
  return layer;
}

Layer Ground(float x0, float z0, float x1, float z1, float height, uint32_t diffuse,
             const std::string& texture) {
  Layer layer;
  // The bounding box is flat, with height as both its lowest and highest y. Pass x0 < x1 and z0 <
  // z1: reversing one pair would make the quad face down.
  layer.boxMin[0] = x0, layer.boxMin[1] = height, layer.boxMin[2] = z0;
  layer.boxMax[0] = x1, layer.boxMax[1] = height, layer.boxMax[2] = z1;
  layer.vertices = {{x0, height, z0, diffuse, 0, 0},
                    {x0, height, z1, diffuse, 0, 1},
                    {x1, height, z1, diffuse, 1, 1},
                    {x1, height, z0, diffuse, 1, 0}};
  layer.indices = {0, 1, 2, 0, 2, 3};
  layer.surfaces.push_back({texture, 0, 6});
  return layer;
}

Channel Linear(const std::vector<std::pair<float, float>>& keys, int32_t pre, int32_t post) {
  Channel c;
  c.pre = pre;
  c.post = post;
  // Keys stay in the order given, without sorting, and take the shape a new Key starts with, 3.
  for (const auto& [time, value] : keys) {
    Key k;
    k.time = time;
    k.value = value;
    c.keys.push_back(k);
  }
  return c;
}

std::vector<uint8_t> Bytes(const Scene& scene) {
  Out out;
  out.Raw(scene.modelMagic, 4);
  out.Put(Count(scene.modelCountField, scene.models.size()));
  for (const Model& m : scene.models) {
    out.Name(m.name);
    out.Put(Count(m.layerCountField, m.layers.size()));
    for (const Layer& l : m.layers) {
      for (float f : l.boxMin) out.Put(f);
      for (float f : l.boxMax) out.Put(f);
      // The index count is written before the vertex count, although the vertices themselves come
      // before the indices. A layer from Box takes 36 + 576 + 72 + 72 = 756 bytes.
      out.Put(Count(l.indexCountField, l.indices.size()));
      out.Put(Count(l.vertexCountField, l.vertices.size()));
      out.Put(Count(l.surfaceCountField, l.surfaces.size()));
      for (const Vertex& v : l.vertices) {
        out.Put(v.x), out.Put(v.y), out.Put(v.z);
        out.Put(v.diffuse);
        out.Put(v.u), out.Put(v.v);
      }
      for (uint16_t i : l.indices) out.Put(i);
      for (const Surface& s : l.surfaces) {
        out.Name(s.texture);
        out.Put(s.firstIndex);
        out.Put(s.indexCount);
      }
    }
  }
  out.Raw(scene.sceneMagic, 4);
  out.Put(scene.version);
  out.Put(int32_t{0}), out.Put(int32_t{0});
  out.Name(scene.name);
  out.Put(scene.firstFrame), out.Put(scene.lastFrame);
  out.Put(scene.frameValueA), out.Put(scene.frameValueB);
  // The camera is not counted here, though it is written as an item ahead of the others.
  out.Put(Count(scene.itemCountField, scene.items.size()));
  out.Put(scene.aspect), out.Put(scene.fovA), out.Put(scene.fovB);
  PutItem(&out, scene.camera);
  for (const Item& item : scene.items) PutItem(&out, item);
  return out.bytes;
}

bool WriteFile(const std::string& path, const Scene& scene, size_t truncateTo) {
  const std::vector<uint8_t> bytes = Bytes(scene);
  const size_t n = truncateTo < bytes.size() ? truncateTo : bytes.size();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  // Compared with n rather than the full size, so a deliberately shortened file still counts as
  // success.
  const bool ok = std::fwrite(bytes.data(), 1, n, f) == n;
  return std::fclose(f) == 0 && ok;
}

}  // namespace zsfwriter
