// Engine angles, table trigonometry and the random functions.
//
// An engine angle is an unsigned 16-bit number, 65,536 units to a full turn: 0 points along +x,
// 16,384 is a quarter turn towards +y, 32,768 half a turn. Sines come from tables built once, in
// double precision, before the graphics device exists; everything at run time is a table look-up
// and single-precision arithmetic, so that results are the same on every machine (replays rely
// on it). The tables are read-only once built and may be read from any thread; the random
// functions share the C runtime's generator.
#pragma once

#include <cstdint>

typedef uint16_t VornAngle;

class VornMath {
 public:
  static constexpr uint32_t kSinTableSize = 65536;
  static constexpr uint32_t kAtanTableSize = 8193;
  static constexpr int32_t kQuarterTurn = 16384;

  // 2*pi/65536 rounded to a 32-bit float: the step of the sine tables and of AngleToRadian.
  static constexpr float kAngleStep = static_cast<float>(2.0 * 3.14159265358979323846 / 65536.0);
  // Units per radian as the run-time conversions use it (a 32-bit float).
  static constexpr float kRadianToAngle = 10430.378f;

  // sinTable[i] = sin(i * kAngleStep) as a 32-bit float; sin16Table[i] the same sine times 65536
  // truncated (16.16 fixed point); atanTable[k] = atan(k / 8192) in angle units, truncated.
  // Filled before main runs, so they are valid even before Initialize.
  static float sinTable[kSinTableSize];
  static int32_t sin16Table[kSinTableSize];
  static int32_t atanTable[kAtanTableSize];

  // Makes sure the tables are built, then seeds the C runtime's generator with the current time.
  // Returns 1.
  static int32_t Initialize();
  static void Finalize();

  static void SetRandomSeed(uint32_t seed);
  // rand() * rand(): 0 to 32767^2.
  static uint32_t RandWide();
  // (rand() * rand()) % (max - min + 1) + min: a value in min..max. max < min returns min.
  static int32_t Rand(int32_t min, int32_t max);
  // rand() / 32767 in single precision: 0.0 to 1.0.
  static float RandFloat();
  // RandFloat() * (b - a) + a.
  static float RandFloatRange(float a, float b);

  static int32_t Sin16(VornAngle angle) { return sin16Table[angle]; }
  static int32_t Cos16(VornAngle angle) {
    return sin16Table[static_cast<VornAngle>(angle + kQuarterTurn)];
  }
  // (sine16 * v) >> 16 with a 64-bit product and an arithmetic shift.
  static int32_t MulSin16(VornAngle angle, int32_t v);
  static int32_t MulCos16(VornAngle angle, int32_t v);

  static float Sin(VornAngle angle) { return sinTable[angle]; }
  static float Cos(VornAngle angle) {
    return sinTable[static_cast<VornAngle>(angle + kQuarterTurn)];
  }
  static void SinCos(VornAngle angle, float* sine, float* cosine);

  // Rotates the point in place: x' = cos x - sin y, y' = sin x + cos y.
  static void Rotate(float* x, float* y, VornAngle angle);
  // The same in 16.16 fixed point, each product taken in 64 bits.
  static void RotateFixed(int32_t* x, int32_t* y, VornAngle angle);

  // Direction of the vector (x, y): 0 to 65536 (a nearly flat vector below the x axis can give
  // 65536, which as a 16-bit angle is 0). (0, 0) gives 16384. Valid for any 32-bit input.
  static uint32_t Atan2(int32_t x, int32_t y);

  static float AngleToRadian(VornAngle angle);
  // radians * 10430.378 rounded to a 32-bit float, truncated toward zero, masked to 16 bits.
  // Any finite input gives an angle; values too large to convert and NaN give 0.
  static VornAngle RadianToAngle(float radians);
  // degrees * 65536 / 360 truncated toward zero and not masked (360 gives 65536, -90 gives
  // -16384); results beyond 32 bits keep their low 32 bits, which still name the same angle.
  static int32_t DegreeToAngle(int32_t degrees);
  // Any integer reduced to an angle: value & 0xFFFF (an angle itself is returned unchanged).
  static int32_t AngleToAngle(int32_t value) { return value & 0xFFFF; }
};
