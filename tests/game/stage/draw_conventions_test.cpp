// The shared drawing conventions of the field's draw passes.
#include "game/stage/draw_conventions.h"

#include <gtest/gtest.h>

#include "engine/graphics/graphics.h"
#include "field_draw_fixture.h"
#include "game/stage/stage_pictures.h"

namespace {

TEST(DrawConventionsTest, WholeHalvesLeaveTheOddPixelOnTheFarSide) {
  // Half of 15 is 7: the 15-wide cell at 100 runs 93..108.
  ExpectRect(CentredRectWholeHalves(100.0f, 200.0f, 15, 7), 93, 197, 108, 204);
  // A fractional centre moves each edge's cut on its own: 93.75 -> 93, 108.75 -> 108.
  ExpectRect(CentredRectWholeHalves(100.75f, 200.25f, 15, 16), 93, 192, 108, 208);
  // Left of the origin the cut goes toward zero: -7.5 -> -7, 8.5 -> 8.
  ExpectRect(CentredRectWholeHalves(-0.5f, 0.0f, 16, 16), -8, -8, 7, 8);
  // With float halves the same odd size puts 7.5 on either side.
  ExpectRect(CentredRect(100.0f, 200.0f, 15.0f, 7.0f), 92, 196, 107, 203);
}

TEST(DrawConventionsTest, CellsAndWhiteColours) {
  ExpectRect(CellRect(80, 0, 24, 24), 80, 0, 104, 24);
  EXPECT_EQ(WhiteWithAlpha(150), 0x96FFFFFFu);
  EXPECT_EQ(WhiteWithAlpha(255), 0xFFFFFFFFu);
  EXPECT_EQ(WhiteWithAlpha(0), 0x00FFFFFFu);
  // Only the low byte counts.
  EXPECT_EQ(WhiteWithAlpha(0x1FFu), 0xFFFFFFFFu);
  EXPECT_EQ(WhiteWithAlpha(static_cast<uint32_t>(-2)), 0xFEFFFFFFu);
}

class DrawConventionsDrawTest : public FieldDrawFixture {};

TEST_F(DrawConventionsDrawTest, QuadsReachThePictureAsAskedAndAMissingPictureDrawsNothing) {
  VornTexture* picture = StagePictures.player;
  ASSERT_NE(picture, nullptr);
  ASSERT_TRUE(VornGraphics::BeginScene());
  ClearDraws();
  DrawTurned(picture, {100, 110, 144, 154}, {0, 40, 40, 80}, 61536, WhiteWithAlpha(200),
             kVornBlendNormal);
  DrawUnturned(picture, {10, 20, 34, 44}, {80, 0, 104, 24}, WhiteWithAlpha(96), kVornBlendAdd);
  DrawTurned(nullptr, {0, 0, 10, 10}, {0, 0, 10, 10}, 0, 0xFFFFFFFFu, kVornBlendNormal);
  DrawUnturned(nullptr, {0, 0, 10, 10}, {0, 0, 10, 10}, 0xFFFFFFFFu, kVornBlendNormal);
  const auto quads = Quads();
  VornGraphics::EndScene();
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0].texture, picture);
  ExpectRect(quads[0].destination, 100, 110, 144, 154);
  ExpectRect(quads[0].source, 0, 40, 40, 80);
  EXPECT_EQ(quads[0].angle, 61536u);
  EXPECT_EQ(quads[0].colour, 0xC8FFFFFFu);
  EXPECT_EQ(quads[0].blend, 1);
  ExpectRect(quads[1].destination, 10, 20, 34, 44);
  ExpectRect(quads[1].source, 80, 0, 104, 24);
  EXPECT_EQ(quads[1].angle, 0u);
  EXPECT_EQ(quads[1].colour, 0x60FFFFFFu);
  EXPECT_EQ(quads[1].blend, 2);
}

}  // namespace
