/*
 * Runs one frame of stage play. Input is taken first, then the scene is drawn, and then the
 * phase's passes, the ambient effect and the stage events run before the clocks advance, so the
 * picture shows the state left by the previous frame. An open panel or an active cut-in holds the
 * clocks and the ambient effect.
 */
#include "game/stage/game.h"

#include "game/core/game_math.h"
#include "game/core/music.h"
#include "game/core/replay.h"
#include "game/core/run_state.h"
#include "game/core/sound_effects.h"
#include "game/pools/cutins.h"
#include "game/pools/effects.h"
#include "game/pools/stage_clocks.h"
#include "game/stage/draw_game.h"
#include "game/stage/stage_finish.h"
#include "game/stage/stage_panels.h"
#include "game/stage/stage_passes.h"
#include "game/stage/stage_start.h"
#include "game/stage/stage_state.h"
#include "platform/win32.h"

namespace {

bool PanelsClosed() {
  return PausePanel.state == kPanelClosed && ContinuePanel.state == kPanelClosed;
}

void SpawnAmbientEffect() {
  if (StageFrame % 15 != 0 || !PanelsClosed() || CutIn.active || AmbientEffects != 1) return;
  // x is drawn before y.
  const float x = static_cast<float>(GetRandomRange(80, 560));
  const float y = -static_cast<float>(GetRandomRange(0, 300) + 40);
  SpawnEffect(10, x, y, 0.0f, 0);
}

void AdvanceStageClocks() {
  if (!PanelsClosed() || CutIn.active) return;
  // The count runs 1 to 10000 and wraps to 1, not 0.
  if (++StageFrame > 10000) StageFrame = 1;
  ScrollY = static_cast<int16_t>(ScrollY + ScrollSpeed);
  // Subtracting keeps the overshoot, so the scroll doesn't jump: 478 + 5 = 483 becomes 3.
  if (ScrollY > 480) ScrollY = static_cast<int16_t>(ScrollY - 480);
  WaveAngle = static_cast<int16_t>(WaveAngle + 10);
  if (WaveAngle > 360) WaveAngle = static_cast<int16_t>(WaveAngle - 360);
  if (ShakeTimer > 0) --ShakeTimer;
  // 0 and values of 10000 or more are left alone, so such a count stands until something else sets
  // it.
  if (EventCountdown >= 1 && EventCountdown <= 9999) --EventCountdown;
}

bool F2Down() { return (GetKeyState(VK_F2) & 0x8000) != 0; }

}  // namespace

void UpdateGame() {
  if (ScreenInitPending == 1) {
    LoadStageResources();
    ScreenInitPending = 0;
  }
  ResetSePlayFlags();
  // While a panel is open the replay's key words are not used, so a playback stays in step;
  // the continue panel's frames are stored as panel words, so that a playback takes the same
  // continue for as many frames.
  if (PanelsClosed()) {
    if (RunState.stageChain == 2) {
      PlayBackInput();
    } else {
      SampleInput();
    }
  } else if (ContinuePanel.state != kPanelClosed) {
    if (RunState.stageChain == 2) {
      ReplayPanelCloses = PlayBackContinueFrame() ? 1 : 0;
    } else {
      SampleContinueFrame(ContinuePanel.choice);
    }
  }
  DrawGame();
  RunPhasePasses(StagePhase);
  SpawnAmbientEffect();
  (RunState.gameMode == 1 ? StagePasses.runStageEventsB : StagePasses.runStageEventsA)();
  AdvanceStageClocks();
  // F2 is read as a level, not a press; requiring closed panels keeps a held key from saving the
  // pause phase over the phase to return to.
  if (F2Down() && PanelsClosed()) {
    PausePanel.savedPhase = StagePhase;
    PausePanel.state = kPanelOpen;
    PausePanel.alpha = 0;
    StagePhase = kPhasePause;
  }
  // A panel opened by F2 just above gets its first update in this same frame.
  if (PausePanel.state != kPanelClosed) UpdatePausePanel();
  if (StageEndRequest == 1) FinishStage();
  UpdateBgm();
}
