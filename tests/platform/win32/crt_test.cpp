/*
 * Checks that rand and srand give the fixed number sequence of the Windows C runtime, so that the
 * same seed yields the same values on this platform.
 */
#include <gtest/gtest.h>

#include "platform/crt.h"

namespace {

TEST(CrtRand, SequenceAfterSeedOneMatchesTheOriginalRuntime) {
  static_assert(RAND_MAX == 32767);
  srand(1);
  // Seed 1 makes the state 1 * 214013 + 2531011 = 2745024, and 2745024 >> 16 = 41.
  const int expected[] = {41, 18467, 6334, 26500, 19169};
  for (int value : expected) EXPECT_EQ(rand(), value);
  // std::rand is the same function.
  srand(1);
  EXPECT_EQ(std::rand(), 41);
}

TEST(CrtRand, SeedSetsTheStateAndValuesStayInRange) {
  srand(12345);
  int first = rand();
  int second = rand();
  srand(12345);
  EXPECT_EQ(rand(), first);
  EXPECT_EQ(rand(), second);
  // state = 0 gives (2531011 >> 16) & 0x7FFF = 38 first.
  srand(0);
  EXPECT_EQ(rand(), 38);
  for (int i = 0; i < 100000; ++i) {
    int v = rand();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, RAND_MAX);
  }
}

}  // namespace
