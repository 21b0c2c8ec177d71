#include "game/core/game_math.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/crt.h"
#include "platform/win32.h"

namespace {

// Below this the stepping loop would take too long (and far enough out it stops moving at all).
constexpr float kWrapLimit = -65536.0f;

}  // namespace

RandomUse GameRandom{1, 0};

uint32_t SeedRandomFromTime() {
  const uint32_t seed = static_cast<uint32_t>(std::time(nullptr));
  SeedRandom(seed);
  return seed;
}

void SeedRandom(uint32_t seed) {
  srand(seed);
  GameRandom = {seed, 0};
}

int32_t DrawRandom() {
  ++GameRandom.draws;
  return rand();
}

int32_t GetRandomRange(int32_t lo, int32_t hi) {
  // Both draws happen whatever the range, so the stream stays in step.
  const int32_t a = DrawRandom();
  const int32_t b = DrawRandom();
  if (hi < lo) return lo;
  const int64_t width = static_cast<int64_t>(hi) - lo + 1;
  return static_cast<int32_t>(lo + (static_cast<int64_t>(a) * b) % width);
}

int32_t CountDigits(int32_t n) {
  int32_t digits = 1;
  while (n >= 10) {
    n /= 10;
    ++digits;
  }
  return digits;
}

int32_t GetDigit(int32_t value, int32_t position) {
  for (int32_t i = 1; i < position && value != 0; ++i) value /= 10;
  return value % 10;
}

float WrapAnglePositive(float angle) {
  if (!std::isfinite(angle)) return 0.0f;
  if (angle < kWrapLimit) {
    angle =
        static_cast<float>(std::fmod(static_cast<double>(angle), static_cast<double>(kFullTurn)));
  }
  while (angle < 0.0f) angle += kFullTurn;
  return angle;
}

float AbsFloat(float x) { return x < 0.0f ? -x : x; }

void AppendTextToFile(const char* path, const char* text) {
  FILE* f = PlatformFopen(path, "a");
  if (!f) return;
  if (text) std::fputs(text, f);
  std::fclose(f);
}
