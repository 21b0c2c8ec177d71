// The shared screen drawing: digit strips, row fades and the emblem's placement and turn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/frontend/name_cells.h"
#include "game/frontend/screen_kit.h"

namespace {

// A row gives the value, the right edge of the units cell, the cell width and the expected cells.
// For 1205 with right edge 480 and width 20, the units digit 5 starts at 460 and the thousands
// digit 1 three cells further left, at 400.
TEST(DigitStrip, RightAlignedMostSignificantFirstNegativeDigitsAsZero) {
  struct Case {
    int32_t value;
    int32_t unitsRight, width;
    std::vector<int32_t> digits, lefts;
  } cases[] = {
      {0, 540, 20, {0}, {520}},
      {7, 540, 20, {7}, {520}},
      {1205, 480, 20, {1, 2, 0, 5}, {400, 420, 440, 460}},
      {-5, 345, 15, {0}, {330}},    // one digit below 10, drawn as 0
      {-123, 500, 15, {0}, {485}},  // every negative value counts one digit
      {2147483647,
       500,
       10,
       {2, 1, 4, 7, 4, 8, 3, 6, 4, 7},
       {400, 410, 420, 430, 440, 450, 460, 470, 480, 490}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    DigitCell cells[kMaxDigits];
    const int n = LayoutDigits(c.value, c.unitsRight, c.width, cells);
    // An assertion, since a larger count would make the loop below index past the expected
    // vectors.
    ASSERT_EQ(n, static_cast<int>(c.digits.size()));
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(cells[i].digit, c.digits[i]) << i;
      EXPECT_EQ(cells[i].left, c.lefts[i]) << i;
    }
  }
  // Digit 9 starts at 9 * 25 = 225, in cells 25 wide and 50 high.
  const RECT nine = DigitSource(9);
  EXPECT_EQ(nine.left, 225);
  EXPECT_EQ(nine.top, 130);
  EXPECT_EQ(nine.right, 250);
  EXPECT_EQ(nine.bottom, 180);
}

TEST(RowFades, RowsStartTenFramesApartAndStopAt255) {
  // Filled with 7 so that a row the reset misses shows up.
  int32_t rows[kFadeRowCount] = {7, 7, 7, 7, 7};
  ResetRowFades(rows);
  EXPECT_EQ(std::vector<int32_t>(rows, rows + 5), (std::vector<int32_t>{0, -50, -100, -150, -200}));
  // A step adds 5, so ten steps take row 0 to 50 and row 1 from -50 to 0. The last row needs 455 /
  // 5 = 91 steps from -200 to 255, well within the 210 run here.
  for (int frame = 0; frame < 10; ++frame) StepRowFades(rows, kFadeRowCount);
  EXPECT_EQ(rows[0], 50);
  EXPECT_EQ(rows[1], 0) << "the second row shows from the next frame";
  for (int frame = 0; frame < 200; ++frame) StepRowFades(rows, kFadeRowCount);
  for (int32_t r : rows) EXPECT_EQ(r, 255);
}

TEST(Emblem, ShrinksFromTheCentreToTheCornerAndTurnsWithinATurn) {
  // The argument runs from 100 down to 0: half the side goes from 400 to 300, the centre from
  // (320, 240) to (640, 0), and the alpha from 0xA4 = 64 + 100 to 0x40 = 64.
  const EmblemPlacement start = PlaceEmblem(100);
  EXPECT_EQ(start.destination.left, 320 - 400);
  EXPECT_EQ(start.destination.top, 240 - 400);
  EXPECT_EQ(start.destination.right, 320 + 400);
  EXPECT_EQ(start.destination.bottom, 240 + 400);
  EXPECT_EQ(start.colour, 0xA4FFFFFFu);
  const EmblemPlacement end = PlaceEmblem(0);
  EXPECT_EQ(end.destination.left, 640 - 300);
  EXPECT_EQ(end.destination.top, -300);
  EXPECT_EQ(end.destination.right, 640 + 300);
  EXPECT_EQ(end.destination.bottom, 300);
  EXPECT_EQ(end.colour, 0x40FFFFFFu);

  // A call turns back by 0.02 radians; going below zero adds a full turn.
  EXPECT_FLOAT_EQ(TurnEmblem(0.0f), 6.2831855f - 0.02f);
  EXPECT_FLOAT_EQ(TurnEmblem(1.0f), 0.98f);
}

TEST(NameAndPartCells, SourcesOnTheirSheets) {
  struct Case {
    int32_t cell;
    RECT source;
  } names[] = {
      {0, {0, 0, 30, 45}},        {7, {210, 0, 240, 45}},
      {8, {0, 45, 30, 90}},       {38, {180, 180, 210, 225}},
      {39, {210, 180, 240, 225}}, {40, {180, 180, 210, 225}},  // outside the grid: the blank
      {-1, {180, 180, 210, 225}}, {255, {180, 180, 210, 225}},
  };
  // Glyph cells are 30 by 45, eight to a row: cell 38 is row 4, column 6, hence left 180 and top
  // 180.
  for (const Case& c : names) {
    SCOPED_TRACE(c.cell);
    const RECT r = NameGlyphSource(c.cell);
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
              (std::vector<LONG>{c.source.left, c.source.top, c.source.right, c.source.bottom}));
  }
  // Part names are 200 by 40 in two columns, so part 29 is row 14, column 1, with top 560. Outside
  // 0 to 29 the source is an empty rectangle, not a blank cell as for names.
  Case parts[] = {
      {0, {0, 0, 200, 40}},       {1, {200, 0, 400, 40}}, {2, {0, 40, 200, 80}},
      {29, {200, 560, 400, 600}}, {30, {0, 0, 0, 0}},     {-1, {0, 0, 0, 0}},
  };
  for (const Case& c : parts) {
    SCOPED_TRACE(c.cell);
    const RECT r = PartNameSource(c.cell);
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
              (std::vector<LONG>{c.source.left, c.source.top, c.source.right, c.source.bottom}));
  }
}

}  // namespace
