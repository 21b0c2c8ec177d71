// The frame's contacts: the circle test, shots on enemies and boss bodies, bullets and bodies on
// the ship, items with their value, chain and popup, and the units the items bring.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "enemy_motion_fixture.h"
#include "game/core/game_math.h"
#include "game/core/run_state.h"
#include "game/core/sound_effects.h"
#include "game/harness/stage_fixture.h"
#include "game/pools/pools.h"
#include "game/stage/collisions.h"
#include "game/stage/state_hash.h"

namespace {

// Places ships, enemies, shots, bullets and items by hand, runs one frame's contacts with
// CollideEnemies and checks what they changed. The first test takes the circle test alone; the
// others share a fixture that loads a stage, then clears the pools and sets known radii, so that
// the placed objects decide the result. The last test runs the same random fields through the shot
// test with and without its broad phase and demands identical pools. Touching counts as a hit
// throughout, so many distances sit exactly on or just beyond the sum of two radii.
TEST(TestHitRadiusTest, TouchingCountsAndTheBoxRejectsFirst) {
  struct Case {
    const char* what;
    float x1, y1, r1, x2, y2, r2;
    bool hit;
  };
  const Case cases[] = {
      {"R apart on x", 10.0f, 20.0f, 1.5f, 13.0f, 20.0f, 1.5f, true},
      {"R apart on y", 10.0f, 20.0f, 1.5f, 10.0f, 17.0f, 1.5f, true},
      {"same centre, no radius", 5.0f, 5.0f, 0.0f, 5.0f, 5.0f, 0.0f, true},
      {"just past R on x", 10.0f, 20.0f, 1.5f, 13.001f, 20.0f, 1.5f, false},
      {"just past R on y", 10.0f, 20.0f, 1.5f, 10.0f, 23.001f, 1.5f, false},
      {"inside the box, outside the circle", 0.0f, 0.0f, 5.0f, 4.0f, 4.0f, 0.0f, false},
      {"just inside the circle", 0.0f, 0.0f, 5.0f, 3.0f, 3.99f, 0.0f, true},
      // The squares underflow to 0 <= 0: only the box test sees the gap.
      {"tiny gap the squares lose", 0.0f, 0.0f, 1e-30f, 0.0f, 3e-30f, 1e-30f, false},
      {"tiny gap on x", 0.0f, 0.0f, 1e-30f, 3e-30f, 0.0f, 1e-30f, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TestHitRadius(c.x1, c.y1, c.r1, c.x2, c.y2, c.r2), c.hit) << c.what;
}

// Stands in for the enemy script while a test runs, so a destroyed enemy can't start script
// actions that would add to the pools being checked.
void NoScript(int32_t, int16_t, int32_t) {}

class CollisionsTest : public StageFixture {
 protected:
  static constexpr int16_t kSprite = 5;
  static constexpr int8_t kShotKind = 2;

  // The stage is entered and run for one frame first; the tables and pools are cleared after that,
  // since loading would otherwise overwrite the values set here. The order inside matters too:
  // radii are written after InitEnemyKinds.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StageFixture::SetUp());
    EnterStage(1);
    RunFrame();
    RunState.soundOn = 1;
    RunState.hitDetection = 1;
    RunState.difficulty = 0;
    ResetSePlayFlags();
    std::memset(EnemyTemplates, 0, sizeof EnemyTemplates);
    InitEnemyKinds();
    InitEffects();
    InitPlayerShots();
    InitEnemyBullets();
    ClearItems();
    ClearScorePopups();
    for (Notice& n : Notices) n = Notice{};
    // With the shot radius of 4 below, an enemy and a shot touch up to 14 pixels apart; the
    // distances in the tests are built on that sum.
    EnemyKinds[kSprite].radius = 10.0f;
    EnemyKinds[kSprite].explosion = 0;
    PlayerShotKinds[kShotKind].radius = 4.0f;
    // The template Place gives to each enemy: its first step is hittable and uses the sprite whose
    // radius was just set. A test that changes it changes every placed enemy at once.
    EnemyTemplate& t = EnemyTemplates[301];
    t.length[0] = 100;
    t.spriteKind[0] = kSprite;
    t.hittable[0] = 1;
    StagePhase = kPhaseTimeline;
    BossGauge = BossGaugeData{20000, 20000, 0, 0};
    PlayerStateData& p = PlayerState;
    p.state = kShipPlaying;
    p.invincible = 0;
    p.lives = 3;
    p.x = 320.0f;
    p.y = 400.0f;
    p.score = 0;
    p.chain = 0;
    p.chainTimer = 0;
    p.maxChain = 0;
    p.gauge = 0;
    p.gaugeState = kGaugeCharging;
    p.itemsToOptions = 0.0f;
    EnemyScriptDoor = NoScript;
  }
  void TearDown() override {
    // The door is a global, so the real script runner must be put back or later tests would run
    // with enemies that do nothing.
    EnemyScriptDoor = RunEnemyScript;
    StageFixture::TearDown();
  }

  // Writes the slot directly, without the spawning code, and wipes what was there. hp and maxHp
  // start equal; a test that needs them apart sets maxHp afterwards.
  static Enemy& Place(int slot, float x, float y, int32_t hp) {
    Enemy& e = Enemies[slot];
    e = Enemy{};
    e.active = 1;
    e.template_ = 301;
    e.x = x;
    e.y = y;
    e.hp = e.maxHp = hp;
    return e;
  }
  static PlayerShot& Shoot(int slot, float x, float y, int16_t damage, uint8_t vanishes) {
    PlayerShot& s = PlayerShots[slot];
    s = PlayerShot{};
    s.active = 1;
    s.kind = kShotKind;
    s.x = x;
    s.y = y;
    s.damage = damage;
    s.vanishes = vanishes;
    return s;
  }
  // A timer of 0 means the bullet is already flying and can hit; a test makes it wait by setting a
  // negative timer on the returned reference.
  static EnemyBullet& Bullet(int slot, float x, float y) {
    EnemyBullet& b = EnemyBullets[slot];
    b = EnemyBullet{};
    b.active = 1;
    b.kind = 1;
    b.x = x;
    b.y = y;
    b.life = 100;
    return b;
  }
  static Item& PlaceItem(int slot, uint8_t kind, float x, float y) {
    Item& it = Items[slot];
    it = Item{};
    it.active = 1;
    it.kind = kind;
    it.x = x;
    it.y = y;
    return it;
  }
  // Counts every active effect, whatever made it, so the number equals the sparks only if the pool
  // was empty and no explosion was added.
  static int HitSparks() {
    return static_cast<int>(std::count_if(std::begin(Effects), std::end(Effects),
                                          [](const Effect& e) { return e.active; }));
  }
  bool Playing(int id) const {
    const auto ids = PlayingSoundEffects();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  }
  // Returns null both for no popup and for more than one, so a non-null result proves that the
  // contact made exactly one.
  static const ScorePopup* OnlyPopup() {
    const ScorePopup* found = nullptr;
    for (const ScorePopup& s : ScorePopups)
      if (s.active) {
        if (found) return nullptr;
        found = &s;
      }
    return found;
  }
};

TEST_F(CollisionsTest, ShotsPierceOrVanishAndStopAtADeadEnemy) {
  // Two enemies in one column; one shot between them reaches both.
  Place(10, 300.0f, 200.0f, 100);
  Place(11, 300.0f, 212.0f, 100);
  // The shot is 6 pixels from each enemy, well within their reach of 14, so only its vanishes flag
  // decides whether the second one is hit.
  Shoot(0, 300.0f, 206.0f, 30, 0);
  CollideEnemies();
  EXPECT_EQ(Enemies[10].hp, 70) << "piercing shot, first enemy";
  EXPECT_EQ(Enemies[11].hp, 70) << "piercing shot, second enemy";
  EXPECT_EQ(PlayerShots[0].active, 1);
  EXPECT_EQ(HitSparks(), 4) << "two sparks a hit outside the boss fights";

  Shoot(0, 300.0f, 206.0f, 30, 1);
  CollideEnemies();
  EXPECT_EQ(Enemies[10].hp, 40);
  EXPECT_EQ(Enemies[11].hp, 70) << "a vanishing shot stops at the first enemy";
  EXPECT_EQ(PlayerShots[0].active, 0);

  // Three shots on one enemy with 50 hp: the second kills it, the third flies on.
  Place(10, 300.0f, 200.0f, 50);
  // Takes the second enemy out, since it stands close enough to use up the shots meant for the
  // first. Shots are tried in slot order: 50 - 30 = 20, then 20 - 30 kills, and slot 2 finds
  // nothing left to hit.
  Enemies[11].active = 0;
  Shoot(0, 300.0f, 200.0f, 30, 0);
  Shoot(1, 300.0f, 200.0f, 30, 1);
  Shoot(2, 300.0f, 200.0f, 30, 1);
  CollideEnemies();
  EXPECT_EQ(Enemies[10].active, 0);
  EXPECT_EQ(PlayerShots[1].active, 0);
  EXPECT_EQ(PlayerShots[2].active, 1) << "a destroyed enemy takes no further shot";
}

TEST_F(CollisionsTest, UnhittableStepsAndMissesTakeNoDamage) {
  Place(10, 300.0f, 200.0f, 100);
  Shoot(0, 300.0f, 214.5f, 30, 1);  // 14.5 from the centre, radii 10 + 4
  CollideEnemies();
  EXPECT_EQ(Enemies[10].hp, 100);
  EnemyTemplates[301].hittable[0] = 0;
  // Put right on the centre, so a miss can't explain the unchanged hp: the step's hittable flag
  // alone stops the hit, and the shot isn't used up.
  Shoot(0, 300.0f, 200.0f, 30, 1);
  CollideEnemies();
  EXPECT_EQ(Enemies[10].hp, 100);
  EXPECT_EQ(PlayerShots[0].active, 1);
}

TEST_F(CollisionsTest, BossBodiesPassTheirDamageToTheGaugeAndPartsCostHalfTheirMaximum) {
  for (int8_t phase : {kPhaseBoss, kPhaseMidBoss, kPhaseLastFight}) {
    SCOPED_TRACE(static_cast<int>(phase));
    StagePhase = phase;
    // The gauge and the effects are carried between phases, so both are reset to make the totals
    // below hold in each round.
    BossGauge.hp = 20000;
    ResetSePlayFlags();
    InitEffects();
    Place(0, 300.0f, 200.0f, 12000);
    Shoot(0, 300.0f, 200.0f, 30, 1);
    CollideEnemies();
    EXPECT_EQ(Enemies[0].hp, 12000);
    EXPECT_EQ(Enemies[0].active, 1);
    EXPECT_EQ(BossGauge.hp, 19970);
    EXPECT_TRUE(Playing(6));
    EXPECT_EQ(HitSparks(), 1) << "one spark a hit in a boss fight";

    // The body must go before the part is tested, as it stands at the same spot and would take the
    // vanishing shot first.
    Enemies[0].active = 0;
    Enemy& part = Place(12, 300.0f, 200.0f, 10);
    // The odd maximum shows the rounding: 801 / 2 is cut to 400. The gauge loses that half and not
    // the shot's 30, and hp of 10 makes one shot enough to destroy the part.
    part.maxHp = 801;
    Shoot(0, 300.0f, 200.0f, 30, 1);
    CollideEnemies();
    EXPECT_EQ(Enemies[12].active, 0);
    EXPECT_EQ(BossGauge.hp, 19970 - 400);
  }
}

TEST_F(CollisionsTest, ItemsScoreByKindAndChainAndTheLargeOnesChargeTheGauge) {
  struct Case {
    uint8_t kind;
    uint32_t chain;
    int16_t gauge;
    uint32_t value;
    int16_t gaugeAfter;
  };
  // Kind 1 gives 500 plus twice the chain up to 1000, so 249 gives 998. Kind 3 gives 10 plus half
  // the chain, cut, up to 100: 179 gives 10 + 89 = 99. Only kind 3 charges the gauge, by 2 below
  // 240 and by 1 from there, stopping at 360; hence 239 goes to 241 but 240 also goes to 241. The
  // value uses the chain as it was before this item.
  const Case cases[] = {
      {1, 0, 0, 500, 0},       {1, 249, 0, 998, 0},    {1, 300, 0, 1000, 0},
      {2, 150, 0, 250, 0},     {2, 500, 0, 300, 0},    {3, 0, 0, 10, 2},
      {3, 181, 238, 100, 240}, {3, 179, 240, 99, 241}, {3, 500, 359, 100, 360},
      {3, 500, 360, 100, 360}, {3, 10, 239, 15, 241},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " chain " << c.chain);
    ClearScorePopups();
    // A score that isn't zero shows that the value is added and not stored over it.
    PlayerState.score = 5;
    PlayerState.chain = c.chain;
    PlayerState.maxChain = 0;
    PlayerState.gauge = c.gauge;
    PlayerState.gaugeState = kGaugeBomb;
    PlaceItem(7, c.kind, 321.0f, 402.0f);
    CollideEnemies();
    EXPECT_EQ(Items[7].active, 0);
    EXPECT_EQ(PlayerState.score, 5 + c.value);
    EXPECT_EQ(PlayerState.gauge, c.gaugeAfter);
    EXPECT_EQ(PlayerState.chain, c.chain + 1);
    EXPECT_EQ(PlayerState.maxChain, c.chain + 1);
    EXPECT_EQ(PlayerState.chainTimer, 180);
    const ScorePopup* pop = OnlyPopup();
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->value, static_cast<int16_t>(c.value));
  }
  EXPECT_TRUE(Playing(1));
  // Out of reach: 1.6 + 5.0 from the ship's centre is the limit.
  PlaceItem(8, 1, 320.0f + 6.7f, 400.0f);
  // Set far above the current chain, so the pickup below would lower it if the longest chain were
  // simply overwritten.
  PlayerState.maxChain = 900;
  CollideEnemies();
  EXPECT_EQ(Items[8].active, 1);
  PlaceItem(8, 1, 320.0f + 6.5f, 400.0f);
  CollideEnemies();
  EXPECT_EQ(Items[8].active, 0);
  EXPECT_EQ(PlayerState.maxChain, 900u) << "the longest chain is kept";
}

