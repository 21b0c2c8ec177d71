/*
 * Moves the enemies along their template steps, runs the steps' scripts and starts new enemies
 * from the stage timeline. MoveEnemies also counts the living timeline enemies into
 * TimelineLiveCount, which RunStageTimeline reads to release a row that waits for a clear field.
 * Scripts are called through EnemyScriptDoor, which the death code shares.
 */
#include "game/stage/enemy_passes.h"

#include <cmath>

#include "game/core/game_math.h"
#include "game/data/enemy_template.h"
#include "game/pools/effects.h"
#include "game/pools/enemies.h"
#include "game/pools/player.h"
#include "game/scripts/script_context.h"

EnemyScriptRunner EnemyScriptDoor = RunEnemyScript;

namespace {

constexpr float kHalfTurn = 3.1415927f;
constexpr int16_t kTimerWrap = 10000;
constexpr int16_t kWaitForClear = 10000;

// Turns `theta` toward the ship by at most `limit`, snapping onto the aim once within it.
void HomeOnShip(float& theta, float limit, const Enemy& e) {
  const float aim = std::atan2(PlayerState.y - e.y, PlayerState.x - e.x);
  theta = std::fmod(WrapAnglePositive(theta), kFullTurn);
  // How far theta lies past the aim, from 0 up to a full turn. With aim 0.5 and limit 0.1, theta
  // 1.0 goes back to 0.9. Theta 0.45 is almost a full turn ahead, so it goes on to 0.55 and snaps
  // in the next frame if the aim has not moved.
  const float ahead = WrapAnglePositive(theta - WrapAnglePositive(aim));
  if (ahead < limit)
    theta = aim;
  else if (ahead <= kHalfTurn)
    theta -= limit;
  else
    theta += limit;
}

void Turn(Enemy& e, const EnemyTemplate& t, int s) {
  // Modes 4 and 5 must stay out of this switch: their turn and moveTurn hold a target point, which
  // ChangeStep reads, and not angles.
  switch (t.motionMode[s]) {
    case 0:
      e.moveAngle += t.moveTurn[s];
      e.angle += t.turn[s];
      break;
    case 1:
      HomeOnShip(e.moveAngle, t.moveTurn[s], e);
      e.angle = e.moveAngle;
      break;
    case 2:
      HomeOnShip(e.angle, t.turn[s], e);
      e.moveAngle += t.moveTurn[s];
      break;
    case 3:
      HomeOnShip(e.moveAngle, t.moveTurn[s], e);
      e.angle += t.turn[s];
      break;
    default: break;
  }
}

// A step's angle entry: a value within one turn replaces the field, one turn or more reverses
// it, a negative one leaves it.
void ApplyStepAngle(float& field, float v) {
  if (v < 0.0f) return;
  if (v < kFullTurn)
    field = v;
  else
    field += kHalfTurn;
}

// The enemy leaves its step: the next one (or the one a negative length jumps to) begins, or
// the enemy ends when there is none.
void ChangeStep(int32_t slot) {
  Enemy& e = Enemies[slot];
  const EnemyTemplate& t = EnemyTemplateOf(e);
  int n = e.step + 1;
  // A length of -3 in the next step jumps to step 3. Length 0 means the end, so no jump can lead
  // to step 0.
  if (n >= 0 && n < static_cast<int>(kTemplateSteps) && t.length[n] < 0) n = -t.length[n];
  if (n < 0 || n >= static_cast<int>(kTemplateSteps) || t.length[n] == 0) {
    KillEnemy(slot);
    return;
  }
  e.step = static_cast<int8_t>(n);
  const int16_t mode = t.motionMode[n];
  if (mode == 4 || mode == 5) {
    const float dx = t.turn[n] - e.x, dy = t.moveTurn[n] - e.y;
    e.moveAngle = std::atan2(dy, dx);
    e.angle = mode == 4 ? e.moveAngle : t.angle[n];
    // Spreads the distance over the step's length: 100 pixels with length 50 give speed 2. The
    // length cannot be 0 here, since that case has returned above.
    e.speed = std::sqrt(dx * dx + dy * dy) / static_cast<float>(t.length[n]);
  } else {
    ApplyStepAngle(e.moveAngle, t.moveAngle[n]);
    ApplyStepAngle(e.angle, t.angle[n]);
    e.speed = t.speed[n];
  }
  // Zero also keeps RunEnemyScripts from running the new step's script until MoveEnemies has
  // counted its first frame.
  e.stepTimer = 0;
  SpawnEffect(t.stepEffect[n], e.x, e.y, 0.0f, 0);
}

bool InsideField(const Enemy& e) {
  return e.x > 120.0f && e.x < 520.0f && e.y > 0.0f && e.y < 480.0f;
}

}  // namespace

