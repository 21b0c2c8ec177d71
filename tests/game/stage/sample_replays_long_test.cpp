// The generator's sample replays are recordings of stage play: each of their stages, played back
// as replay select starts it, runs to the end score, best chain and screen it stores. The
// recorder that makes them is here too: with HALVORINTH_RECORD_SAMPLE_REPLAYS naming the
// generator's tools/mkdata/sample_replay_data.cpp, it plays the two runs with the bot (hits off)
// and writes that file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/core/replay.h"
#include "game/core/run_state.h"
#include "game/data/replay_record.h"
#include "game/harness/boss_bot.h"
#include "showcase_play.h"
#include "tools/mkdata/sample_replays.h"
#include "tools/mkdata/save_files.h"

namespace {

// What a recorded run is: the settings it is played with and the stages it records.
struct SampleRun {
  uint8_t slot;
  uint8_t difficulty;
  uint8_t controlType;
  uint8_t formation[3];
  uint8_t name[6];
  uint8_t gameMode;  // 0: the stages chain as a story game does
  int8_t firstStage, lastStage;
  uint32_t seed;  // of the first stage; later ones seed from the clock as play does
};
constexpr SampleRun kRuns[] = {
    {0, 1, 1, {0, 1, 3}, {12, 25, 4, 30, 38, 38}, 0, 1, 2, 0x5EED0001u},
    {12, 2, 0, {5, 8, 2}, {3, 14, 14, 21, 9, 38}, 1, 3, 3, 0x5EED0003u},
};
constexpr int kFrameLimit = 2 * 30000;

class SampleReplaysTest : public showcase_play::Fixture {
 protected:
  // Plays `run` with the bot and returns the replay record it leaves.
  std::unique_ptr<ReplayRecord> Record(const SampleRun& run) {
    ResetReplayRecord();
    EnterStage(run.firstStage);
    RunState.stageChain = run.firstStage < run.lastStage ? 1 : 0;
    RunState.gameMode = run.gameMode;
    RunState.difficulty = run.difficulty;
    RunState.controlType = run.controlType;
    std::memcpy(RunState.formation, run.formation, 3);
    RunState.hitDetection = 0;
    LoadStageSeeded(run.seed);
    BossBot bot{[this](int vk, unsigned frames) { HoldKey(vk, frames); }};
    for (int f = 0; f < kFrameLimit && ScreenState == kScreenGame; ++f) {
      if (ScreenInitPending && RunState.stage > run.lastStage) break;
      bot.Drive(f);
      RunFrame();
    }
    EXPECT_TRUE(ScreenState != kScreenGame || RunState.stage == run.lastStage + 1)
        << "the run's stages played to their end";
    ScreenState = 0;  // no next stage starts while the bot's keys go up
    RunFrames(3);
    auto record = std::make_unique<ReplayRecord>(ReplayData);
    std::memcpy(record->name, run.name, 6);
    return record;
  }
};

void WriteSampleData(const std::string& path, const std::vector<const ReplayRecord*>& records) {
  FILE* out = std::fopen(path.c_str(), "w");
  ASSERT_NE(out, nullptr) << path;
  std::fprintf(out,
               "// Recorded by tests/game/stage/sample_replays_long_test.cpp from stage play; "
               "not edited by hand.\n"
               "#include \"tools/mkdata/sample_replays.h\"\n\nnamespace mkdata {\n\n"
               "// clang-format off\n"
               "const SampleReplayHeader kSampleReplayHeaders[] = {\n");
  for (size_t i = 0; i < records.size(); ++i) {
    const ReplayRecord& r = *records[i];
    std::fprintf(out, "    {%u, %u, %u, {%u, %u, %u}, {%u, %u, %u, %u, %u, %u}, %u, %u, %u},\n",
                 kRuns[i].slot, r.difficulty, r.controlType, r.formation[0], r.formation[1],
                 r.formation[2], r.name[0], r.name[1], r.name[2], r.name[3], r.name[4], r.name[5],
                 r.gameMode, r.score, r.maxChain);
  }
  std::fprintf(out, "};\nconst size_t kSampleReplayHeaderCount = %zu;\n\n", records.size());
  std::string stages, runs;
  size_t stageCount = 0, runCount = 0;
  char line[256];
  for (size_t i = 0; i < records.size(); ++i) {
    for (int n = kRuns[i].firstStage; n <= kRuns[i].lastStage; ++n) {
      const ReplayStageBlock& b = records[i]->stages[n - 1];
      // The input words up to the last one that is not 0, in runs of equal words.
      uint32_t end = kReplayInputWords;
      while (end > 0 && b.input[end - 1] == 0) --end;
      uint32_t count = 0;
      for (uint32_t f = 0; f < end;) {
        uint32_t g = f;
        while (g < end && b.input[g] == b.input[f]) ++g;
        std::snprintf(line, sizeof line, "{0x%X, %u},%s", b.input[f], g - f,
                      ++runCount % 6 == 0 ? "\n    " : " ");
        runs += line;
        ++count;
        f = g;
      }
      std::snprintf(line, sizeof line,
                    "    {%u, %d, %u, %u, %u, 0x%08Xu, %u, %u, %u, %u, %u, %d, %u},\n",
                    kRuns[i].slot, n, b.complete, b.hitDetection, b.continuesUsed, b.seed,
                    b.startScore, b.endScore, b.maxChain, b.lives, b.options, b.extendCount, count);
      stages += line;
      ++stageCount;
    }
  }
  std::fprintf(out,
               "const SampleReplayStage kSampleReplayStages[] = {\n%s};\n"
               "const size_t kSampleReplayStageCount = %zu;\n\n"
               "const SampleReplayRun kSampleReplayRuns[] = {\n    %s\n};\n"
               "const size_t kSampleReplayRunCount = %zu;\n"
               "// clang-format on\n\n}  // namespace mkdata\n",
               stages.c_str(), stageCount, runs.c_str(), runCount);
  ASSERT_EQ(std::fclose(out), 0) << path;
}

TEST_F(SampleReplaysTest, RecordsTheSampleReplaysWhenAsked) {
  const char* path = std::getenv("HALVORINTH_RECORD_SAMPLE_REPLAYS");
  if (!path || !*path) GTEST_SKIP() << "HALVORINTH_RECORD_SAMPLE_REPLAYS names no file";
  std::vector<std::unique_ptr<ReplayRecord>> records;
  for (const SampleRun& run : kRuns) records.push_back(Record(run));
  std::vector<const ReplayRecord*> all;
  for (const auto& r : records) all.push_back(r.get());
  WriteSampleData(path, all);
}

// Each stage of each replay, played back as replay select starts it: the stored end score and
// best chain are reached on the stage's last frame, and play goes back to replay select.
TEST_F(SampleReplaysTest, EachStagePlaysBackToTheScoreItStores) {
  int played = 0;
  for (uint32_t slot : mkdata::kSavedReplaySlots) {
    auto saved = std::make_unique<ReplayRecord>();
    ASSERT_TRUE(mkdata::SavedReplay(slot, saved.get()));
    for (int stage = 1; stage <= 6; ++stage) {
      const ReplayStageBlock& b = saved->stages[stage - 1];
      if (b.complete != 1) continue;
      SCOPED_TRACE("slot " + std::to_string(slot) + " stage " + std::to_string(stage));
      ReplayData = *saved;
      EnterPlayback(stage);
      RunState.difficulty = saved->difficulty;
      RunState.controlType = saved->controlType;
      std::memcpy(RunState.formation, saved->formation, 3);
      int frames = 0;
      while (ScreenState == kScreenGame && frames < 30000) {
        RunFrame();
        ++frames;
      }
      std::printf("slot %u stage %d: %d frames, score %u of %u\n", slot, stage, frames,
                  RunState.score, b.endScore);
      EXPECT_EQ(ScreenState, kScreenReplaySelect);
      EXPECT_EQ(RunState.score, b.endScore);
      EXPECT_EQ(RunState.maxChain, b.maxChain);
      EXPECT_GT(b.endScore, b.startScore) << "the bot scored";
      ++played;
    }
  }
  EXPECT_EQ(played, 3);
}

}  // namespace
