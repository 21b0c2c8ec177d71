// The ZSF scene file reader: walks the model part (models, layers with their vertices, indices
// and surfaces) and the scene part (header, camera item, items with nine channels each) in file
// order and hands every record to a sink. Every read and count is checked against the bytes
// left in the file, indices against the layer's vertex count, surface ranges against its
// indices, and names must end within their 64 bytes. It touches no device, so it can be tested
// and fuzzed alone.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/scene/scene_item.h"

namespace vornzsf {

constexpr int kNameSize = 64;
constexpr uint32_t kVersion = 0x10000;
constexpr int kVertexSize = 24;

struct LayerHeader {
  float boxMin[3];
  float boxMax[3];
  int32_t indexCount;
  int32_t vertexCount;
  int32_t surfaceCount;
};

struct Surface {
  char texture[kNameSize];
  int32_t firstIndex;
  int32_t indexCount;
};

struct SceneHeader {
  char name[kNameSize];
  int32_t firstFrame;
  int32_t lastFrame;
  int32_t frameValueA;
  int32_t frameValueB;
  int32_t itemCount;
  float aspect;
  float fovA;
  float fovB;
};

struct Item {
  int32_t kind;
  char name[kNameSize];
  uint32_t kept[4];
  int32_t parentKind;
  int32_t parentNumber;
};

struct ChannelHeader {
  int32_t keyCount;
  int32_t preBehaviour;
  int32_t postBehaviour;
};

// Where a walk stopped.
enum class Result {
  kComplete,
  kBadModelMagic,  // the file header's magic is not "ZMD"
  kBadSceneMagic,  // the scene file header's magic is not "ZSD"
  kBadVersion,     // the scene part is not of version 0x10000
  kDamaged,        // a short read, a count the file cannot hold, or a record out of range
};

// Receives the records in file order. Every pointer is valid only during the call.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual void Models(int32_t count) = 0;
  virtual void Model(const char* name, int32_t layerCount) = 0;
  // Before the layer header is read.
  virtual void LayerStart() = 0;
  virtual void LayerHeaderRead(const LayerHeader& header) = 0;
  // The layer's vertices (vertexCount x 24 bytes) and indices, all of them below vertexCount.
  virtual void LayerData(const LayerHeader& header, const void* vertices,
                         const uint16_t* indices) = 0;
  virtual void SurfacesStart() = 0;
  virtual void SurfaceRead(const Surface& surface) = 0;
  virtual void SurfacesEnd() = 0;
  virtual void ModelEnd() = 0;
  virtual void ModelsEnd() = 0;
  virtual void SceneHeaderRead(const SceneHeader& header) = 0;
  // index -1 is the camera item, then 0 .. itemCount - 1.
  virtual void ItemRead(int32_t index, const Item& item) = 0;
  // The channel's keys, in file order (count may be 0).
  virtual void ChannelRead(int32_t index, int channel, const ChannelHeader& header,
                           const VornSceneKey* keys) = 0;
};

// Reads the file from its current position; `size` is the number of bytes it holds from there.
Result Walk(std::FILE* f, int64_t size, Sink* sink);

}  // namespace vornzsf