TEST_F(CollisionsTest, PopupsStandOverTheItemAfterAPauseAndScatterInAQuickRun) {
  RunState.soundOn = 0;  // a sound's voice can take a draw of its own
  struct Case {
    int16_t chainTimer;
    uint32_t chain;
  };
  // The cases sit on both sides of the two limits, timer 177 and chain 50. Both are read before
  // the pickup changes them: with a chain of 49 the narrow scatter still applies, though the chain
  // becomes 50.
  for (const Case c : {Case{177, 10}, Case{178, 10}, Case{180, 49}, Case{179, 50}, Case{180, 70}}) {
    SCOPED_TRACE(testing::Message() << "timer " << c.chainTimer << " chain " << c.chain);
    const float ix = 322.0f, iy = 398.0f;
    float ex = ix, ey = iy + 30.0f;
    // The expected position is worked out by making the same draws from the same seed, y before x;
    // swapping the two would give other numbers. At a timer of 177 or less nothing is drawn.
    SeedRandom(1234);
    if (c.chainTimer > 177 && c.chain < 50) {
      ey = iy + static_cast<float>(GetRandomRange(-30, 30) + 20);
      ex = ix + static_cast<float>(GetRandomRange(-30, 30));
    } else if (c.chainTimer > 177) {
      ey = iy + static_cast<float>(GetRandomRange(-60, 60));
      ex = ix + static_cast<float>(GetRandomRange(-60, 60));
    }
    // The next number after the expected draws. CollideEnemies runs from the same seed, so if it
    // took one draw more or fewer, its next number would differ.
    const int expectedNext = rand();
    ClearScorePopups();
    PlayerState.chain = c.chain;
    PlayerState.chainTimer = c.chainTimer;
    PlaceItem(0, 1, ix, iy);
    SeedRandom(1234);
    CollideEnemies();
    EXPECT_EQ(rand(), expectedNext) << "the draws taken";
    const ScorePopup* pop = OnlyPopup();
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->x, ex);
    EXPECT_EQ(pop->y, ey);
  }
}

