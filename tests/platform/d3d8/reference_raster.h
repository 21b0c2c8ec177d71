// A plainly written float rasterizer that the tests compare the device's rasterizer against.
// One filled triangle at a time over every pixel of a 32-bit ARGB picture: the centre of each
// pixel is tested against the three edges, attributes are interpolated from barycentric weights
// (perspective-correct with rhw), one texture stage is evaluated, then alpha test and blend.
// It shares no code with the rasterizer under test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace reference {

struct Vertex {
  float x, y, z, rhw;
  uint32_t diffuse;  // ARGB
  float u, v;
};

struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;  // row-major, width * height
  Picture(int w, int h, uint32_t fill)
      : width(w), height(h), argb(static_cast<size_t>(w) * h, fill) {}
  uint32_t At(int x, int y) const { return argb[static_cast<size_t>(y) * width + x]; }
};

struct Texture {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;  // empty: no texture (reads opaque white)
  bool linear = false;
  bool clamp = false;  // false: wrap
};

// Enumerations use the platform's numbers (D3DTOP_*, D3DTA_*, D3DBLEND_*, D3DCMP_*).
struct State {
  uint32_t colorOp = 4, colorArg1 = 2, colorArg2 = 1;  // MODULATE(TEXTURE, CURRENT)
  uint32_t alphaOp = 4, alphaArg1 = 2, alphaArg2 = 1;
  uint32_t tfactor = 0xffffffffu;
  bool flat = false;
  bool alphaTest = false;
  uint32_t alphaFunc = 8, alphaRef = 0;
  bool blend = false;
  uint32_t srcBlend = 2, destBlend = 1;  // ONE, ZERO
  uint32_t blendOp = 1;                  // ADD
};

// Fills the triangle (a, b, c) into the picture; flat shading takes a's colour.
void DrawTriangle(Picture* picture, const State& state, const Texture& texture, const Vertex& a,
                  const Vertex& b, const Vertex& c);

// A quad drawn as the fan (v0, v1, v2), (v0, v2, v3) in the order the device draws a fan.
void DrawFan(Picture* picture, const State& state, const Texture& texture, const Vertex* v,
             int count);

}  // namespace reference
