// The enemy draw passes: the animation frame, pass 0's culling, the rectangle, colour, angle and
// blend, and each enemy in the pass of its step.
#include <cstring>

#include "engine/core/math.h"
#include "field_draw_fixture.h"
#include "game/pools/enemies.h"
#include "game/stage/enemy_draw.h"
#include "game/stage/stage_pictures.h"

namespace {

// Places enemies by hand, runs one draw pass and inspects the recorded quads. The templates are
// zeroed and the kind table rebuilt first, so an enemy's picture and pass come from what Place
// writes. DrawnBy returns one pass's quads, which are checked for frame, position, colour and
// blend, or for having been left out.
class EnemyDrawTest : public FieldDrawFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(FieldDrawFixture::SetUp());
    std::memset(EnemyTemplates, 0, sizeof EnemyTemplates);
    InitEnemyKinds();
  }
  // An enemy in `slot` of its own template (301 + slot) showing `sprite` in draw pass `pass`.
  static Enemy& Place(int slot, int16_t sprite, float x, float y, uint8_t pass = 0) {
    // Each slot gets a template of its own, so enemies in one test can differ in sprite and pass.
    EnemyTemplate& t = EnemyTemplates[301 + slot];
    t.length[0] = 100;
    t.spriteKind[0] = sprite;
    t.drawPass[0] = pass;
    Enemy& e = Enemies[slot];
    e = Enemy{};
    e.active = 1;
    e.template_ = static_cast<int16_t>(301 + slot);
    e.x = x;
    e.y = y;
    e.alpha = 1.0f;
    e.scale = 1.0f;
    e.timer = 1;
    return e;
  }
};

TEST_F(EnemyDrawTest, TheTimerPicksTheFirstOrSecondFrameByTheKindsPeriod) {
  // With a period of 15, timers 1-14 show the first frame, 15-29 the second, and 30 the first
  // again. The still kinds ignore the running timer and change only at 10000. The second frame
  // comes from the row 200 above the kind, and where that row is empty nothing is drawn.
  struct Case {
    int16_t sprite, timer;
    LONG srcLeft;  // -1: nothing drawn
  } cases[] = {
      {2, 1, 50},     {2, 14, 50},     {2, 15, 100},
      {2, 29, 100},   {2, 30, 50},      // period 15; row 202
      {9, 9999, 450}, {9, 10000, 475},  // still; row 209
      {1, 9999, 0},   {1, 10000, -1},   // still; row 201 empty
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.sprite << " timer " << c.timer);
    Place(0, c.sprite, 300.0f, 200.0f).timer = c.timer;
    const auto quads = DrawnBy(DrawEnemies);
    if (c.srcLeft < 0) {
      EXPECT_TRUE(quads.empty());
      continue;
    }
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].texture, StagePictures.enemy);
    EXPECT_EQ(quads[0].source.left, c.srcLeft);
  }
}

TEST_F(EnemyDrawTest, PassZeroDrawsOnlyNearTheFieldExceptTheWideStrips) {
  // The margin is 48 pixels around the field: 520 + 48 = 568 and 480 + 48 = 528 are still drawn,
  // and one pixel more is not. Above, -48 is the last drawn row. Kinds 68 and 69 are drawn however
  // far away they stand.
  struct Case {
    int16_t sprite;
    float x, y;
    bool drawn;
  } cases[] = {
      {1, 100.0f, 200.0f, true},    {1, 60.0f, 200.0f, false},    {1, 71.0f, 200.0f, false},
      {1, 568.0f, 200.0f, true},    {1, 569.0f, 200.0f, false},   {1, 300.0f, -48.0f, true},
      {1, 300.0f, -49.0f, false},   {1, 300.0f, 528.0f, true},    {1, 300.0f, 529.0f, false},
      {68, -1000.0f, 900.0f, true}, {69, 2000.0f, -300.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.sprite << " at " << c.x << "," << c.y);
    Place(0, c.sprite, c.x, c.y);
    EXPECT_EQ(DrawnBy(DrawEnemies).size(), c.drawn ? 1u : 0u);
  }
  // The other passes do not cull.
  Place(0, 1, -500.0f, 900.0f, 1);
  EXPECT_EQ(DrawnBy(DrawEnemiesPass2).size(), 1u);
  Place(0, 1, -500.0f, 900.0f, 2);
  EXPECT_EQ(DrawnBy(DrawEnemiesPass3).size(), 1u);
}

