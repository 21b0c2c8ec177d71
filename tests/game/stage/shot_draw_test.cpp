// The player shots' draw pass: one quad per live shot on the ship's sheet, centred with whole
// halves, turned by its draw angle, at alpha 150.
#include <gtest/gtest.h>

#include "engine/core/math.h"
#include "engine/graphics/graphics.h"
#include "game/harness/stage_fixture.h"
#include "game/pools/player_shots.h"
#include "game/stage/field_draw.h"
#include "game/stage/stage_pictures.h"

namespace {

class ShotDrawTest : public StageFixture {};

TEST_F(ShotDrawTest, EachLiveShotIsOneCentredQuadOfItsKind) {
  EnterStage(1);
  RunFrame();
  ASSERT_NE(StagePictures.player, nullptr);
  for (PlayerShot& s : PlayerShots) s.active = 0;
  struct Shot {
    int slot;
    int8_t kind;
    float x, y, drawAngle;
    RECT destination, source;
  };
  // Kind 1 is 47 x 23: the halves 23 and 11 leave the odd pixel right and below; each edge is
  // cut on its own (100.7 - 23 = 77.7 -> 77, 77.7 + 47 = 124.7 -> 124).
  // clang-format off
  const Shot shots[] = {
      {4, 1, 100.7f, 200.3f, 4.712389f, {77, 189, 124, 212}, {0, 160, 47, 183}},
      {9, 8, 300.0f, 150.5f, 0.0f, {280, 130, 320, 170}, {80, 160, 120, 200}},
      {200, 10, 250.2f, 99.9f, 1.0f, {226, 75, 274, 123}, {176, 160, 224, 208}},
  };
  // clang-format on
  for (const Shot& s : shots) {
    PlayerShot& r = PlayerShots[s.slot];
    r.active = 1;
    r.kind = s.kind;
    r.x = s.x;
    r.y = s.y;
    r.drawAngle = s.drawAngle;
    r.heading = 2.0f;  // the motion's direction is not what turns the picture
  }
  ASSERT_TRUE(VornGraphics::BeginScene());
  ClearDraws();
  DrawPlayerShots();
  const auto quads = Quads();
  VornGraphics::EndScene();
  ASSERT_EQ(quads.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const RecordedQuad& q = quads[i];
    EXPECT_EQ(q.texture, StagePictures.player);
    EXPECT_EQ(q.destination.left, shots[i].destination.left);
    EXPECT_EQ(q.destination.top, shots[i].destination.top);
    EXPECT_EQ(q.destination.right, shots[i].destination.right);
    EXPECT_EQ(q.destination.bottom, shots[i].destination.bottom);
    EXPECT_EQ(q.source.left, shots[i].source.left);
    EXPECT_EQ(q.source.top, shots[i].source.top);
    EXPECT_EQ(q.source.right, shots[i].source.right);
    EXPECT_EQ(q.source.bottom, shots[i].source.bottom);
    EXPECT_EQ(q.colour, 0x96FFFFFFu);
    EXPECT_EQ(q.blend, 1);
    EXPECT_EQ(q.angle, static_cast<uint32_t>(VornMath::RadianToAngle(shots[i].drawAngle)));
  }
  EXPECT_EQ(quads[0].angle, 49152u) << "straight up is three quarters of a turn";
}

}  // namespace
