// "pcha" (the ship in its four cells, the option unit and its blink, the player's shot kinds)
// and "missile" (both pictures of every bullet kind: round bullets, a colour per kind).
#include <cmath>

#include "game/data/bullet_kind_table.h"
#include "game/data/player_shot_kind_table.h"
#include "game/data/sheet_layout.h"
#include "tools/mkdata/archive_pictures.h"
#include "tools/mkdata/sprite_shapes.h"

namespace mkdata {
namespace {

// The ship, nose up. The blink column glows gold; the second row has the longer flame.
void PaintShip(Canvas* c, bool blink, bool longFlame) {
  const Rgba hull = blink ? Opaque(255, 214, 96) : Opaque(196, 210, 236);
  const Rgba trim = blink ? Opaque(255, 128, 40) : Opaque(52, 104, 200);
  const Rgba flame = longFlame ? Opaque(255, 250, 180) : Opaque(255, 150, 60);
  const float flameEnd = longFlame ? 0.98f : 0.8f;
  c->ShadeOver([=](float u, float v) {
    const float au = std::fabs(u);
    if (au < 0.14f - (v - 0.55f) * 0.3f && v > 0.55f && v < flameEnd)
      return Mix(flame, Opaque(255, 255, 255), 0.7f - au * 4.0f);
    const bool body = v > -0.92f && v < 0.6f && au < 0.07f + (v + 0.92f) * 0.16f && au < 0.26f;
    const bool wing = v > -0.1f && v < 0.62f && au < 0.92f && v > -0.1f + au * 0.55f;
    const bool canopy = Length(u, v + 0.25f) < 0.13f;
    if (canopy) return Opaque(120, 230, 255);
    if (body) return Mix(hull, Opaque(255, 255, 255), 0.3f - au);
    if (wing) return (au > 0.7f || v > 0.5f) ? trim : Mix(hull, trim, au);
    return Rgba{};
  });
}

// An elongated bolt pointing along +x (its drawn angle is its heading): a rounded head and a
// tail that tapers behind it.
void PaintBolt(Canvas* c, Rgba colour) {
  c->ShadeOver([=](float u, float v) {
    float half;
    if (u > 0.1f) {
      const float e = (u - 0.1f) / 0.85f;
      half = e >= 1.0f ? 0.0f : 0.92f * std::sqrt(1.0f - e * e);
    } else {
      half = 0.92f * (u + 1.0f) / 1.1f;
    }
    const float k = half > 0.0f ? 1.0f - std::fabs(v) / half : 0.0f;
    if (k <= 0.0f) return Rgba{};
    return Fade(Mix(colour, Opaque(255, 255, 255), k * 1.2f - 0.2f), 0.35f + 0.65f * k);
  });
}

ArchivePicture Ship() {
  return {"pcha", 256, 256, kPacked32, [](zagwriter::Picture* p) {
            for (int cell = 0; cell < 4; ++cell) {
              Canvas c(p, kShipCells[cell]);
              PaintShip(&c, cell % 2 == 1, cell >= 2);
            }
            Canvas unit(p, kUnitCell);
            PaintOrb(&unit, Opaque(40, 120, 220), Opaque(200, 240, 255), 0.9f);
            PaintRing(&unit, Opaque(120, 200, 255), 0.55f, 0.75f, 0, 0.0f);
            Canvas blink(p, kUnitBlinkCell);
            PaintOrb(&blink, Opaque(255, 170, 40), Opaque(255, 255, 220), 0.9f);
            PaintRing(&blink, Opaque(255, 230, 120), 0.55f, 0.75f, 0, 0.0f);

            for (int kind = 0; kind < kPlayerShotKindCount; ++kind) {
              const PlayerShotKind k = PlayerShotKindTableRow(kind);
              if (k.w == 0) continue;
              Canvas c(p, k.srcX, k.srcY, k.w, k.h);
              switch (kind) {
                case 1: PaintBolt(&c, Opaque(90, 200, 255)); break;
                case 7: PaintBolt(&c, Opaque(255, 120, 220)); break;
                case 2: PaintOrb(&c, Opaque(60, 220, 120), Opaque(230, 255, 230), 0.9f); break;
                case 9: PaintOrb(&c, Opaque(255, 180, 60), Opaque(255, 255, 220), 0.9f); break;
                case 8:
                  PaintStar(&c, Opaque(120, 160, 255), Opaque(255, 255, 255), 4, 0.3f, 0.95f, 0.0f);
                  break;
                default:
                  PaintStar(&c, Opaque(255, 90, 140), Opaque(255, 255, 255), 6, 0.35f, 0.95f, 0.0f);
                  break;
              }
            }
          }};
}

// One hue a bullet kind, spread round the colour wheel.
Rgba KindColour(int kind) {
  static const Rgba kColours[] = {
      Opaque(255, 60, 60),  Opaque(255, 140, 40), Opaque(255, 230, 40),  Opaque(140, 255, 60),
      Opaque(40, 220, 120), Opaque(40, 230, 230), Opaque(60, 150, 255),  Opaque(80, 80, 255),
      Opaque(170, 80, 255), Opaque(255, 70, 220), Opaque(255, 120, 160), Opaque(200, 200, 200),
      Opaque(150, 255, 200)};
  return kColours[(kind - 1) % 13];
}

ArchivePicture Bullets() {
  return {"missile", 128, 256, kPacked32, [](zagwriter::Picture* p) {
            for (int kind = 1; kind < kBulletKindCount; ++kind) {
              const BulletKind k = BulletKindTableRow(kind);
              // Kinds 21 and 22 read one pixel of kind 1's corner, which stays clear.
              if (k.w <= 1) continue;
              const Rgba colour = KindColour(kind);
              Canvas first(p, k.srcX, k.srcY, k.w, k.h);
              PaintOrb(&first, colour, Opaque(255, 255, 255), 0.92f);
              Canvas second(p, k.srcX, k.srcY + k.h, k.w, k.h);
              PaintOrb(&second, Shade(colour, 0.75f), Mix(colour, Opaque(255, 255, 255), 0.5f),
                       0.92f);
              PaintRing(&second, Mix(colour, Opaque(255, 255, 255), 0.7f), 0.62f, 0.85f, 0, 0.0f);
            }
          }};
}

}  // namespace

std::vector<ArchivePicture> ShipAndBulletPictures() { return {Ship(), Bullets()}; }

}  // namespace mkdata