TEST_F(EnemyDrawTest, AQuadIsTheScaledPictureCentredOnTheEnemyWithItsAlphaAngleAndBlend) {
  Enemy& e = Place(0, 7, 300.5f, 200.25f);  // 99 x 99 at (0, 200)
  e.scale = 1.5f;
  e.alpha = 0.5f;
  e.angle = 1.0f;
  auto quads = DrawnBy(DrawEnemies);
  ASSERT_EQ(quads.size(), 1u);
  // sw = 148.5: left = trunc(300.5 - 74.25) = 226, right = trunc(226.25 + 148.5) = 374.
  ExpectRect(quads[0].destination, 226, 126, 374, 274, "destination");
  ExpectRect(quads[0].source, 0, 200, 99, 299, "source");
  // 0.5 x 255 = 127.5 is cut to 127, or 0x7F, over white.
  EXPECT_EQ(quads[0].colour, 0x7FFFFFFFu);
  EXPECT_EQ(quads[0].angle, VornMath::RadianToAngle(1.0f));
  EXPECT_EQ(quads[0].blend, 1);

  Place(0, 68, 320.0f, 100.0f);  // a strip with the additive flag
  quads = DrawnBy(DrawEnemies);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].blend, 2);
}

TEST_F(EnemyDrawTest, AScaleOfZeroDrawsAnEmptyRectangle) {
  Place(0, 1, 300.0f, 200.0f).scale = 0.0f;
  const auto quads = DrawnBy(DrawEnemies);
  // Leaving the quad out and drawing an empty one at the centre are both accepted, since neither
  // shows a pixel.
  ASSERT_LE(quads.size(), 1u);
  if (!quads.empty()) ExpectRect(quads[0].destination, 300, 200, 300, 200, "destination");
}

TEST_F(EnemyDrawTest, EachEnemyIsDrawnByThePassOfItsStepInSlotOrder) {
  Place(0, 1, 200.0f, 200.0f, 0);
  Place(1, 1, 210.0f, 200.0f, 1);
  Place(2, 1, 220.0f, 200.0f, 2);
  Place(3, 1, 230.0f, 200.0f, 0);
  // The inactive enemy would give a left edge of 215, so its absence below shows that it was
  // skipped.
  Place(4, 1, 240.0f, 200.0f, 0).active = 0;
  // 49 wide: left = trunc(x - 24.5).
  auto lefts = [](const std::vector<RecordedQuad>& quads) {
    std::vector<LONG> out;
    for (const RecordedQuad& q : quads) out.push_back(q.destination.left);
    return out;
  };
  // 200 - 24.5 = 175.5 is cut to 175, and 230 - 24.5 = 205.5 to 205.
  EXPECT_EQ(lefts(DrawnBy(DrawEnemies)), (std::vector<LONG>{175, 205}));
  EXPECT_EQ(lefts(DrawnBy(DrawEnemiesPass2)), (std::vector<LONG>{185}));
  EXPECT_EQ(lefts(DrawnBy(DrawEnemiesPass3)), (std::vector<LONG>{195}));
}

TEST_F(EnemyDrawTest, UnfilledAndStrayKindsDrawNothing) {
  // Kinds 4 and 5 have no picture, and the other values, one of them negative, must draw nothing
  // either.
  for (int16_t sprite : {int16_t{4}, int16_t{5}, int16_t{-7}, int16_t{250}, int16_t{400}}) {
    SCOPED_TRACE(sprite);
    // The timers on both sides of 10000 try the first frame as well as the second.
    for (int16_t timer : {int16_t{1}, int16_t{9999}, int16_t{10000}}) {
      Place(0, sprite, 300.0f, 200.0f).timer = timer;
      EXPECT_TRUE(DrawnBy(DrawEnemies).empty());
    }
  }
  // An unfilled kind has a period of 0, so the timer must not be divided by it when a frame is
  // chosen.
  EXPECT_EQ(EnemyKindRow(4).period, 0);
}

}  // namespace
