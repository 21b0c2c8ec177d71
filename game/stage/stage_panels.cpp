#include "game/stage/stage_panels.h"

#include "game/core/fade.h"
#include "game/core/input.h"
#include "game/core/replay.h"
#include "game/core/run_state.h"
#include "game/pools/enemies.h"
#include "game/pools/options.h"
#include "game/pools/player.h"
#include "game/pools/stage_clocks.h"
#include "game/stage/stage_state.h"
#include "platform/win32.h"

namespace {

constexpr uint32_t kPressed = 2;
constexpr int16_t kLastFightTemplate = 460;

bool Pressed(int button) { return ButtonState[button] == kPressed; }

// The panel's fade-in, its choice keys and its fade-out. Returns true on the frame the panel
// closes (the interrupted phase is back).
bool StepPanel(PanelState& panel, bool f2Resumes) {
  if (panel.state == kPanelOpen) {
    if (panel.alpha < 255) {
      panel.alpha = static_cast<int16_t>(panel.alpha + 5);
      return false;
    }
    UpdateMenuInput();
    if (Pressed(kButtonLeft)) panel.choice = 0;
    if (Pressed(kButtonRight)) panel.choice = 1;
    if (Pressed(kButtonDecide)) panel.state = kPanelClosing;
    if (f2Resumes && (GetKeyState(VK_F2) & 0x8000) != 0) {
      panel.state = kPanelClosing;
      panel.choice = 1;
    }
    if (Pressed(kButtonCancel)) {  // X in the menu layout
      panel.state = kPanelClosing;
      panel.choice = 1;
    }
    return false;
  }
  if (panel.state == kPanelClosing) {
    panel.alpha = static_cast<int16_t>(panel.alpha - 5);
    if (panel.alpha <= 0) {
      panel.state = kPanelClosed;
      StagePhase = panel.savedPhase;
      return true;
    }
  }
  return false;
}

void StartLeavingFade() { StartFade(4, 0.02f, 120.0f, 0.0f, 400.0f, 480.0f); }

void Continue() {
  // A played-back continue spends no credit: playback has none.
  if (RunState.credits > 0) --RunState.credits;
  ++RunState.continuesUsed;
  PlayerStateData& p = PlayerState;
  p.itemsToOptions = 0.0f;
  p.lives = 5;
  p.score = p.shownScore = 0;
  p.chain = 0;
  p.chainTimer = 0;
  p.maxChain = 0;
  p.gauge = 0;
  p.gaugeState = 0;
  p.options = 0;
  p.invincible = 150;
  p.state = kShipPlaying;
  p.frame = 0;
  RunState.lives = 5;
  RunState.score = 0;
  RunState.maxChain = 0;
  RunState.extendCount = 1;
  RunState.options = 10;
  ClearOptions();
  for (int i = 0; i < 10; ++i) AddOption();
  // The last fight of the last stage is fought without units and with the gauge held full.
  if (Enemies[0].active == 1 && Enemies[0].template_ == kLastFightTemplate) {
    ClearOptions();
    p.options = 0;
    p.gaugeState = 3;
  }
}

}  // namespace

void TickStageBanner() {
  if (++StageBanner.timer > 150) {
    StageBanner.active = 0;
    StageBanner.timer = 0;
  }
}

void RequestStageEnd() {
  if (FadeMode == 0) StageEndRequest = 1;
}

void UpdatePausePanel() {
  if (StepPanel(PausePanel, true) && PausePanel.choice == 0) {
    RunState.stage = 100;
    StageEndRequest = 1;
  }
}

namespace {

void TakeContinueChoice(uint8_t choice) {
  if (choice == 1) {
    RunState.lives = 0;
    StagePhase = kPhaseLeaving;
    StartLeavingFade();
  } else {
    Continue();
  }
}

// In playback the panel stays open for the recorded run's frames and closes with its choice.
void PlayBackContinuePanel() {
  PanelState& panel = ContinuePanel;
  if (ReplayPanelCloses == 0) {
    if (panel.alpha < 255) panel.alpha = static_cast<int16_t>(panel.alpha + 5);
    return;
  }
  ReplayPanelCloses = 0;
  panel.state = kPanelClosed;
  panel.alpha = 0;
  StagePhase = panel.savedPhase;
  TakeContinueChoice(ReplayPanelChoice);
}

}  // namespace

void UpdateContinuePanel() {
  if (RunState.stageChain == 2) {
    PlayBackContinuePanel();
    return;
  }
  if (StepPanel(ContinuePanel, false)) TakeContinueChoice(ContinuePanel.choice);
}

void UpdateStageResult() {
  for (int32_t& a : StageResultPanel.alpha) {
    a += 5;
    if (a > 255) a = 255;
  }
  if (Pressed(kButtonShot) && StageResultPanel.alpha[3] == 255) StageResultPanel.shown = 0;
}
