// VornSprite: the engine's general 2D batch. It collects triangles of pre-transformed vertices
// with zero to four texture stages, can clip them to a rectangle, scale them by depth about a
// centre, zoom them about a point and order them by a 16-bit depth (65,536 buckets), and draws
// the whole queue with one DrawPrimitive from a dynamic vertex buffer.
//
// All memory is set aside at creation: the default-pool vertex buffer, a system-memory mirror of
// it and one sort record per triangle (the last two in whole pages). A queue is drawn by every
// Rendering until ResetBuffer empties it; a sorted flush consumes its bucket chains, so a second
// flush without new triangles draws nothing. At device loss only the vertex buffer goes.
//
// A batch whose buffer or pages could not be had at creation logs the failure and refuses all
// work (no triangle is queued, nothing is drawn).
//
// Main thread only. Files: sprite.cpp (module, creation, state), sprite_queue.cpp (AddTriangle,
// flush), sprite_draw.cpp (the drawing operations).
#pragma once

#include <cstdint>

#include "engine/core/object.h"
#include "engine/core/system.h"
#include "engine/graphics/geometry.h"
#include "engine/sprite/sprite_shapes.h"
#include "platform/d3d8.h"

class VornTexture;

struct VornSpriteSortRecord {
  VornSpriteVertex vertices[3];
  VornSpriteSortRecord* next;
};

class VornSprite : public VornObject {
 public:
  static constexpr uint32_t kMaxStages = 4;
  static constexpr uint32_t kBuckets = 65536;
  static constexpr DWORD kUsage = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;

  // Module start and stop (with the graphics device).
  static uint32_t Initialize();
  static void Finalize();
  static VornObjectList& List();
  // Device loss: every batch drops its vertex buffer (before the reset) / creates it again.
  static void OnLostDeviceAll();
  static void OnResetDeviceAll();
  // Rendering of every batch, from the head of the list.
  static void RenderingAll();
  // FVF and vertex size of a stage count (0 to 4).
  static DWORD FvfOf(uint32_t stages);
  static constexpr uint32_t VertexSizeOf(uint32_t stages) { return 20 + 8 * stages; }

  // ReleaseSprite.
  ~VornSprite() override;

  // Queues one triangle at depth z (0 to 65535 scale), transforming the three vertices in place:
  // depth scaling, zoom, screen offset, then clipping. 1 when queued; 0 when full, clipped away,
  // refused (a sorted depth outside [0, 65536)) or the batch is broken.
  virtual uint32_t AddTriangle(VornSpriteVertex v[3], float z);
  // Writes the queue into the vertex buffer; the number of triangles written (0 without a
  // buffer or when the lock fails).
  virtual uint32_t UpdateBuffer();
  virtual void OnLostDevice();
  virtual void OnResetDevice();
  // Stage 0 to 3; an invalid or null texture leaves the stage empty. Other stages are refused.
  virtual void SetTexture(VornTexture* texture, uint32_t stage);

