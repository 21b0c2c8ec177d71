// The broad phase of the shot test: the live player shots filed by bands of the field, across
// and down, so that the shots a circle may touch are found without testing every shot.
#pragma once

#include <cstdint>

#include "game/pools/player_shots.h"

class ShotBands {
 public:
  static constexpr int kWords = (kPlayerShotCount + 63) / 64;
  // A set of shot slots, one bit each.
  struct Set {
    uint64_t bits[kWords];
  };

  // Files every live shot. The filing holds while shots only stop being live: no shot may move,
  // change kind or come alive until the next Build.
  void Build();

  // The live shots (filed by the last Build) that may touch the circle (x, y, r) under
  // TestHitRadius: a superset of those that do. False when the bands cannot tell (a radius or a
  // position that is not finite): every shot must then be tested.
  bool Near(float x, float y, float r, Set* out) const;

 private:
  static constexpr float kOrigin = -128.0f;  // the bands cover the field and a wide margin
  static constexpr float kBand = 16.0f;
  static constexpr int kColumns = 56;  // x from -128 to 768
  static constexpr int kRows = 46;     // y from -128 to 608

  // The band of coordinate v; values beyond the bands go to the outermost one.
  static int BandOf(double v, int count);

  Set columns_[kColumns];
  Set rows_[kRows];
  double widest_ = 0.0;  // the largest radius of a filed shot
  bool exact_ = true;    // false: a live shot's radius is not finite
};
