// Items, score popups and notices: spawning, drops, motion, homing and lifetimes.
#include "game/stage/item_passes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "game/core/game_math.h"
#include "game/core/run_state.h"
#include "game/pools/items.h"
#include "game/pools/player.h"

namespace {

// These tests work on the pools alone and need no graphics device, so the fixture derives straight
// from the gtest base class.
class ItemPassesTest : public ::testing::Test {
 protected:
  // Several tests also call this by hand between the cases of a loop, so it must bring every pool
  // and state back to the start each time. The ship's place at (320, 400) is the target that the
  // homing tests compute with.
  void SetUp() override {
    RunState = RunStateData{};
    ClearItems();
    ClearScorePopups();
    for (Notice& n : Notices) n = Notice{};
    PlayerState = PlayerStateData{};
    PlayerState.state = kShipPlaying;
    PlayerState.x = 320.0f;
    PlayerState.y = 400.0f;
  }

  // Puts an item of kind 1 in a given slot, past the spawners, so no random frame or fan angle
  // gets in. The reference points into the pool itself: later updates show through it, and a
  // further SetUp wipes the item.
  static Item& Falling(int slot, float x, float y, float vx, float vy, float gravity,
                       uint8_t state = kItemFalling) {
    Item& it = Items[slot];
    it = Item{};
    it.active = 1;
    it.kind = 1;
    it.state = state;
    it.x = x;
    it.y = y;
    it.vx = vx;
    it.vy = vy;
    it.gravity = gravity;
    return it;
  }