  // Drawing operations: each returns 0 when z lies outside [0, 65535] (or stages above 4),
  // else 1, whether or not the batch took the triangles. Sources hold one rectangle a stage.
  virtual uint32_t DrawSquare(const VornRect* dest, float z, const VornRect* source,
                              const uint32_t* colours, uint32_t stages);
  virtual uint32_t DrawSquare(const VornRect* dest, float z, const VornRect* source,
                              uint32_t colour, uint32_t stages);
  virtual uint32_t DrawSquare(const RECT* dest, float z, const RECT* source,
                              const uint32_t* colours, uint32_t stages);
  virtual uint32_t DrawSquare(const RECT* dest, float z, const RECT* source, uint32_t colour,
                              uint32_t stages);
  // Turned in the screen plane about (pivotX, pivotY), relative to the destination's top-left.
  virtual uint32_t DrawSquareRotate(const VornRect* dest, float z, const VornRect* source,
                                    const uint32_t* colours, uint32_t angle, float pivotX,
                                    float pivotY, uint32_t stages);
  virtual uint32_t DrawSquareRotate(const VornRect* dest, float z, const VornRect* source,
                                    uint32_t colour, uint32_t angle, float pivotX, float pivotY,
                                    uint32_t stages);
  virtual uint32_t DrawSquareRotate(const RECT* dest, float z, const RECT* source,
                                    const uint32_t* colours, uint32_t angle, int32_t pivotX,
                                    int32_t pivotY, uint32_t stages);
  virtual uint32_t DrawSquareRotate(const RECT* dest, float z, const RECT* source, uint32_t colour,
                                    uint32_t angle, int32_t pivotX, int32_t pivotY,
                                    uint32_t stages);
  // Turned in 3D about its centre and drawn in perspective (perspective-correct texturing).
  virtual uint32_t DrawSquareRotateXYZ(const VornRect* dest, float z, const VornRect* source,
                                       const uint32_t* colours, int32_t angleX, int32_t angleY,
                                       int32_t angleZ, uint32_t stages);
  virtual uint32_t DrawSquareRotateXYZ(const VornRect* dest, float z, const VornRect* source,
                                       uint32_t colour, int32_t angleX, int32_t angleY,
                                       int32_t angleZ, uint32_t stages);
  virtual uint32_t DrawSquareRotateXYZ(const RECT* dest, float z, const RECT* source,
                                       const uint32_t* colours, int32_t angleX, int32_t angleY,
                                       int32_t angleZ, uint32_t stages);
  virtual uint32_t DrawSquareRotateXYZ(const RECT* dest, float z, const RECT* source,
                                       uint32_t colour, int32_t angleX, int32_t angleY,
                                       int32_t angleZ, uint32_t stages);
  // Four free corners, clockwise from the one that takes the source's top-left.
  virtual uint32_t DrawQuad(const VornPoint* corners, float z, const VornRect* source,
                            const uint32_t* colours, uint32_t stages);
  virtual uint32_t DrawQuad(const VornPoint* corners, float z, const VornRect* source,
                            uint32_t colour, uint32_t stages);
  virtual uint32_t DrawQuad(const int32_t corners[4][2], float z, const RECT* source,
                            const uint32_t* colours, uint32_t stages);
  virtual uint32_t DrawQuad(const int32_t corners[4][2], float z, const RECT* source,
                            uint32_t colour, uint32_t stages);
  // One band through n sections (centre, half width, angle, colour each), stage 0 textured.
  virtual uint32_t DrawBand(const VornPoint* centres, float z, const float* halfWidths,
                            const uint32_t* angles, const uint32_t* colours, const VornRect* source,
                            uint32_t n);
  virtual uint32_t DrawBand(const float* x, const float* y, float z, const float* halfWidths,
                            const uint32_t* angles, const uint32_t* colours, const RECT* source,
                            uint32_t n);

  // Draws the queue (between BeginScene and EndScene); an empty queue touches no device state.
  virtual void Rendering();
  virtual void SetScaling(float centreX, float centreY, float referenceZ, float strength);
  virtual void ResetScaling();
  virtual void SetZoom(float centreX, float centreY, float factor);
  virtual void ResetZoom();
  virtual void SetSortMode(uint32_t on);
  // Null turns clipping off.
  virtual void SetClipRect(const RECT* rect);
  virtual void ResetBuffer();

  // The texture of a stage (null when empty or for a stage above 3); no reference is added.
  VornTexture* GetTexture(uint32_t stage) const;
  uint32_t GetTriangleCount() const { return triangleCount_; }
  uint32_t GetMaxTriangles() const { return maxTriangles_; }
  uint32_t GetStageCount() const { return stageCount_; }
  uint32_t IsBroken() const { return broken_; }

 private:
  friend VornSprite* CreateSprite(uint32_t, uint32_t, uint32_t, VornProgressCallback);
  VornSprite();

  // Queues one finished triangle (unclipped, or one clipped piece).
  void QueueSorted(const VornSpriteVertex v[3], uint32_t bucket);
  void QueueMirror(const VornSpriteVertex* v, uint32_t triangles);
  void ClearUsedBuckets();
  HRESULT CreateBuffer();

  VornTexture* texture_[kMaxStages];
  IDirect3DVertexBuffer8* vertexBuffer_;
  uint32_t blend_;
  uint32_t triangleCount_;
  uint32_t maxTriangles_;
  uint32_t stageCount_;
  uint32_t vertexSize_;
  DWORD fvf_;
  uint32_t mirrorBytes_;
  float scaleCentreX_, scaleCentreY_;
  float scaleReferenceZ_;
  float scaleStrength_;
  uint32_t scalingOn_;
  float zoomCentreX_, zoomCentreY_;
  float zoomFactor_;
  uint32_t zoomOn_;
  uint32_t sortOn_;
  uint32_t clipOn_;
  int32_t clipRect_[4];
  VornSpriteSortRecord* bucketHead_[kBuckets];
  VornSpriteSortRecord* sortRecords_;
  uint8_t* mirror_;
  // The range of buckets that hold chains not yet flushed (lowest > highest: none).
  uint32_t lowBucket_;
  uint32_t highBucket_;
  uint32_t broken_;
  int32_t countedBytes_;
};

// A batch for spriteCount quads (2 x spriteCount triangles) with 0 to 4 stages and a
// VornBlendType; null for a stage count above 4. The callback is not used.
VornSprite* CreateSprite(uint32_t spriteCount, uint32_t stageCount, uint32_t blend,
                         VornProgressCallback callback);
