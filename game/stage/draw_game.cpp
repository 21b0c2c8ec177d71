#include "game/stage/draw_game.h"

#include <algorithm>

#include "engine/graphics/graphics.h"
#include "engine/graphics/surface.h"
#include "game/core/fade.h"
#include "game/core/game_math.h"
#include "game/pools/cutins.h"
#include "game/pools/stage_clocks.h"
#include "game/stage/dialogue.h"
#include "game/stage/player_draw.h"
#include "game/stage/stage_passes.h"
#include "game/stage/stage_pictures.h"
#include "game/stage/stage_state.h"

namespace {

constexpr int32_t kFieldLeft = 120;
constexpr int32_t kFieldRight = 520;
constexpr int32_t kScreenRight = 640;
constexpr int32_t kPictureRows = 480;

int32_t BackgroundOffset() {
  if (ShakeTimer <= 0 || PausePanel.state != kPanelClosed) return ScrollY;
  const int32_t m = std::min<int32_t>(ShakeTimer / 2, 20);
  return ScrollY + GetRandomRange(-m, m);
}

// Copies picture rows top..bottom of the field's strip to screen row y. A shaken offset can
// ask for rows above or below the picture: those rows are left out, so nothing is read outside
// the picture.
void CopyBackgroundRows(VornSurface* picture, int32_t y, int32_t top, int32_t bottom) {
  if (top < 0) {
    y -= top;
    top = 0;
  }
  bottom = std::min(bottom, kPictureRows);
  if (bottom <= top) return;
  picture->Blit(kFieldLeft, y, kFieldLeft, top, kFieldRight, bottom);
}

void DrawBackground(int32_t offset) {
  VornSurface* picture = StagePictures.background;
  if (!picture) return;
  CopyBackgroundRows(picture, offset, 0, kPictureRows - offset);
  CopyBackgroundRows(picture, 0, kPictureRows - offset, kPictureRows);
}

void DrawSidePanels() {
  VornSurface* side = StagePictures.side;
  if (!side) return;
  side->Blit(0, 0, 0, 0, kFieldLeft, kPictureRows);
  side->Blit(kFieldRight, 0, kFieldRight, 0, kScreenRight, kPictureRows);
}

// Whether the background's two strips and the side panels, copied as DrawBackground and
// DrawSidePanels copy them, overwrite every pixel of the screen. Copies replace what lies under
// them, and nothing drawn before the side panels is shown where they go; the frame's clear then
// changes no pixel the player sees.
bool PicturesCoverScreen(int32_t offset) {
  VornSurface* picture = StagePictures.background;
  VornSurface* side = StagePictures.side;
  if (!picture || !side || offset < 0 || offset > kPictureRows) return false;
  int32_t width = 0, height = 0;
  return side->BlitsWhole(0, 0, 0, 0, kFieldLeft, kPictureRows, &width, &height) &&
         width == kScreenRight && height == kPictureRows &&
         side->BlitsWhole(kFieldRight, 0, kFieldRight, 0, kScreenRight, kPictureRows, nullptr,
                          nullptr) &&
         picture->BlitsWhole(kFieldLeft, offset, kFieldLeft, 0, kFieldRight, kPictureRows - offset,
                             nullptr, nullptr) &&
         picture->BlitsWhole(kFieldLeft, 0, kFieldLeft, kPictureRows - offset, kFieldRight,
                             kPictureRows, nullptr, nullptr);
}

}  // namespace

void DrawGame() {
  if (StageEndRequest == 1) return;
  const StagePassTable& t = StagePasses;
  // The shake's random number is drawn whether or not the scene can begin, so that a replay
  // takes the same numbers on every frame.
  const int32_t offset = BackgroundOffset();
  const bool paused = PausePanel.state != kPanelClosed;
  if (!VornGraphics::BeginScene()) {
    // The ship's pass takes random numbers; a frame that cannot draw takes them all the same.
    if (!paused) TakePlayerDrawNumbers();
    return;
  }
  if (!PicturesCoverScreen(offset)) VornGraphics::Clear(0);
  DrawBackground(offset);
  t.drawEffectsBelow();
  if (!paused) {
    t.drawScorePopups();
    t.drawEnemiesPass3();
    t.drawNotices();
    t.drawItems();
    t.drawEnemies();
    t.drawPlayer();
    t.drawNoticesTop();
    t.drawEffects();
    t.drawPlayerShots();
    t.drawEnemyBullets();
    t.drawEnemiesPass2();
  }
  if (!DialogueState.active && !StageResultPanel.shown) {
    t.drawGauges();
    t.drawScore();
  }
  if (CutIn.active) t.drawCutIn();
  if (DialogueState.active && !CutIn.active) t.drawDialogueWindow();
  if (StageResultPanel.shown) t.drawStageResult();
  if (PausePanel.state != kPanelClosed) t.drawPausePanel();
  if (ContinuePanel.state != kPanelClosed) t.drawContinuePanel();
  DrawSidePanels();
  if (FadeMode != 0) t.drawFade();
  VornGraphics::EndScene();
  VornGraphics::Present();
}
