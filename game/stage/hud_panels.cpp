// The pause and continue panels: a title, the two choices with the chosen one larger and at
// full alpha, and on the continue panel the credits left.
#include "game/core/run_state.h"
#include "game/stage/draw_conventions.h"
#include "game/stage/hud_draw.h"
#include "game/stage/hud_shared.h"
#include "game/stage/stage_pictures.h"
#include "game/stage/stage_state.h"

namespace {

void DrawResultPicture(const SheetRect& source, const RECT& destination, uint32_t alpha) {
  DrawTurned(StagePictures.result, destination, SheetSource(source), 0, WhiteWithAlpha(alpha),
             kVornBlendNormal);
}

// The two choices with their tops at `top`: the chosen one 80 x 60 at the panel's alpha, the
// other 70 x 50 at half of it.
void DrawChoices(const PanelState& panel, LONG top) {
  const uint32_t a = static_cast<uint32_t>(panel.alpha);
  const uint32_t half = static_cast<uint32_t>(panel.alpha / 2);
  if (panel.choice == 0) {
    DrawResultPicture(kYesChoice, {220, top, 300, top + 60}, a);
    DrawResultPicture(kNoChoice, {345, top + 5, 415, top + 55}, half);
  } else {
    DrawResultPicture(kYesChoice, {225, top + 5, 295, top + 55}, half);
    DrawResultPicture(kNoChoice, {340, top, 420, top + 60}, a);
  }
}

}  // namespace

void DrawPausePanel() {
  DrawResultPicture(kPausePanel, {220, 175, 420, 225}, static_cast<uint32_t>(PausePanel.alpha));
  DrawChoices(PausePanel, 230);
}

// Only 1 to 3 credits have a picture; any other count shows none.
void DrawContinuePanel() {
  const uint32_t a = static_cast<uint32_t>(ContinuePanel.alpha);
  DrawResultPicture(kContinuePanel, {220, 175, 420, 225}, a);
  DrawResultPicture(kContinueCreditsLine, {250, 215, 450, 265}, a);
  const uint8_t credits = RunState.credits;
  if (credits >= 1 && credits <= 3)
    DrawResultPicture(kCreditCells[credits - 1], {320, 220, 380, 260}, a);
  DrawChoices(ContinuePanel, 270);
}
