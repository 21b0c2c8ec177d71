// The score, lives, boss gauge and dial, read back from the device's draw record.
#include <gtest/gtest.h>

#include <vector>

#include "field_draw_fixture.h"
#include "game/pools/pools.h"
#include "game/stage/dialogue.h"
#include "game/stage/draw_game.h"
#include "game/stage/hud_draw.h"
#include "game/stage/stage_passes.h"
#include "game/stage/stage_pictures.h"
#include "game/stage/stage_state.h"

namespace {

// Each test sets the global game state by hand, runs one draw pass through DrawnBy and checks the
// recorded quads by their position in the list, so the order in which a pass draws is part of what
// is tested. SetUp puts that state at rest, with no spare lives, boss gauge, event marker or
// bobbing, which leaves DrawScore at ten quads and DrawGauges at six. Drawing is not free of side
// effects: a pass that shows the boss gauge also moves its shown value, so the number of draws
// matters. The last test draws through DrawGame to see which passes a frame lets through.
class HudDrawTest : public FieldDrawFixture {
 protected:
  void SetUp() override {
    // A failed ASSERT in the base SetUp only returns from that function, so this check is needed
    // to stop here as well.
    ASSERT_NO_FATAL_FAILURE(FieldDrawFixture::SetUp());
    // Low enough on the field for the HUD to be drawn at full strength.
    PlayerState.y = 300.0f;
    PlayerState.lives = 1;
    PlayerState.score = 0;
    PlayerState.shownScore = 0;
    PlayerState.chain = 0;
    PlayerState.chainTimer = 0;
    PlayerState.gauge = 0;
    StagePhase = kPhaseTimeline;
    // The sine of 0 is 0, so the life icons keep their plain size until a test turns the wave.
    WaveAngle = 0;
    EventCountdown = 0;
  }
  // The quads of `all` drawn from `picture`.
  static std::vector<RecordedQuad> From(const std::vector<RecordedQuad>& all,
                                        VornTexture* picture) {
    std::vector<RecordedQuad> out;
    // Keeps the drawing order, so a test can index the result: the frame before the bar, for
    // instance.
    for (const RecordedQuad& q : all)
      if (q.texture == picture) out.push_back(q);
    return out;
  }
};

// The length of the real score decides how many places are filled, and the shown score supplies
// the digits; places further left stay 0. With 1234 and 1200 the last four places read 1, 2, 0, 0.
// With 500 and 99999 only three places are filled, so 9, 9, 9 appears.
TEST_F(HudDrawTest, ScorePlacesShowTheShownScoreUpToTheScoresLength) {
  struct Case {
    uint32_t score, shown;
    int places[8];
  } cases[] = {
      {1234, 1200, {0, 0, 0, 0, 1, 2, 0, 0}},
      {0, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
      {99999999, 12345678, {1, 2, 3, 4, 5, 6, 7, 8}},
      {500, 99999, {0, 0, 0, 0, 0, 9, 9, 9}},
  };
  for (const Case& c : cases) {
    PlayerState.score = c.score;
    PlayerState.shownScore = c.shown;
    const auto quads = DrawnBy(DrawScore);
    // Eight digits, the score label and the lives label; the resting state adds nothing else.
    ASSERT_EQ(quads.size(), 10u) << c.score;
    for (int i = 0; i < 8; ++i) {
      const LONG x = 440 + 10 * i;
      EXPECT_EQ(quads[i].texture, StagePictures.item);
      ExpectRect(quads[i].destination, x - 5, 0, x + 5, 20, "place");
      ExpectRect(quads[i].source, 25 * c.places[i], 130, 25 * c.places[i] + 25, 180, "digit");
      EXPECT_EQ(quads[i].colour, 0xFFFFFFFFu);
      EXPECT_EQ(quads[i].blend, 1);
    }
    ExpectRect(quads[8].destination, 395, 0, 435, 20, "score label");
    ExpectRect(quads[8].source, 100, 180, 200, 230, "score label");
    ExpectRect(quads[9].destination, 130, 0, 170, 20, "lives label");
    ExpectRect(quads[9].source, 160, 32, 256, 80, "lives label");
  }
}

TEST_F(HudDrawTest, TheHudDimsWhileTheShipIsHighOnTheField) {
  struct Case {
    float y;
    uint32_t hud, chain;
  } cases[] = {{200.0f, 255, 160},
               {199.0f, 100, 64},
               {199.9f, 100, 64},
               {0.0f, 100, 64},
               {480.0f, 255, 160}};
  for (const Case& c : cases) {
    PlayerState.y = c.y;
    for (const RecordedQuad& q : DrawnBy(DrawScore)) EXPECT_EQ(q.colour >> 24, c.hud) << c.y;
    const auto dial = DrawnBy(DrawGauges);
    // The face, two needles and the cover come first and share the HUD's alpha. The chain label
    // and its one digit follow with a lower alpha of their own.
    ASSERT_EQ(dial.size(), 6u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dial[i].colour >> 24, c.hud) << c.y;
    EXPECT_EQ(dial[4].colour >> 24, c.chain) << "chain label " << c.y;
    EXPECT_EQ(dial[5].colour >> 24, c.chain) << "chain digit " << c.y;
  }
}

TEST_F(HudDrawTest, SpareLivesBobTogether) {
  PlayerState.lives = 1;
  EXPECT_EQ(DrawnBy(DrawScore).size(), 10u) << "the life being played has no icon";
  PlayerState.lives = 0;
  EXPECT_EQ(DrawnBy(DrawScore).size(), 10u);

  PlayerState.lives = 5;
  auto quads = DrawnBy(DrawScore);
  // Five lives give four icons. They are drawn between the score label and the lives label, so
  // they start at index 9 and the lives label moves to 13.
  ASSERT_EQ(quads.size(), 14u);
  for (int i = 0; i < 4; ++i) {
    const LONG x = 180 + 16 * i;
    ExpectRect(quads[9 + i].destination, x - 10, 0, x + 10, 20, "icon");
    ExpectRect(quads[9 + i].source, 192, 0, 212, 20, "icon");
  }
  // At 90 degrees the icons are 20 + 20/6 wide: left 180 - 11.67, cut each edge on its own.
  WaveAngle = 90;
  quads = DrawnBy(DrawScore);
  // The half size is 11.67 around the centre (180, 10), which gives 168.33, -1.67, 191.67 and
  // 21.67. Cutting drops the fraction towards zero, so the top becomes -1, not -2.
  ExpectRect(quads[9].destination, 168, -1, 191, 21, "swollen icon");
  WaveAngle = 270;
  quads = DrawnBy(DrawScore);
  // The icon is now 20 - 20/6 = 16.67 wide, and a half size of 8.33 gives 171.67, 1.67, 188.33 and
  // 18.33 before the cut.
  ExpectRect(quads[9].destination, 171, 1, 188, 18, "shrunk icon");
}

TEST_F(HudDrawTest, BossBarShowsTheShownShareOfTheFightsHitPoints) {
  struct Case {
    int8_t phase;
    int32_t hp, maxHp, shownHp;
    uint8_t bossId;
    // The width is 240 * shownHp / maxHp, cut to whole pixels and held between 0 and 240: 4000 of
    // 10000 gives 96. With 1 of 20000 it comes to 0, yet the bar's quad is still drawn. It is left
    // out only when maxHp is 0 or less, where there is no share to work out.
    LONG width;  // -1: no bar
  } cases[] = {
      {kPhaseBoss, 7000, 14000, 7000, 3, 120},
      {kPhaseMidBoss, 6000, 6000, 6000, 4, 240},
      {kPhaseLastFight, 20000, 20000, 1, 7, 0},
      {kPhaseBoss, 4000, 10000, 4000, 1, 96},
      // Practice with no lives left lets the hit points fall below 0, and a sequencer may set
      // them above the full count: the bar stays inside its frame.
      {kPhaseBoss, -3000, 10000, -3000, 0, 0},
      {kPhaseBoss, 15000, 10000, 15000, 0, 240},
      {kPhaseBoss, 500, 0, 500, 0, -1},
      {kPhaseBoss, 500, -10, 500, 0, -1},
  };
  for (const Case& c : cases) {
    StagePhase = c.phase;
    BossGauge = BossGaugeData{c.hp, c.maxHp, c.shownHp, c.bossId};
    const auto etc = From(DrawnBy(DrawScore), StagePictures.misc);
    ASSERT_EQ(etc.size(), c.width < 0 ? 1u : 2u) << c.hp << "/" << c.maxHp;
    ExpectRect(etc[0].destination, 125, 16, 375, 36, "frame");
    ExpectRect(etc[0].source, 0, 120, 250, 140, "frame");
    if (c.width < 0) continue;
    // The picture holds one bar per boss in rows 12 pixels high, so bossId 3 starts at row 36.
    const LONG row = 12 * c.bossId;
    ExpectRect(etc[1].destination, 130, 20, 130 + c.width, 30, "bar");
    ExpectRect(etc[1].source, 0, row, c.width, row + 12, "bar");
    EXPECT_EQ(etc[1].colour, 0xFFFFFFFFu);
  }
  // Outside the boss phases there is no gauge.
  for (int8_t phase : {kPhaseStart, kPhaseTimeline, kPhaseLeaving, kPhaseResult}) {
    StagePhase = phase;
    // The hit points are above the shown value, so a gauge that was running would rise from 0
    // here.
    BossGauge = BossGaugeData{7000, 14000, 0, 3};
    EXPECT_TRUE(From(DrawnBy(DrawScore), StagePictures.misc).empty()) << int{phase};
    EXPECT_EQ(BossGauge.shownHp, 0) << "the gauge moves only while it is drawn";
  }
}

TEST_F(HudDrawTest, BossBarFillsAtTheFightsStartAndDropsWithEachHit) {
  StagePhase = kPhaseBoss;
  BossGauge = BossGaugeData{14000, 14000, 0, 2};
  // The shown value rises by 200 a frame in this fight: 69 draws reach 13800 and the 70th reaches
  // 14000.
  for (int frame = 1; frame <= 69; ++frame) DrawnBy(DrawScore);
  EXPECT_EQ(BossGauge.shownHp, 13800);
  DrawnBy(DrawScore);
  EXPECT_EQ(BossGauge.shownHp, 14000) << "full after 70 frames";
  DrawnBy(DrawScore);
  EXPECT_EQ(BossGauge.shownHp, 14000);

  BossGauge.hp = 9050;
  auto etc = From(DrawnBy(DrawScore), StagePictures.misc);
  // The bar still has its full width because this draw used the old shown value of 14000 and only
  // then took over the new hit points.
  EXPECT_EQ(etc[1].destination.right, 130 + 240) << "drawn before it moves";
  EXPECT_EQ(BossGauge.shownHp, 9050) << "a hit shows at once";

  // A rise that is not a whole number of steps stops at the hit points.
  BossGauge.hp = 9100;
  DrawnBy(DrawScore);
  // A full step would go from 9050 to 9250, past the hit points.
  EXPECT_EQ(BossGauge.shownHp, 9100);
}

TEST_F(HudDrawTest, DialNeedlesTurnHalfATurnForAFullTimerOrGauge) {
  struct Case {
    int16_t timer, gauge;
    LONG chainX, bombX;
    // Angles count 65536 to a full turn, so half a turn is 32768. The chain timer gets there at
    // 180 and the bomb gauge at 360, which is why 90 and 180 both give a quarter turn.
    uint32_t chainAngle, bombAngle;
  } cases[] = {
      {0, 0, 485, 485, 0, 0},
      {180, 360, 435, 435, 32768, 32768},
      {90, 180, 460, 460, 16384, 16384},
  };
  for (const Case& c : cases) {
    PlayerState.chainTimer = c.timer;
    PlayerState.gauge = c.gauge;
    const auto quads = DrawnBy(DrawGauges);
    ASSERT_EQ(quads.size(), 6u);
    ExpectRect(quads[0].destination, 410, -20, 510, 80, "face");
    ExpectRect(quads[0].source, 0, 140, 100, 240, "face");
    // The cover has the same rectangle as the face but comes after the needles, so it lies over
    // them.
    ExpectRect(quads[3].destination, 410, -20, 510, 80, "cover");
    ExpectRect(quads[3].source, 150, 140, 250, 240, "cover");
    const RecordedQuad& chain = quads[1];
    const RecordedQuad& bomb = quads[2];
    ExpectRect(chain.source, 100, 140, 150, 160, "chain needle");
    ExpectRect(bomb.source, 100, 160, 150, 180, "bomb needle");
    // 50 x 20, centred 25 pixels out from the hub at (460, 30) (a pixel's slack for the
    // float sine of the angle).
    EXPECT_EQ(chain.destination.left, c.chainX - 25) << c.timer;
    EXPECT_EQ(chain.destination.right, c.chainX + 25) << c.timer;
    // Only the quarter turn moves the needle's centre down, by the full 25 pixels from 30 to 55.
    // At either end of the swing it is level with the hub.
    EXPECT_NEAR((chain.destination.top + chain.destination.bottom) / 2.0,
                c.timer == 90 ? 55.0 : 30.0, 1.0);
    EXPECT_NEAR(chain.destination.bottom - chain.destination.top, 20, 1);
    EXPECT_EQ(bomb.destination.left, c.bombX - 25) << c.gauge;
    EXPECT_NEAR(chain.angle, c.chainAngle, 1u);
    EXPECT_NEAR(bomb.angle, c.bombAngle, 1u);
  }
}

TEST_F(HudDrawTest, EventMarkerShowsWhileAnEventCountsDown) {
  // Any countdown above 0 shows the marker, kEventHold included; 0 and below hide it.
  for (int16_t countdown : {int16_t{1}, int16_t{150}, kEventHold}) {
    EventCountdown = countdown;
    const auto marker = From(DrawnBy(DrawGauges), StagePictures.result);
    ASSERT_EQ(marker.size(), 1u) << countdown;
    ExpectRect(marker[0].destination, 410, 15, 510, 65, "marker");
    ExpectRect(marker[0].source, 300, 250, 400, 300, "marker");
  }
  for (int16_t countdown : {int16_t{0}, int16_t{-1}}) {
    EventCountdown = countdown;
    EXPECT_TRUE(From(DrawnBy(DrawGauges), StagePictures.result).empty()) << countdown;
  }
}

TEST_F(HudDrawTest, ChainCountRipplesUnderTheDial) {
  PlayerState.chain = 1234;
  auto quads = DrawnBy(DrawGauges);
  // Four dial quads, the chain label and one quad for each of the chain's four digits, thousands
  // first.
  ASSERT_EQ(quads.size(), 9u);
  ExpectRect(quads[4].destination, 440, 98, 490, 122, "chain label");
  ExpectRect(quads[4].source, 0, 180, 100, 230, "chain label");
  // WaveAngle 0: the thousands at 180 degrees (50 high), hundreds at 135, tens at 90 and
  // units at 45; heights 50 + sin * 50/6 about row 80, each edge cut on its own.
  struct Digit {
    LONG x, top, bottom;
    int d;
  } digits[] = {{385, 55, 105, 1}, {410, 52, 107, 2}, {435, 50, 109, 3}, {460, 52, 107, 4}};
  for (int i = 0; i < 4; ++i) {
    const Digit& e = digits[i];
    // For the hundreds, sin 135 * 50/6 = 5.89 gives a height of 55.89, so the edges 52.05 and
    // 107.95 are cut to 52 and 107. The tens reach 58.33, from 50.83 to 109.17. The width stays at
    // 25 throughout.
    ExpectRect(quads[5 + i].destination, e.x, e.top, e.x + 25, e.bottom, "chain digit");
    ExpectRect(quads[5 + i].source, 25 * e.d, 130, 25 * e.d + 25, 180, "chain digit");
    EXPECT_EQ(quads[5 + i].colour, 0xA0FFFFFFu);
  }
  // A quarter turn later the units stand at 135 and the thousands at 270 (41.67 high).
  WaveAngle = 90;
  quads = DrawnBy(DrawGauges);
  ExpectRect(quads[5].destination, 385, 59, 410, 100, "thousands at 270");
  PlayerState.chain = 0;
  quads = DrawnBy(DrawGauges);
  ASSERT_EQ(quads.size(), 6u) << "a chain of 0 shows one digit";
  // The single digit stands in the units column at x 460, so shorter counts are aligned to the
  // right. WaveAngle is still 90, which puts it at 135 degrees.
  ExpectRect(quads[5].destination, 460, 52, 485, 107, "units of 0");
  ExpectRect(quads[5].source, 0, 130, 25, 180, "0");
}

// The frame decides which of these passes run: the gauge moves only on frames that draw it,
// and a cut-in hides the dialogue window but not the score and the dial.
TEST_F(HudDrawTest, TheFrameHidesWhatItsStateCovers) {
  StagePasses = kStagePasses;
  StagePhase = kPhaseBoss;
  BossGauge = BossGaugeData{14000, 14000, 0, 1};
  // Empties the draw record first, so the returned quads belong to this one frame.
  auto frame = [this] {
    ClearDraws();
    DrawGame();
    return Quads();
  };
  DialogueBlock = DialogueData{};
  DialogueState = DialogueStateData{1, 1, 0, 0, 0, 255, 255};
  frame();
  EXPECT_EQ(BossGauge.shownHp, 0) << "not during a dialogue";
  DialogueState.active = 0;
  StageResultPanel.shown = 1;
  frame();
  EXPECT_EQ(BossGauge.shownHp, 0) << "not under the result panel";
  StageResultPanel.shown = 0;
  auto quads = frame();
  EXPECT_EQ(BossGauge.shownHp, 200);
  // Four quads from the dial, then the gauge's frame and bar.
  EXPECT_EQ(From(quads, StagePictures.misc).size(), 6u) << "dial and gauge";
  EXPECT_TRUE(From(quads, StagePictures.window).empty());

  DialogueState.active = 1;
  quads = frame();
  EXPECT_EQ(From(quads, StagePictures.window).size(), 1u);
  // A running dialogue takes away the dial as well as the gauge, so the shown value stays at 200
  // until the dialogue is switched off.
  EXPECT_TRUE(From(quads, StagePictures.misc).empty());
  CutIn.active = 1;
  quads = frame();
  EXPECT_TRUE(From(quads, StagePictures.window).empty()) << "the cut-in hides the window";
  DialogueState.active = 0;
  quads = frame();
  EXPECT_EQ(From(quads, StagePictures.misc).size(), 6u) << "but not the dial and gauge";
  // One step more than 200, although three frames were drawn since: the two with the dialogue
  // active did not move the gauge.
  EXPECT_EQ(BossGauge.shownHp, 400);
  // The cut-in and dialogue states are globals that outlive the test, so they are put back here.
  CutIn.active = 0;
  DialogueState = DialogueStateData{};
}

}  // namespace
