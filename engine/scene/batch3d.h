// What the particle and 3D primitive batches share: the world-space vertex, and the store of a
// batch (dynamic vertex buffer in the default pool plus its system-memory mirror) with its
// creation and release log lines, device-loss handling and the draw of the queue.
#pragma once

#include <cstdint>

#include "platform/d3d8.h"

class VornTexture;

// World-space vertex (FVF 0x142): position, ARGB colour, one texture coordinate pair.
struct VornVertex3D {
  float x, y, z;
  uint32_t color;
  float u, v;
};
static_assert(sizeof(VornVertex3D) == 24);
constexpr DWORD kVornVertex3DFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

namespace vorn_scene {

class Batch3DStore {
 public:
  // The vertex buffer and the mirror for `bytes` of vertices; the caller logs its own opening.
  // Then the blend name and the closing part of the line with the batch's figures; the bytes
  // count as video memory unless vertices are processed in software.
  void Create(uint32_t bytes, uint32_t blend, int32_t maxPolygon, uint32_t maxVertex,
              uint32_t kbytes);
  // The release line ("● Release<name>  / ID ..."), then the mirror and buffer go.
  void Destroy(const char* name, const void* id);
  void OnLostDevice();
  void OnResetDevice();

  uint8_t* Mirror() { return mirror_; }
  const uint8_t* Mirror() const { return mirror_; }
  uint32_t Bytes() const { return bytes_; }
  IDirect3DVertexBuffer8* Buffer() const { return buffer_; }

  // The first `used` bytes of the mirror into the buffer (discarding it); a failed lock skips
  // the copy.
  void Upload(uint32_t used);
  // Binds the buffer and draws `count` primitives in the blend (Sub through the effect's
  // subtractive pass), adding them to the polygon count.
  void Draw(D3DPRIMITIVETYPE type, uint32_t count, uint32_t blend);

 private:
  IDirect3DVertexBuffer8* buffer_ = nullptr;
  uint8_t* mirror_ = nullptr;
  uint32_t bytes_ = 0;
  int32_t countedBytes_ = 0;
};

// A batch's texture coordinate for a texel position: texel x 1 / size (0 without a texture).
float TexU(VornTexture* texture, float texel);
float TexV(VornTexture* texture, float texel);

}  // namespace vorn_scene
