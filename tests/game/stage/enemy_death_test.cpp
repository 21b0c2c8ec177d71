// An enemy's death: the explosion families, the bomb's bonus flashes, its bullets turned into
// items, its drops, its death script and its score; DestroyAllEnemies.
#include <algorithm>
#include <cmath>

#include "enemy_motion_fixture.h"
#include "game/core/game_math.h"
#include "game/core/run_state.h"
#include "game/core/sound_effects.h"
#include "game/harness/stage_fixture.h"
#include "game/pools/enemy_bullets.h"
#include "game/pools/items.h"
#include "game/pools/options.h"

namespace {

// Kills enemies placed by hand and checks everything their death leaves behind in the shared
// pools: effects, items, bullets, sounds, score and script calls. Set-up enters a real stage, then
// empties the pools and templates and points EnemyScriptDoor at a recorder, so that scripts are
// logged instead of run. Each test fills template 301, places an enemy that uses it, calls
// DestroyEnemy, DestroyAllEnemies or KillEnemy, and reads the pools in slot order.
class EnemyDeathTest : public StageFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StageFixture::SetUp());
    EnterStage(1);
    RunFrame();
    RunState.soundOn = 1;
    ResetSePlayFlags();
    // With zeroed templates an enemy has no drops and no score until a test sets them.
    std::memset(EnemyTemplates, 0, sizeof EnemyTemplates);
    InitEnemyKinds();
    InitEffects();
    ClearItems();
    for (EnemyBullet& b : EnemyBullets) b = EnemyBullet{};
    FillFormationParts();
    PlayerState.options = 0;
    PlayerState.gaugeState = kGaugeCharging;
    PlayerState.score = 1000;
    RecordedScripts().clear();
    EnemyScriptDoor = RecordScript;
  }
  void TearDown() override {
    // The door is a global pointer, so the real runner goes back before the stage is torn down;
    // otherwise later tests would go on recording.
    EnemyScriptDoor = RunEnemyScript;
    StageFixture::TearDown();
  }
  // An enemy of kind 1 (template 301) in `slot` showing sprite kind `sprite`.
  static Enemy& Place(int slot, int16_t sprite, float x = 300.0f, float y = 200.0f) {
    // The template is shared by all enemies placed here, so the sprite of the latest call holds
    // for every one of them. Drops, score and death scripts set on it earlier are kept, because
    // only two of its fields are written.
    EnemyTemplate& t = EnemyTemplates[301];
    t.length[0] = 100;
    t.spriteKind[0] = sprite;
    Enemy& e = Enemies[slot];
    e = Enemy{};
    e.active = 1;
    e.template_ = 301;
    e.x = x;
    e.y = y;
    e.hp = 10;
    return e;
  }
  static std::vector<int> EffectKinds() {
    std::vector<int> kinds;
    for (const Effect& e : Effects)
      if (e.active) kinds.push_back(e.kind);
    return kinds;
  }
  bool Playing(int id) const {
    const auto ids = PlayingSoundEffects();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  }
  // Fan angle of an item in whole degrees, 0-359.
  static int Degrees(const Item& it) {
    // atan2 gives -180 to 180, so negative angles are raised by 360. An item moving straight up
    // the screen, with vy below 0, comes out as 270.
    const double d = std::atan2(it.vy, it.vx) * 180.0 / 3.141592653589793;
    return static_cast<int>(std::lround(d < 0 ? d + 360.0 : d));
  }
};

// The list is taken by value and returned longer, so nested calls spell a sequence:
// Repeat(Repeat({}, 2, 3), 6, 6) is three 2s followed by six 6s.
std::vector<int> Repeat(std::vector<int> v, int kind, int n) {
  v.insert(v.end(), n, kind);
  return v;
}

