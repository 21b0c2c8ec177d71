#include "game/core/replay.h"

#include "game/core/input.h"
#include "game/core/run_state.h"

ReplayStageBlock LiveReplayBlock;
uint32_t ReplayFrame;

void SampleInput() {
  if (RunState.controlType == 1)
    UpdateLayoutAInput();
  else
    UpdateLayoutBInput();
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