void MoveEnemies() {
  int16_t live = 0;
  for (int32_t slot = 0; slot < kEnemyCount; ++slot) {
    Enemy& e = Enemies[slot];
    if (e.active != 1) continue;
    const EnemyStepRef step = CurrentStep(e);
    const EnemyTemplate& t = step.t;
    const int s = step.s;
    // Enemies with templates outside the timeline's range are not counted, so they do not hold up
    // a waiting row.
    if (e.template_ >= 0 && e.template_ < static_cast<int16_t>(kTimelineTemplates)) ++live;
    e.alpha += t.alphaRate[s];
    if (e.alpha > 1.0f) e.alpha = 1.0f;
    if (e.alpha < 0.0f) e.alpha = 0.0f;
    e.scale += t.scaleRate[s];
    if (e.scale < 0.0f) e.scale = 0.0f;
    if (++e.timer > kTimerWrap) e.timer = 1;
    Turn(e, t, s);
    e.x += std::cos(e.moveAngle) * e.speed;
    e.y += std::sin(e.moveAngle) * e.speed;
    ++e.stepTimer;
    // The test follows the count, so a stepTimer starting at 0 with length 50 stays in the step
    // for 51 updates.
    if (e.stepTimer > t.length[s]) ChangeStep(slot);
  }
  TimelineLiveCount = live;
}

void RunEnemyScripts() {
  for (int32_t slot = 0; slot < kEnemyCount; ++slot) {
    const Enemy& e = Enemies[slot];
    if (e.active != 1 || e.stepTimer == 0) continue;
    const EnemyStepRef step = CurrentStep(e);
    const int16_t id = step.t.scriptId[step.s];
    // Scripts run only while the enemy is inside the field, except 61 and 122, which run anywhere.
    if (InsideField(e) || id == 61 || id == 122) EnemyScriptDoor(slot, id, 0);
  }
}

void RunStageTimeline() {
  if (TimelineIndex < 0 || TimelineIndex >= static_cast<int16_t>(kTimelineTemplates)) return;
  EnemyTemplate* r = &EnemyTemplates[TimelineIndex];
  // A delay up to 10000 counts frames. A larger one first waits for a clear field with the count
  // standing still: 10030 then becomes 30, written back into the template, and the 30 frames are
  // counted from the next call on.
  if (r->delay <= kWaitForClear)
    ++TimelineWait;
  else if (TimelineLiveCount == 0)
    r->delay = static_cast<int16_t>(r->delay - kWaitForClear);
  if (r->delay > TimelineWait) return;
  // Following rows with a delay of 0 or less start in the same frame. An unused row stops the
  // timeline, as the index no longer advances.
  do {
    if (r->used == 0) return;
    StartEnemy(FreeEnemySlot(), TimelineIndex, r->x, r->y, 0.0f, 0.0f);
    ++TimelineIndex;
    TimelineWait = 0;
    if (TimelineIndex >= static_cast<int16_t>(kTimelineTemplates)) return;
    r = &EnemyTemplates[TimelineIndex];
  } while (r->delay <= 0);
}
