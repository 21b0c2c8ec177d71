#include "engine/core/math.h"

#include <cmath>
#include <ctime>

#include "platform/crt.h"

float VornMath::sinTable[VornMath::kSinTableSize];
int32_t VornMath::sin16Table[VornMath::kSinTableSize];
int32_t VornMath::atanTable[VornMath::kAtanTableSize];

namespace {

// Units per radian of the arctangent table: slightly below 65536 / 2pi, so that the eighth of a
// turn comes out one unit short (8191).
constexpr double kAtanScale = 10430.37806021874;

bool tablesBuilt = false;

// Built in double precision, once; the float step is what the run-time conversions use too.
void BuildTables() {
  const double step = static_cast<double>(VornMath::kAngleStep);
  for (uint32_t i = 0; i < VornMath::kSinTableSize; ++i) {
    const double s = std::sin(static_cast<double>(i) * step);
    VornMath::sinTable[i] = static_cast<float>(s);
    VornMath::sin16Table[i] = static_cast<int32_t>(s * 65536.0);
  }
  for (uint32_t k = 0; k < VornMath::kAtanTableSize; ++k) {
    VornMath::atanTable[k] =
        static_cast<int32_t>(std::atan(static_cast<double>(k) / 8192.0) * kAtanScale);
  }
  tablesBuilt = true;
}

// The tables exist before main, so that code run before the application's start-up (and tests
// that never start it) read real values.
[[maybe_unused]] const bool tablesAtLoad = (BuildTables(), true);

// rand() as the C runtime gives it: 0 to 32767.
int32_t NextRand() { return static_cast<int32_t>(rand()); }

}  // namespace

int32_t VornMath::Initialize() {
  if (!tablesBuilt) {
    BuildTables();
  }
  srand(static_cast<unsigned>(std::time(nullptr)));
  return 1;
}

void VornMath::Finalize() {}

void VornMath::SetRandomSeed(uint32_t seed) { srand(seed); }

uint32_t VornMath::RandWide() {
  const uint32_t a = static_cast<uint32_t>(NextRand());
  const uint32_t b = static_cast<uint32_t>(NextRand());
  return a * b;
}

int32_t VornMath::Rand(int32_t min, int32_t max) {
  const int32_t a = NextRand();
  const int32_t b = NextRand();
  if (max < min) {
    return min;
  }
  // The product of two values 0..32767 fits an i32. The range is taken in 64 bits so that a
  // span of 2^31 or more neither overflows nor divides by zero; below that it is the 32-bit
  // remainder unchanged.
  const int64_t range = static_cast<int64_t>(max) - static_cast<int64_t>(min) + 1;
  return static_cast<int32_t>(static_cast<int64_t>(a * b) % range + min);
}

float VornMath::RandFloat() {
  const float scale = 1.0f / 32767.0f;
  return static_cast<float>(NextRand()) * scale;
}

float VornMath::RandFloatRange(float a, float b) {
  const float scale = 1.0f / 32767.0f;
  const float unit = static_cast<float>(NextRand()) * scale;
  return unit * (b - a) + a;
}

int32_t VornMath::MulSin16(VornAngle angle, int32_t v) {
  return static_cast<int32_t>((static_cast<int64_t>(Sin16(angle)) * v) >> 16);
}

int32_t VornMath::MulCos16(VornAngle angle, int32_t v) {
  return static_cast<int32_t>((static_cast<int64_t>(Cos16(angle)) * v) >> 16);
}

void VornMath::SinCos(VornAngle angle, float* sine, float* cosine) {
  *sine = Sin(angle);
  *cosine = Cos(angle);
}

void VornMath::Rotate(float* x, float* y, VornAngle angle) {
  const float s = Sin(angle);
  const float c = Cos(angle);
  const float x0 = *x;
  const float y0 = *y;
  *x = c * x0 - s * y0;
  *y = s * x0 + c * y0;
}

void VornMath::RotateFixed(int32_t* x, int32_t* y, VornAngle angle) {
  const int64_t s = Sin16(angle);
  const int64_t c = Cos16(angle);
  const int64_t x0 = *x;
  const int64_t y0 = *y;
  *x = static_cast<int32_t>(((c * x0) >> 16) - ((s * y0) >> 16));
  *y = static_cast<int32_t>(((c * y0) >> 16) + ((s * x0) >> 16));
}

uint32_t VornMath::Atan2(int32_t x, int32_t y) {
  if (x == 0) {
    return y < 0 ? 49152u : 16384u;
  }
  if (y == 0) {
    return x < 0 ? 32768u : 0u;
  }
  // Ratios are taken in 64 bits: the smaller magnitude over the larger, so the index stays
  // within 0..8192 for any input (the 32-bit form overflows from 262,144 on).
  const int64_t ax = x < 0 ? -static_cast<int64_t>(x) : x;
  const int64_t ay = y < 0 ? -static_cast<int64_t>(y) : y;
  auto at = [](int64_t num, int64_t den) -> uint32_t {
    return static_cast<uint32_t>(atanTable[num * 8192 / den]);
  };
  if (x > 0 && y > 0) {
    return ax >= ay ? at(ay, ax) : 16384u - at(ax, ay);
  }
  if (x > 0) {
    return ax < ay ? 49152u + at(ax, ay) : 65536u - at(ay, ax);
  }
  if (y > 0) {
    return ax < ay ? 16384u + at(ax, ay) : 32768u - at(ay, ax);
  }
  return ax < ay ? 49152u - at(ax, ay) : 32768u + at(ay, ax);
}

float VornMath::AngleToRadian(VornAngle angle) { return static_cast<float>(angle) * kAngleStep; }

VornAngle VornMath::RadianToAngle(float radians) {
  const float product = radians * kRadianToAngle;
  // Truncation through 64 bits keeps the low 16 bits for every product below 2^63; beyond that
  // (and for NaN) every float is a multiple of 2^16 or meaningless, and the angle is 0.
  if (!(std::fabs(product) < 9.2233720368547758e18f)) {
    return 0;
  }
  return static_cast<VornAngle>(static_cast<int64_t>(product) & 0xFFFF);
}

int32_t VornMath::DegreeToAngle(int32_t degrees) {
  return static_cast<int32_t>(static_cast<int64_t>(degrees) * 65536 / 360);
}
