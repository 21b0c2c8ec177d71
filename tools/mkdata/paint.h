// Painting helpers of the generated pictures: a canvas clipped to one cell of a picture,
// colours, and arithmetic that gives the same bytes on every machine (integer hashing, and
// sine and arctangent from plain polynomials rather than the C library's).
#pragma once

#include <cstdint>
#include <functional>

#include "game/data/sheet_layout.h"
#include "tools/zag/zag_writer.h"

namespace mkdata {

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
};

constexpr Rgba Opaque(uint8_t r, uint8_t g, uint8_t b) { return {r, g, b, 255}; }

// a + (b - a) * t per channel, t clamped to 0..1.
Rgba Mix(Rgba a, Rgba b, float t);
// The colour with its alpha multiplied by t (clamped to 0..1).
Rgba Fade(Rgba c, float t);
// Each colour channel times t (clamped to 0..255), alpha kept.
Rgba Shade(Rgba c, float t);
// A bright, saturated hue for item k of n, round the colour wheel.
Rgba Hue(int k, int n);

// One rectangle of a picture. Coordinates are the cell's own; nothing is written outside it,
// so whatever surrounds the cell keeps its alpha.
class Canvas {
 public:
  Canvas(zagwriter::Picture* picture, int left, int top, int width, int height);
  Canvas(zagwriter::Picture* picture, const SheetRect& r)
      : Canvas(picture, r.left, r.top, r.right - r.left, r.bottom - r.top) {}
  // The whole picture.
  explicit Canvas(zagwriter::Picture* picture);

  int width() const { return width_; }
  int height() const { return height_; }

  void Put(int x, int y, Rgba c);
  // Source-over: c laid on what is there.
  void Over(int x, int y, Rgba c);
  Rgba Get(int x, int y) const;
  void Fill(int x, int y, int w, int h, Rgba c);

  // Lays shade(u, v) over every pixel of the cell; u and v run from -1 to 1 across it through
  // the pixel centres' positions (the cell's centre is 0, 0). Alpha 0 leaves the pixel.
  void ShadeOver(const std::function<Rgba(float u, float v)>& shade);

 private:
  zagwriter::Picture* picture_;
  int left_, top_, width_, height_;
};

// A well-mixed 32-bit hash of two numbers and a seed.
uint32_t Hash(uint32_t a, uint32_t b, uint32_t seed);
// Hash scaled to 0..1.
float Hash01(uint32_t a, uint32_t b, uint32_t seed);
// Smooth value noise with lattice spacing `cell` pixels, wrapping every `periodX` and
// `periodY` pixels (multiples of cell); 0..1.
float Noise(float x, float y, int cell, int periodX, int periodY, uint32_t seed);
// Smooth gradient noise with the same lattice and wrapping: no plateaus at the lattice points,
// so its shapes show no grid; 0..1, mostly near the middle.
float GradientNoise(float x, float y, int cell, int periodX, int periodY, uint32_t seed);

// sin and cos of an angle given in turns (1 = full circle).
float SineTurns(float turns);
float CosineTurns(float turns);
// Direction of (x, y) in turns, 0..1, 0 along +x and a quarter turn along +y.
float AngleTurns(float x, float y);
float Length(float x, float y);
// 1 inside radius - soft, 0 outside radius, linear between.
float SoftStep(float distance, float radius, float soft);

}  // namespace mkdata
