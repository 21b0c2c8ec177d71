#include "engine/core/math.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "platform/crt.h"

namespace {

TEST(VornMathTables, HoldTheRoundedStepValues) {
  struct Case {
    uint32_t index;
    int32_t sin16;
  };
  const Case cases[] = {{0, 0}, {8192, 46340}, {16384, 65535}, {32768, 0}, {49152, -65535}};
  for (const Case& c : cases) {
    EXPECT_EQ(VornMath::sin16Table[c.index], c.sin16) << c.index;
  }
  EXPECT_EQ(VornMath::sinTable[0], 0.0f);
  EXPECT_EQ(VornMath::sinTable[16384], 1.0f);
  // The 32-bit step is a little over 2pi/65536, so half a turn lands just past pi.
  EXPECT_LT(VornMath::sinTable[32768], 0.0f);
  EXPECT_NEAR(VornMath::sinTable[32768], -8.742278e-8f, 1e-13f);
  EXPECT_EQ(VornMath::atanTable[0], 0);
  EXPECT_EQ(VornMath::atanTable[8192], 8191);
  EXPECT_FLOAT_EQ(VornMath::kAngleStep, 9.58738019e-05f);
}

TEST(VornMathTables, InitializeKeepsTheTables) {
  const float before = VornMath::sinTable[1234];
  EXPECT_EQ(VornMath::Initialize(), 1);
  EXPECT_EQ(VornMath::sinTable[1234], before);
  VornMath::Finalize();
}

TEST(VornMathTrig, SineAndCosineAtTheQuarterTurnsAndWrapAround) {
  struct Case {
    VornAngle angle;
    int32_t sin16, cos16;
  };
  // clang-format off
  const Case cases[] = {
      {0, 0, 65535},          // cos(0) is sine16[16384], one unit short of 1.0
      {16384, 65535, 0},      //
      {32768, 0, -65535},     //
      {49152, -65535, 0},     //
      {65535, -6, 65535},     // one unit before a full turn
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(VornMath::Sin16(c.angle), c.sin16) << c.angle;
    EXPECT_EQ(VornMath::Cos16(c.angle), c.cos16) << c.angle;
  }
  // Cosine reads the table a quarter turn on, wrapping at the end.
  EXPECT_EQ(VornMath::Cos(49152 + 100), VornMath::Sin(100));
  float s = 0, c = 0;
  VornMath::SinCos(8192, &s, &c);
  EXPECT_EQ(s, VornMath::Sin(8192));
  EXPECT_EQ(c, VornMath::Cos(8192));
  EXPECT_NEAR(s, std::sqrt(0.5f), 1e-6f);
}

TEST(VornMathTrig, MultipliesAndRotatesInFixedPoint) {
  EXPECT_EQ(VornMath::MulSin16(16384, 65536), 65535);
  EXPECT_EQ(VornMath::MulCos16(0, 100), 99);
  // The shift is arithmetic: negative products round towards minus infinity.
  EXPECT_EQ(VornMath::MulSin16(49152, 3), -3);
  // A 64-bit product: no overflow for large values.
  EXPECT_EQ(VornMath::MulSin16(16384, 0x40000000), 0x3FFFC000);

  int32_t x = 10 << 16, y = 0;
  VornMath::RotateFixed(&x, &y, 16384);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 655350);
  x = 3 << 16;
  y = 4 << 16;
  VornMath::RotateFixed(&x, &y, 32768);
  EXPECT_EQ(x, -196605);
  EXPECT_EQ(y, -262140);
}

