// VornPrimitive: a batch of pre-transformed 2D points, lines or triangles in screen pixels, each
// queued at a depth from 0 to 65,535, drawn with one DrawPrimitive in queuing order or sorted
// from depth 65,535 down to 0 (65,536 buckets). A batch may carry one texture, pull its
// vertices toward a centre by depth (depth scaling) and zoom them about a point. No screen or
// texel offset is applied.
//
// All memory is set aside at creation: the default-pool dynamic vertex buffer, a system-memory
// mirror and one sort record per vertex slot (the last two in whole pages). Rendering does not
// empty the queue, only ResetBuffer does; a sorted flush consumes its bucket chains. At device
// loss only the vertex buffer goes. A batch whose buffer or pages could not be had logs the
// failure at creation and refuses all work.
//
// Main thread only. Files: primitive.cpp (module, creation, setters), primitive_queue.cpp
// (pushes, flush, drawing).
#pragma once

#include <cstdint>

#include "engine/core/object.h"
#include "platform/d3d8.h"

class VornTexture;

// The batch's vertex (FVF 0x144), also that of the list sprite batch.
struct VornPrimitiveVertex {
  float x, y, z, rhw;
  uint32_t colour;
  float u, v;
};
static_assert(sizeof(VornPrimitiveVertex) == 28);
constexpr DWORD kVornPrimitiveFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Input of the shape operations: screen pixels, ARGB, texture coordinates in texels.
struct VornPrimitivePoint {
  float x, y;
  uint32_t colour;
  float u, v;
};
static_assert(sizeof(VornPrimitivePoint) == 20);

struct VornPrimitiveSortRecord {
  VornPrimitiveVertex vertices[3];
  VornPrimitiveSortRecord* next;
};

// The forms of CreatePrimitive: the kind of primitive a batch holds.
enum VornPrimitiveKind : uint32_t {
  kVornPrimitivePoints = 0,
  kVornPrimitiveLines = 1,
  kVornPrimitiveTriangles = 2,
  // The second triangle form; the same as kVornPrimitiveTriangles.
  kVornPrimitiveTriangles2 = 3,
};

class VornPrimitive : public VornObject {
 public:
  static constexpr uint32_t kBuckets = 65536;

  // Module start and stop (with the graphics device).
  static uint32_t Initialize();
  static void Finalize();
  static VornObjectList& List();
  // Device loss: every batch drops its vertex buffer (before the reset) / creates it again.
  static void OnLostDeviceAll();
  static void OnResetDeviceAll();
  // Rendering of every batch, from the head of the list (the newest first).
  static void RenderingAll();

  // ReleasePrimitive.
  ~VornPrimitive() override;

  // Queues one primitive of n vertices at depth z after depth scaling and zoom (both written
  // into the caller's vertices). 1 when queued; 0 when full, when n is not the batch's vertices
  // per primitive, when z lies outside [0, 65536) or the batch is broken.
  virtual uint32_t PushPrimitive(VornPrimitiveVertex* vertices, float z, uint32_t n);
  // Writes the queue into the vertex buffer; the number of primitives written (0 without a
  // buffer or when the lock fails).
  virtual uint32_t UpdateBuffer(uint32_t verticesPerPrimitive);
  virtual void OnLostDevice();
  virtual void OnResetDevice();
  // A valid texture replaces the one held; null or an invalid one changes nothing.
  virtual void SetTexture(VornTexture* texture);
  // Draws the queue (between BeginScene and EndScene); an empty queue touches no device state.
  virtual void Rendering();
  virtual void SetScaling(float centreX, float centreY, float referenceZ, float strength);
  virtual void ResetScaling();
  virtual void SetZoom(float centreX, float centreY, float factor);
  virtual void ResetZoom();
  // The shapes: 0 when the depth lies outside [0, 65535], the shape does not fit the batch's
  // kind or the batch is broken; else 1, whether or not there was room. A quad is queued as
  // (p0, p1, p2) and (p2, p3, p0).
  virtual uint32_t PushQuad(const VornPrimitivePoint p[4], float z);
  virtual uint32_t PushTriangle(const VornPrimitivePoint p[3], float z);
  virtual uint32_t PushLine(const VornPrimitivePoint p[2], float z);
  virtual uint32_t PushPoint(const VornPrimitivePoint* p, float z);
  // Stores the flag and empties the queue.
  virtual void SetSortMode(uint32_t on);
  virtual void ResetBuffer();
  // Stored only; null clears it.
  virtual void SetClipRect(const int32_t* rect);

  VornTexture* GetTexture() const { return texture_; }
  uint32_t GetCount() const { return count_; }
  uint32_t GetMaxPrimitives() const { return maxPrimitives_; }
  uint32_t GetVerticesPerPrimitive() const { return perPrimitive_; }
  uint32_t IsBroken() const { return broken_; }

 private:
  friend VornPrimitive* CreatePrimitive(uint32_t, uint32_t, VornPrimitiveKind);
  VornPrimitive();

  HRESULT CreateBuffer();
  void ClearUsedBuckets();
  // The shapes' vertices: position, colour, z = depth / 65,536, rhw 1, u and v with a texture.
  uint32_t PushShape(const VornPrimitivePoint* p, const int* order, uint32_t n, float z,
                     uint32_t perPrimitive);

  VornTexture* texture_;
  IDirect3DVertexBuffer8* vertexBuffer_;
  uint32_t blend_;
  uint32_t count_;
  uint32_t maxPrimitives_;
  uint32_t used_;
  uint32_t perPrimitive_;
  float scaleCentreX_, scaleCentreY_, scaleReferenceZ_, scaleStrength_;
  uint32_t scalingOn_;
  float zoomCentreX_, zoomCentreY_, zoomFactor_;
  uint32_t zoomOn_;
  uint32_t sortOn_;
  uint32_t clipOn_;
  int32_t clipRect_[4];
  VornPrimitiveSortRecord* bucketHead_[kBuckets];
  VornPrimitiveSortRecord* records_;
  uint8_t* mirror_;
  // The range of buckets that hold chains not yet flushed (lowest > highest: none).
  uint32_t lowBucket_;
  uint32_t highBucket_;
  uint32_t broken_;
  int32_t countedBytes_;
};

// A batch of maxPrimitives primitives of the kind in a VornBlendType; null for an unknown kind,
// a size whose byte counts do not fit 32 bits, or when the object cannot be allocated.
VornPrimitive* CreatePrimitive(uint32_t maxPrimitives, uint32_t blend,
                               VornPrimitiveKind kind = kVornPrimitiveTriangles);