TEST_F(CollisionsTest, ItemsBeyondTheThresholdBringAPairOfUnitsWhenThereIsRoom) {
  struct Case {
    const char* what;
    uint8_t difficulty;
    float before;  // itemsToOptions before the item
    int8_t options;
    uint8_t firstPart;
    int8_t optionsAfter;
    float after;
  };
  // The item is counted first and the count must then exceed 100, 200 or, from difficulty 2, 300:
  // a count of 99 becomes 100 and stays, 100 becomes 101 and goes back to 0. It goes back even
  // when no unit can be gained. At most ten units fit, so nine gain one and four gain two.
  const Case cases[] = {
      {"101st item, room for one", 0, 100, 9, 0, 10, 0},
      {"101st item, room for two", 0, 100, 4, 0, 6, 0},
      {"the 100th item is not enough", 0, 99, 4, 0, 4, 100},
      {"ten units: the count still resets", 0, 100, 10, 0, 10, 0},
      {"no units: none gained", 0, 100, 0, 0, 0, 0},
      {"part 23 never gains", 0, 100, 4, 23, 4, 0},
      {"difficulty 1 waits for 201", 1, 100, 4, 0, 4, 101},
      {"difficulty 1: the 200th item is not enough", 1, 199, 4, 0, 4, 200},
      {"difficulty 1 at 201", 1, 200, 4, 0, 6, 0},
      {"difficulty 2 at 201", 2, 200, 4, 0, 4, 201},
      {"difficulty 2 at 301", 2, 300, 4, 0, 6, 0},
      {"difficulty 3 at 301", 3, 300, 4, 0, 6, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunState.difficulty = c.difficulty;
    RunState.formation[0] = c.firstPart;
    ClearOptions();
    PlayerState.options = 0;
    // Units are added through AddOption from an empty pool, so the count in PlayerState and the
    // unit pool agree before the item is taken.
    for (int i = 0; i < c.options; ++i) AddOption();
    for (Notice& n : Notices) n = Notice{};
    PlayerState.itemsToOptions = c.before;
    PlaceItem(0, 2, 320.0f, 400.0f);
    CollideEnemies();
    EXPECT_EQ(PlayerState.options, c.optionsAfter);
    EXPECT_EQ(PlayerState.itemsToOptions, c.after);
    const bool notice = std::any_of(std::begin(Notices), std::end(Notices),
                                    [](const Notice& n) { return n.active && n.kind == 0; });
    // The notice belongs to the gain and not to the count going back to 0: with ten units, none,
    // or part 23 it must stay away.
    EXPECT_EQ(notice, c.optionsAfter > c.options);
  }
}

TEST_F(CollisionsTest, BulletsAndBodiesHitTheShipOnceAndOnlyWhenHitsAreOn) {
  // Two bullets on the ship: the first hits, the invincibility lets the second pass.
  Bullet(3, 320.0f, 400.0f);
  Bullet(4, 321.0f, 400.0f);
  Bullet(5, 320.0f, 400.0f).timer = -4;  // still waiting at its origin
  CollideEnemies();
  EXPECT_EQ(PlayerState.lives, 2);
  // The hit in slot 3 sets this before slot 4 is tested, which is why one life is lost and not
  // two.
  EXPECT_EQ(PlayerState.invincible, 150);
  EXPECT_EQ(EnemyBullets[3].active, 0);
  // The bullet that hit is moved off the field as well as switched off.
  EXPECT_EQ(EnemyBullets[3].x, 800.0f);

  // Two bodies over the ship: one hit a frame, and the enemies are not harmed.
  InitEnemyBullets();
  // Left at 150 by the bullet's hit, it would let both bodies pass and the test would see no hit
  // at all.
  PlayerState.invincible = 0;
  Place(10, 320.0f, 405.0f, 100);
  Place(11, 322.0f, 400.0f, 100);
  CollideEnemies();
  EXPECT_EQ(PlayerState.lives, 1);
  EXPECT_EQ(Enemies[10].hp, 100);
  EXPECT_EQ(Enemies[11].active, 1);
}

TEST_F(CollisionsTest, WithHitsOffOrADeadShipNothingHitsAndOnlyTheLivingShipCollects) {
  struct Case {
    const char* what;
    uint8_t hitDetection;
    uint8_t state;
    bool collects;
  };
  // The collecting case comes first, while the chain is still 0, so its item is worth exactly 500;
  // after another pickup it would be worth more.
  for (const Case c :
       {Case{"hits off", 0, kShipPlaying, true}, Case{"out of lives", 1, kShipOutOfLives, false}}) {
    SCOPED_TRACE(c.what);
    RunState.hitDetection = c.hitDetection;
    PlayerState.state = c.state;
    PlayerState.lives = 3;
    PlayerState.score = 0;
    Bullet(0, 320.0f, 400.0f);
    Place(10, 320.0f, 400.0f, 100);
    PlaceItem(0, 1, 320.0f, 400.0f);
    CollideEnemies();
    EXPECT_EQ(PlayerState.lives, 3);
    EXPECT_EQ(PlayerState.invincible, 0);
    EXPECT_EQ(EnemyBullets[0].active, 1);
    EXPECT_EQ(Items[0].active, c.collects ? 0 : 1);
    EXPECT_EQ(PlayerState.score, c.collects ? 500u : 0u);
  }
}

// The shot test with its broad phase against the plain loop over every shot, from the same
// crowded fields: the same hits in the same order leave the same pools, sparks, drops, gauge and
// generator. The fields mix kills in mid-volley, piercing and vanishing shots, circles exactly
// touching, positions beyond the bands, on band edges and not finite, and radii of 0, below 0,
// not a number and infinite.
TEST_F(CollisionsTest, TheBroadPhaseGivesTheHitsOfThePlainLoopInTheirOrder) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  // The index runs along with the templates 301 to 306, so template 306 is the enemy of infinite
  // radius. Each template also has its own itemValue, which lets a kill by another shot order show
  // up in the drops.
  const float enemyRadii[] = {10.0f, 30.0f, 0.0f, -3.0f, 60.0f, kInf};
  const float shotRadii[] = {4.0f, 0.0f, 12.0f, kNaN};
  for (int k = 0; k < 6; ++k) {
    EnemyKinds[kSprite + k].radius = enemyRadii[k];
    EnemyTemplate& t = EnemyTemplates[301 + k];
    t.length[0] = 100;
    t.spriteKind[0] = static_cast<int16_t>(kSprite + k);
    t.hittable[0] = 1;
    t.itemValue = static_cast<int16_t>(k * 3);
  }
  for (int k = 0; k < 4; ++k) PlayerShotKinds[kShotKind + k].radius = shotRadii[k];

  // The fields come from a generator of their own with a fixed seed, so building them leaves the
  // game's generator alone; that one is seeded separately before each pass.
  std::mt19937 rng(20261213);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto coordinate = [&](float lo, float hi) {
    // Five of the 24 outcomes are awkward positions, the rest lie in the given range. The band
    // edges run from -128 to -128 + 16 * 55 = 752, beyond the field on both sides.
    switch (pick(24)) {
      case 0: return -5000.0f;
      case 1: return 1e9f;
      case 2: return kNaN;
      case 3: return pick(2) ? kInf : -kInf;
      case 4: return -128.0f + 16.0f * static_cast<float>(pick(56));  // a band's edge
      default: return lo + (hi - lo) * static_cast<float>(pick(10000)) / 10000.0f;
    }
  };
  // Copies what a contact can change, so both passes start alike. Restore must write back all that
  // Take reads; a new pool touched by contacts belongs in both, or the second pass would start
  // from the first one's result.
  struct Snapshot {
    Enemy enemies[kEnemyCount];
    PlayerShot shots[kPlayerShotCount];
    Effect effects[kEffectCount];
    Item items[kItemCount];
    ScorePopup popups[kScorePopupCount];
    Notice notices[kNoticeCount];
    PlayerOption units[kPlayerOptionCount];
    PlayerStateData player;
    int16_t misses;
    BossGaugeData gauge;
    void Take() {
      std::memcpy(enemies, Enemies, sizeof enemies);
      std::memcpy(shots, PlayerShots, sizeof shots);
      std::memcpy(effects, Effects, sizeof effects);
      std::memcpy(items, Items, sizeof items);
      std::memcpy(popups, ScorePopups, sizeof popups);
      std::memcpy(notices, Notices, sizeof notices);
      std::memcpy(units, PlayerOptions, sizeof units);
      player = PlayerState;
      misses = StageMissCount;
      gauge = BossGauge;
    }
    void Restore() const {
      std::memcpy(Enemies, enemies, sizeof enemies);
      std::memcpy(PlayerShots, shots, sizeof shots);
      std::memcpy(Effects, effects, sizeof effects);
      std::memcpy(Items, items, sizeof items);
      std::memcpy(ScorePopups, popups, sizeof popups);
      std::memcpy(Notices, notices, sizeof notices);
      std::memcpy(PlayerOptions, units, sizeof units);
      PlayerState = player;
      StageMissCount = misses;
      BossGauge = gauge;
    }
  };
  // Static, because three copies of all these pools would be a heavy load on the stack.
  static Snapshot before, plain, broad;

  int hits = 0, kills = 0;
  for (int trial = 0; trial < 60; ++trial) {
    SCOPED_TRACE(trial);
    InitEnemyKinds();
    InitPlayerShots();
    InitEffects();
    ClearItems();
    StagePhase = trial % 3 == 0 ? kPhaseBoss : kPhaseTimeline;
    // The fourth shot kind: no radius at all, or one that touches every enemy.
    PlayerShotKinds[kShotKind + 3].radius = trial % 8 == 7 ? kInf : kNaN;
    BossGauge.hp = 20000;
    const bool infinite = trial % 10 == 9;  // an enemy of infinite radius touches every shot
    // Slots are picked at random and may repeat, so a field can hold fewer objects than these
    // counts; a later one replaces the earlier one in its slot.
    const int enemies = pick(kEnemyCount + 1), shots = pick(kPlayerShotCount + 1);
    for (int i = 0; i < enemies; ++i) {
      Enemy& e = Place(pick(kEnemyCount), coordinate(100.0f, 540.0f), coordinate(-20.0f, 480.0f),
                       pick(6) == 0 ? 12000 : 1 + pick(80));
      // pick(5) ends at template 305, so the infinite enemy, 306, can appear only in every tenth
      // trial; in all of them it would swamp the ordinary hits.
      e.template_ = static_cast<int16_t>(301 + pick(infinite ? 6 : 5));
    }
    for (int i = 0; i < shots; ++i) {
      PlayerShot& s =
          Shoot(pick(kPlayerShotCount), coordinate(100.0f, 540.0f), coordinate(-20.0f, 480.0f),
                static_cast<int16_t>(1 + pick(40)), static_cast<uint8_t>(pick(2)));
      // The fourth kind joins in every fourth trial only: in trial 3 its radius is not a number,
      // in trial 7 it is infinite.
      s.kind = static_cast<int8_t>(kShotKind + pick(trial % 4 == 3 ? 4 : 3));
      s.drawAngle = static_cast<float>(i);  // each spark tells which shot made it
    }
    // A shot exactly touching an enemy across, and one down.
    Enemy& e = Place(kEnemyFirstFreeSlot, 300.0f, 200.0f, 500);
    e.template_ = 301;
    // 314 - 300 and, for the next shot, 200 - 186 are both 14, exactly 10 + 4, where a band cut
    // one step too tight would lose the hit.
    Shoot(7, 314.0f, 200.0f, 1, 0).kind = kShotKind;
    Shoot(8, 300.0f, 186.0f, 1, 0).kind = kShotKind;

    before.Take();
    SeedRandom(1000u + static_cast<uint32_t>(trial));
    ShotBroadPhase = false;
    CollideEnemies();
    // Taken before Restore, which overwrites the state it describes.
    const uint64_t plainHash = StageStateHash();
    plain.Take();
    for (int i = 0; i < kEnemyCount; ++i) {
      hits += before.enemies[i].hp != plain.enemies[i].hp;
      kills += before.enemies[i].active == 1 && plain.enemies[i].active == 0;
    }
    before.Restore();
    // The same seed again: contacts draw random numbers, so without it the two passes would differ
    // even with equal hits.
    SeedRandom(1000u + static_cast<uint32_t>(trial));
    ShotBroadPhase = true;
    CollideEnemies();
    broad.Take();
    ASSERT_EQ(StageStateHash(), plainHash);
    // Compared as bytes, so positions that are not a number still match themselves, which a float
    // comparison would deny.
    ASSERT_EQ(std::memcmp(broad.effects, plain.effects, sizeof plain.effects), 0)
        << "the sparks in the order of the hits";
    ASSERT_EQ(std::memcmp(broad.enemies, plain.enemies, sizeof plain.enemies), 0);
    ASSERT_EQ(std::memcmp(broad.shots, plain.shots, sizeof plain.shots), 0);
    ASSERT_EQ(std::memcmp(broad.items, plain.items, sizeof plain.items), 0);
  }
  // Guards against fields in which hardly anything touches, where both passes would agree without
  // showing anything. hits counts enemies whose hp changed in a trial, not single shots.
  EXPECT_GT(hits, 500) << "crowded enough to test the order";
  EXPECT_GT(kills, 100);
}

}  // namespace
