/*
 * Turns each frame number into key holds, while two saved frame numbers keep a held key from being
 * pressed again too early.
 */
#include "game/harness/boss_bot.h"

#include <cmath>

#include "game/pools/pools.h"
#include "game/stage/stage_state.h"
#include "platform/win32.h"

void BossBot::Drive(int f) {
  const bool tapping = StagePhase == kPhaseDialogueBefore || StagePhase == kPhaseDialogueAfter ||
                       StagePhase == kPhaseDialogueBetween || StagePhase == kPhaseDialogueFinal ||
                       StageResultPanel.shown;
  if (tapping) {
    if (f % 6 == 0) hold_('Z', 2);
    shotUntil_ = f + 4;  // a fresh hold once the taps are over
    return;
  }
  // A 120-frame hold begun at frame 0 is renewed at frame 123, so a short gap separates the
  // presses.
  if (f >= shotUntil_) {
    hold_('Z', 120);
    shotUntil_ = f + 123;
  }
  const float target = Enemies[0].active ? Enemies[0].x : 320.0f;
  const float dx = target - PlayerState.x;
  if (std::fabs(dx) > 8.0f && f >= moveUntil_) {
    hold_(dx < 0 ? VK_LEFT : VK_RIGHT, 3);
    moveUntil_ = f + 5;
  }
}