TEST(VornMathTrig, RotatesFloatPoints) {
  float x = 1.0f, y = 0.0f;
  VornMath::Rotate(&x, &y, 16384);
  EXPECT_NEAR(x, 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(y, 1.0f);
  x = 2.0f;
  y = 1.0f;
  VornMath::Rotate(&x, &y, 32768);
  EXPECT_NEAR(x, -2.0f, 1e-6f);
  EXPECT_NEAR(y, -1.0f, 1e-6f);
}

TEST(VornMathAtan2, QuadrantsAxesAndLargeInputs) {
  struct Case {
    int32_t x, y;
    uint32_t angle;
  };
  // clang-format off
  const Case cases[] = {
      {1, 1, 8191},
      {0, -5, 49152},
      {-3, 0, 32768},
      {0, 0, 16384},
      {7, 0, 0},
      {0, 9, 16384},
      {100000, -1, 65536},  // nearly flat below the axis: a full turn
      {-1, -1, 32768 + 8191},
      {1, 2, 16384 - 4836},  // atan(1/2) = 4836 units
      {2, 1, 4836},
      {-1, 2, 16384 + 4836},
      {-2, 1, 32768 - 4836},
      {1, -2, 49152 + 4836},
      {2, -1, 65536 - 4836},
      {-1, -2, 49152 - 4836},
      {-2, -1, 32768 + 4836},
      // Beyond 262,143 the scaled numerator no longer fits 32 bits; the angle must still be right.
      {1000000, 1000000, 8191},
      {INT_MAX, INT_MAX, 8191},
      {INT_MIN, INT_MIN, 32768 + 8191},
      {INT_MIN, 0, 32768},
      {0, INT_MIN, 49152},
      {INT_MAX, INT_MIN, 49152 + 8191},
      {300000, 600000, 16384 - 4836},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(VornMath::Atan2(c.x, c.y), c.angle) << c.x << ", " << c.y;
  }
}

TEST(VornMathConversions, RadiansDegreesAndAngles) {
  const float pi = 3.14159265358979f;
  struct RadianCase {
    float radians;
    VornAngle angle;
  };
  // clang-format off
  const RadianCase radianCases[] = {
      {0.0f, 0},
      {-0.5f, 60321},
      {1.5707964f, 16384},  // 16383.9998 rounds to 16384 as a 32-bit float
      {pi, 32768},
      {-pi, 32768},
      {2.0f * pi, 0},
      {1e30f, 0},
      {-1e30f, 0},
      {std::numeric_limits<float>::infinity(), 0},
      {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  // clang-format on
  for (const RadianCase& c : radianCases) {
    EXPECT_EQ(VornMath::RadianToAngle(c.radians), c.angle) << c.radians;
  }
  // Far outside one turn the low 16 bits of the truncated product remain.
  EXPECT_EQ(VornMath::RadianToAngle(100000.0f), static_cast<VornAngle>(1043037824ll & 0xFFFF));

  EXPECT_FLOAT_EQ(VornMath::AngleToRadian(16384), 1.5707964f);
  EXPECT_EQ(VornMath::AngleToRadian(0), 0.0f);

  struct DegreeCase {
    int32_t degrees, angle;
  };
  const DegreeCase degreeCases[] = {
      {45, 8192},
      {1, 182},
      {90, 16384},
      {360, 65536},
      {-90, -16384},
      {-1, -182},
      // 40000 * 65536 overflows 32 bits; the result still names 40000 mod 360 = 40 degrees.
      {40000, 7281777},
  };
  for (const DegreeCase& c : degreeCases) {
    EXPECT_EQ(VornMath::DegreeToAngle(c.degrees), c.angle) << c.degrees;
  }
  EXPECT_EQ(VornMath::DegreeToAngle(40000) & 0xFFFF, VornMath::DegreeToAngle(40));
  EXPECT_EQ(VornMath::DegreeToAngle(INT_MAX) & 0xFFFF,
            static_cast<int32_t>(static_cast<int64_t>(INT_MAX) * 65536 / 360) & 0xFFFF);

  EXPECT_EQ(VornMath::AngleToAngle(12345), 12345);
  EXPECT_EQ(VornMath::AngleToAngle(-1), 65535);
  EXPECT_EQ(VornMath::AngleToAngle(70000), 70000 - 65536);
}

// The C runtime's generator from seed 1 gives 41, 18467, 6334, 26500, 19169, 15724, 11478,
// 29358, 26962, 24464, ...
TEST(VornMathRandom, SequenceAfterAFixedSeed) {
  VornMath::SetRandomSeed(1);
  EXPECT_EQ(VornMath::RandWide(), 41u * 18467u);
  EXPECT_EQ(VornMath::Rand(0, 99), static_cast<int32_t>((6334 * 26500) % 100));
  EXPECT_EQ(VornMath::Rand(-50, 50), (19169 * 15724) % 101 - 50);
  EXPECT_EQ(VornMath::RandFloat(), 11478.0f * (1.0f / 32767.0f));
  EXPECT_EQ(VornMath::RandFloatRange(2.0f, 4.0f), 29358.0f * (1.0f / 32767.0f) * 2.0f + 2.0f);
  EXPECT_EQ(VornMath::Rand(3, 3), 3);  // consumes 26962, 24464
  EXPECT_EQ(rand(), 5705);
}

TEST(VornMathRandom, RangesStayInsideTheirBounds) {
  VornMath::SetRandomSeed(7);
  for (int i = 0; i < 2000; ++i) {
    const int32_t r = VornMath::Rand(-3, 5);
    ASSERT_GE(r, -3);
    ASSERT_LE(r, 5);
    const float f = VornMath::RandFloat();
    ASSERT_GE(f, 0.0f);
    ASSERT_LE(f, 1.0f);
  }
  // Spans of 2^31 and more neither overflow nor divide by zero.
  for (int i = 0; i < 100; ++i) {
    const int32_t full = VornMath::Rand(INT_MIN, INT_MAX);
    ASSERT_LE(full, INT_MIN + 32767 * 32767);
    const int32_t wide = VornMath::Rand(-2000000000, 2000000000);
    ASSERT_GE(wide, -2000000000);
    ASSERT_LE(wide, -2000000000 + 32767 * 32767);
  }
  EXPECT_EQ(VornMath::Rand(5, 4), 5);
}

}  // namespace
