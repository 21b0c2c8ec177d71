// The player shot kinds: each kind's picture on the ship's sheet "pcha" and its hit radius.
// Kinds without a row are all zero.
#pragma once

#include <cstdint>

struct PlayerShotKind {
  int32_t srcX, srcY, w, h;
  float radius;
};

constexpr int kPlayerShotKindCount = 11;

// The row, or all zero outside 0..10.
PlayerShotKind PlayerShotKindTableRow(int row);
