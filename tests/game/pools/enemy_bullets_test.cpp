// The enemy bullet pool: firing, clearing and turning bullets into items.
#include "game/pools/enemy_bullets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/core/game_math.h"
#include "game/pools/items.h"
#include "game/pools/player.h"

namespace {

// Fires bullets into the fixed EnemyBullets pool and follows them until they are cleared or turned
// into items. FireAt gives each bullet a recognisable origin, so the tests can see which shot
// ended up in which slot. ClearEnemyBullets just empties the pool, while CancelEnemyBullets also
// fills Items, taking the item kind from the player's gauge state and a start frame from the
// random numbers. SetUp resets all of these, and one test calls it again for each of its cases.
class EnemyBulletPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitEnemyBullets();
    ClearItems();
    PlayerState = PlayerStateData{};
    SeedRandom(1234);
  }
  // Only the origin varies; the bullet has no owner, a kind of 1 and a life of 400. The origin
  // doubles as a name tag for the shot.
  static void FireAt(float x, float y) {
    FireEnemyBullet(-1, 1, 400, x, y, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  }
  static int ActiveBullets() {
    int n = 0;
    for (const EnemyBullet& b : EnemyBullets) n += b.active;
    return n;
  }
};

// All sixteen arguments have different values, so two that were swapped on their way into the
// record would show.
TEST_F(EnemyBulletPoolTest, EveryArgumentLandsInItsOwnField) {
  FireEnemyBullet(7, 5, 333, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f, 8.5f, 9.5f, 10.5f, 11.5f,
                  12.5f, -13);
  const EnemyBullet& b = EnemyBullets[0];
  EXPECT_EQ(b.active, 1);
  EXPECT_EQ(b.owner, 7);
  EXPECT_EQ(b.kind, 5);
  EXPECT_EQ(b.life, 333);
  EXPECT_EQ(b.originX, 1.5f);
  EXPECT_EQ(b.originY, 2.5f);
  EXPECT_EQ(b.r, 3.5f);
  EXPECT_EQ(b.s, 4.5f);
  EXPECT_EQ(b.dr, 5.5f);
  EXPECT_EQ(b.ds, 6.5f);
  EXPECT_EQ(b.spin, 7.5f);
  EXPECT_EQ(b.spinRate, 8.5f);
  EXPECT_EQ(b.angleC, 9.5f);
  EXPECT_EQ(b.angleD, 10.5f);
  EXPECT_EQ(b.turnC, 11.5f);
  EXPECT_EQ(b.turnD, 12.5f);
  EXPECT_EQ(b.timer, -13);
}

TEST_F(EnemyBulletPoolTest, TheLastSlotIsNeverHandedOutAndAFullPoolOverwritesSlotZero) {
  for (int i = 0; i < 599; ++i) FireAt(static_cast<float>(i), 0.0f);
  EXPECT_EQ(ActiveBullets(), 599);
  EXPECT_EQ(EnemyBullets[599].active, 0);
  // The 600th bullet already finds slots 0..598 taken.
  FireAt(1000.0f, 0.0f);
  EXPECT_EQ(EnemyBullets[599].active, 0);
  EXPECT_EQ(EnemyBullets[0].originX, 1000.0f);
  // Overwriting does not move on to slot 1: a second shot into the full pool replaces slot 0
  // again, and the live count stays at 599.
  FireAt(2000.0f, 0.0f);
  EXPECT_EQ(EnemyBullets[0].originX, 2000.0f);
  EXPECT_EQ(ActiveBullets(), 599);
  // A freed slot is found again.
  EnemyBullets[300].active = 0;
  FireAt(3000.0f, 0.0f);
  EXPECT_EQ(EnemyBullets[300].originX, 3000.0f);
}

// A burst only skips the search over slots it has already seen taken: the bullets land where
// they land without it, holes first and then slot 0 over and over; a later burst searches anew.
TEST_F(EnemyBulletPoolTest, ABurstFillsTheSameSlotsAsThePlainSearch) {
  for (int i = 0; i < 599; ++i) FireAt(static_cast<float>(i), 0.0f);
  // Four holes meet eight shots. Shots 5001 to 5004 fill slots 3, 4, 100 and 598; 5005 to 5008
  // then overwrite slot 0 one after another, which leaves 5008 there.
  for (int hole : {3, 4, 100, 598}) EnemyBullets[hole].active = 0;
  // A copy of the pool lets both volleys start from the same slots, so a difference can come only
  // from the burst.
  std::vector<EnemyBullet> start(std::begin(EnemyBullets), std::end(EnemyBullets));
  const auto volley = [] {
    for (int k = 1; k <= 8; ++k) FireAt(5000.0f + static_cast<float>(k), 0.0f);
  };
  volley();
  const std::vector<EnemyBullet> plain(std::begin(EnemyBullets), std::end(EnemyBullets));
  std::copy(start.begin(), start.end(), EnemyBullets);
  {
    // The burst lasts as long as this object lives, so the inner block decides which shots belong
    // to it.
    const EnemyBulletBurst burst;
    volley();
  }
  for (int i = 0; i < kEnemyBulletCount; ++i) {
    EXPECT_EQ(EnemyBullets[i].active, plain[i].active) << i;
    EXPECT_EQ(EnemyBullets[i].originX, plain[i].originX) << i;
  }
  const int filled[] = {3, 4, 100, 598};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(EnemyBullets[filled[k]].originX, 5001.0f + k);
  EXPECT_EQ(EnemyBullets[0].originX, 5008.0f);

  // Slot 50 lies below the place the first burst had searched up to. A position remembered beyond
  // that burst's end would miss this hole.
  EnemyBullets[50].active = 0;
  {
    const EnemyBulletBurst burst;
    FireAt(7000.0f, 0.0f);
  }
  EXPECT_EQ(EnemyBullets[50].originX, 7000.0f);
}

