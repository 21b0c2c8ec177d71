// A beam in play, with hits on: the carrier's warning sprite, then a row of one-frame bullets
// that kills the ship it crosses, while the ship's own shots pass through the beam's sprite.
#include <cmath>
#include <cstring>

#include "game/core/run_state.h"
#include "game/core/sound_effects.h"
#include "game/data/enemy_template.h"
#include "game/harness/stage_fixture.h"
#include "game/pools/pools.h"
#include "game/stage/collisions.h"

namespace {

class BeamPlayTest : public StageFixture {
 protected:
  static constexpr int16_t kSprite = 5;
  static constexpr int kCarrierSlot = 40;
  static constexpr int16_t kCarrier = 301;

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StageFixture::SetUp());
    EnterStage(1);
    RunFrame();
    RunState.soundOn = 1;
    RunState.hitDetection = 1;
    RunState.difficulty = 0;
    ResetSePlayFlags();
    std::memset(EnemyTemplates, 0, sizeof EnemyTemplates);
    std::memset(Enemies, 0, sizeof Enemies);
    InitEnemyKinds();
    InitEffects();
    InitPlayerShots();
    InitEnemyBullets();
    EnemyKinds[kSprite].radius = 10.0f;
    // The carrier: stays put for a long step running the beam script, never hit.
    EnemyTemplate& carrier = EnemyTemplates[kCarrier];
    carrier.length[0] = 2000;
    carrier.scriptId[0] = 137;
    carrier.spriteKind[0] = kSprite;
    // The warning and beam sprites (kinds 63-65): unhittable, gone the frame after they come.
    for (int kind : {63, 64, 65}) {
      EnemyTemplate& sprite = EnemyTemplates[kEnemyKindTemplateBase + kind];
      sprite.length[0] = 0;
      sprite.spriteKind[0] = kSprite;
      sprite.hp = 10;
    }
    StagePhase = kPhaseTimeline;
    PlayerStateData& p = PlayerState;
    p.state = kShipPlaying;
    p.invincible = 0;
    p.lives = 3;
  }

  static void PlaceCarrier(float x, float y, float facing, int16_t t) {
    Enemy& e = Enemies[kCarrierSlot];
    e = Enemy{};
    e.active = 1;
    e.template_ = kCarrier;
    e.x = x;
    e.y = y;
    e.angle = facing;
    e.hp = e.maxHp = 100;
    e.stepTimer = t;
  }
  static void PlaceShip(float x, float y) {
    PlayerState.x = x;
    PlayerState.y = y;
  }
  // Live enemies made from kind `kind`'s template.
  static int LiveOfKind(int kind) {
    int n = 0;
    for (const Enemy& e : Enemies)
      n += e.active == 1 && e.template_ == kEnemyKindTemplateBase + kind;
    return n;
  }
  static int LiveBeamBullets() {
    int n = 0;
    for (const EnemyBullet& b : EnemyBullets) n += b.active == 1 && b.kind == 21;
    return n;
  }
};

TEST_F(BeamPlayTest, AShipHeldInTheBeamLosesALifeOnlyOnceTheBeamFires) {
  // Facing down from (320, 120): the sprite stands 260 below, on the ship.
  PlaceCarrier(320, 120, 1.5707964f, 95);
  PlaceShip(320, 380);
  for (int frame = 0; frame < 8; ++frame) {
    RunFrame();
    const int t = Enemies[kCarrierSlot].stepTimer;
    ASSERT_EQ(Enemies[kCarrierSlot].active, 1);
    if (t < 100) {
      EXPECT_EQ(LiveOfKind(63), 1) << "t " << t;
      EXPECT_EQ(LiveBeamBullets(), 0) << "t " << t;
      ASSERT_EQ(PlayerState.lives, 3) << "the warning sprite does not hit, t " << t;
      continue;
    }
    // The first beam frame: the row is laid and the ship under it is hit.
    EXPECT_EQ(t, 100);
    EXPECT_EQ(LiveOfKind(64), 1);
    EXPECT_EQ(LiveOfKind(63), 0) << "the warning sprite lasts one frame";
    EXPECT_EQ(PlayerState.lives, 2);
    EXPECT_EQ(PlayerState.invincible, 150);
    return;
  }
  FAIL() << "the beam never fired";
}

TEST_F(BeamPlayTest, ShotsPassThroughTheBeamSprite) {
  // Facing right from (200, 200): the sprite stands at (460, 200), the row along y 200; the ship
  // fires up through the sprite from below the row.
  PlaceCarrier(200, 200, 0.0f, 100);
  PlaceShip(460, 420);
  HoldKey('Z', 60);
  bool shotAboveTheSprite = false;
  for (int frame = 0; frame < 50; ++frame) {
    RunFrame();
    ASSERT_EQ(LiveOfKind(64) + LiveOfKind(65), 1) << "one beam sprite a frame";
    ASSERT_GT(LiveBeamBullets(), 0);
    for (const Enemy& e : Enemies) {
      if (e.active == 1 && e.template_ >= kEnemyKindTemplateBase + 64) {
        EXPECT_EQ(e.hp, 10) << "the sprite takes no damage";
      }
    }
    for (const PlayerShot& s : PlayerShots)
      shotAboveTheSprite |= s.active == 1 && s.y < 180 && std::abs(s.x - 460) < 10;
    for (const Effect& e : Effects) {
      EXPECT_FALSE(e.active && e.kind == 1) << "no hit spark";
    }
  }
  EXPECT_TRUE(shotAboveTheSprite);
  EXPECT_EQ(PlayerState.lives, 3);
}

}  // namespace
