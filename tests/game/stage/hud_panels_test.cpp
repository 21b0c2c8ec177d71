// The pause and continue panels and the stage result tally, read back from the draw record.
#include <gtest/gtest.h>

#include <vector>

#include "field_draw_fixture.h"
#include "game/core/run_state.h"
#include "game/pools/pools.h"
#include "game/stage/hud_draw.h"
#include "game/stage/stage_pictures.h"
#include "game/stage/stage_state.h"

namespace {

// One quad that a panel should draw: source is cut from the picture in texture pixels, destination
// is in screen pixels, and alpha is a plain 0 to 255 value that ExpectQuads packs into the colour.
struct Expected {
  RECT source, destination;
  uint32_t alpha;
};

// Compares quads by index, so the draw order is tested along with the rectangles: a panel that
// draws the right quads in another order fails.
void ExpectQuads(const std::vector<RecordedQuad>& quads, VornTexture* picture,
                 const std::vector<Expected>& expected, const char* what) {
  // A size mismatch ends this helper at once, so expected[i] below is not read past its end. The
  // calling test carries on after it.
  ASSERT_EQ(quads.size(), expected.size()) << what;
  for (size_t i = 0; i < quads.size(); ++i) {
    const Expected& e = expected[i];
    EXPECT_EQ(quads[i].texture, picture) << what << " " << i;
    ExpectRect(quads[i].source, e.source.left, e.source.top, e.source.right, e.source.bottom, what);
    ExpectRect(quads[i].destination, e.destination.left, e.destination.top, e.destination.right,
               e.destination.bottom, what);
    // The shift binds tighter than the bitwise or, so alpha 201 (0xC9) gives 0xC9FFFFFF: white,
    // with the alpha in the top byte.
    EXPECT_EQ(quads[i].colour, e.alpha << 24 | 0xFFFFFFu) << what << " " << i;
    EXPECT_EQ(quads[i].blend, 1) << what;
  }
}

// The two answer cells are 70 x 50 and lie side by side, meeting at x 430. Both panels cut their
// answers from these same cells.
constexpr RECT kYes = {360, 95, 430, 145};
constexpr RECT kNo = {430, 95, 500, 145};

using PanelTest = FieldDrawFixture;

TEST_F(PanelTest, PauseChoiceIsLargerAndOpaque) {
  PausePanel.alpha = 201;
  PausePanel.choice = 0;
  // The chosen answer grows from 70 x 50 to 80 x 60 about its own centre: "yes" is centred on
  // (260, 260) in both states, 220 to 300 when chosen and 225 to 295 when not. The other answer
  // gets half the panel's alpha with the fraction cut, 201 / 2 = 100.
  ExpectQuads(DrawnBy(DrawPausePanel), StagePictures.result,
              {{{300, 300, 500, 350}, {220, 175, 420, 225}, 201},
               {kYes, {220, 230, 300, 290}, 201},
               {kNo, {345, 235, 415, 285}, 100}},
              "quit chosen");
  // Only choice changes here; the alpha of 201 is still in force, so the two answers must swap
  // both size and opacity.
  PausePanel.choice = 1;
  ExpectQuads(DrawnBy(DrawPausePanel), StagePictures.result,
              {{{300, 300, 500, 350}, {220, 175, 420, 225}, 201},
               {kYes, {225, 235, 295, 285}, 100},
               {kNo, {340, 230, 420, 290}, 201}},
              "resume chosen");
}

TEST_F(PanelTest, ContinuePanelShowsTheCreditsLeft) {
  ContinuePanel.alpha = 255;
  ContinuePanel.choice = 1;
  // The 60 x 40 number cells for 1, 2 and 3 credits. They do not lie in one row, since the third
  // is below the second, so each cell is spelled out here.
  const RECT credits[] = {{360, 210, 420, 250}, {420, 210, 480, 250}, {420, 250, 480, 290}};
  for (uint8_t left = 1; left <= 3; ++left) {
    RunState.credits = left;
    // The credit number is the third quad, between the two text lines and the answers. The answers
    // sit 40 pixels lower than in the pause panel (275 against 235), and the one not chosen gets
    // 255 / 2 = 127.
    ExpectQuads(DrawnBy(DrawContinuePanel), StagePictures.result,
                {{{300, 350, 500, 400}, {220, 175, 420, 225}, 255},
                 {{300, 400, 500, 450}, {250, 215, 450, 265}, 255},
                 {credits[left - 1], {320, 220, 380, 260}, 255},
                 {kYes, {225, 275, 295, 325}, 127},
                 {kNo, {340, 270, 420, 330}, 255}},
                "credits");
  }
  // Only 1 to 3 credits have a picture; any other count shows none, the rest of the panel does.
  ContinuePanel.alpha = 60;
  ContinuePanel.choice = 0;
  // 0 and 4 lie just outside the range that has pictures, and 255 is the largest value the byte
  // can hold. With the number left out, the answers move up to third and fourth place in the list;
  // the unchosen one has alpha 60 / 2 = 30.
  for (uint8_t left : {uint8_t{0}, uint8_t{4}, uint8_t{255}}) {
    RunState.credits = left;
    ExpectQuads(DrawnBy(DrawContinuePanel), StagePictures.result,
                {{{300, 350, 500, 400}, {220, 175, 420, 225}, 60},
                 {{300, 400, 500, 450}, {250, 215, 450, 265}, 60},
                 {kYes, {220, 270, 300, 330}, 60},
                 {kNo, {345, 275, 415, 325}, 30}},
                "no credit picture");
  }
}

class StageResultTest : public FieldDrawFixture {
 protected:
  // WaveAngle 0 keeps the title at its plain 300 x 50 size. The score and the bonus are picked so
  // that the total has four digits, 1234 + 5000 = 6234; the chain of 56 is not part of that sum.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(FieldDrawFixture::SetUp());
    WaveAngle = 0;
    PlayerState.score = 1234;
    PlayerState.maxChain = 56;
    PlayerState.stageBonus = 5000;
  }
};

