/*
 * Supplies colour arithmetic, clipped pixel access and repeatable noise for painting pictures.
 * Fill, Over and ShadeOver all end in Put, which does the clipping, so they need no bounds tests
 * of their own. The noise functions draw their lattice values from Hash through Hash01, and angles
 * are counted in turns throughout. Nothing is remembered between calls; only the picture behind a
 * Canvas changes.
 */
#include "tools/mkdata/paint.h"

#include <cmath>

namespace mkdata {
namespace {

float Clamp01(float t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }

// Rounds to nearest and saturates: 12.5 gives 13, 300 gives 255. The limits come first because
// casting an out-of-range float is undefined.
uint8_t Byte(float v) {
  if (v <= 0.0f) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<uint8_t>(v + 0.5f);
}

// Positive remainder of a by b.
int Wrap(int a, int b) { return ((a % b) + b) % b; }

}  // namespace

Rgba Mix(Rgba a, Rgba b, float t) {
  t = Clamp01(t);
  return {Byte(a.r + (b.r - a.r) * t), Byte(a.g + (b.g - a.g) * t), Byte(a.b + (b.b - a.b) * t),
          Byte(a.a + (b.a - a.a) * t)};
}

Rgba Fade(Rgba c, float t) {
  c.a = Byte(c.a * Clamp01(t));
  return c;
}

Rgba Shade(Rgba c, float t) { return {Byte(c.r * t), Byte(c.g * t), Byte(c.b * t), c.a}; }

Rgba Hue(int k, int n) {
  const float t = static_cast<float>(k) / static_cast<float>(n);
  // Three cosines a third of a turn apart, each from about 45 to 255. Red peaks at k = 0, green at
  // n / 3 and blue at 2n / 3. n must not be 0.
  auto channel = [t](float offset) {
    return static_cast<uint8_t>(150.0f + 105.0f * CosineTurns(t + offset));
  };
  return Opaque(channel(0.0f), channel(2.0f / 3.0f), channel(1.0f / 3.0f));
}

Canvas::Canvas(zagwriter::Picture* picture, int left, int top, int width, int height)
    : picture_(picture), left_(left), top_(top), width_(width), height_(height) {}

Canvas::Canvas(zagwriter::Picture* picture)
    : Canvas(picture, 0, 0, static_cast<int>(picture->width), static_cast<int>(picture->height)) {}

void Canvas::Put(int x, int y, Rgba c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  // A cell may itself reach past the picture, so the cell test alone would let a write land in
  // another row or outside the buffer.
  const int px = left_ + x, py = top_ + y;
  if (px < 0 || py < 0 || px >= static_cast<int>(picture_->width) ||
      py >= static_cast<int>(picture_->height))
    return;
  uint8_t* p = &picture_->bgra[4 * (static_cast<size_t>(py) * picture_->width + px)];
  p[0] = c.b;
  p[1] = c.g;
  p[2] = c.r;
  p[3] = c.a;
}

Rgba Canvas::Get(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  const int px = left_ + x, py = top_ + y;
  if (px < 0 || py < 0 || px >= static_cast<int>(picture_->width) ||
      py >= static_cast<int>(picture_->height))
    return {};
  const uint8_t* p = &picture_->bgra[4 * (static_cast<size_t>(py) * picture_->width + px)];
  return {p[2], p[1], p[0], p[3]};
}

// Alpha is straight, not premultiplied, so the blended sum is divided by the resulting alpha. 200
// at alpha 128 over an opaque 100 gives 150; over an empty pixel it stays 200.
void Canvas::Over(int x, int y, Rgba c) {
  if (c.a == 0) return;
  if (c.a == 255) return Put(x, y, c);
  const Rgba d = Get(x, y);
  const float sa = c.a / 255.0f, da = d.a / 255.0f;
  const float oa = sa + da * (1.0f - sa);
  if (oa <= 0.0f) return;
  auto channel = [&](uint8_t s, uint8_t t) { return Byte((s * sa + t * da * (1.0f - sa)) / oa); };
  Put(x, y, {channel(c.r, d.r), channel(c.g, d.g), channel(c.b, d.b), Byte(oa * 255.0f)});
}

void Canvas::Fill(int x, int y, int w, int h, Rgba c) {
  for (int row = y; row < y + h; ++row)
    for (int col = x; col < x + w; ++col) Put(col, row, c);
}

void Canvas::ShadeOver(const std::function<Rgba(float u, float v)>& shade) {
  for (int y = 0; y < height_; ++y) {
    const float v = (2.0f * y + 1.0f) / height_ - 1.0f;
    for (int x = 0; x < width_; ++x) {
      const float u = (2.0f * x + 1.0f) / width_ - 1.0f;
      Over(x, y, shade(u, v));
    }
  }
}

uint32_t Hash(uint32_t a, uint32_t b, uint32_t seed) {
  uint32_t h = seed * 0x9E3779B9u ^ a * 0x85EBCA6Bu ^ b * 0xC2B2AE35u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

float Hash01(uint32_t a, uint32_t b, uint32_t seed) {
  // Keeps the top 24 bits, which a float holds exactly, so the result stays below 1.
  return static_cast<float>(Hash(a, b, seed) >> 8) / 16777216.0f;
}

float Noise(float x, float y, int cell, int periodX, int periodY, uint32_t seed) {
  // Each period must be at least one cell, or Wrap would divide by zero. With cell 16 and period
  // 64, x = 60 lies between columns 3 and 4, and 4 wraps to 0, which closes the seam.
  const int cellsX = periodX / cell, cellsY = periodY / cell;
  const float fx = x / cell, fy = y / cell;
  const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  float tx = fx - ix, ty = fy - iy;
  tx = tx * tx * (3.0f - 2.0f * tx);
  ty = ty * ty * (3.0f - 2.0f * ty);
  auto at = [&](int cx, int cy) {
    return Hash01(static_cast<uint32_t>(Wrap(cx, cellsX)), static_cast<uint32_t>(Wrap(cy, cellsY)),
                  seed);
  };
  const float top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * tx;
  const float bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * tx;
  return top + (bottom - top) * ty;
}

float GradientNoise(float x, float y, int cell, int periodX, int periodY, uint32_t seed) {
  const int cellsX = periodX / cell, cellsY = periodY / cell;
  const float fx = x / cell, fy = y / cell;
  const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  const float tx = fx - ix, ty = fy - iy;
  // The lattice point's gradient, a unit vector in a direction of its own, dotted with the
  // offset to the point.
  auto dot = [&](int cx, int cy, float dx, float dy) {
    const float turn = Hash01(static_cast<uint32_t>(Wrap(cx, cellsX)),
                              static_cast<uint32_t>(Wrap(cy, cellsY)), seed);
    return CosineTurns(turn) * dx + SineTurns(turn) * dy;
  };
  auto fade = [](float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); };
  const float ux = fade(tx), uy = fade(ty);
  const float top = dot(ix, iy, tx, ty) + (dot(ix + 1, iy, tx - 1, ty) - dot(ix, iy, tx, ty)) * ux;
  const float bottom = dot(ix, iy + 1, tx, ty - 1) +
                       (dot(ix + 1, iy + 1, tx - 1, ty - 1) - dot(ix, iy + 1, tx, ty - 1)) * ux;
  // The sum is 0 at the lattice points, giving 0.5 there. Its extremes are about 0.707 either way,
  // which 0.75 takes slightly past the range, hence the clamp.
  return Clamp01(0.5f + 0.75f * (top + (bottom - top) * uy));
}

float SineTurns(float turns) {
  // Reduce to -0.5..0.5 turns, then a polynomial in x = 2 pi t over -pi..pi folded to
  // -pi/2..pi/2.
  float t = turns - std::floor(turns + 0.5f);
  // Folds the outer quarters inward by symmetry: 0.4 becomes 0.1, which has the same sine.
  if (t > 0.25f) t = 0.5f - t;
  if (t < -0.25f) t = -0.5f - t;
  const float x = t * 6.2831853f;
  const float x2 = x * x;
  return x * (1.0f - x2 / 6.0f * (1.0f - x2 / 20.0f * (1.0f - x2 / 42.0f * (1.0f - x2 / 72.0f))));
}

float CosineTurns(float turns) { return SineTurns(turns + 0.25f); }

// Solves one eighth of the circle, then mirrors it outward. For (-1, -1), r = 1 gives 0.125, the x
// test makes it 0.375 and the y test 0.625.
float AngleTurns(float x, float y) {
  if (x == 0.0f && y == 0.0f) return 0.0f;
  const float ax = std::fabs(x), ay = std::fabs(y);
  const float r = (ax < ay ? ax / ay : ay / ax);
  // arctan on 0..1 in turns, within 0.001 turn: (pi/4) r + 0.273 r (1 - r) radians.
  float a = r * (0.125f + 0.0434493f * (1.0f - r));
  if (ay > ax) a = 0.25f - a;
  if (x < 0.0f) a = 0.5f - a;
  if (y < 0.0f) a = 1.0f - a;
  // For a tiny negative y, 1 - a can round to exactly 1; this keeps the result below 1.
  return a >= 1.0f ? a - 1.0f : a;
}

float Length(float x, float y) { return std::sqrt(x * x + y * y); }

float SoftStep(float distance, float radius, float soft) {
  if (distance <= radius - soft) return 1.0f;
  if (distance >= radius) return 0.0f;
  return (radius - distance) / soft;
}

}  // namespace mkdata
