// VornEffect: the engine's immediate-mode 2D drawing. BeginBlend / EndBlend wrap every 2D draw
// call: they set the shared 2D state and the blend mode, and give the blend type Sub (3) its
// meaning (the target minus the source) by drawing the source additively between two
// inversions of the whole target. The shapes (lines, rectangles, gradients, triangles,
// circles, stars, ellipses, rings, polylines) are drawn at once from pre-transformed coloured
// vertices built in module storage.
//
// Main thread only; the shapes share module storage and are not re-entrant.
#pragma once

#include <cstdint>

#include "engine/graphics/graphics.h"

// A pre-transformed coloured vertex (D3DFVF_XYZRHW | D3DFVF_DIFFUSE).
struct VornShapeVertex {
  float x, y, z, rhw;
  uint32_t colour;  // ARGB
};
static_assert(sizeof(VornShapeVertex) == 20, "VornShapeVertex is 20 bytes");

class VornEffect {
 public:
  static constexpr uint32_t kFvf = 0x44;
  static constexpr int32_t kCircleVertices = 65;  // outline circle and star
  static constexpr int32_t kFillVertices = 50;    // filled circle and star
  static constexpr int32_t kPolylinePoints = 32;
  static constexpr int32_t kEllipseRows = 4096;

  // Builds the full-screen quad of the inversion passes from the back buffer's size (the
  // screen size before the device exists). Runs when the device has started and after every
  // reset, so that the quad always covers the target. Returns 1.
  static uint32_t Initialize();
  static void Finalize();

  // Shared 2D state and the blend mode; Sub inverts the target first.
  static void BeginBlend(VornBlendType type);
  // After Sub: inverts the target back. Otherwise nothing.
  static void EndBlend();
  static VornBlendType GetCurrentBlend();

  // Shapes. Rectangles are (left, top, right, bottom); colours ARGB; angles engine angles.
  static void FillRectGradient(const RECT* rect, const uint32_t colours[4]);
  static void FillRect(const RECT* rect, uint32_t colour);
  static void DrawLine(float x1, float y1, float x2, float y2, uint32_t colour);
  static void DrawRect(const RECT* rect, uint32_t colour);
  static void DrawPoint(float x, float y, uint32_t colour);
  static void DrawTriangle(float x, float y, float radius, uint32_t rotation, uint32_t colour);
  static void FillTriangle(float x, float y, float radius, uint32_t rotation, uint32_t colour);
  // n segments (capped at 64); n below 1 draws nothing. `unused` is not read.
  static void DrawCircle(float x, float y, float radius, uint32_t unused, int32_t n,
                         uint32_t colour);
  // n triangles, 1 to 48; others draw nothing.
  static void FillCircle(float x, float y, float radius, uint32_t unused, int32_t n,
                         uint32_t colour);
  // Points alternate between the radius and radius x inner; an odd n draws nothing.
  static void DrawStar(float x, float y, float radius, uint32_t unused, float inner, int32_t n,
                       uint32_t colour);
  static void FillStar(float x, float y, float radius, uint32_t unused, float inner, int32_t n,
                       uint32_t colour);
  static void FillStar5(float x, float y, float radius, uint32_t unused, uint32_t colour);
  // The ellipse a x^2 + b y^2 = r^2 around (cx, cy): its outline as points, or filled by rows.
  static void DrawEllipse(int32_t cx, int32_t cy, int32_t r, int32_t a, int32_t b, uint32_t colour);
  static void FillEllipse(int32_t cx, int32_t cy, int32_t r, int32_t a, int32_t b, uint32_t colour);
  // A ring between the radius (the colour) and trunc(radius x factor) (transparent).
  static void DrawRing(float x, float y, float radius, float factor, uint32_t colour);
  static void DrawRing3D(float x, float y, float radius, float factor, float yaw, float pitch,
                         float roll, uint32_t colour);
  static void DrawTriangle3D(float x, float y, float radius, float yaw, float pitch, float roll,
                             uint32_t colour, uint32_t lit);
  // A band through the points 0, stride, 2 x stride, ... below n (at most 32 points).
  static void DrawPolyline(int32_t n, int32_t stride, const float x[], const float y[],
                           const float width[], const uint32_t angle[], const uint32_t colour[]);

  // The full-screen quad as built (for tests).
  static const VornShapeVertex* GetScreenQuad();
};
