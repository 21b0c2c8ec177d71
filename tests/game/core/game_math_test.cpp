// The game's generator, digits and angle helpers.
#include "game/core/game_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/crt.h"

namespace {

// Seed 1 pins the generator to the Microsoft C runtime's well-known sequence, 41 then 18467; a
// different rand() would change every seeded result expected here.
TEST(GameRandom, SequenceAndDrawOrder) {
  SeedRandom(1);
  EXPECT_EQ(rand(), 41);
  EXPECT_EQ(rand(), 18467);

  SeedRandom(1);
  EXPECT_EQ(GetRandomRange(0, 99), 47);  // 41 * 18467 mod 100

  // Every call takes exactly two draws, whatever the range, also a reversed one.
  for (auto [lo, hi, expected] : {std::tuple{5, 5, 5}, std::tuple{10, 3, 10}}) {
    SeedRandom(1);
    EXPECT_EQ(GetRandomRange(lo, hi), expected);
    SeedRandom(1);
    rand();
    rand();
    // The third value after seeding, which a call that took two draws leaves next in line. The
    // reversed range 10..3 must use up both draws too, although it just answers its first bound.
    const int next = rand();
    SeedRandom(1);
    GetRandomRange(lo, hi);
    EXPECT_EQ(rand(), next) << lo << ".." << hi;
  }
}

// A product of two draws is odd only when both are odd, one time in four, so 0 comes up about 75%
// of the time instead of 50%.
TEST(GameRandom, ProductFavoursSmallRemainders) {
  SeedRandom(12345);
  int zeros = 0;
  const int n = 40000;
  for (int i = 0; i < n; ++i) zeros += GetRandomRange(0, 1) == 0;
  EXPECT_NEAR(static_cast<double>(zeros) / n, 0.75, 0.02);
}

// Two draws of at most 32767 multiply to at most 1073676289, which bounds the offset from the
// minimum. The width of this range, 2^32, does not fit in 32 bits.
TEST(GameRandom, FullIntRangeDoesNotOverflow) {
  SeedRandom(7);
  for (int i = 0; i < 100; ++i) {
    const int32_t v =
        GetRandomRange(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    EXPECT_LE(v, std::numeric_limits<int32_t>::min() + 1073676289);
  }
}

TEST(GameDigits, CountAndPick) {
  const struct {
    int32_t n, digits;
  } counts[] = {{0, 1}, {9, 1}, {10, 2}, {99999, 5}, {-5, 1}, {-12345, 1}, {2147483647, 10}};
  for (auto c : counts) EXPECT_EQ(CountDigits(c.n), c.digits) << c.n;

  // Positions count from 1 at the units. Digits of a negative value keep its sign, as C++
  // remainders do: -1234 % 10 is -4.
  const struct {
    int32_t value, position, digit;
  } digits[] = {{1234, 1, 4},  {1234, 2, 3},        {1234, 3, 2},   {1234, 4, 1},  {1234, 5, 0},
                {1234, 40, 0}, {2147483647, 10, 2}, {-1234, 1, -4}, {-1234, 2, -3}};
  for (auto d : digits)
    EXPECT_EQ(GetDigit(d.value, d.position), d.digit) << d.value << "@" << d.position;
}

TEST(GameAngles, WrapAndConvert) {
  EXPECT_FLOAT_EQ(WrapAnglePositive(-0.5f), 5.7831855f);
  EXPECT_EQ(WrapAnglePositive(7.0f), 7.0f);
  EXPECT_EQ(WrapAnglePositive(0.0f), 0.0f);

  // Ordinary values follow the single-precision stepping exactly.
  float stepped = -100.25f;
  while (stepped < 0.0f) stepped += 6.2831855f;
  // Sixteen turns bring -100.25 to about 0.28. The comparison is exact, so a shortcut that rounds
  // differently from repeated addition fails.
  EXPECT_EQ(WrapAnglePositive(-100.25f), stepped);

  // Far-out and non-finite values end, inside one turn or at 0.
  for (float huge : {-1.0e7f, -3.0e38f, -std::numeric_limits<float>::max()}) {
    // At these magnitudes adding one turn is rounded coarsely or lost altogether, so plain
    // stepping from -3.0e38 would never reach 0.
    const float r = WrapAnglePositive(huge);
    EXPECT_GE(r, 0.0f) << huge;
    EXPECT_LT(r, 6.2831855f) << huge;
  }
  EXPECT_EQ(WrapAnglePositive(std::numeric_limits<float>::quiet_NaN()), 0.0f);
  EXPECT_EQ(WrapAnglePositive(-std::numeric_limits<float>::infinity()), 0.0f);
  EXPECT_EQ(WrapAnglePositive(std::numeric_limits<float>::infinity()), 0.0f);

  EXPECT_EQ(DegToRad(180), 3.1415927f);
  EXPECT_EQ(DegToRad(-90), -1.5707964f);
  EXPECT_EQ(AbsFloat(-2.5f), 2.5f);
  EXPECT_EQ(AbsFloat(2.5f), 2.5f);
}

}  // namespace
