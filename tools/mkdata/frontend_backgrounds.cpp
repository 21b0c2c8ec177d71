#include "tools/mkdata/frontend_backgrounds.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "game/data/frontend_sheet_layout.h"
#include "tools/mkdata/archive_pictures.h"
#include "tools/mkdata/pixel_font.h"
#include "tools/mkdata/sprite_shapes.h"

namespace mkdata {
namespace {

constexpr Rgba kOutline = {16, 12, 32, 255};
constexpr Rgba kWhite = {255, 255, 255, 255};

bool IsLogo(const FullScreenPicture& f) { return std::string(f.name).rfind("rogo", 0) == 0; }

float Sq(float v) { return v * v; }

// The sky of a closing picture: the signature colour, a shade lighter towards the top (never
// far enough to leave the signature).
Rgba Sky(Rgba colour, int y) {
  const float lift = 3.0f * (1.0f - y / 480.0f);
  return Opaque(static_cast<uint8_t>(std::min(255.0f, colour.r + lift)),
                static_cast<uint8_t>(std::min(255.0f, colour.g + lift)),
                static_cast<uint8_t>(std::min(255.0f, colour.b + lift)));
}

// A round light: a disc of `core`, and a glow round it fading into what lies under it.
void Light(Canvas* c, float cx, float cy, float radius, float glow, Rgba core, Rgba halo) {
  for (int y = static_cast<int>(cy - glow); y <= static_cast<int>(cy + glow); ++y)
    for (int x = static_cast<int>(cx - glow); x <= static_cast<int>(cx + glow); ++x) {
      const float d = Length(x + 0.5f - cx, y + 0.5f - cy);
      if (d < radius)
        c->Over(x, y, Fade(core, SoftStep(d, radius, 1.5f)));
      else if (d < glow)
        c->Over(x, y, Fade(halo, 0.6f * Sq(1.0f - (d - radius) / (glow - radius))));
    }
}

// The hero's craft seen from below, nose up, and its trail down to the bottom left.
void HeroCraft(Canvas* c, int x, int y) {
  zagwriter::Picture craft{40, 40, std::vector<uint8_t>(40 * 40 * 4, 0)};
  Canvas cell(&craft);
  PaintCraft(&cell, Opaque(230, 235, 245), Opaque(60, 80, 140), Opaque(255, 230, 120));
  for (int t = 0; t < 120; ++t)
    for (int w = -1; w <= 1; ++w)
      c->Over(x + 20 - t, y + 36 + t / 2 + w, Fade(kWhite, 0.7f * (1.0f - t / 120.0f)));
  for (int py = 0; py < 40; ++py)
    for (int px = 0; px < 40; ++px) c->Over(x + px, y + 39 - py, cell.Get(px, py));
}

// Ending A: morning over green hills and a harbour town, the sun up, the hero's craft climbing
// toward it.
void Morning(Canvas* c, Rgba sky) {
  Light(c, 470, 110, 30, 64, Opaque(255, 250, 220), Opaque(255, 240, 180));
  const Rgba farHill = Mix(sky, Opaque(70, 130, 110), 0.6f), nearHill = Opaque(60, 140, 70);
  for (int x = 0; x < 640; ++x) {
    const float far = 338.0f + 18.0f * SineTurns(x / 420.0f) + 8.0f * SineTurns(x / 150.0f + 0.3f);
    const float near = 392.0f + 22.0f * SineTurns(x / 300.0f + 0.6f);
    for (int y = static_cast<int>(far); y < 480; ++y)
      c->Put(x, y, y < near ? farHill : Shade(nearHill, 1.1f - 0.3f * (y - near) / 90.0f));
  }
  // The town: little houses on the near hill, light walls and red roofs.
  for (int k = 0; k < 14; ++k) {
    const int hx = 60 + k * 38 + static_cast<int>(Hash(k, 1, 5) % 14);
    const int base = 410 + static_cast<int>(Hash(k, 2, 5) % 30);
    const int w = 18 + static_cast<int>(Hash(k, 3, 5) % 10),
              h = 12 + static_cast<int>(Hash(k, 4, 5) % 8);
    c->Fill(hx, base - h, w, h, Opaque(240, 232, 215));
    for (int r = 0; r < 7; ++r)
      c->Fill(hx - 2 + r, base - h - 7 + r, w + 4 - 2 * r, 1, Opaque(190, 70, 50));
    c->Fill(hx + w / 2 - 2, base - 7, 4, 7, Opaque(90, 60, 40));
  }
  HeroCraft(c, 330, 190);
}

// Ending B: the sun setting into a calm sea, islands dark against it.
void Dusk(Canvas* c, Rgba sky) {
  constexpr int kHorizon = 336;
  Light(c, 320, kHorizon, 46, 96, Opaque(255, 150, 60), Opaque(255, 200, 120));
  const Rgba sea = Shade(Mix(sky, Opaque(120, 60, 60), 0.5f), 0.8f);
  for (int y = kHorizon; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const float depth = (y - kHorizon) / 144.0f;
      Rgba w = Shade(sea, 1.0f - 0.35f * depth);
      // The sun's path on the water: broken strokes, widening toward the viewer.
      const float half = 30.0f + 90.0f * depth;
      if (std::abs(x - 320) < half && Hash(x / 12, y / 3, 7) % 3 == 0)
        w = Mix(w, Opaque(255, 210, 120), 0.8f - 0.6f * std::abs(x - 320) / half);
      c->Put(x, y, w);
    }
  struct Island {
    float x, halfWidth, height;
  };
  for (const Island& i : {Island{110, 70, 26}, Island{540, 90, 34}})
    for (int x = static_cast<int>(i.x - i.halfWidth); x < static_cast<int>(i.x + i.halfWidth);
         ++x) {
      const float top = kHorizon - i.height * (1.0f - Sq((x - i.x) / i.halfWidth));
      for (int y = static_cast<int>(top); y < kHorizon; ++y) c->Put(x, y, Opaque(60, 40, 50));
    }
}

// The bad ending: night over a ruined city, a pale moon, embers rising.
void Night(Canvas* c, Rgba sky) {
  Light(c, 130, 90, 24, 50, Opaque(235, 230, 240), Mix(sky, Opaque(220, 210, 240), 0.5f));
  for (int k = 0; k < 40; ++k) {  // a few faint stars
    const int x = static_cast<int>(Hash(k, 1, 9) % 640), y = static_cast<int>(Hash(k, 2, 9) % 260);
    c->Put(x, y, Mix(sky, kWhite, 0.6f));
  }
  const Rgba ruin = Opaque(24, 18, 32), window = Opaque(120, 50, 40);
  for (int x = 0; x < 640; ++x) {
    const int block = x / 36;
    const uint32_t h = Hash(block, 3, 9);
    int top = 320 + static_cast<int>(h % 90);
    // Broken tops: a jagged edge across each tower.
    top +=
        static_cast<int>(Hash(x / 4, 4, 9) % 10) - static_cast<int>((x % 36) * ((h >> 8) % 3)) / 4;
    for (int y = std::max(0, top); y < 480; ++y) {
      const bool lit = (x % 36) % 9 == 4 && y % 14 < 5 && Hash(x / 9, y / 14, 10) % 5 == 0;
      c->Put(x, y, lit ? window : ruin);
    }
  }
  for (int k = 0; k < 30; ++k) {  // embers
    const int x = 40 + static_cast<int>(Hash(k, 5, 9) % 560),
              y = 250 + static_cast<int>(Hash(k, 6, 9) % 200);
    Light(c, x, y, 1.2f, 4.0f, Opaque(255, 160, 60), Opaque(255, 90, 30));
  }
}

using Scene = void (*)(Canvas*, Rgba);

Scene ClosingScene(const std::string& name) {
  if (name == "ed_bgp02") return Morning;
  if (name == "ed_bgp04") return Dusk;
  if (name == "ed_bgp03") return Night;
  return nullptr;
}

// A logo: its name in the large built-in font over the striped ground. A screen's background:
// the striped ground alone, for the screen draws over all of it. An ending's closing picture: a
// scene of its own under a sky of the signature colour.
ArchivePicture Paint(const FullScreenPicture& f) {
  return {f.name, kFullScreen.right, kFullScreen.bottom, kPacked32, [f](zagwriter::Picture* p) {
            Canvas all(p);
            if (const Scene scene = ClosingScene(f.name)) {
              for (int y = 0; y < all.height(); ++y)
                for (int x = 0; x < all.width(); ++x) all.Put(x, y, Sky(f.colour, y));
              return scene(&all, f.colour);
            }
            const Rgba stripe = Mix(f.colour, Opaque(255, 255, 255), 0.3f);
            const Rgba frame = Mix(f.colour, Opaque(255, 255, 255), 0.55f);
            for (int y = 0; y < all.height(); ++y)
              for (int x = 0; x < all.width(); ++x) {
                const bool edge = x < 4 || y < 4 || x >= all.width() - 4 || y >= all.height() - 4;
                all.Put(x, y, edge ? frame : (OnStripe(x, y) ? stripe : f.colour));
              }
            if (IsLogo(f)) {
              const std::string name = f.caption;
              int scale = 1;
              while (scale < 12 && TextWidth(name, scale + 1) <= 520) ++scale;
              DrawTextCentred(&all, 320, 240, name, scale, scale + scale / 2, Opaque(255, 255, 255),
                              kOutline);
            }
          }};
}

}  // namespace

const std::vector<FullScreenPicture>& FullScreenPictureTable() {
  // clang-format off
  static const std::vector<FullScreenPicture> table = {
      {"stg3.dat", "rogo", Opaque(30, 60, 150), "VORN"},
      {"stg3.dat", "rogo2", Opaque(150, 40, 60), "HALVORINTH"},
      {"stg3.dat", "bgp_mode", Opaque(40, 120, 70), nullptr},
      {"stg3.dat", "bgp_fm", Opaque(130, 70, 160), nullptr},
      {"stg3.dat", "bgp_ur", Opaque(170, 110, 40), nullptr},
      {"stg3.dat", "bgp_ra", Opaque(30, 110, 130), nullptr},
      {"stg3.dat", "bgp_re", Opaque(110, 110, 40), nullptr},
      {"stg7.dat", "ed_bgp01", Opaque(200, 150, 170), nullptr},
      {"stg7.dat", "ed_bgp02", Opaque(90, 160, 210), nullptr},
      {"stg7.dat", "ed_bgp03", Opaque(70, 60, 90), nullptr},
      {"stg7.dat", "ed_bgp04", Opaque(220, 180, 90), nullptr},
  };
  // clang-format on
  return table;
}

std::vector<ArchivePicture> FullScreenPictures(const std::string& archive) {
  std::vector<ArchivePicture> pictures;
  for (const FullScreenPicture& f : FullScreenPictureTable())
    if (archive == f.archive) pictures.push_back(Paint(f));
  return pictures;
}

}  // namespace mkdata
