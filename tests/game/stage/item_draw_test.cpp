// The draw passes of items, notices and score popups, read back from the device's draw record.
#include <gtest/gtest.h>

#include <vector>

#include "field_draw_fixture.h"
#include "game/pools/pools.h"
#include "game/stage/field_draw.h"
#include "game/stage/stage_pictures.h"

namespace {

class ItemDrawTest : public FieldDrawFixture {
 protected:
  // The pools are globals that outlive a test, so each test empties them first; a leftover entry
  // would add quads and upset the counts.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(FieldDrawFixture::SetUp());
    ClearItems();
    ClearScorePopups();
    for (Notice& n : Notices) n = Notice{};
  }
  // Fills a slot directly instead of spawning, because a spawned item starts at a random frame and
  // the size depends on the frame. The slot is reset first, so the fields not named here, such as
  // the angle, are zero.
  static void PutItem(int slot, uint8_t kind, uint8_t state, int16_t frame, float x, float y) {
    Item& it = Items[slot];
    it = Item{};
    it.active = 1;
    it.kind = kind;
    it.state = state;
    it.frame = frame;
    it.x = x;
    it.y = y;
  }
};

// The frame serves as an angle in degrees, and the size swings by a third of its base about the
// item's position. Kind 1 is 36 wide at frame 0 and 36 + 12 = 48 at frame 90; kind 2 is 24 - 8 =
// 16 at frame 270; kind 3 is 24 + 8 = 32 at frame 90. Homing lowers the alpha to 0x60 and leaves
// the size alone.
TEST_F(ItemDrawTest, ItemsPulseWithTheirFrameAndDimWhileHoming) {
  struct Case {
    uint8_t kind, state;
    int16_t frame;
    RECT destination, source;
    uint32_t colour;
  } cases[] = {
      {1, kItemFalling, 90, {176, 276, 224, 324}, {0, 0, 80, 80}, 0xFFFFFFFFu},
      {1, kItemHoming, 90, {176, 276, 224, 324}, {0, 0, 80, 80}, 0x60FFFFFFu},
      {1, kItemPopping, 0, {182, 282, 218, 318}, {0, 0, 80, 80}, 0xFFFFFFFFu},
      {2, kItemFalling, 270, {192, 292, 208, 308}, {0, 0, 80, 80}, 0xFFFFFFFFu},
      {3, kItemHoming, 90, {184, 284, 216, 316}, {80, 0, 160, 80}, 0x60FFFFFFu},
  };
  for (const Case& c : cases) {
    ClearItems();
    // Slot 3, with the earlier slots empty, shows that the pass goes on past free slots.
    PutItem(3, c.kind, c.state, c.frame, 200.0f, 300.0f);
    const auto quads = DrawnBy(DrawItems);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].texture, StagePictures.item);
    const RECT& d = c.destination;
    ExpectRect(quads[0].destination, d.left, d.top, d.right, d.bottom, "item");
    const RECT& s = c.source;
    ExpectRect(quads[0].source, s.left, s.top, s.right, s.bottom, "cell");
    EXPECT_EQ(quads[0].colour, c.colour);
    EXPECT_EQ(quads[0].blend, 1);
    EXPECT_EQ(quads[0].angle, 0u);
  }
  // Kinds without a picture are skipped; later slots lie on top.
  ClearItems();
  PutItem(0, 4, kItemFalling, 0, 100.0f, 100.0f);
  PutItem(1, 0, kItemFalling, 0, 100.0f, 100.0f);
  PutItem(2, 3, kItemFalling, 0, 150.0f, 100.0f);
  PutItem(5, 2, kItemFalling, 0, 250.0f, 100.0f);
  const auto quads = DrawnBy(DrawItems);
  ASSERT_EQ(quads.size(), 2u);
  // Both drawn kinds are 24 wide at frame 0, so the left edges are 150 - 12 = 138 and 250 - 12 =
  // 238. The order of the two also proves the slot order.
  EXPECT_EQ(quads[0].destination.left, 138);
  EXPECT_EQ(quads[1].destination.left, 238);
}

