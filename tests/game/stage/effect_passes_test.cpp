// The effects' update (cells by kind, delays, end of life, the falling streaks) and their two
// draw layers.
#include "game/stage/effect_passes.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/math.h"
#include "field_draw_fixture.h"
#include "game/pools/effects.h"
#include "game/pools/stage_clocks.h"
#include "game/stage/stage_pictures.h"

namespace {

// Drives the effects pool one update at a time and then looks at the quads its two draw layers
// produce. The update tests need no graphics: they spawn into an emptied pool, so the effect lands
// in slot 0, and step it with UpdateEffects. The draw tests, on a second fixture, write slots
// directly so that cell, scale and alpha are chosen rather than reached by updates.
class EffectUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitEffects();
    ScrollSpeed = 2;
  }
};

TEST_F(EffectUpdateTest, ASparksCellFollowsItsTimerUntilItEnds) {
  SpawnEffect(1, 200.0f, 200.0f, 0.0f, 0);
  const Effect& e = Effects[0];
  // Each cell lasts two frames, timer / 2 + 1: timers 0 and 1 show cell 1, timers 6 and 7 show
  // cell 4.
  const int16_t cells[] = {1, 1, 2, 2, 3, 3, 4, 4};
  for (int t = 0; t < 8; ++t) {
    ASSERT_EQ(e.timer, t);
    ASSERT_EQ(e.cell, cells[t]) << "timer " << t;
    ASSERT_EQ(e.active, 1);
    UpdateEffects();
  }
  EXPECT_EQ(e.timer, 8);
  EXPECT_EQ(e.active, 0);
  // An ended effect is also moved to x 800, beyond the 640-wide screen.
  EXPECT_EQ(e.x, 800.0f);
}

TEST_F(EffectUpdateTest, ADelayedEffectStaysStillUntilItsTimerReachesZero) {
  SpawnEffect(2, 200.0f, 200.0f, 0.0f, -10);
  const Effect& e = Effects[0];
  for (int i = 0; i < 9; ++i) UpdateEffects();
  EXPECT_EQ(e.timer, -1);
  EXPECT_EQ(e.scale, 1.0f);
  EXPECT_EQ(e.alpha, 0.96f);
  // The last argument of SpawnEffect is the starting timer. The tenth update brings it from -10 to
  // 0 and already applies the first step of growth and fading in that same call.
  UpdateEffects();
  EXPECT_EQ(e.timer, 0);
  EXPECT_EQ(e.scale, 1.0f + 0.08f);
  EXPECT_EQ(e.alpha, 0.96f - 0.02f);
}

TEST_F(EffectUpdateTest, CellsAndMotionByKind) {
  SpawnEffect(4, 200.0f, 200.0f, 0.0f, 0);
  EXPECT_EQ(Effects[0].cell, 14);
  UpdateEffects();
  EXPECT_EQ(Effects[0].cell, 17);

  // Kind 2 runs through cells 5-12, four frames each, and starts over.
  InitEffects();
  SpawnEffect(2, 200.0f, 200.0f, 0.0f, 0);
  for (int t = 1; t <= 31; ++t) {
    UpdateEffects();
    // Timers 1-3 stay on cell 5, timer 4 moves to 6, and timers 28-31 show 12.
    ASSERT_EQ(Effects[0].cell, (t / 4) % 8 + 5) << t;
  }

  // Kind 6 drifts 4 pixels a frame along its turned angle.
  InitEffects();
  SpawnEffect(6, 200.0f, 200.0f, 0.0f, 0);
  // The angle is read back from the spawned effect, since it need not equal the 0 passed to
  // SpawnEffect.
  const float angle = Effects[0].angle;
  UpdateEffects();
  EXPECT_NEAR(Effects[0].x, 200.0f + 4.0f * std::cos(angle), 1e-4f);
  EXPECT_NEAR(Effects[0].y, 200.0f + 4.0f * std::sin(angle), 1e-4f);
}