TEST_F(StageResultTest, RowsSlideInWithTheirAlphaAndTheTitleIsAlwaysThere) {
  // Rows still waiting (alpha 0 or below) draw nothing; the title is drawn, opaque, last.
  StageResultPanel.alpha[0] = 0;
  // The alphas are signed and may start far below zero. Such a row must be skipped outright, not
  // drawn with a wrapped alpha.
  StageResultPanel.alpha[1] = -200;
  StageResultPanel.alpha[2] = -400;
  StageResultPanel.alpha[3] = -600;
  auto quads = DrawnBy(DrawStageResult);
  ASSERT_EQ(quads.size(), 1u);
  ExpectQuads(quads, StagePictures.result, {{{0, 0, 300, 50}, {170, 35, 470, 85}, 255}}, "title");
  // It swells with the wave: 350 x 58.33 at 90 degrees, 250 x 41.67 at 270.
  WaveAngle = 90;
  // The title swells about the centre (320, 60): 58.33 high gives 30.83 to 89.17, and the
  // fractions are cut to 30 and 89.
  ExpectRect(DrawnBy(DrawStageResult)[0].destination, 145, 30, 495, 89, "swollen title");
  WaveAngle = 270;
  // At 41.67 high the edges are 39.17 and 80.83, cut to 39 and 80.
  ExpectRect(DrawnBy(DrawStageResult)[0].destination, 195, 39, 445, 80, "shrunk title");
  WaveAngle = 0;

  // Row 0 at alpha 150: label from x 75 to 255, the score right-aligned in eleven places of
  // 20 pixels (the first of four digits at 75 + 7 * 20), the unit beyond.
  StageResultPanel.alpha[0] = 150;
  quads = DrawnBy(DrawStageResult);
  // Seven quads: the label, four digits, the unit, and the title at the end. Rows 1 to 3 still
  // have alphas of 0 or below and add nothing.
  ASSERT_EQ(quads.size(), 7u);
  ExpectRect(quads[0].destination, 75, 90, 255, 120, "score label");
  ExpectRect(quads[0].source, 0, 50, 300, 100, "score label");
  EXPECT_EQ(quads[0].texture, StagePictures.result);
  for (int i = 0; i < 4; ++i) {
    const LONG x = 215 + 20 * i;
    ExpectRect(quads[1 + i].destination, x, 120, x + 20, 160, "score digit");
    // Digit d is cut from x 25 * d. The score 1234 makes the digit at place i equal to i + 1,
    // which is why the loop index can give the source.
    ExpectRect(quads[1 + i].source, 25 * (i + 1), 130, 25 * (i + 1) + 25, 180, "score digit");
    EXPECT_EQ(quads[1 + i].texture, StagePictures.item);
    EXPECT_EQ(quads[1 + i].colour, 0x96FFFFFFu);
  }
  // The unit starts where the eleven digit places end, 75 + 11 * 20 = 295.
  ExpectRect(quads[5].destination, 295, 120, 395, 170, "points unit");
  ExpectRect(quads[5].source, 300, 0, 400, 50, "points unit");
  EXPECT_EQ(quads[6].colour, 0xFFFFFFFFu) << "the title stays opaque";
}

