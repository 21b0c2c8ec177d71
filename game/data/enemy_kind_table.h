// The enemy kind table: for each sprite kind, its picture on the stage's enemy sheet, hit
// radius, explosion code, animation period and blend flag. Rows k and k + 200 are the two
// animation frames of kind k; a second-frame row carries only its rectangle and flag.
//
// The table is constant data: the stage's InitEnemyKinds copies it at every stage start and the
// demo-data generator paints the enemy sheets from the same rows.
#pragma once

#include <cstdint>

struct EnemyKind {
  int16_t srcX, srcY, w, h;  // picture on the enemy sheet, pixels
  float radius;              // hit radius
  int16_t explosion;         // explosion code of the kind's death
  int16_t period;            // frames per animation frame; 10000 = still
  uint8_t flag;              // 1 = drawn with the additive blend
};

constexpr int kEnemyKindCount = 400;
// Rows from this one on are the second animation frames of the rows 200 below.
constexpr int kEnemyKindSecondFrame = 200;

// Row `row` as it stands after InitEnemyKinds: row 0 is all zero with period 10000, rows that
// are never written are all zero (period 0 too). An all-zero row outside 0..399.
EnemyKind EnemyKindTableRow(int row);

// Whether InitEnemyKinds writes the row (row 0 included).
bool EnemyKindRowWritten(int row);
