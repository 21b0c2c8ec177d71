// The replays the generator writes with --saves, as stage play recorded them: each stage's
// start values, seed, end values and input words are what a run of the game produced, so that
// each stage plays back to the score it stores. The recording lives in sample_replay_data.cpp,
// written by the recorder in tests/game/stage/sample_replays_long_test.cpp
// (HALVORINTH_RECORD_SAMPLE_REPLAYS=<that file>); record again whenever stage play changes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mkdata {

// A replay's header; its stages follow in kSampleReplayStages in the same order.
struct SampleReplayHeader {
  uint8_t slot;
  uint8_t difficulty;
  uint8_t controlType;
  uint8_t formation[3];
  uint8_t name[6];
  uint8_t gameMode;
  uint32_t score;
  uint32_t maxChain;
};

// One recorded stage block; its input is the next `runs` runs of kSampleReplayRuns.
struct SampleReplayStage {
  uint8_t slot;
  uint8_t stage;  // 1-6
  uint8_t complete;
  uint8_t hitDetection;
  uint8_t continuesUsed;
  uint32_t seed;
  uint32_t startScore;
  uint32_t endScore;
  uint32_t maxChain;
  uint8_t lives;
  uint8_t options;
  int8_t extendCount;
  uint32_t runs;
};

// `frames` input words of the same value.
struct SampleReplayRun {
  uint32_t word;
  uint32_t frames;
};

extern const SampleReplayHeader kSampleReplayHeaders[];
extern const size_t kSampleReplayHeaderCount;
extern const SampleReplayStage kSampleReplayStages[];
extern const size_t kSampleReplayStageCount;
extern const SampleReplayRun kSampleReplayRuns[];
extern const size_t kSampleReplayRunCount;

}  // namespace mkdata
