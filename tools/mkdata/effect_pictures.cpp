// "effect": every cell of the effect table as a burst, spark, ring or streak, and the bomb's
// two ring pictures (which are cells 20 and 28). Effects are drawn with the additive blend,
// so the pictures are light on a clear ground.
#include <cmath>

#include "game/data/effect_cell_table.h"
#include "tools/mkdata/archive_pictures.h"
#include "tools/mkdata/sprite_shapes.h"

namespace mkdata {
namespace {

// Frame i of 8 of the burst loop: a fireball that swells and cools from white to red.
void PaintBurstFrame(Canvas* c, int i) {
  const float t = i / 7.0f;
  const Rgba hot = Mix(Opaque(255, 250, 210), Opaque(255, 120, 40), t);
  const Rgba cool = Mix(Opaque(255, 160, 60), Opaque(150, 40, 30), t);
  const float radius = 0.45f + 0.5f * t;
  c->ShadeOver([=](float u, float v) {
    const float d = Length(u, v) / radius;
    if (d >= 1.0f) return Rgba{};
    const float lumps = 0.85f + 0.15f * SineTurns(AngleTurns(u, v) * 7.0f + t);
    if (d > lumps) return Rgba{};
    return Fade(Mix(hot, cool, d / lumps), 1.0f - 0.6f * t * d);
  });
}

// A falling streak: a thin vertical light, bright at its foot and fading upwards.
void PaintStreak(Canvas* c) {
  c->ShadeOver([](float u, float v) {
    const float k = 1.0f - std::fabs(u) / 0.12f;
    if (k <= 0.0f) return Rgba{};
    return Fade(Mix(Opaque(150, 190, 255), Opaque(255, 255, 255), k),
                (0.2f + 0.8f * k) * (0.3f + 0.35f * (v + 1.0f)));
  });
}

void PaintCell(zagwriter::Picture* p, int row) {
  const EffectCell e = EffectCellTableRow(row);
  Canvas c(p, e.x, e.y, e.w, e.h);
  const Rgba white = Opaque(255, 255, 255);
  if (row >= 1 && row <= 4) {  // the spark, growing over its four cells
    PaintStar(&c, Opaque(255, 230, 120), white, 4, 0.1f + 0.05f * row, 0.45f + 0.15f * row, 0.0f);
    return;
  }
  if (row >= 5 && row <= 12) return PaintBurstFrame(&c, row - 5);
  switch (row) {
    case 13: return PaintStar(&c, Opaque(150, 200, 255), white, 8, 0.25f, 0.95f, 0.0f);
    case 14: return PaintRing(&c, Opaque(255, 160, 60), 0.45f, 0.92f, 0, 0.0f);
    case 15: return PaintStar(&c, Opaque(80, 255, 220), white, 6, 0.3f, 0.95f, 0.08f);
    case 16: return PaintGlow(&c, Opaque(255, 90, 220), 2);
    case 17:
      PaintGlow(&c, Opaque(255, 140, 50), 2);
      return PaintRing(&c, Opaque(255, 220, 120), 0.7f, 0.95f, 0, 0.0f);
    case 18: return PaintRing(&c, Opaque(110, 170, 255), 0.55f, 0.95f, 12, 0.0f);
    case 19: return PaintStreak(&c);
    case 20: return PaintRing(&c, Opaque(90, 230, 255), 0.72f, 0.97f, 8, 0.0f);
    case 21: return PaintStar(&c, Opaque(255, 255, 140), white, 3, 0.2f, 0.95f, 0.0f);
    case 22: return PaintGlow(&c, Opaque(255, 240, 200), 1);
    case 23: return PaintGlow(&c, Opaque(255, 250, 235), 1);
    case 24:
      return PaintStar(&c, Opaque(255, 110, 60), Opaque(255, 240, 160), 12, 0.45f, 0.95f, 0.0f);
    case 25: return PaintStar(&c, Opaque(200, 255, 255), white, 4, 0.2f, 0.95f, 0.125f);
    case 26: return PaintRing(&c, Opaque(230, 240, 255), 0.82f, 0.96f, 0, 0.0f);
    case 27: return PaintGlow(&c, Opaque(120, 255, 140), 2);
    case 28: return PaintRing(&c, Opaque(255, 210, 80), 0.6f, 0.97f, 6, 0.0f);
    default:  // 29, the big shock wave: two rings
      PaintRing(&c, Opaque(255, 170, 90), 0.8f, 0.97f, 0, 0.0f);
      return PaintRing(&c, Opaque(255, 230, 170), 0.45f, 0.6f, 0, 0.0f);
  }
}

}  // namespace

std::vector<ArchivePicture> EffectPictures() {
  return {{"effect", 512, 512, kRaw32, [](zagwriter::Picture* p) {
             for (int row = 1; row < kEffectCellCount; ++row) PaintCell(p, row);
           }}};
}

}  // namespace mkdata
