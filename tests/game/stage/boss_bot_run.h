// Whole-stage runs of the boss fights in the stage fixture: the bot plays the current stage to
// its end while the run notes the phases entered, the conversations loaded and the cut-ins
// shown.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "game/core/screen_driver.h"
#include "game/harness/boss_bot.h"
#include "game/harness/stage_fixture.h"
#include "game/pools/pools.h"
#include "game/stage/dialogue.h"
#include "game/stage/stage_state.h"
#include "game/stage/state_hash.h"
#include "stage_events_probe.h"

namespace boss_runs {

struct StageRun {
  std::vector<int> phases;  // each phase as it was entered, cut-ins left out
  std::set<int> blocks;     // conversations loaded
  std::set<int> cutIns;
  int32_t hpAtDefeat = 1;  // the gauge as the fight ended
  int frames = 0;
};

class BossBotTest : public StageFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StageFixture::SetUp());
    platform::testing::RecordDraws(false);
    platform::testing::SkipRasterizing(true);
    ASSERT_TRUE(probe_.ReadConversations());
  }
  void TearDown() override {
    platform::testing::SkipRasterizing(false);
    StageFixture::TearDown();
  }

  // What the run passes over after each frame: by default the timeline of a stage that has
  // just been loaded (`loaded`), so that the fights alone take the time.
  virtual void PassOver(bool loaded) {
    if (loaded) TimelineIndex = TemplateUsedCount;
  }

  // One frame of the main loop.
  void Frame() {
    const bool loading = ScreenInitPending != 0;
    RunFrame();
    PassOver(loading && ScreenState == kScreenGame);
  }

  // Plays the current stage to its end with the bot, noting what the sequencer did;
  // `observe` (when given) looks at each frame of the stage as it ends.
  StageRun PlayStage(std::vector<uint64_t>* hashes, const std::function<void()>& observe = {}) {
    StageRun run;
    const int stage = RunState.stage;
    int8_t phase = 0;
    uint8_t talking = 0;
    for (int f = 0; f < kFrameLimit && ScreenState == kScreenGame && RunState.stage == stage; ++f) {
      bot_.Drive(f);
      Frame();
      ++run.frames;
      if (hashes && ScreenState == kScreenGame && RunState.stage == stage)
        hashes->push_back(StageStateHash());
      if (StagePhase != phase && StagePhase != kPhaseCutIn) {
        if (phase == kPhaseBoss && StagePhase == kPhaseDialogueAfter) run.hpAtDefeat = BossGauge.hp;
        phase = StagePhase;
        if (run.phases.empty() || run.phases.back() != phase) run.phases.push_back(phase);
      }
      if (DialogueState.active && !talking) run.blocks.insert(probe_.LoadedBlock());
      if (cutIns_.Started()) run.cutIns.insert(StageEventsProbe::RunningCutIn());
      talking = DialogueState.active;
      if (observe && ScreenState == kScreenGame && RunState.stage == stage) observe();
    }
    return run;
  }

  // What a stage start leaves as it was (the gauge, the cut-in and its cells, the conversation,
  // the notices, the result panel) as a program holds it before its first stage.
  static void FreshProgram() {
    BossGauge = BossGaugeData{};
    CutIn = CutInStateData{};
    for (CutInPart& p : CutInParts) p = CutInPart{};
    std::memset(CutInCells, 0, sizeof CutInCells);
    for (Notice& n : Notices) n = Notice{};
    DialogueState = DialogueStateData{};
    StageResultPanel = StageResultPanelState{};
  }

  // Notices a cut-in that has just started, also one that follows another with no frame
  // between (its timer starts afresh, above where the other's ran out).
  class CutInWatch {
   public:
    bool Started() {
      const bool started = CutIn.active && (!active_ || CutIn.timer > timer_);
      active_ = CutIn.active;
      timer_ = CutIn.timer;
      return started;
    }

   private:
    uint8_t active_ = 0;
    int16_t timer_ = 0;
  };

  static constexpr int kFrameLimit = 12000;
  StageEventsProbe probe_;
  CutInWatch cutIns_;
  BossBot bot_{[this](int vk, unsigned frames) { HoldKey(vk, frames); }};
};

}  // namespace boss_runs
