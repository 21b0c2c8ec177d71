/*
 * Records one input word per frame of a stage, or feeds stored words back into ButtonState.
 * ReplayFrame is the shared cursor for both directions, and continue-panel frames use the same
 * sequence of words, marked by kReplayPanelWord. BeginReplayStage and EndReplayStage bracket a
 * stage, so that a replay's hit detection does not outlast it.
 */
#include "game/core/replay.h"

#include "game/core/input.h"
#include "game/core/run_state.h"

ReplayStageBlock LiveReplayBlock;
uint32_t ReplayFrame;
uint8_t ReplayPanelChoice;

namespace {

// The configured hit detection while a played-back stage uses the recorded one; 0xFF: none.
uint8_t SavedHitDetection = 0xFF;

const ReplayStageBlock* PlayedBlock() {
  const int32_t stage = RunState.stage;
  if (RunState.stageChain != 2 || stage < 1 || stage > 6) return nullptr;
  return &ReplayData.stages[stage - 1];
}

uint32_t StoredWord(uint32_t frame) {
  const ReplayStageBlock* block = PlayedBlock();
  return block && frame < kReplayInputWords ? block->input[frame] : 0;
}

bool IsPanelWord(uint32_t word) { return (word & kReplayPanelWord) != 0; }

}  // namespace

void SampleInput() {
  if (RunState.controlType == 1)
    UpdateLayoutAInput();
  else
    UpdateLayoutBInput();
  // At kReplayRecordedFrames the cursor stops, and each later frame overwrites that same last
  // word.
  if (ReplayFrame > kReplayRecordedFrames) return;
  LiveReplayBlock.input[ReplayFrame] = PackInputWord(ButtonState);
  if (ReplayFrame < kReplayRecordedFrames) ++ReplayFrame;
}

void PlayBackInput() {
  uint32_t word = 0;
  const int32_t stage = RunState.stage;
  if (stage >= 1 && stage <= 6 && ReplayFrame < kReplayInputWords)
    word = ReplayData.stages[stage - 1].input[ReplayFrame];
  UnpackInputWord(word, ButtonState);
  ++ReplayFrame;
}

void BeginReplayStage() {
  if (RunState.stageChain != 2) {
    // Stored as 1 for on and 2 for off, so 0 can mean that the block holds no setting.
    LiveReplayBlock.hitDetection = RunState.hitDetection != 0 ? 1 : 2;
    // Stored one higher, because 0 means not recorded; the cap at 254 keeps the sum within a byte.
    LiveReplayBlock.continuesUsed =
        static_cast<uint8_t>((RunState.continuesUsed < 254 ? RunState.continuesUsed : 254) + 1);
    return;
  }
  const ReplayStageBlock* block = PlayedBlock();
  if (!block) return;
  if (block->hitDetection == 1 || block->hitDetection == 2) {
    // Saved only once, so a second start without an end between them cannot replace the configured
    // value with a recorded one.
    if (SavedHitDetection == 0xFF) SavedHitDetection = RunState.hitDetection;
    RunState.hitDetection = block->hitDetection == 1 ? 1 : 0;
  }
  if (block->continuesUsed != 0)
    RunState.continuesUsed = static_cast<uint8_t>(block->continuesUsed - 1);
}

void EndReplayStage() {
  if (SavedHitDetection == 0xFF) return;
  RunState.hitDetection = SavedHitDetection;
  SavedHitDetection = 0xFF;
}

void SampleContinueFrame(uint8_t choice) {
  if (ReplayFrame > kReplayRecordedFrames) return;
  LiveReplayBlock.input[ReplayFrame] = kReplayPanelWord | (choice & 1u);
  if (ReplayFrame < kReplayRecordedFrames) ++ReplayFrame;
}

bool PlayBackContinueFrame() {
  const uint32_t word = StoredWord(ReplayFrame);
  // A block without the panel's words (damaged) ends the stage as a give-up would.
  if (!IsPanelWord(word)) {
    ReplayPanelChoice = 1;
    return true;
  }
  ++ReplayFrame;
  // Looks one word ahead to find the panel's end. For panel words with choices 0, 0, 1 followed by
  // a normal word, the calls return false, false, true, and the choice is 1.
  if (IsPanelWord(StoredWord(ReplayFrame))) return false;
  ReplayPanelChoice = static_cast<uint8_t>(word & 1u);
  return true;
}

bool ReplayOpensContinuePanel() { return IsPanelWord(StoredWord(ReplayFrame)); }
