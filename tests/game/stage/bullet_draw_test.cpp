// The enemy bullets' draw: both pictures of a kind in step with StageFrame, centred on the bullet.
#include <gtest/gtest.h>

#include "engine/core/math.h"
#include "field_draw_fixture.h"
#include "game/pools/enemy_bullets.h"
#include "game/pools/stage_clocks.h"
#include "game/stage/field_draw.h"
#include "game/stage/stage_pictures.h"

namespace {

// Fills slots of the enemy bullet pool by hand, draws them once and reads back the recorded quads.
// Place clears the slot before writing it, so a field it doesn't set is zero whatever an earlier
// case left there. StageFrame is set before each Draw because it selects the picture. The quads
// come back in slot order, which lets a test match them to bullets by position.
class BulletDrawTest : public FieldDrawFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(FieldDrawFixture::SetUp());
    InitEnemyBullets();
  }
  std::vector<RecordedQuad> Draw() { return DrawnBy(DrawEnemyBullets); }
  static EnemyBullet& Place(int slot, int16_t kind, float x, float y, float spin, int16_t timer) {
    EnemyBullet& b = EnemyBullets[slot];
    b = EnemyBullet{};
    b.active = 1;
    b.kind = kind;
    b.x = x;
    b.y = y;
    b.spin = spin;
    b.timer = timer;
    return b;
  }
};

TEST_F(BulletDrawTest, EveryBulletFlipsBetweenItsTwoPicturesEveryFiveFrames) {
  BulletKinds[1] = {0, 16, 16, 16, 2.0f};
  Place(0, 1, 200.75f, 100.25f, 1.0f, 0);
  struct Case {
    int16_t frame;
    // Frames are taken in groups of five: 5 / 5 = 1 and 15 / 5 = 3 are odd and show the row's own
    // top, 16; groups 0 and 2 are even and show the picture one height lower, at 32.
    LONG top;
  } cases[] = {{5, 16}, {9, 16}, {15, 16}, {0, 32}, {4, 32}, {10, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    StageFrame = c.frame;
    const auto quads = Draw();
    ASSERT_EQ(quads.size(), 1u);
    const RecordedQuad& q = quads[0];
    EXPECT_EQ(q.texture, StagePictures.shot);
    ExpectRect(q.source, 0, c.top, 16, c.top + 16, "source");
    // Whole halves: 200.75 - 8 = 192.75 and 100.25 - 8 = 92.25, each edge cut.
    ExpectRect(q.destination, 192, 92, 208, 108, "destination");
    EXPECT_EQ(q.angle, VornMath::RadianToAngle(1.0f));
    EXPECT_EQ(q.colour, 0xFFFFFFFFu);
    EXPECT_EQ(q.blend, 1);
  }
}

TEST_F(BulletDrawTest, WaitingInactiveAndPicturelessBulletsAreNotDrawnAndSlotOrderHolds) {
  StageFrame = 5;
  Place(0, 5, 300.0f, 300.0f, 0.0f, 0);   // 24 x 24 at (0, 32)
  Place(1, 1, 200.0f, 200.0f, 0.0f, -1);  // still waiting
  Place(2, 99, 200.0f, 200.0f, 0.0f, 3);  // a kind outside the table
  Place(3, 14, 200.0f, 200.0f, 0.0f, 3);  // a kind with a row of zeros
  Place(4, -3, 200.0f, 200.0f, 0.0f, 3);
  Place(5, 1, 150.0f, 160.0f, 0.0f, 0).active = 0;
  Place(6, 21, 250.0f, 260.0f, 0.0f, 7);  // one pixel: drawn
  Place(7, 9, 400.0f, 400.0f, 0.0f, 0);   // 48 x 48 at (0, 80)
  const auto quads = Draw();
  // Slots 0, 6 and 7 remain. The 24-pixel picture spans 300 - 12 = 288 to 312. The one-pixel
  // picture has a whole half of 0, so it starts at 250 and not at 249.
  ASSERT_EQ(quads.size(), 3u);
  EXPECT_EQ(quads[0].source.top, 32);
  EXPECT_EQ(quads[0].destination.left, 288);
  EXPECT_EQ(quads[0].destination.right, 312);
  EXPECT_EQ(quads[1].destination.left, 250);
  EXPECT_EQ(quads[1].destination.right, 251);
  EXPECT_EQ(quads[2].source.top, 80);
  EXPECT_EQ(quads[2].source.bottom, 128);
  EXPECT_EQ(BulletKindRow(99).radius, 0.0f);
  EXPECT_EQ(BulletKindRow(-3).radius, 0.0f);
}

}  // namespace
