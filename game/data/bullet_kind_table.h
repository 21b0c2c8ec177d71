// The enemy bullet kinds: each kind's first picture on the bullet sheet "missile" and its hit
// radius. The kind's second picture lies h pixels below the first. Kinds 21 and 22 are one-pixel
// rectangles: bullets that are practically invisible but still hit.
#pragma once

#include <cstdint>

struct BulletKind {
  int32_t srcX, srcY, w, h;
  float radius;
};

constexpr int kBulletKindCount = 23;

// The row, or all zero outside 0..22 and for kinds without a row.
BulletKind BulletKindTableRow(int row);
