// VornListSprite: textured bands. Each band runs through a fixed number of sections (centre,
// depth, half width, angle, colour); every section becomes a pair of vertices across the band
// and a band is drawn as one triangle strip, the texture's source rectangle stretched across
// its width (u) and along its length (v). Bands are written straight into the dynamic vertex
// buffer, each into its own range locked with D3DLOCK_NOOVERWRITE.
//
// A batch whose buffer could not be created, or made with fewer than two sections, logs the
// failure at creation and refuses every band. After a device reset a batch starts empty.
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/core/object.h"
#include "engine/core/system.h"
#include "engine/sprite/primitive.h"

class VornTexture;

class VornListSprite : public VornObject {
 public:
  // Module start and stop (with the graphics device).
  static uint32_t Initialize();
  static void Finalize();
  static VornObjectList& List();
  // Device loss: every batch drops its vertex buffer (before the reset) / creates it again.
  static void OnLostDeviceAll();
  static void OnResetDeviceAll();
  // Rendering of every batch, from the head of the list (the newest first).
  static void RenderingAll();

  ~VornListSprite() override;

  virtual void OnLostDevice();
  virtual void OnResetDevice();
  // Releases the texture held; a valid texture is then taken, null or invalid leaves none.
  virtual void SetTexture(VornTexture* texture);
  // One band: one entry a section in each array (angles in their low 16 bits); source in
  // texels (left, top, right, bottom). 1 when added; 0 when full, when the lock fails or the
  // batch is broken.
  virtual uint32_t Set(const float* x, const float* y, const float* z, const float* halfWidth,
                       const uint32_t* angle, const uint32_t* colour, const int32_t source[4]);
  // Draws every band (one strip each); an empty batch touches no device state.
  virtual void Rendering();
  virtual void ResetBuffer();

  VornTexture* GetTexture() const { return texture_; }
  uint32_t GetCount() const { return count_; }
  uint32_t GetMaxBands() const { return maxBands_; }
  uint32_t IsBroken() const { return broken_; }

 private:
  friend VornListSprite* CreateListSprite(uint32_t, uint32_t, uint32_t, VornProgressCallback);
  VornListSprite();
  HRESULT CreateBuffer();

  VornTexture* texture_;
  IDirect3DVertexBuffer8* vertexBuffer_;
  uint32_t blend_;
  uint32_t count_;
  uint32_t maxBands_;
  uint32_t sections_;
  uint32_t verticesPerBand_;
  uint32_t used_;
  uint32_t stride_;
  DWORD fvf_;
  uint32_t broken_;
};

// A batch of maxBands bands of `sections` sections in a VornBlendType; the callback (or null)
// is called with 0 before and after the buffer is made. Null when the byte count does not fit
// 32 bits or the object cannot be allocated.
VornListSprite* CreateListSprite(uint32_t maxBands, uint32_t sections, uint32_t blend,
                                 VornProgressCallback callback);
