// Particle batches: textured rectangles placed in world space, each turned to face the current
// camera, queued during a frame and drawn with one call under the current view and projection.
#pragma once

#include <cstdint>

#include "engine/core/object.h"
#include "engine/core/vector.h"
#include "engine/scene/batch3d.h"

class VornTexture;
class VornPerticle;

// A batch for maxParticles particles (two triangles each), drawn in the VornBlendType blend.
// Null when memory runs out.
VornPerticle* CreatePerticle(uint32_t maxParticles, uint32_t blend);

class VornPerticle : public VornObject {
 public:
  // Module start and stop (with the graphics device).
  static uint32_t Initialize();
  static void Finalize();
  // Device loss: every batch drops its vertex buffer (before the reset); after it, every batch
  // creates it again, empty (the mirror keeps the queue).
  static void OnLostDeviceAll();
  static void OnResetDeviceAll();
  static void RenderingAll();
  static VornObjectList& List();

  ~VornPerticle() override;

  // Appends one triangle; false when the batch is full.
  virtual bool AddTriangle(const VornVertex3D v[3]);
  // Turns four corners given in the particle's plane into world positions facing the current
  // camera position, around `position`. A particle on the camera position has no direction:
  // the corners are left as they are (and Set queues nothing).
  virtual bool Billboard(VornVector corners[4], const VornVector* position);
  virtual void OnLostDevice();
  virtual void OnResetDevice();
  // Null or an invalid texture leaves the batch untextured.
  virtual void SetTexture(VornTexture* texture);
  // Queues a particle centred at (x, y, z); source is the texture rectangle in texels (read only
  // with a texture). Always true, also when the batch is full.
  virtual bool Set(float x, float y, float z, float width, float height, const int32_t source[4],
                   uint32_t argb);
  // The same turned in its own plane by an engine angle.
  virtual bool SetRotate(float x, float y, float z, float width, float height,
                         const int32_t source[4], uint32_t argb, uint32_t angle);
  virtual void ResetBuffer();
  // Draws the queue with the world transform reset; the queue stays.
  virtual void Rendering();

  uint32_t GetCount() const { return count_; }
  uint32_t GetMaxTriangles() const { return maxTriangles_; }
  const VornVertex3D* GetVertices() const {
    return reinterpret_cast<const VornVertex3D*>(store_.Mirror());
  }

 private:
  friend VornPerticle* CreatePerticle(uint32_t, uint32_t);
  VornPerticle();
  bool Queue(float x, float y, float z, float width, float height, const int32_t source[4],
             uint32_t argb, bool rotate, uint32_t angle);

  VornTexture* texture_ = nullptr;
  uint32_t blend_ = 0;
  uint32_t count_ = 0;
  uint32_t maxTriangles_ = 0;
  uint32_t used_ = 0;
  vorn_scene::Batch3DStore store_;
};
