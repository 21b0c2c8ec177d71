// Whole-pixel rectangles from float edges.
#include "game/core/screen_rect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

void ExpectRect(const RECT& got, const RECT& want) {
  EXPECT_EQ(got.left, want.left);
  EXPECT_EQ(got.top, want.top);
  EXPECT_EQ(got.right, want.right);
  EXPECT_EQ(got.bottom, want.bottom);
}

TEST(ScreenRectTest, CuttingDropsTheFractionTowardZeroAndHoldsTheEnds) {
  struct Case {
    float in;
    int32_t out;
  } cases[] = {{2.9f, 2},
               {-2.9f, -2},
               {-0.5f, 0},
               {1e20f, 2147483520},
               {-1e20f, std::numeric_limits<int32_t>::min()},
               {std::nanf(""), 0},
               {std::numeric_limits<float>::infinity(), 2147483520}};
  for (const Case& c : cases) EXPECT_EQ(CutToWhole(c.in), c.out) << c.in;
}

TEST(ScreenRectTest, EachEdgeIsCutOnItsOwn) {
  // Left 10.5 and width 20.7: the right edge is 31.2 cut to 31, not 10 + 20.
  ExpectRect(CutRect(10.5f, -3.5f, 10.5f + 20.7f, 7.9f), {10, -3, 31, 7});
  // A centred 30.6 wide square at 100.2: left 84.9 -> 84, right 115.5 -> 115 (width 31).
  ExpectRect(CentredRect(100.2f, 50.0f, 30.6f, 30.6f), {84, 34, 115, 65});
}

}  // namespace
