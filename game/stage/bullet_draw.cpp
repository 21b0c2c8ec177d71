#include "engine/core/math.h"
#include "game/pools/enemy_bullets.h"
#include "game/pools/stage_clocks.h"
#include "game/stage/draw_conventions.h"
#include "game/stage/field_draw.h"
#include "game/stage/stage_pictures.h"

// Every bullet shows the same one of its two pictures: the second, h pixels below the first,
// in the frames where StageFrame / 5 is even. A kind without a picture (outside the table, or
// a row of zeros) draws nothing.
void DrawEnemyBullets() {
  const bool lowerPicture = (StageFrame / 5) % 2 == 0;
  for (const EnemyBullet& b : EnemyBullets) {
    if (b.active != 1 || b.timer < 0) continue;
    const BulletKind& k = BulletKindRow(b.kind);
    if (k.w <= 0 || k.h <= 0) continue;
    const int32_t top = lowerPicture ? k.srcY + k.h : k.srcY;
    DrawTurned(StagePictures.shot, CentredRectWholeHalves(b.x, b.y, k.w, k.h),
               CellRect(k.srcX, top, k.w, k.h), VornMath::RadianToAngle(b.spin),
               WhiteWithAlpha(255), kVornBlendNormal);
  }
}