TEST_F(EnemyDeathTest, EachExplosionFamilyMakesItsBurstItsBombBonusAndItsSound) {
  // The bonus is the run of kind 6, which appears with the gauge held full or in the bomb but not
  // while charging or ready. Its length depends on the explosion: 13 for 10, 6 for 103, 3 for 0, 8
  // for 305 and none for 205. In 305 the kind-4 effect comes after the bonus.
  struct Case {
    const char* what;
    int16_t sprite;
    uint8_t gauge;
    std::vector<int> kinds;
    int sound;
  } cases[] = {
      {"10, no bomb", 1, kGaugeCharging, Repeat({}, 17, 10), 2},
      {"10, held full", 1, kGaugeHeldFull, Repeat(Repeat({}, 17, 10), 6, 13), 2},
      {"103, bomb", 17, kGaugeBomb, Repeat(Repeat({}, 2, 3), 6, 6), 13},
      {"205, bomb: no bonus", 117, kGaugeBomb, Repeat({}, 18, 5), 2},
      {"0, bomb: only the bonus", 68, kGaugeBomb, Repeat({}, 6, 3), 2},
      {"305, bomb", 159, kGaugeBomb, Repeat(Repeat(Repeat({}, 2, 5), 6, 8), 4, 1), 24},
      {"305, ready", 159, kGaugeReady, Repeat(Repeat({}, 2, 5), 4, 1), 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InitEffects();
    // A request leaves the sound's flag at 0. Without this reset, a case sharing sound 2 with the
    // one before would pass even if it asked for nothing.
    ResetSePlayFlags();
    PlayerState.gaugeState = c.gauge;
    Place(20, c.sprite);
    DestroyEnemy(20);
    EXPECT_EQ(EffectKinds(), c.kinds);
    EXPECT_EQ(SePlayFlags[c.sound], 0) << "requested";
  }
}

TEST_F(EnemyDeathTest, TheBigExplosionSoundsEvenWhenItSoundedThisFrame) {
  ResetSePlayFlags();
  // Playing and then stopping the sound spends its flag for this frame but leaves it silent, so
  // anything heard afterwards must come from DestroyEnemy.
  PlayRequestedSe(24);
  StopSoundSlot(SoundEffectHandles[24], kSoundAllVoices);
  ASSERT_FALSE(Playing(24));
  Place(20, 159);
  DestroyEnemy(20);
  EXPECT_TRUE(Playing(24));
  // The smaller families sound once a frame.
  PlayRequestedSe(13);
  StopSoundSlot(SoundEffectHandles[13], kSoundAllVoices);
  Place(21, 17);
  DestroyEnemy(21);
  EXPECT_FALSE(Playing(13));
}

TEST_F(EnemyDeathTest, BurstEffectsScatterByOffsetsDrawnYFirstAndWaitTenFramesEach) {
  Place(20, 11, 300.0f, 200.0f);  // explosion 3: three kind-17 effects
  SeedRandom(4242);
  DestroyEnemy(20);
  // Seeding again replays the numbers the burst took. The declarations below run left to right, so
  // each y offset takes its number before the x offset. The first effect takes none and starts at
  // the centre at once.
  SeedRandom(4242);
  const int ry1 = GetRandomRange(-30, 30), rx1 = GetRandomRange(-30, 30);
  const int ry2 = GetRandomRange(-30, 30), rx2 = GetRandomRange(-30, 30);
  ASSERT_EQ(EffectKinds(), Repeat({}, 17, 3));
  struct Want {
    float x, y;
    int16_t timer;
  } want[] = {{300.0f, 200.0f, 0},
              {300.0f + static_cast<float>(rx1), 200.0f + static_cast<float>(ry1), -10},
              {300.0f + static_cast<float>(rx2), 200.0f + static_cast<float>(ry2), -20}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Effects[i].x, want[i].x);
    EXPECT_EQ(Effects[i].y, want[i].y);
    EXPECT_EQ(Effects[i].timer, want[i].timer);
  }
}

TEST_F(EnemyDeathTest, OwnedBulletsBecomeLargeItemsOrMediumOnesDuringTheBomb) {
  for (uint8_t gauge : {kGaugeCharging, kGaugeBomb}) {
    SCOPED_TRACE(static_cast<int>(gauge));
    ClearItems();
    PlayerState.gaugeState = gauge;
    const uint8_t kind = gauge == kGaugeBomb ? 2 : 3;
    for (int i = 0; i < 5; ++i) {
      EnemyBullet& b = EnemyBullets[i];
      b = EnemyBullet{};
      // Bullet 3 has the right owner but is not active, and bullet 4 belongs to enemy 21, so only
      // bullets 0-2 may turn into items.
      b.active = i != 3;
      b.owner = static_cast<int16_t>(i == 4 ? 21 : 20);
      b.x = 150.0f + static_cast<float>(i);
      b.y = 50.0f;
    }
    Place(20, 0);
    DestroyEnemy(20);
    int made = 0;
    for (int i = 0; i < 3; ++i) {
      const Item& it = Items[i];
      EXPECT_EQ(EnemyBullets[i].active, 0);
      EXPECT_EQ(it.active, 1);
      EXPECT_EQ(it.kind, kind);
      EXPECT_EQ(it.x, 150.0f + static_cast<float>(i));
      EXPECT_EQ(it.y, 50.0f);
      EXPECT_EQ(it.vx, 0.0f);
      EXPECT_EQ(it.vy, -2.0f);
      EXPECT_EQ(it.gravity, 0.05f);
      EXPECT_EQ(it.state, kItemPopping);
      ++made;
    }
    EXPECT_EQ(Items[3].active, 0);
    EXPECT_EQ(EnemyBullets[4].active, 1) << "another enemy's bullet";
    EXPECT_EQ(made, 3);
  }
}

