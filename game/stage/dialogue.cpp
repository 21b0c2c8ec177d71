/*
 * Loads one dialogue block and steps its scene each frame. LoadDialogue resets the shared
 * DialogueState and fills DialogueBlock; UpdateDialogue keeps the ship and its counters going,
 * lets the buttons turn the lines, then slides and fades both portraits by the current line's
 * entries. The portraits go on moving after the scene has ended.
 */
#include "game/stage/dialogue.h"

#include "game/core/input.h"
#include "game/data/data_file_report.h"
#include "game/data/scrambled_file.h"
#include "game/pools/options.h"
#include "game/pools/player.h"
#include "game/stage/player_pass.h"

DialogueStateData DialogueState{};
DialogueData DialogueBlock{};

namespace {

constexpr const char* kDialogueFileName = "stg2.dat";
constexpr int32_t kHiddenOffset = -150;
constexpr int32_t kSlideStep = 3;
constexpr int16_t kAlphaStep = 5;
constexpr int16_t kSpeakingAlpha = 255;
constexpr int16_t kListeningAlpha = 150;

DialogueFile FileBuffer;

void NextLine() {
  ++DialogueState.line;
  // Makes the window's draw pass render the new line's text.
  DialogueState.rendered = 0;
}

void TurnPages() {
  const DialogueData& d = DialogueBlock;
  const int line = DialogueState.line;
  if (ButtonState[kButtonShot] == kInputPressed) {
    if (IsLastDialogueLine(d, line))
      DialogueState.active = 0;
    else
      NextLine();
  } else if (line > 0 && ButtonState[kButtonFormation] == kInputHeld &&
             !IsLastDialogueLine(d, line)) {
    NextLine();
  }
}

// Values of `shown` other than 0 and 1 leave the portrait as it is. The full slide of 150 takes 50
// frames.
void SlidePortrait(uint8_t shown, bool speaking, int32_t& offset, int16_t& alpha) {
  if (shown == 0) {
    if (offset > kHiddenOffset) offset -= kSlideStep;
    // Both target alphas are multiples of the step 5, so fading out lands exactly on 0 and never
    // below.
    if (alpha > 0) alpha = static_cast<int16_t>(alpha - kAlphaStep);
  } else if (shown == 1) {
    if (offset < 0) offset += kSlideStep;
    const int16_t target = speaking ? kSpeakingAlpha : kListeningAlpha;
    if (alpha < target)
      alpha = static_cast<int16_t>(alpha + kAlphaStep > target ? target : alpha + kAlphaStep);
    else if (alpha > target)
      alpha = static_cast<int16_t>(alpha - kAlphaStep < target ? target : alpha - kAlphaStep);
  }
}

}  // namespace

void LoadDialogue(int32_t block) {
  DialogueState.rendered = 0;
  DialogueState.line = 0;
  DialogueState.leftOffset = kHiddenOffset;
  DialogueState.rightOffset = kHiddenOffset;
  DialogueState.leftAlpha = 0;
  DialogueState.rightAlpha = 0;
  DialogueState.active = 0;
  // The state is already reset here, so a refused block leaves the scene inactive with both
  // portraits hidden.
  if (block < 0 || block >= kDialogueBlocks) return;
  const RecordReadResult read =
      ReadScrambledRecord(kDialogueFileName, &FileBuffer, sizeof(DialogueFile));
  if (read.outcome != RecordRead::kRead) {
    ReportDataFileOnce(kDialogueFileName, DescribeRefusedRecord(read, sizeof(DialogueFile)));
    return;
  }
  DialogueBlock = FileBuffer.blocks[block];
  DialogueState.active = 1;
}

void UpdateDialogue() {
  PlayerStateData& p = PlayerState;
  // No slow-down and no stand-in speed without units: the formation's own speed.
  MoveShip(p, FormationPartRow(FormationTypeOf(p.formationType)).speed);
  CountShipFrames(p);
  StepShownScore(p);
  StepGauge(p, false);
  CheckExtend(p);
  SpinFormation();
  if (DialogueState.active) TurnPages();

  const int line = DialogueState.line;
  const bool rightSpeaks = DialogueBlock.speaker[line] >= kDialogueRightSpeaker;
  SlidePortrait(DialogueBlock.leftShown[line], !rightSpeaks, DialogueState.leftOffset,
                DialogueState.leftAlpha);
  SlidePortrait(DialogueBlock.rightShown[line], rightSpeaks, DialogueState.rightOffset,
                DialogueState.rightAlpha);
}