TEST_F(EnemyBulletPoolTest, ClearingEmptiesEverySlotAndMakesNoItem) {
  for (int i = 0; i < 10; ++i) FireAt(200.0f, 100.0f);
  ClearEnemyBullets();
  for (const EnemyBullet& b : EnemyBullets) {
    ASSERT_EQ(b.active, 0);
    // An empty slot is more than an inactive one: its timer is -1 and its x is 800, right of the
    // 640-pixel screen.
    ASSERT_EQ(b.timer, -1);
    ASSERT_EQ(b.x, 800.0f);
  }
  for (const Item& i : Items) ASSERT_EQ(i.active, 0);
}

// Gauge states 2 and 3 turn bullets into items of kind 2, while 0 and 1 give kind 3.
TEST_F(EnemyBulletPoolTest, CancellingTurnsEachLiveBulletIntoAPoppingItem) {
  struct Case {
    uint8_t gaugeState;
    uint8_t itemKind;
  } cases[] = {{0, 3}, {1, 3}, {2, 2}, {3, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.gaugeState));
    // Each case needs empty pools again. The gauge state has to be set after this call, because
    // SetUp resets the whole player state.
    SetUp();
    PlayerState.gaugeState = c.gaugeState;
    // Bullets in slots 0, 2 and 5; the gaps show that only live bullets count.
    const float xs[] = {150.0f, 0.0f, 250.0f, 0.0f, 0.0f, 350.0f};
    // Six shots are fired to fill slots 0 to 5 in order; the three that make the gaps are freed
    // afterwards.
    for (float x : xs) FireAt(x, 0.0f);
    for (int i : {1, 3, 4}) EnemyBullets[i].active = 0;
    for (int i = 0; i < 6; ++i) {
      // Items appear at a bullet's current position, not at its origin, so the position is set by
      // hand. The y of 40 plus the slot number differs from the origin's 0 and tells the two
      // apart.
      EnemyBullets[i].x = xs[i];
      EnemyBullets[i].y = 40.0f + static_cast<float>(i);
    }
    Items[0].active = 1;  // a live item keeps its slot
    Items[0].kind = 1;

    SeedRandom(99);
    std::vector<int32_t> frames;
    // The three expected frames are drawn ahead and the seed is set again, so the cancel must make
    // exactly these draws in this order.
    for (int i = 0; i < 3; ++i) frames.push_back(GetRandomRange(0, 50));
    SeedRandom(99);
    CancelEnemyBullets();

    EXPECT_EQ(Items[0].kind, 1);
    const int bulletSlots[] = {0, 2, 5};
    for (int n = 0; n < 3; ++n) {
      // Slot 0 holds the live item, so the new ones take slots 1 to 3. Bullet 5, for example, is
      // the third one converted and becomes item 3 at (350, 45).
      const Item& it = Items[1 + n];
      EXPECT_EQ(it.active, 1);
      EXPECT_EQ(it.kind, c.itemKind);
      EXPECT_EQ(it.state, 3);
      EXPECT_EQ(it.x, xs[bulletSlots[n]]);
      EXPECT_EQ(it.y, 40.0f + static_cast<float>(bulletSlots[n]));
      EXPECT_EQ(it.vx, 0.0f);
      EXPECT_EQ(it.vy, -2.0f);
      EXPECT_EQ(it.gravity, 0.1f);
      EXPECT_EQ(it.angle, 0);
      EXPECT_EQ(it.frame, frames[n]) << "one draw per bullet, in slot order";
    }
    // A fourth item would mean that one of the freed bullets had been converted too.
    EXPECT_EQ(Items[4].active, 0);
    for (const EnemyBullet& b : EnemyBullets) {
      ASSERT_EQ(b.active, 0);
      ASSERT_EQ(b.timer, -1);
      ASSERT_EQ(b.x, 800.0f);
    }
  }
}

TEST_F(EnemyBulletPoolTest, CancellingIntoAFullItemPoolReusesThePreviousConversionsSlot) {
  // Kind 1 marks the items that were there before, so a slot that was converted can be told from
  // one left alone.
  for (Item& i : Items) {
    i.active = 1;
    i.kind = 1;
  }
  Items[7].active = 0;
  for (int i = 0; i < 3; ++i) FireAt(200.0f + static_cast<float>(i), 0.0f);
  for (int i = 0; i < 3; ++i) EnemyBullets[i].x = 200.0f + static_cast<float>(i);
  CancelEnemyBullets();
  // The first finds the free slot 7; the pool is then full, so the next two land on 7 again.
  EXPECT_EQ(Items[7].x, 202.0f);
  EXPECT_EQ(Items[7].kind, 3);
  EXPECT_EQ(Items[0].kind, 1);

  // With no free slot at all the first conversion takes slot 0.
  for (int i = 0; i < 2; ++i) FireAt(300.0f, 0.0f);
  for (int i = 0; i < 2; ++i) EnemyBullets[i].x = 300.0f + static_cast<float>(i);
  CancelEnemyBullets();
  EXPECT_EQ(Items[0].kind, 3);
  EXPECT_EQ(Items[0].x, 301.0f);
}

}  // namespace
