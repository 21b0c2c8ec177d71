#include "game/stage/bullet_pass.h"

#include <cmath>

#include "game/core/game_math.h"
#include "game/pools/enemy_bullets.h"

namespace {

// Bullets live 20 pixels beyond the field on each side and above it; below, to y 500.
bool OutsideLiveRegion(const EnemyBullet& b) {
  return b.x < 100.0f || b.x > 540.0f || b.y > 500.0f || b.y < -20.0f;
}

}  // namespace

void UpdateEnemyBullets() {
  for (EnemyBullet& b : EnemyBullets) {
    if (b.active != 1) continue;
    if (b.timer < 0) {
      ++b.timer;
      b.x = b.originX;
      b.y = b.originY;
      continue;
    }
    ++b.timer;
    // A bullet past its life still moves this frame; it is simply gone from the next.
    if (b.timer > b.life) b.active = 0;
    b.spin = WrapAnglePositive(b.spin + b.spinRate);
    b.angleC = WrapAnglePositive(b.angleC + b.turnC);
    b.angleD = WrapAnglePositive(b.angleD + b.turnD);
    b.r += b.dr;
    b.s += b.ds;
    b.x = b.originX + b.r * std::cos(b.angleC) + b.s * std::cos(b.angleD);
    b.y = b.originY + b.r * std::sin(b.angleC) + b.s * std::sin(b.angleD);
    if (OutsideLiveRegion(b)) b.active = 0;
  }
}
