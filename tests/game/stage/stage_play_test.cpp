// Stage play as a whole: the per-frame state digest, and stage 1 played by a simple bot from
// its start to the boss warning.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "game/core/game_math.h"
#include "game/core/run_state.h"
#include "game/harness/stage_fixture.h"
#include "game/pools/pools.h"
#include "game/scripts/script_context.h"
#include "game/stage/enemy_passes.h"
#include "game/stage/state_hash.h"
#include "platform/win32.h"

namespace {

int Destroyed = 0;

void CountingScriptDoor(int32_t slot, int16_t id, int32_t mode) {
  if (mode == 1) ++Destroyed;
  RunEnemyScript(slot, id, mode);
}

class StagePlayTest : public StageFixture {
 protected:
  void TearDown() override {
    EnemyScriptDoor = RunEnemyScript;
    StageFixture::TearDown();
  }

  // Stage 1 of a practice run with hits on, loaded with a fixed seed.
  void StartPractice(uint32_t seed) {
    EnterStage(1);
    RunState.gameMode = 1;
    RunState.credits = 0;
    RunState.hitDetection = 1;
    LoadStageSeeded(seed);
  }

  // The bot: Z held throughout, weaving left and right 40 frames each way.
  void Bot(int frame) {
    if (frame % 600 == 0) HoldKey('Z', 600);
    if (frame % 40 == 0) HoldKey((frame / 40) % 2 ? VK_LEFT : VK_RIGHT, 40);
  }

  // `frames` frames of the bot with the digest after each; every key is up again at the end.
  std::vector<uint64_t> PlayFrames(int frames) {
    std::vector<uint64_t> hashes;
    HoldKey('Z', frames);
    for (int f = 0; f < frames; ++f) {
      if (f % 40 == 0 && f + 41 < frames) HoldKey((f / 40) % 2 ? VK_LEFT : VK_RIGHT, 40);
      RunFrame();
      hashes.push_back(StageStateHash());
    }
    RunFrames(2);
    return hashes;
  }
};

TEST_F(StagePlayTest, TheDigestFollowsEveryPartOfTheState) {
  StartPractice(77);
  RunFrames(30);
  const uint64_t base = StageStateHash();
  EXPECT_EQ(StageStateHash(), base) << "reading the digest changes nothing";
  // A field of a live record, or of a table or global, changes the digest.
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  Enemies[123].active = 1;
  EnemyBullets[599].active = 1;
  PlayerShots[7].active = 1;
  PlayerOptions[11].active = 1;
  Items[599].active = 1;
  ScorePopups[300].active = 1;
  Notices[19].active = 1;
  Effects[150].active = 1;
  CutInParts[19].active = 1;
  CutIn.active = 1;  // the cut-in's parts and cells count while one runs
  const Case cases[] = {
      {"an enemy", [] { Enemies[123].y += 1.0f; }},
      {"an enemy bullet", [] { EnemyBullets[599].timer ^= 1; }},
      {"a shot", [] { PlayerShots[7].life ^= 1; }},
      {"a unit", [] { PlayerOptions[11].timer ^= 1; }},
      {"an item", [] { Items[599].kind ^= 1; }},
      {"a popup", [] { ScorePopups[300].value ^= 1; }},
      {"a notice", [] { Notices[19].t ^= 1; }},
      {"an effect", [] { Effects[150].cell ^= 1; }},
      {"a cut-in part", [] { CutInParts[19].life ^= 1; }},
      {"a cut-in cell", [] { CutInCells[3].w ^= 1; }},
      {"the cut-in's timer", [] { CutIn.timer ^= 1; }},
      {"a record going free", [] { Items[599].active = 0; }},
      {"a cut-in guard", [] { CutInGuards[5] ^= 1; }},
      {"the ship", [] { PlayerState.chainTimer ^= 1; }},
      {"the phase", [] { StagePhase ^= 1; }},
      {"a clock", [] { WaveAngle ^= 1; }},
      {"the timeline", [] { TimelineWait ^= 1; }},
      {"a template", [] { EnemyTemplates[499].score ^= 1; }},
      {"an enemy kind", [] { EnemyKinds[399].flag ^= 1; }},
      {"the generator", [] { DrawRandom(); }},
  };
  for (const Case& c : cases) {
    const uint64_t before = StageStateHash();
    c.change();
    EXPECT_NE(StageStateHash(), before) << c.what;
  }
  // What a free record still holds is left out: it differs between runs that play alike.
  const uint64_t before = StageStateHash();
  Items[599].kind ^= 1;
  Items[599].x = 5.0f;
  EXPECT_EQ(StageStateHash(), before);
}

// The gauge is read only in a fight, and each fight starts it afresh: what the last fight left
// in it (a playback entered after a played stage) does not set two runs apart before their own
// fights.
TEST_F(StagePlayTest, TheDigestTakesTheBossGaugeOnlyInAFight) {
  StartPractice(77);
  RunFrames(30);
  const uint64_t fresh = StageStateHash();
  BossGauge = {-16, 14000, 10, 3};
  EXPECT_EQ(StageStateHash(), fresh) << "a gauge left from the last fight";
  for (int8_t phase : {kPhaseBoss, kPhaseMidBoss, kPhaseLastFight}) {
    StagePhase = phase;
    const uint64_t before = StageStateHash();
    BossGauge.shownHp ^= 1;
    EXPECT_NE(StageStateHash(), before) << "phase " << int{phase};
  }
}

TEST_F(StagePlayTest, TheSameSeedAndKeysGiveTheSameFrames) {
  StartPractice(4242);
  const auto first = PlayFrames(400);
  StartPractice(4242);
  const auto second = PlayFrames(400);
  EXPECT_EQ(first, second);
  StartPractice(4243);
  EXPECT_NE(PlayFrames(400), first) << "another seed plays another stage";
}

TEST_F(StagePlayTest, ABotShootingAndWeavingPlaysStageOneToItsBossWarning) {
  StartPractice(20261212);
  Destroyed = 0;
  EnemyScriptDoor = CountingScriptDoor;
  uint32_t itemsCollected = 0;
  int frame = 0;
  constexpr int kLimit = 20000;
  for (; frame < kLimit && StagePhase != kPhaseWarning; ++frame) {
    Bot(frame);
    const uint32_t chainBefore = PlayerState.chain;
    RunFrame();
    if (PlayerState.chain > chainBefore) itemsCollected += PlayerState.chain - chainBefore;
    ASSERT_EQ(PlayerState.state, kShipPlaying) << "the ship lost its last life at frame " << frame;
  }
  ASSERT_EQ(StagePhase, kPhaseWarning) << "no boss warning within " << kLimit << " frames";
  std::printf(
      "stage 1 reached its boss warning after %d frames: score %u, best chain %u, "
      "%d enemies destroyed, %u items collected, %d lives left\n",
      frame, PlayerState.score, PlayerState.maxChain, Destroyed, itemsCollected, PlayerState.lives);
  EXPECT_GT(Destroyed, 20);
  EXPECT_GT(PlayerState.score, 0u);
  EXPECT_GT(PlayerState.maxChain, 10u);
  EXPECT_GT(itemsCollected, 20u);
}

}  // namespace