// Only the height swells, from 100 to 150 at t 5 and back to 100 at t 10, while the width stays
// 100. The alpha holds at 255 up to t 30, then drops by about 25 a frame to 1 at t 40.
TEST_F(ItemDrawTest, NoticesSwellThenFadeOnTheirOwnLayer) {
  InitNoticeKinds();
  struct Case {
    int32_t t;
    LONG top, bottom;
    uint32_t alpha;
  } cases[] = {{0, 150, 250, 255},  {5, 125, 275, 255},  {10, 150, 250, 255}, {30, 150, 250, 255},
               {31, 150, 250, 231}, {35, 150, 250, 129}, {40, 150, 250, 1}};
  for (const Case& c : cases) {
    Notices[0] = Notice{1, 2, c.t, 300.0f, 200.0f, 0.0f, 0.0f};
    const auto quads = DrawnBy(DrawNotices);
    ASSERT_EQ(quads.size(), 1u) << c.t;
    EXPECT_EQ(quads[0].texture, StagePictures.speech);
    ExpectRect(quads[0].destination, 250, c.top, 350, c.bottom, "notice");
    ExpectRect(quads[0].source, 200, 0, 300, 100, "kind 2 cell");
    EXPECT_EQ(quads[0].colour >> 24, c.alpha) << c.t;
    EXPECT_EQ(quads[0].blend, 1);
  }
  // Kinds 1, 3 and 4 belong to the upper pass only, 0, 2, 5 and 8 to the lower one.
  for (Notice& n : Notices) n = Notice{};
  const uint8_t kinds[] = {0, 1, 2, 3, 4, 5, 8};
  // The slots are filled in the order of kinds[], and each pass keeps that order. So lower[3] is
  // kind 8, upper[0] is kind 1 and upper[2] is kind 4, and the checks below rely on it.
  for (int i = 0; i < 7; ++i) Notices[i] = Notice{1, kinds[i], 0, 300.0f, 200.0f, 0.0f, 0.0f};
  const auto lower = DrawnBy(DrawNotices);
  const auto upper = DrawnBy(DrawNoticesTop);
  ASSERT_EQ(lower.size(), 4u);
  ASSERT_EQ(upper.size(), 3u);
  EXPECT_EQ(lower[3].source.top, 200);  // kind 8, 150 x 150
  EXPECT_EQ(lower[3].destination.right - lower[3].destination.left, 150);
  // In the top row a kind's cell starts at 100 * kind, so kind 1 is at 100 and kind 4 at 400.
  EXPECT_EQ(upper[0].source.left, 100);
  EXPECT_EQ(upper[2].source.left, 400);
}

TEST_F(ItemDrawTest, PopupDigitsAreCentredAndGrowAsTheyFade) {
  ScorePopups[0] = ScorePopup{1, 1, 0, 200.0f, 300.0f, 300};
  ScorePopups[1] = ScorePopup{1, 2, 0, 200.0f, 300.0f, 300};  // only kind 1 is drawn
  // Both popups have three digits, so a pass that ignored the kind would record six quads.
  auto quads = DrawnBy(DrawScorePopups);
  ASSERT_EQ(quads.size(), 3u);
  // Units first: 0 at the right, then 0, then 3 at the left; 7 x 15 each.
  ExpectRect(quads[0].destination, 203, 292, 210, 307, "units");
  // Three digits of 7 make 21 pixels, centred on x 200 from 189.5, which is cut to 189. The tens
  // therefore cover 196 to 203.
  ExpectRect(quads[1].destination, 196, 292, 203, 307, "tens");
  ExpectRect(quads[2].destination, 189, 292, 196, 307, "hundreds");
  ExpectRect(quads[0].source, 0, 80, 25, 130, "digit 0");
  ExpectRect(quads[2].source, 75, 80, 100, 130, "digit 3");
  EXPECT_EQ(quads[0].colour, 0xFFFFFFFFu);
  EXPECT_EQ(quads[0].texture, StagePictures.item);

  // At age 60: u 0.6, digit 16 x 33, alpha 102.
  ScorePopups[0] = ScorePopup{1, 1, 60, 200.0f, 300.0f, 7};
  quads = DrawnBy(DrawScorePopups);
  // One digit is drawn for 7, with no leading zeros. It is 16 x 33 about (200, 300), so the
  // vertical edges 283.5 and 316.5 are cut to 283 and 316. The alpha is 255 * (1 - 0.6) = 102.
  ASSERT_EQ(quads.size(), 1u);
  ExpectRect(quads[0].destination, 192, 283, 208, 316, "single digit");
  ExpectRect(quads[0].source, 175, 80, 200, 130, "digit 7");
  EXPECT_EQ(quads[0].colour >> 24, 102u);
}

}  // namespace
