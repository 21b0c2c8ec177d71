// 3D primitive batches: points, lines or triangles of world-space vertices queued during a frame
// and drawn with one call through the batch's own world matrix, built from its orientation
// basis. Shapes: quads, triangles, lines, points and ribbons along a row of points.
#pragma once

#include <cstdint>

#include "engine/core/matrix.h"
#include "engine/core/object.h"
#include "engine/core/vector.h"
#include "engine/scene/batch3d.h"

class VornTexture;
class VornPrimitive3D;

// Vertices per primitive of a batch.
enum VornPrimitive3DKind : uint32_t {
  kVornPrimitive3DPoints = 1,
  kVornPrimitive3DLines = 2,
  kVornPrimitive3DTriangles = 3,
};

// A batch of maxPrimitives primitives of the kind, drawn in the VornBlendType blend. Null when
// memory runs out or the kind is unknown.
VornPrimitive3D* CreatePrimitive3D(uint32_t maxPrimitives, uint32_t blend,
                                   VornPrimitive3DKind kind = kVornPrimitive3DTriangles);

class VornPrimitive3D : public VornObject {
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

  ~VornPrimitive3D() override;

  // Queues one primitive of n vertices after adding the screen offset to x and y of the
  // caller's vertices (aligning pixels under a one-to-one orthographic camera). False when the
  // batch is full or n is not the batch's vertices per primitive.
  virtual bool PushPrimitive(VornVertex3D* v, uint32_t n);
  virtual void OnLostDevice();
  virtual void OnResetDevice();
  virtual void ResetBuffer();
  // Draws the queue through the world matrix with the render states in force; the queue stays.
  virtual void Rendering();
  // Null or an invalid texture keeps the current one.
  virtual void SetTexture(VornTexture* texture);
  // Ribbons along n points in the planes of the mode (0: XY, YZ, XZ; 1: YZ, XZ; 2: XZ; others:
  // none), each point with its half width, engine angle and colour; source is the texture
  // rectangle in texels (read only with a texture). False on a batch that is not of triangles.
  virtual bool PushStrip(uint32_t mode, const VornVertex3D* points, const float* halfWidths,
                         const uint32_t* angles, const uint32_t* colors, const int32_t source[4],
                         uint32_t n);
  // The vertices carry u and v in texels. False on a batch of another kind.
  virtual bool PushQuad(const VornVertex3D p[4]);
  virtual bool PushTriangle(const VornVertex3D p[3]);
  virtual bool PushLine(const VornVertex3D p[2]);
  virtual bool PushPoint(const VornVertex3D p[1]);
  virtual void ResetPose();
  // World matrix from the basis (axes normalised in place; an axis of length 0 stays as it is).
  virtual void UpdateMatrix();
  virtual void Yaw(uint32_t angle);
  virtual void Pitch(uint32_t angle);
  virtual void Roll(uint32_t angle);
  virtual void RotateX(uint32_t angle);
  virtual void RotateY(uint32_t angle);
  virtual void RotateZ(uint32_t angle);
  virtual void Translate(float dx, float dy, float dz);

  uint32_t GetCount() const { return count_; }
  uint32_t GetMaxPrimitives() const { return maxPrimitives_; }
  const VornVertex3D* GetVertices() const {
    return reinterpret_cast<const VornVertex3D*>(store_.Mirror());
  }
  const VornMatrix& GetWorld() const { return world_; }

 private:
  friend VornPrimitive3D* CreatePrimitive3D(uint32_t, uint32_t, VornPrimitive3DKind);
  VornPrimitive3D();
  // Copies of the vertices with u and v in texture space, pushed as one primitive.
  bool PushShape(const VornVertex3D* p, uint32_t n, VornPrimitive3DKind kind);

  VornTexture* texture_ = nullptr;
  uint32_t blend_ = 0;
  uint32_t count_ = 0;
  uint32_t maxPrimitives_ = 0;
  uint32_t used_ = 0;
  uint32_t perPrimitive_ = 3;
  VornVector front_{0.0f, 0.0f, 1.0f};
  VornVector up_{0.0f, 1.0f, 0.0f};
  VornVector right_{1.0f, 0.0f, 0.0f};
  VornVector position_{0.0f, 0.0f, 0.0f};
  VornMatrix world_;
  vorn_scene::Batch3DStore store_;
};
