// A whole stage of the demo data played by a bot (shot held, weaving, hits off) on each
// difficulty, with the screen's rasterizing switched off: it runs to the boss warning (stage 5
// to the end of its timeline), and every carried script of the stage whose variant has rules
// emits on the way.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "game/core/run_state.h"
#include "game/harness/script_recorder.h"
#include "game/harness/showcase_survey.h"
#include "game/harness/stage_fixture.h"
#include "game/pools/pools.h"
#include "game/scripts/script_context.h"
#include "game/stage/enemy_passes.h"
#include "platform/win32.h"

namespace {

struct Play {
  int stage;
  int difficulty;
};

// The variants that emitted in play; `running` is the variant of the call in progress.
std::set<int> emitting;
int running = 0;

void Emitted() { emitting.insert(running); }

void LoggingDoor(int32_t slot, int16_t id, int32_t mode) {
  const int d = RunState.difficulty;
  running = id != 0 && d >= 1 && d <= 3 ? id + 1000 * d : id;
  RunEnemyScript(slot, id, mode);
  running = 0;
}

const ScriptCallOuts kLoggingCallOuts = {
    [](int16_t owner, int16_t kind, int16_t life, float ox, float oy, float r, float s, float dr,
       float ds, float spin, float spinRate, float angleC, float angleD, float turnC, float turnD,
       int16_t timer) {
      Emitted();
      kRealScriptCallOuts.fireBullet(owner, kind, life, ox, oy, r, s, dr, ds, spin, spinRate,
                                     angleC, angleD, turnC, turnD, timer);
    },
    [](int32_t kind, float x, float y, float angle, float moveAngle, int32_t slot) {
      Emitted();
      return kRealScriptCallOuts.spawnEnemy(kind, x, y, angle, moveAngle, slot);
    },
    [](int32_t kind, float x, float y, float a, int32_t b) {
      Emitted();
      kRealScriptCallOuts.spawnEffect(kind, x, y, a, b);
    },
    [](int32_t id) {
      Emitted();
      kRealScriptCallOuts.playSe(id);
    },
    kRealScriptCallOuts.randomRange,
    kRealScriptCallOuts.writeSpawnedStep,
    [](int32_t slot, int8_t step) {
      Emitted();
      kRealScriptCallOuts.writeSlotStep(slot, step);
    },
    [](int32_t slot, int32_t hp) {
      Emitted();
      kRealScriptCallOuts.writeSlotHp(slot, hp);
    },
    kRealScriptCallOuts.openRule,
};

// The carried base ids that the stage's timeline names as behaviour scripts of the steps its
// carriers hold out of reach (the waves' own enemies fire in steps that shots reach, and may be
// shot down before they do).
std::set<int> CarriedIds(int stage) {
  std::set<int> ids;
  if (!showcase::LoadDemoStage(stage)) return ids;
  for (int r = 0; r < TemplateUsedCount; ++r)
    for (int s : showcase::StepPath(EnemyTemplates[r]))
      for (const showcase::IdRange& range : showcase::CarriedRanges())
        if (EnemyTemplates[r].hittable[s] == 0 && EnemyTemplates[r].scriptId[s] >= range.first &&
            EnemyTemplates[r].scriptId[s] <= range.last)
          ids.insert(EnemyTemplates[r].scriptId[s]);
  return ids;
}

// The boss warning; for stage 5, after its mid-boss, the end of the timeline on a clear field,
// which brings the warning within the frame.
bool TimelineOver(int stage) {
  if (stage != 5) return StagePhase == kPhaseWarning;
  return TimelineIndex == TemplateUsedCount && TimelineLiveCount == 0;
}

class ShowcaseStageTest : public StageFixture, public ::testing::WithParamInterface<Play> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StageFixture::SetUp());
    platform::testing::RecordDraws(false);
    platform::testing::SkipRasterizing(true);
  }
  void TearDown() override {
    EnemyScriptDoor = RunEnemyScript;
    ScriptDoor = kRealScriptCallOuts;
    platform::testing::SkipRasterizing(false);
    StageFixture::TearDown();
  }
};

TEST_P(ShowcaseStageTest, ABotPlaysTheTimelineThroughAndEveryCarriedScriptEmits) {
  const Play play = GetParam();
  const std::set<int> ids = CarriedIds(play.stage);
  ASSERT_FALSE(ids.empty()) << "the stage carries scripts";

  EnterStage(play.stage);
  RunState.difficulty = static_cast<uint8_t>(play.difficulty);
  RunState.hitDetection = 0;
  LoadStageSeeded(20261213u + static_cast<uint32_t>(play.difficulty));
  emitting.clear();
  EnemyScriptDoor = LoggingDoor;
  ScriptDoor = kLoggingCallOuts;

  constexpr int kLimit = 20000;
  int frame = 0;
  for (; frame < kLimit && !TimelineOver(play.stage); ++frame) {
    if (frame % 600 == 0) HoldKey('Z', 600);
    if (frame % 40 == 0) HoldKey((frame / 40) % 2 ? VK_LEFT : VK_RIGHT, 40);
    if (StagePhase == kPhaseMidBoss) BossGauge.hp = 0;  // the mid-boss is passed over
    RunFrame();
    ASSERT_EQ(PlayerState.state, kShipPlaying) << "frame " << frame;
  }
  std::printf("stage %d d%d: the timeline over after %d frames, %zu variants emitted\n", play.stage,
              play.difficulty, frame, emitting.size());
  ASSERT_TRUE(TimelineOver(play.stage)) << "the timeline not over within " << kLimit << " frames";

  for (int id : ids) {
    const int variant = id + 1000 * play.difficulty;
    if (!script_test::VariantHasRules(variant)) continue;
    EXPECT_TRUE(emitting.count(variant))
        << "script " << id << " d" << play.difficulty << " never emitted";
  }
}

// Later script ranges add their stages here.
constexpr Play kPlays[] = {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 0}, {2, 1}, {2, 2}, {2, 3},
                           {3, 0}, {3, 1}, {3, 2}, {3, 3}, {4, 0}, {4, 1}, {4, 2}, {4, 3},
                           {5, 0}, {5, 1}, {5, 2}, {5, 3}, {6, 0}, {6, 1}, {6, 2}, {6, 3}};

INSTANTIATE_TEST_SUITE_P(Stages, ShowcaseStageTest, ::testing::ValuesIn(kPlays),
                         [](const ::testing::TestParamInfo<Play>& info) {
                           return "Stage" + std::to_string(info.param.stage) + "D" +
                                  std::to_string(info.param.difficulty);
                         });

}  // namespace
