#include "game/stage/enemy_draw.h"

#include "engine/core/math.h"
#include "game/pools/enemies.h"
#include "game/stage/draw_conventions.h"
#include "game/stage/stage_pictures.h"

namespace {

// Kinds 68 and 69 are strips wider than the field: pass 0 draws them wherever they are.
bool DrawnAnywhere(int kind) { return kind == 68 || kind == 69; }

bool InsideCullBox(const Enemy& e, const EnemyKind& row) {
  const float w = row.w, h = row.h;
  return e.x > 120.0f - w && e.x < 520.0f + w && e.y > -h && e.y < 480.0f + h;
}

// The row an enemy shows this frame: its kind's first frame, or the second (200 rows on) in
// the odd periods of its timer. A kind without a period stays on its first frame.
int ShownRow(const Enemy& e, int kind) {
  const int16_t period = EnemyKindRow(kind).period;
  if (period <= 0) return kind;
  return (e.timer / period) % 2 != 0 ? kind + kEnemyKindSecondFrame : kind;
}

void DrawPass(uint8_t pass) {
  for (const Enemy& e : Enemies) {
    if (e.active != 1) continue;
    const EnemyStepRef step = CurrentStep(e);
    if (step.t.drawPass[step.s] != pass) continue;
    const int k = ShownRow(e, EnemySpriteKind(step));
    const EnemyKind& row = EnemyKindRow(k);
    if (row.w <= 0 || row.h <= 0) continue;
    if (pass == 0 && !DrawnAnywhere(k) && !InsideCullBox(e, row)) continue;
    const uint32_t alpha = static_cast<uint32_t>(CutToWhole(e.alpha * 255.0f));
    DrawTurned(StagePictures.enemy, CentredRect(e.x, e.y, row.w * e.scale, row.h * e.scale),
               CellRect(row.srcX, row.srcY, row.w, row.h), VornMath::RadianToAngle(e.angle),
               WhiteWithAlpha(alpha), row.flag == 1 ? kVornBlendAdd : kVornBlendNormal);
  }
}

}  // namespace

void DrawEnemies() { DrawPass(0); }
void DrawEnemiesPass2() { DrawPass(1); }
void DrawEnemiesPass3() { DrawPass(2); }
