#include "game/stage/shot_bands.h"

#include <cmath>
#include <cstring>

int ShotBands::BandOf(double v, int count) {
  const double band = std::floor((v - kOrigin) / kBand);
  if (!(band >= 0.0)) return 0;
  if (band >= count - 1) return count - 1;
  return static_cast<int>(band);
}

void ShotBands::Build() {
  std::memset(columns_, 0, sizeof columns_);
  std::memset(rows_, 0, sizeof rows_);
  widest_ = 0.0;
  exact_ = true;
  for (int i = 0; i < kPlayerShotCount; ++i) {
    const PlayerShot& s = PlayerShots[i];
    if (s.active != 1) continue;
    const float r = PlayerShotKindRow(s.kind).radius;
    if (!std::isfinite(r)) {
      exact_ = false;
      continue;
    }
    // With finite radii a shot off every finite position touches nothing: its distance test
    // meets an infinity or a NaN and fails.
    if (!std::isfinite(s.x) || !std::isfinite(s.y)) continue;
    widest_ = std::fmax(widest_, static_cast<double>(r));
    const uint64_t bit = uint64_t{1} << (i % 64);
    columns_[BandOf(s.x, kColumns)].bits[i / 64] |= bit;
    rows_[BandOf(s.y, kRows)].bits[i / 64] |= bit;
  }
}

bool ShotBands::Near(float x, float y, float r, Set* out) const {
  if (!exact_ || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(r)) return false;
  // TestHitRadius rejects a pair farther apart than r1 + r2 on either axis; a pixel more covers
  // the rounding of its single-precision sums and differences.
  const double reach = static_cast<double>(r) + widest_ + 1.0;
  Set across{}, down{};
  for (int c = BandOf(x - reach, kColumns), last = BandOf(x + reach, kColumns); c <= last; ++c)
    for (int w = 0; w < kWords; ++w) across.bits[w] |= columns_[c].bits[w];
  for (int b = BandOf(y - reach, kRows), last = BandOf(y + reach, kRows); b <= last; ++b)
    for (int w = 0; w < kWords; ++w) down.bits[w] |= rows_[b].bits[w];
  for (int w = 0; w < kWords; ++w) out->bits[w] = across.bits[w] & down.bits[w];
  return true;
}
