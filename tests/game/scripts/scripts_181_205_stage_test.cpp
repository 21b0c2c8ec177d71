// Script 201 in stage play: the five-part formation is rebuilt in slots 1 to 5 over whatever
// lives there, while the timeline's own enemies (slots 10 and above) go on exactly as they
// would without it.
#include <cstring>

#include "game/core/run_state.h"
#include "game/data/enemy_template.h"
#include "game/harness/stage_fixture.h"
#include "game/pools/pools.h"

namespace {

constexpr uint32_t kSeed = 20261213;
constexpr int kFormationKind = 128;
constexpr int kCarrierKind = 199;
constexpr int kOccupantKind = 198;
constexpr int kCarrierSlot = 6;

class Script201Stage : public StageFixture {
 protected:
  void Start() {
    EnterStage(1);
    LoadStageSeeded(kSeed);
  }
  void Sheltered(int frames) {
    for (int i = 0; i < frames; ++i) {
      RunState.hitDetection = 0;
      PlayerState.invincible = 1000;
      RunFrame();
    }
  }
  static int LiveFromTheTimeline() {
    int n = 0;
    for (int slot = kEnemyFirstFreeSlot; slot < kEnemyCount; ++slot) n += Enemies[slot].active;
    return n;
  }
  // The fixture's kinds, written over the stage's own records of them: the formation part with
  // steps 0, 5 and 10, a carrier whose step 0 runs 201, and a former occupant of slot 3.
  static void FixtureKinds() {
    EnemyTemplate& part = EnemyTemplates[kEnemyKindTemplateBase + kFormationKind];
    part = EnemyTemplate{};
    part.hp = 30;
    part.alpha = part.scale = 1;
    for (int step : {0, 5, 10}) part.length[step] = 1000;
    EnemyTemplate& carrier = EnemyTemplates[kEnemyKindTemplateBase + kCarrierKind];
    carrier = part;
    carrier.scriptId[0] = 201;
    EnemyTemplate& occupant = EnemyTemplates[kEnemyKindTemplateBase + kOccupantKind];
    occupant = part;
    occupant.hp = 77;
  }
};

TEST_F(Script201Stage, RebuildsSlotsOneToFiveAndLeavesTheTimelineAlone) {
  // Without the carrier: the frame at which the timeline has a few enemies out, and what slots
  // 10 and above hold 40 frames later.
  Start();
  int frame = 0;
  while (LiveFromTheTimeline() < 3 && frame < 1500) {
    Sheltered(1);
    ++frame;
  }
  ASSERT_GE(LiveFromTheTimeline(), 3) << "the timeline never sent three enemies";
  FixtureKinds();
  Sheltered(40);
  static Enemy without[kEnemyCount];
  std::memcpy(without, Enemies, sizeof Enemies);

  // The same run with the carrier and a former occupant of slot 3.
  Start();
  Sheltered(frame);
  FixtureKinds();
  StartEnemy(3, kEnemyKindTemplateBase + kOccupantKind, 500, 400, 0, 0);
  StartEnemy(kCarrierSlot, kEnemyKindTemplateBase + kCarrierKind, 320, 240, 0, 0);
  Sheltered(40);

  const float xs[] = {270, 370, 320, 220, 420};
  const int steps[] = {0, 5, 10, 10, 10};
  for (int slot = 1; slot <= 5; ++slot) {
    const Enemy& e = Enemies[slot];
    EXPECT_EQ(e.active, 1) << slot;
    EXPECT_EQ(e.template_, kEnemyKindTemplateBase + kFormationKind) << slot;
    EXPECT_EQ(e.step, steps[slot - 1]) << slot;
    EXPECT_EQ(e.hp, slot >= 3 ? 100 : 30) << slot;
    // Rebuilt on the last multiple of 8 the carrier saw, so near where it was placed.
    EXPECT_NEAR(e.x, xs[slot - 1], 1.0f) << slot;
    EXPECT_NEAR(e.y, 120.0f, 1.0f) << slot;
  }
  EXPECT_EQ(Enemies[kCarrierSlot].template_, kEnemyKindTemplateBase + kCarrierKind);
  EXPECT_EQ(std::memcmp(without + kEnemyFirstFreeSlot, Enemies + kEnemyFirstFreeSlot,
                        sizeof(Enemy) * (kEnemyCount - kEnemyFirstFreeSlot)),
            0)
      << "the timeline's enemies are not what they are without the carrier";
}

}  // namespace