TEST_F(EffectUpdateTest, StreaksFallFasterWhileTheFieldScrollsAtFive) {
  // The faster fall belongs to a speed of exactly 5; 6 falls like 2. From -100 the streak reaches
  // -85 at speed 5 and -90.8 otherwise.
  struct Case {
    int16_t scroll;
    float fall;
  } cases[] = {{2, 9.2f}, {5, 15.0f}, {6, 9.2f}};
  for (const Case& c : cases) {
    InitEffects();
    ScrollSpeed = c.scroll;
    SpawnEffect(10, 200.0f, -100.0f, 0.0f, 0);
    UpdateEffects();
    EXPECT_EQ(Effects[0].y, -100.0f + c.fall) << c.scroll;
    EXPECT_EQ(Effects[0].cell, 19);
  }
}

}  // namespace

namespace {

class EffectDrawTest : public FieldDrawFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(FieldDrawFixture::SetUp());
    InitEffects();
  }
  static Effect& Place(int slot, uint8_t kind, int16_t cell, float x, float y) {
    Effect& e = Effects[slot];
    // Resetting the slot first keeps values from an earlier effect out of the fields not set
    // below.
    e = Effect{};
    e.active = 1;
    e.kind = kind;
    e.cell = cell;
    e.x = x;
    e.y = y;
    e.scale = 1.0f;
    e.alpha = 1.0f;
    e.life = 10;
    return e;
  }
};

TEST_F(EffectDrawTest, AnEffectIsItsCellScaledTurnedAndAddedAtItsAlpha) {
  Effect& e = Place(0, 1, 5, 200.0f, 150.0f);
  e.scale = 1.5f;
  e.alpha = 0.5f;
  e.angle = 2.0f;
  const auto quads = DrawnBy(DrawEffects);
  ASSERT_EQ(quads.size(), 1u);
  const RecordedQuad& q = quads[0];
  EXPECT_EQ(q.texture, StagePictures.effect);
  ExpectRect(q.source, 0, 0, 63, 63, "source");
  // 63 x 1.5 = 94.5: left 200 - 47.25 = 152.75, right 152.75 + 94.5 = 247.25, each cut.
  ExpectRect(q.destination, 152, 102, 247, 197, "destination");
  EXPECT_EQ(q.angle, VornMath::RadianToAngle(2.0f));
  // Alpha 0.5 x 255 = 127.5 is cut to 127, which is 0x7F.
  EXPECT_EQ(q.colour, 0x7FFFFFFFu);
  EXPECT_EQ(q.blend, 2);
}

TEST_F(EffectDrawTest, TheTwoLayersSplitByStoredKind) {
  const uint8_t kinds[] = {1, 2, 3, 10, 13, 19, 100, 4, 9, 20, 6, 15};
  // Each slot sits one pixel right of the one before, so a quad's left edge tells which slot it
  // came from.
  for (int i = 0; i < 12; ++i) Place(i, kinds[i], 1, static_cast<float>(200 + i), 200.0f);
  // The waiting and the freed effect stand at x 300, where cell 1 would give 100 in the lists
  // below, so drawing either would show.
  Place(12, 2, 1, 300.0f, 300.0f).timer = -1;  // still waiting
  Place(13, 2, 1, 300.0f, 300.0f).active = 0;
  Place(14, 2, 0, 300.0f, 300.0f);   // a cell without a rectangle
  Place(15, 2, 77, 300.0f, 300.0f);  // a cell outside the table
  auto lefts = [](const std::vector<RecordedQuad>& quads) {
    std::vector<LONG> out;
    for (const RecordedQuad& q : quads) out.push_back(q.destination.left - 184);
    return out;
  };
  // Cell 1 is 31 wide: left = x - 15.5, so slot i starts at 184 + i.
  EXPECT_EQ(lefts(DrawnBy(DrawEffectsBelow)), (std::vector<LONG>{1, 3, 4, 5, 6}));
  EXPECT_EQ(lefts(DrawnBy(DrawEffects)), (std::vector<LONG>{0, 2, 7, 8, 9, 10, 11}));
}

}  // namespace