TEST_F(EnemyDeathTest, DropsFanAroundTheCentreOfTheTemplatesSmallCount) {
  // 205 stands for 5 small and 2 large items; the option's part, with its drop of 1, adds a third
  // large one.
  EnemyTemplates[301].itemValue = 205;
  PlayerState.options = 1;
  PlayerState.formationType = 3;  // a part whose drop is 1
  ASSERT_EQ(FormationPartRow(3).drop, 1);
  Place(20, 0);
  DestroyEnemy(20);
  std::vector<std::pair<int, int>> got;
  for (const Item& it : Items)
    if (it.active) got.push_back({it.kind, Degrees(it)});
  // The items stand 6 degrees apart. Five small ones centred on 270 start at 270 + 2 x 6 = 282,
  // and the three large ones start from that same 282 instead of being centred by their own count.
  const std::vector<std::pair<int, int>> want = {{1, 282}, {1, 276}, {1, 270}, {1, 264},
                                                 {1, 258}, {3, 282}, {3, 276}, {3, 270}};
  EXPECT_EQ(got, want);

  // During the bomb both groups double and the large ones are medium; no units, no extra.
  ClearItems();
  PlayerState.options = 0;
  PlayerState.gaugeState = kGaugeBomb;
  Place(20, 0);
  DestroyEnemy(20);
  int small = 0, medium = 0, other = 0;
  for (const Item& it : Items)
    if (it.active) (it.kind == 1 ? small : it.kind == 2 ? medium : other) += 1;
  EXPECT_EQ(small, 10);
  EXPECT_EQ(medium, 4);
  EXPECT_EQ(other, 0);
}

TEST_F(EnemyDeathTest, TheDeathScriptRunsWhileTheSlotIsLiveThenTheSlotIsFreedAndScored) {
  // The death script is looked up by the enemy's step, so step 2 picks the 33 stored at index 2.
  EnemyTemplates[301].deathScriptId[2] = 33;
  EnemyTemplates[301].score = 250;
  Enemy& e = Place(20, 0);
  e.step = 2;
  DestroyEnemy(20);
  ASSERT_EQ(RecordedScripts().size(), 1u);
  EXPECT_EQ(RecordedScripts()[0], (ScriptCall{20, 33, 1, 0, 1}));
  EXPECT_EQ(e.active, 0);
  EXPECT_EQ(e.template_, 0);
  EXPECT_EQ(e.x, 800.0f);
  EXPECT_EQ(PlayerState.score, 1250u);
}

TEST_F(EnemyDeathTest, DestroyAllGoesInSlotOrderAndSparesBossBodies) {
  EnemyTemplates[301].deathScriptId[0] = 9;
  // Slots are filled out of order, so the ascending order recorded below must come from
  // DestroyAllEnemies and not from the order of placing.
  for (int slot : {15, 2, 11, 40}) Place(slot, 0);
  // The limit lies at 10000 hit points: 9999 is still destroyed, as is an enemy already below
  // zero. Place resets hp to 10, so these are set after it.
  Enemies[11].hp = 10000;
  Enemies[40].hp = 9999;
  Enemies[2].hp = -5;
  DestroyAllEnemies();
  std::vector<int> order;
  for (const ScriptCall& c : RecordedScripts()) order.push_back(c.slot);
  EXPECT_EQ(order, (std::vector<int>{2, 15, 40}));
  EXPECT_EQ(Enemies[11].active, 1);
}

TEST_F(EnemyDeathTest, KillMakesNoEffectItemOrScore) {
  EnemyTemplates[301].itemValue = 205;
  EnemyTemplates[301].score = 250;
  Place(20, 159);
  EnemyBullets[0].active = 1;
  EnemyBullets[0].owner = 20;
  KillEnemy(20);
  EXPECT_TRUE(EffectKinds().empty());
  for (const Item& it : Items) EXPECT_EQ(it.active, 0);
  EXPECT_EQ(PlayerState.score, 1000u);
  EXPECT_TRUE(RecordedScripts().empty());
  EXPECT_EQ(EnemyBullets[0].active, 1);
  // The bullet flies on without an owner. Since -1 matches no slot, a later enemy in slot 20 would
  // not turn it into an item when it dies.
  EXPECT_EQ(EnemyBullets[0].owner, -1);
}

}  // namespace
