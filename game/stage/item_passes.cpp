/*
 * Moves the active items, score popups and notices one frame and retires the popups and notices
 * that have aged out. Items fall or pop up under gravity, or home on the ship, and a popping item
 * turns to homing by itself.
 */
#include "game/stage/item_passes.h"

#include <cmath>

#include "game/pools/items.h"
#include "game/pools/player.h"

namespace {

constexpr float kFieldLeft = 120.0f;
constexpr float kFieldRight = 520.0f;
constexpr float kItemFloor = 540.0f;

void Fall(Item& it) {
  it.x += it.vx;
  it.y += it.vy;
  // Gravity stops adding once vy reaches 2, which bounds the falling speed.
  if (it.vy < 2.0f) it.vy += it.gravity;
  // Outside the field the direction flips every frame until the item is back inside.
  if (it.x > kFieldRight || it.x < kFieldLeft) it.vx = -it.vx;
  if (it.y > kItemFloor) {
    it.active = 0;
    it.x = 1200.0f;
  }
  // Tested after gravity is added, so an item at vy -0.03 with gravity 0.05 turns to homing this
  // frame.
  if (it.state == kItemPopping && it.vy > 0.0f) it.state = kItemHoming;
}

// x first, then y aimed again from the new x.
void Home(Item& it, float stepX, float stepY) {
  const PlayerStateData& p = PlayerState;
  it.x += std::cos(std::atan2(p.y - it.y, p.x - it.x)) * stepX;
  it.y += std::sin(std::atan2(p.y - it.y, p.x - it.x)) * stepY;
}

}  // namespace

void UpdateItems() {
  const bool shipOut = PlayerState.state == kShipOutOfLives;
  for (Item& it : Items) {
    if (it.active != 1) continue;
    // With the ship out of lives, homing items fall too instead of chasing it.
    if (it.state == kItemFalling || it.state == kItemPopping || shipOut) {
      Fall(it);
    } else if (it.state == kItemHoming) {
      if (it.kind == 1)
        Home(it, 4.6f, 3.6f);
      else
        Home(it, 6.2f, 6.2f);
    }
    if (++it.frame > 1000) it.frame = 1;
    it.angle = static_cast<int16_t>(it.angle + 10);
    if (it.angle > 360) it.angle = static_cast<int16_t>(it.angle - 360);
  }
}

void UpdateScorePopups() {
  for (ScorePopup& p : ScorePopups) {
    if (p.active != 1) continue;
    // Counting from 0, a popup ends on its 25th update, when t reaches 100.
    p.t = static_cast<int16_t>(p.t + 4);
    if (p.t > 99) p.active = 0;
  }
}

void UpdateNotices() {
  for (Notice& n : Notices) {
    if (n.active != 1) continue;
    ++n.t;
    n.x += n.vx;
    n.y += n.vy;
    if (n.t > 40) n.active = 0;
  }
}