TEST_F(StageResultTest, EachRowHasItsLabelValueAndUnit) {
  // At full alpha the rows rest with their left edge at 180, against 75 at alpha 150 in the test
  // above.
  for (int k = 0; k < 4; ++k) StageResultPanel.alpha[k] = 255;
  const auto quads = DrawnBy(DrawStageResult);
  // Score: 4 digits; max chain: 2; bonus: 4; total 6234: 4; each row label + unit; title.
  ASSERT_EQ(quads.size(), 4u + 2u + 4u + 4u + 8u + 1u);
  // The indices below follow the quad counts: the score row holds 0 to 5, the chain row 6 to 9,
  // the bonus row 10 to 15, the total row 16 to 21, and the title is 22. A value with another
  // number of digits would shift all later ones.
  ExpectRect(quads[6].destination, 180, 170, 360, 200, "max chain label");
  ExpectRect(quads[6].source, 0, 100, 300, 150, "max chain label");
  ExpectRect(quads[7].destination, 180 + 9 * 20, 200, 180 + 10 * 20, 240, "5 of 56");
  ExpectRect(quads[9].source, 400, 0, 500, 50, "chain unit");
  ExpectRect(quads[9].destination, 400, 200, 500, 250, "chain unit");
  ExpectRect(quads[10].source, 0, 150, 300, 200, "bonus label");
  ExpectRect(quads[11].destination, 180 + 7 * 20, 280, 180 + 8 * 20, 320, "5 of 5000");
  ExpectRect(quads[15].destination, 400, 280, 500, 330, "bonus unit");
  // The total: label 240 wide, then 25-wide digits from 180 - 100 + 220 = 300, waving around
  // row 410 (thousands at 180 degrees: 50 high; hundreds at 135: 55.89).
  ExpectRect(quads[16].destination, 180, 350, 420, 390, "total label");
  ExpectRect(quads[16].source, 0, 200, 300, 250, "total label");
  // 50 high about row 410 gives 385 to 435. The hundreds digit at 55.89 gives 382.05 to 437.95,
  // cut to 382 and 437.
  ExpectRect(quads[17].destination, 300, 385, 325, 435, "6 of 6234");
  ExpectRect(quads[17].source, 150, 130, 175, 180, "6");
  ExpectRect(quads[18].destination, 325, 382, 350, 437, "2 of 6234");
  // The last digit is expected at the same height as the hundreds. With 45 degrees between
  // neighbours it stands at 45, whose sine equals that of 135.
  ExpectRect(quads[20].destination, 375, 382, 400, 437, "4 of 6234");
  ExpectRect(quads[21].destination, 400, 390, 500, 440, "total unit");
}

}  // namespace
