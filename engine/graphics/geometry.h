// Value types of the device module's geometry functions (VornGraphics::ClipPolygon,
// VornGraphics::CheckHexahedronOverlap).
#pragma once

#include <cstdint>

// A pre-transformed vertex with four texture-coordinate sets, 13 x 32 bits.
struct VornClipVertex {
  float x, y, z, rhw;
  uint32_t diffuse;  // ARGB
  float tex[4][2];   // (u, v) of stages 0-3
};
static_assert(sizeof(VornClipVertex) == 13 * 4, "VornClipVertex is 13 words");

// The sprite modules call the same vertex by their own name.
typedef VornClipVertex VornSpriteVertex;

// A six-faced convex body: corner k has the high x side in bit 0, high y in bit 1, high z in
// bit 2; a point p is inside plane (a, b, c, d) when a*px + b*py + c*pz + d >= 0.
struct VornHexahedron {
  float corners[8][3];
  float planes[6][4];
};
