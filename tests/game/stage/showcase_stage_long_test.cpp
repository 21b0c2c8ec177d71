// A whole stage of the demo data, story game, played by a bot (shot held, hits off) on each
// difficulty with the screen's rasterizing switched off: from the stage start through the boss
// fights to FinishStage, and
// every carried script of the stage whose variant has rules emits on the way. Each run also
// notes its busiest frame and its slowest update passes (figures for the speed report, and with
// HALVORINTH_BUSIEST_FRAME=<file> the busiest frame's state for bench/script_bench).
#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bench/frame_state.h"

#include "game/core/run_state.h"
#include "game/core/screen_driver.h"
#include "game/harness/boss_bot.h"
#include "game/harness/emit_log.h"
#include "game/harness/script_recorder.h"
#include "game/harness/showcase_survey.h"
#include "game/harness/stage_fixture.h"
#include "game/pools/pools.h"
#include "game/stage/stage_passes.h"
#include "game/stage/stage_state.h"
#include "platform/win32.h"
#include "showcase_play.h"

namespace {

struct Play {
  int stage;
  int difficulty;
};

// A whole stage takes minutes under the sanitizers: there every stage on difficulty 3 and stage 1
// on the others stand for the matrix, which the plain build plays in full.
bool PlayedUnderSanitizers(const Play& play) {
#if defined(__SANITIZE_ADDRESS__)
  return play.difficulty == 3 || play.stage == 1;
#else
  (void)play;
  return true;
#endif
}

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

// The time each frame spends in the update passes, RunEnemyScripts and UpdateEnemyBullets apart.
struct PassTimes {
  double all = 0, scripts = 0, bullets = 0;
};
PassTimes frameTimes;

// Seconds of this thread's processor time (<chrono> does not build under the game's character
// set): a machine busy with other work stretches a frame's wall time, not this.
double Now() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

template <StagePass StagePassTable::*pass>
void Timed() {
  const double start = Now();
  (kStagePasses.*pass)();
  const double spent = Now() - start;
  frameTimes.all += spent;
  if constexpr (pass == &StagePassTable::runEnemyScripts) frameTimes.scripts += spent;
  if constexpr (pass == &StagePassTable::updateEnemyBullets) frameTimes.bullets += spent;
}

// Every update pass of the stage frame timed.
void TimeUpdatePasses() {
  StagePassTable& t = StagePasses;
  t.tickStageBanner = Timed<&StagePassTable::tickStageBanner>;
  t.moveEnemies = Timed<&StagePassTable::moveEnemies>;
  t.runEnemyScripts = Timed<&StagePassTable::runEnemyScripts>;
  t.runStageTimeline = Timed<&StagePassTable::runStageTimeline>;
  t.updatePlayerPass = Timed<&StagePassTable::updatePlayerPass>;
  t.updatePlayerShots = Timed<&StagePassTable::updatePlayerShots>;
  t.updateEnemyBullets = Timed<&StagePassTable::updateEnemyBullets>;
  t.updateOptions = Timed<&StagePassTable::updateOptions>;
  t.updateEffects = Timed<&StagePassTable::updateEffects>;
  t.updateItems = Timed<&StagePassTable::updateItems>;
  t.updateScorePopups = Timed<&StagePassTable::updateScorePopups>;
  t.requestStageEnd = Timed<&StagePassTable::requestStageEnd>;
  t.collideEnemies = Timed<&StagePassTable::collideEnemies>;
  t.updateStageResult = Timed<&StagePassTable::updateStageResult>;
  t.updateDialogue = Timed<&StagePassTable::updateDialogue>;
  t.updateNotices = Timed<&StagePassTable::updateNotices>;
  t.updateContinuePanel = Timed<&StagePassTable::updateContinuePanel>;
  t.updateCutIn = Timed<&StagePassTable::updateCutIn>;
}

template <typename Pool, size_t N>
int Live(const Pool (&pool)[N]) {
  int n = 0;
  for (const Pool& p : pool) n += p.active != 0;
  return n;
}

class ShowcaseStageTest : public showcase_play::Fixture,
                          public ::testing::WithParamInterface<Play> {
 protected:
  // The keys of frame `f`: on the timeline the bot weaves with the shot held, from the warning
  // on it fights the boss and pages the conversations and the result on.
  void Drive(int f) {
    if (StagePhase == kPhaseTimeline || StagePhase == kPhaseStart) {
      if (f % 600 == 0) HoldKey('Z', 600);
      if (f % 40 == 0) HoldKey((f / 40) % 2 ? VK_LEFT : VK_RIGHT, 40);
      weaveUntil_ = f + 600;
      return;
    }
    if (f < weaveUntil_ && StagePhase == kPhaseWarning) return;
    bot_.Drive(f);
  }

  BossBot bot_{[this](int vk, unsigned frames) { HoldKey(vk, frames); }};
  int weaveUntil_ = 0;
};

TEST_P(ShowcaseStageTest, ABotPlaysTheStageThroughAndEveryCarriedScriptEmits) {
  const Play play = GetParam();
  if (!PlayedUnderSanitizers(play)) GTEST_SKIP() << "played in the plain build";
  const std::set<int> ids = CarriedIds(play.stage);
  ASSERT_FALSE(ids.empty()) << "the stage carries scripts";

  EnterStage(play.stage);
  RunState.difficulty = static_cast<uint8_t>(play.difficulty);
  RunState.hitDetection = 0;
  LoadStageSeeded(20261213u + static_cast<uint32_t>(play.difficulty));
  emit_log::Start();

  // The busiest frame's state (most enemies and bullets live as it starts) for the benchmark: on a
  // shared machine one frame's time says more about the machine than about the frame.
  const char* busiestFile = std::getenv("HALVORINTH_BUSIEST_FRAME");
  const auto busiest = std::make_unique<frame_state::State>();
  int busiestLoad = -1;
  TimeUpdatePasses();
  PassTimes slowest;
  int slowestAt = -1, mostBullets = 0, mostEnemies = 0, mostEffects = 0;

  constexpr int kLimit = 30000;
  int frame = 0;
  bool finished = false;
  for (; frame < kLimit && !finished; ++frame) {
    Drive(frame);
    if (busiestFile && Live(EnemyBullets) + Live(Enemies) > busiestLoad) {
      busiestLoad = Live(EnemyBullets) + Live(Enemies);
      frame_state::Take(*busiest, play.stage);
    }
    frameTimes = PassTimes{};
    RunFrame();
    if (frameTimes.scripts + frameTimes.bullets > slowest.scripts + slowest.bullets) {
      slowest = frameTimes;
      slowestAt = frame;
    }
    finished = ScreenState != kScreenGame;
    if (ScreenState != kScreenGame) break;
    ASSERT_EQ(PlayerState.state, kShipPlaying) << "frame " << frame;
    mostBullets = std::max(mostBullets, Live(EnemyBullets));
    mostEnemies = std::max(mostEnemies, Live(Enemies));
    mostEffects = std::max(mostEffects, Live(Effects));
  }
  std::printf(
      "stage %d d%d: FinishStage after %d frames, %d variants emitted (%d drawing); at most %d "
      "bullets, %d "
      "enemies, %d effects; slowest scripts and bullets at frame %d, its update passes: %.3f ms "
      "(RunEnemyScripts "
      "%.3f ms, UpdateEnemyBullets %.3f ms)\n",
      play.stage, play.difficulty, frame, emit_log::EmittedCount(), emit_log::DrawingCount(),
      mostBullets, mostEnemies, mostEffects, slowestAt, slowest.all * 1e3, slowest.scripts * 1e3,
      slowest.bullets * 1e3);
  if (busiestFile) {
    const std::string path = std::string(busiestFile) + "." + std::to_string(play.stage) + "." +
                             std::to_string(play.difficulty);
    EXPECT_TRUE(frame_state::Write(*busiest, path)) << path;
    std::printf("busiest frame: %d enemies and bullets, written to %s\n", busiestLoad,
                path.c_str());
  }
  ASSERT_NE(ScreenState, kScreenGame) << "FinishStage not reached within " << kLimit;
  // A story game of one stage goes on to the result screen; the last stage to an ending.
  if (play.stage < 6) {
    EXPECT_EQ(ScreenState, kScreenResult);
  } else {
    EXPECT_TRUE(ScreenState == kScreenEndingA || ScreenState == kScreenEndingB ||
                ScreenState == kScreenBadEnding)
        << ScreenState;
  }

  for (int id : ids) {
    const int variant = id + 1000 * play.difficulty;
    if (!script_test::VariantHasRules(variant)) continue;
    EXPECT_TRUE(emit_log::Emitted(variant))
        << "script " << id << " d" << play.difficulty << " never emitted";
  }
}

constexpr Play kPlays[] = {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 0}, {2, 1}, {2, 2}, {2, 3},
                           {3, 0}, {3, 1}, {3, 2}, {3, 3}, {4, 0}, {4, 1}, {4, 2}, {4, 3},
                           {5, 0}, {5, 1}, {5, 2}, {5, 3}, {6, 0}, {6, 1}, {6, 2}, {6, 3}};

INSTANTIATE_TEST_SUITE_P(Stages, ShowcaseStageTest, ::testing::ValuesIn(kPlays),
                         [](const ::testing::TestParamInfo<Play>& info) {
                           return "Stage" + std::to_string(info.param.stage) + "D" +
                                  std::to_string(info.param.difficulty);
                         });

}  // namespace
