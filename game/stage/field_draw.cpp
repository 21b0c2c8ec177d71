/*
 * Draws each active player shot from the player sheet, with its kind's row giving size and source
 * cell, turned to the shot's own angle at alpha 150.
 */
#include "game/stage/field_draw.h"

#include "engine/core/math.h"
#include "game/pools/player_shots.h"
#include "game/stage/draw_conventions.h"
#include "game/stage/stage_pictures.h"

void DrawPlayerShots() {
  for (const PlayerShot& s : PlayerShots) {
    if (s.active != 1) continue;
    const PlayerShotKind& k = PlayerShotKindRow(s.kind);
    DrawTurned(StagePictures.player, CentredRectWholeHalves(s.x, s.y, k.w, k.h),
               CellRect(k.srcX, k.srcY, k.w, k.h), VornMath::RadianToAngle(s.drawAngle),
               WhiteWithAlpha(150), kVornBlendNormal);
  }
}
