/*
 * Sums the radii, rejects by axis, then compares squared distances without a square root.
 */
#include "game/pools/hit_test.h"

bool TestHitRadius(float x1, float y1, float r1, float x2, float y2, float r2) {
  const float r = r1 + r2;
  const float dx = x1 - x2;
  const float dy = y1 - y2;
  if (dy > r || -dy > r) return false;
  if (dx > r || -dx > r) return false;
  return dx * dx + dy * dy <= r * r;
}
