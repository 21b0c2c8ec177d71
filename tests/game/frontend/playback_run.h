// What a playback of the generator's replay in slot 12 (a practice of stage 3) starts with: the
// replay record read whole and the run as the recorded stage began it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "game/core/run_state.h"
#include "game/data/replay_record.h"
#include "tools/mkdata/save_files.h"

inline void ExpectPlaybackOfSlot12Stage3() {
  std::unique_ptr<ReplayRecord> saved = std::make_unique<ReplayRecord>();
  ASSERT_TRUE(mkdata::SavedReplay(12, saved.get()));
  EXPECT_EQ(std::memcmp(&ReplayData, saved.get(), sizeof ReplayData), 0);
  const ReplayStageBlock& b = saved->stages[2];
  EXPECT_EQ(RunState.difficulty, saved->difficulty);
  EXPECT_EQ(RunState.gameMode, saved->gameMode);
  EXPECT_EQ(RunState.controlType, saved->controlType);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(RunState.formation[k], saved->formation[k]);
  EXPECT_EQ(RunState.score, b.startScore);
  EXPECT_EQ(RunState.lives, b.lives);
  EXPECT_EQ(RunState.options, b.options);
  EXPECT_EQ(RunState.extendCount, b.extendCount);
  EXPECT_EQ(RunState.stage, 3);
  EXPECT_EQ(RunState.maxChain, 0u);
  EXPECT_EQ(RunState.lastStageMaxChain, 0u);
  EXPECT_EQ(RunState.credits, 0);
  EXPECT_EQ(RunState.rankingHighlight, 20);
  EXPECT_EQ(RunState.stageChain, 2);
}