  // Each comparison yields 0 or 1, which is added to the count. Inactive slots are left out even
  // if their kind still matches.
  static int CountItems(uint8_t kind) {
    int n = 0;
    for (const Item& it : Items) n += it.active == 1 && it.kind == kind;
    return n;
  }
};

// The direction is 270 + 3 * (n - 1) - 6 * i degrees, and 270 is straight up because y grows
// downwards. For n = 5, i = 0 gives 282 and i = 4 gives 258. Kind 1 flies at speed 8, kinds 2 and
// 3 at 4.
TEST_F(ItemPassesTest, FanSpreadsSixDegreesAroundStraightUp) {
  struct Case {
    int16_t kind;
    int32_t i, n;
    double degrees, speed;
  } cases[] = {{1, 0, 1, 270, 8}, {2, 0, 1, 270, 4}, {3, 0, 1, 270, 4}, {1, 0, 2, 273, 8},
               {1, 1, 2, 267, 8}, {3, 0, 5, 282, 4}, {3, 4, 5, 258, 4}};
  for (const Case& c : cases) {
    SetUp();
    SeedRandom(7);
    SpawnItem(c.kind, c.i, c.n, 200.0f, 100.0f, kItemPopping);
    // Seeding again replays the number that the spawn took. The frame must therefore come from the
    // first random call in SpawnItem, with the same range of 0 to 50.
    SeedRandom(7);
    const int32_t frame = GetRandomRange(0, 50);
    const Item& it = Items[0];
    const double d = c.degrees * 3.14159265358979 / 180.0;
    EXPECT_EQ(it.active, 1);
    EXPECT_EQ(it.kind, c.kind);
    EXPECT_EQ(it.state, kItemPopping);
    EXPECT_EQ(it.frame, frame);
    EXPECT_EQ(it.angle, 0);
    EXPECT_EQ(it.x, 200.0f);
    EXPECT_EQ(it.y, 100.0f);
    EXPECT_EQ(it.gravity, 0.2f);
    // The speeds are stored as floats while the expected values are doubles, hence the tolerance.
    EXPECT_NEAR(it.vx, std::cos(d) * c.speed, 1e-4) << c.i << " of " << c.n;
    EXPECT_NEAR(it.vy, std::sin(d) * c.speed, 1e-4) << c.i << " of " << c.n;
  }
}

TEST_F(ItemPassesTest, SpawnersTakeTheFirstFreeSlotAndOverwriteSlotZeroWhenFull) {
  Items[0].active = 1;
  SpawnItem(1, 0, 1, 10.0f, 10.0f, kItemFalling);
  EXPECT_EQ(Items[1].active, 1);
  // Slots 0 and 1 are taken by now, so the first free one is 2. The return value is the slot used.
  EXPECT_EQ(SpawnPoppingItem(2, 5.0f, 6.0f, 0.1f), 2);
  for (Item& it : Items) it.active = 1;
  SpawnItem(3, 0, 1, 77.0f, 88.0f, kItemFalling);
  EXPECT_EQ(Items[0].x, 77.0f);
  EXPECT_EQ(Items[0].kind, 3);
  // A popping item can name the slot it takes when the pool is full.
  EXPECT_EQ(SpawnPoppingItem(2, 5.0f, 6.0f, 0.1f, 17), 17);
  // Gravity is the caller's fourth argument, while the start speed of 2 upwards is set by the
  // spawner.
  EXPECT_EQ(Items[17].gravity, 0.1f);
  EXPECT_EQ(Items[17].vy, -2.0f);
  EXPECT_EQ(Items[17].state, kItemPopping);

  for (ScorePopup& p : ScorePopups) p.active = 1;
  SpawnScorePopup(1, 500, 3.0f, 4.0f);
  EXPECT_EQ(ScorePopups[0].value, 500);
  EXPECT_EQ(ScorePopups[0].t, 0);
  for (Notice& n : Notices) n.active = 1;
  // An old age is planted in slot 0, so a t of 0 afterwards proves that the overwritten notice
  // starts over.
  Notices[0].t = 30;
  SpawnNotice(2, 3.0f, 4.0f, 0.0f, 0.0f);
  EXPECT_EQ(Notices[0].kind, 2);
  EXPECT_EQ(Notices[0].t, 0);
}

// Each full hundred of the value becomes one item of kind 3 and the rest become single items of
// kind 1. So 250 gives 2 and 50, and during the bomb 250 * 2 = 500 gives 5 and 0. The other gauge
// states do not double, and a negative value drops nothing.
TEST_F(ItemPassesTest, DropsSplitIntoLargeAndSmallAndDoubleDuringTheBomb) {
  struct Case {
    uint8_t gaugeState;
    int16_t value;
    int large, small;
  } cases[] = {{kGaugeCharging, 250, 2, 50},
               {kGaugeBomb, 250, 5, 0},
               {kGaugeReady, 99, 0, 99},
               {kGaugeHeldFull, 300, 3, 0},
               {kGaugeCharging, -5, 0, 0}};
  for (const Case& c : cases) {
    SetUp();
    PlayerState.gaugeState = c.gaugeState;
    DropItems(c.value, 300.0f, 200.0f);
    EXPECT_EQ(CountItems(3), c.large) << c.value;
    EXPECT_EQ(CountItems(1), c.small) << c.value;
    for (const Item& it : Items) {
      if (it.active) {
        EXPECT_EQ(it.state, kItemPopping);
      }
    }
  }
  // Large items come first, each group a fan of its own.
  SetUp();
  // 201 splits into two large items and one small one, the smallest mix that shows the order and
  // both fans.
  DropItems(201, 300.0f, 200.0f);
  EXPECT_EQ(Items[0].kind, 3);
  EXPECT_EQ(Items[1].kind, 3);
  EXPECT_EQ(Items[2].kind, 1);
  EXPECT_NEAR(Items[2].vx, 0.0f, 1e-5);  // a fan of one flies straight up
  // A fan of two flies at 273 and 267 degrees, mirrored about straight up, so the sideways speeds
  // cancel.
  EXPECT_NEAR(Items[0].vx, -Items[1].vx, 1e-5);
}

TEST_F(ItemPassesTest, FallingItemsBounceOffTheSidesAndLeaveAtTheBottom) {
  // Pushed out to 521: vx turns back, and turns again each frame the item is still outside.
  Item& a = Falling(0, 520.5f, 100.0f, 0.5f, 0.0f, 0.0f);
  // The sides of the field are at 120 and 520. The move comes first, 520.5 + 0.5 = 521, and the
  // turn is decided on the new position without pulling the item back inside.
  UpdateItems();
  EXPECT_EQ(a.x, 521.0f);
  EXPECT_EQ(a.vx, -0.5f);
  a.vx = 0.25f;  // still drifting outward
  UpdateItems();
  EXPECT_EQ(a.vx, -0.25f);
  a.x = 520.25f;
  a.vx = -0.5f;
  UpdateItems();  // 519.75: back inside, no turn
  EXPECT_EQ(a.vx, -0.5f);
  Item& b = Falling(1, 120.5f, 100.0f, -1.0f, 0.0f, 0.0f);
  // Item b reaches 119.5, past the left side at 120, and turns the same way.
  UpdateItems();
  EXPECT_EQ(b.vx, 1.0f);

  // Gravity is added only while vy is below 2.
  Item& c = Falling(2, 300.0f, 100.0f, 0.0f, 1.9f, 0.2f);
  UpdateItems();
  // The limit is tested before gravity is added, so 1.9 may still grow to 2.1. After that the
  // speed stays put instead of being clamped to 2.
  EXPECT_FLOAT_EQ(c.vy, 2.1f);
  UpdateItems();
  EXPECT_FLOAT_EQ(c.vy, 2.1f);

  Item& d = Falling(3, 300.0f, 539.0f, 0.0f, 2.0f, 0.0f);
  UpdateItems();
  EXPECT_EQ(d.active, 0);
  // An item that leaves at the bottom is also moved to x 1200, well off the field, besides being
  // made inactive.
  EXPECT_EQ(d.x, 1200.0f);
}

TEST_F(ItemPassesTest, PoppedItemHomesOnceItFalls) {
  Item& it = Falling(0, 320.0f, 300.0f, 0.0f, -2.0f, 0.5f, kItemPopping);
  // Four steps of 0.5 take vy from -2 to exactly 0. The change to homing needs vy above 0, so it
  // comes with the fifth update.
  for (int f = 0; f < 4; ++f) UpdateItems();
  EXPECT_EQ(it.state, kItemPopping);  // vy has reached 0, not above
  EXPECT_EQ(it.vy, 0.0f);
  UpdateItems();
  EXPECT_EQ(it.state, kItemHoming);
  const float y = it.y;
  UpdateItems();
  EXPECT_NEAR(it.y, y + 3.6f, 1e-4);  // straight down to the ship, small item
}

// A small item takes a shorter step in y (3.6) than in x (4.6); the other two kinds use 6.2 for
// both.
TEST_F(ItemPassesTest, HomingMovesXFirstThenAimsAgainForY) {
  struct Case {
    uint8_t kind;
    float step;
    float stepY;
  } cases[] = {{1, 4.6f, 3.6f}, {2, 6.2f, 6.2f}, {3, 6.2f, 6.2f}};
  for (const Case& c : cases) {
    SetUp();
    Item& it = Falling(0, 220.0f, 300.0f, 0.0f, 0.0f, 0.0f, kItemHoming);
    it.kind = c.kind;
    UpdateItems();
    // Kind 1 starts 45 degrees off the ship, so x becomes 220 + 4.6 * 0.7071 = 223.25. The second
    // angle is taken from that new x, and y becomes 300 + 3.6 * 0.7187 = 302.59. Reusing the first
    // angle would give 302.55, which the tolerance would catch.
    const double x = 220.0 + std::cos(std::atan2(100.0, 100.0)) * c.step;
    const double y = 300.0 + std::sin(std::atan2(100.0, 320.0 - x)) * c.stepY;
    EXPECT_NEAR(it.x, x, 1e-3) << int(c.kind);
    EXPECT_NEAR(it.y, y, 1e-3) << int(c.kind);
  }
  // A falling item never homes; with the ship out of lives even homing items fall.
  SetUp();
  Item& idle = Falling(0, 220.0f, 300.0f, 0.0f, 1.0f, 0.0f, kItemFalling);
  PlayerState.state = kShipOutOfLives;
  Item& homing = Falling(1, 220.0f, 300.0f, 0.0f, 1.0f, 0.0f, kItemHoming);
  UpdateItems();
  EXPECT_EQ(idle.x, 220.0f);
  EXPECT_EQ(homing.x, 220.0f);
  // The item keeps its homing state but moves by its own speed, 300 + 1 = 301.
  EXPECT_EQ(homing.y, 301.0f);
}

// The frame goes from 1000 to 1, not to 0. The angle grows by 10 per update and wraps at 360, so
// 355 becomes 5.
TEST_F(ItemPassesTest, FrameAndAngleWrap) {
  Item& it = Falling(0, 300.0f, 100.0f, 0.0f, 0.0f, 0.0f);
  it.frame = 1000;
  it.angle = 355;
  UpdateItems();
  EXPECT_EQ(it.frame, 1);
  EXPECT_EQ(it.angle, 5);
  UpdateItems();
  EXPECT_EQ(it.frame, 2);
  EXPECT_EQ(it.angle, 15);
}

TEST_F(ItemPassesTest, PopupsLiveTwentyFiveFramesAndNoticesFortyOne) {
  SpawnScorePopup(1, 300, 100.0f, 100.0f);
  // A popup ages by 4 per update: 24 updates give 96, and the 25th reaches 100 and ends it. A
  // notice ages by 1 and is still alive at 40.
  for (int f = 0; f < 24; ++f) UpdateScorePopups();
  EXPECT_EQ(ScorePopups[0].active, 1);
  EXPECT_EQ(ScorePopups[0].t, 96);
  UpdateScorePopups();
  EXPECT_EQ(ScorePopups[0].active, 0);

  SpawnNotice(0, 100.0f, 200.0f, 1.5f, -0.5f);
  for (int f = 0; f < 40; ++f) UpdateNotices();
  EXPECT_EQ(Notices[0].active, 1);
  EXPECT_EQ(Notices[0].t, 40);
  // Forty steps of 1.5 from 100 give 160, and forty of -0.5 from 200 give 180.
  EXPECT_FLOAT_EQ(Notices[0].x, 160.0f);
  EXPECT_FLOAT_EQ(Notices[0].y, 180.0f);
  UpdateNotices();
  EXPECT_EQ(Notices[0].active, 0);
}

// A fresh popup or notice holds nothing of what its slot held before, padding bytes included:
// the per-frame state hash reads records whole, so a recording and its playback must leave the
// same bytes.
TEST_F(ItemPassesTest, PopupsAndNoticesLeaveNoStaleBytesInTheirSlots) {
  // The pattern makes stale bytes visible, since a pool filled with zeros would hide a field or
  // padding byte that the spawner forgets. Only active is put back to 0, so that slot 0 counts as
  // free and both spawns land there.
  std::memset(ScorePopups, 0xA5, sizeof ScorePopups);
  std::memset(Notices, 0xA5, sizeof Notices);
  for (ScorePopup& p : ScorePopups) p.active = 0;
  for (Notice& n : Notices) n.active = 0;
  SpawnScorePopup(2, 500, 10.0f, 20.0f);
  SpawnNotice(1, 30.0f, 40.0f, 1.0f, -1.0f);

  ScorePopup popup;
  // The expected record is zeroed with memset because ordinary initialization need not clear
  // padding. Fields not set afterwards, such as t, are expected to be zero as well.
  std::memset(&popup, 0, sizeof popup);
  popup.active = 1;
  popup.kind = 2;
  popup.x = 10.0f;
  popup.y = 20.0f;
  popup.value = 500;
  EXPECT_EQ(std::memcmp(&ScorePopups[0], &popup, sizeof popup), 0);
  Notice notice;
  std::memset(&notice, 0, sizeof notice);
  notice.active = 1;
  notice.kind = 1;
  notice.x = 30.0f;
  notice.y = 40.0f;
  notice.vx = 1.0f;
  notice.vy = -1.0f;
  EXPECT_EQ(std::memcmp(&Notices[0], &notice, sizeof notice), 0);
}

TEST_F(ItemPassesTest, StagePracticeShowsNoNoticeButKeepsItemsAndPopups) {
  // In game mode 1 SpawnNotice must not take a slot at all. The two other spawners do not depend
  // on the mode.
  RunState.gameMode = 1;
  SpawnNotice(2, 100.0f, 100.0f, 0.0f, 0.0f);
  for (const Notice& n : Notices) EXPECT_EQ(n.active, 0);
  SpawnItem(1, 0, 1, 100.0f, 100.0f, kItemPopping);
  SpawnScorePopup(1, 20, 100.0f, 100.0f);
  EXPECT_EQ(Items[0].active, 1);
  EXPECT_EQ(ScorePopups[0].active, 1);
}

}  // namespace
