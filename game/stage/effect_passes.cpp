/*
 * Steps the effect pool once per frame and draws it in two layers. UpdateEffects applies the
 * common rates and then the kind's own cell or movement; the draw passes only read the result, and
 * the kind puts each effect in exactly one layer.
 */
#include "game/stage/effect_passes.h"

#include <cmath>

#include "engine/core/math.h"
#include "game/pools/effects.h"
#include "game/pools/stage_clocks.h"
#include "game/stage/draw_conventions.h"
#include "game/stage/stage_pictures.h"

namespace {

void Animate(Effect& e) {
  switch (e.kind) {
    // Each cell lasts two frames: timer 6 shows cell 4.
    case 1: e.cell = static_cast<int16_t>(e.timer / 2 + 1); break;
    // Cells 5 to 12 in a loop of 32 frames, four frames each.
    case 2: e.cell = static_cast<int16_t>((e.timer / 4) % 8 + 5); break;
    case 3: e.cell = 13; break;
    case 4:
    case 7:
    case 8: e.cell = 17; break;
    case 5: e.y += 1.0f; break;
    case 6:
      e.x += 4.0f * std::cos(e.angle);
      e.y += 4.0f * std::sin(e.angle);
      break;
    case 9: e.cell = 18; break;
    case 10:
      e.cell = 19;
      // Falls faster while the scroll speed is 5.
      e.y += ScrollSpeed == 5 ? 15.0f : 9.2f;
      break;
    case 11: e.cell = 20; break;
    case 12: e.cell = 21; break;
    default: break;
  }
}

// The kinds drawn under the enemies and the ship; every other kind is drawn above them.
bool DrawnBelow(uint8_t kind) {
  return kind == 2 || kind == 10 || kind == 13 || kind == 19 || kind == 100;
}

void DrawEffectLayer(bool below) {
  for (const Effect& e : Effects) {
    if (e.active != 1 || e.timer < 0 || DrawnBelow(e.kind) != below) continue;
    const EffectCell& c = EffectCellRow(e.cell);
    if (c.w <= 0 || c.h <= 0) continue;  // a cell without a rectangle shows nothing
    const uint32_t alpha = static_cast<uint32_t>(CutToWhole(e.alpha * 255.0f));
    DrawTurned(
        StagePictures.effect,
        CentredRect(e.x, e.y, static_cast<float>(c.w) * e.scale, static_cast<float>(c.h) * e.scale),
        CellRect(c.x, c.y, c.w, c.h), VornMath::RadianToAngle(e.angle), WhiteWithAlpha(alpha),
        kVornBlendAdd);
  }
}

}  // namespace

void UpdateEffects() {
  for (Effect& e : Effects) {
    if (e.active != 1) continue;
    ++e.timer;
    // A negative timer delays the effect: from -10, its first step comes on the tenth update, when
    // the timer reaches 0.
    if (e.timer < 0) continue;
    // An effect at the end of its life still takes this frame's step.
    if (e.timer >= e.life) {
      e.active = 0;
      // Parks the freed effect to the right of the 640-pixel screen.
      e.x = 800.0f;
    }
    e.alpha += e.alphaRate;
    e.angle += e.spin;
    e.scale += e.scaleRate;
    Animate(e);
  }
}

void DrawEffectsBelow() { DrawEffectLayer(true); }
void DrawEffects() { DrawEffectLayer(false); }
