// The stage backgrounds and side panels: 640 x 480 surfaces. The play field shows the strip
// x 120-520 of a background, scrolling down and wrapping, so every pattern repeats every 480
// rows (row 479 runs into row 0). A theme and palette per stage; each "d" variant (the
// alternative backgrounds) changes the palette and the details so it is told apart at a
// glance. The side panels show x 0-120 and 520-640.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/mkdata/archive_pictures.h"
#include "tools/mkdata/pixel_font.h"
#include "tools/mkdata/sprite_shapes.h"

namespace mkdata {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Two octaves of wrapping noise, 0..1.
float Clouds(int x, int y, int cell, uint32_t seed) {
  // The weights add up to 1, so the sum keeps the range of Noise. Callers pass cells of 160 or 80;
  // these and their halves divide 640 and 480, leaving whole cells at the seam.
  return 0.65f * Noise(x, y, cell, kWidth, kHeight, seed) +
         0.35f * Noise(x, y, cell / 2, kWidth, kHeight, seed + 1);
}

// A star at this pixel (0 none, up to 1 bright): one chance in `rarity` per 4 x 4 block.
float Star(int x, int y, uint32_t rarity, uint32_t seed) {
  const uint32_t bx = x / 4, by = y / 4;
  // One hash settles the block: its remainder says whether there is a star, bits 8-9 and 12-13
  // where it sits, bits 16-23 how bright it is. Arms are cut at the block's edge, so no star
  // crosses the wrap at row 480.
  const uint32_t h = Hash(bx, by, seed);
  if (h % rarity != 0) return 0.0f;
  const int sx = static_cast<int>(bx * 4 + (h >> 8) % 4),
            sy = static_cast<int>(by * 4 + (h >> 12) % 4);
  const int d = std::abs(x - sx) + std::abs(y - sy);
  const float bright = 0.5f + 0.5f * ((h >> 16) % 256) / 255.0f;
  // Only stars brighter than 0.8 get four dimmer neighbours: one of 0.9 has arms of 0.45.
  return d == 0 ? bright : (d == 1 && bright > 0.8f ? bright * 0.5f : 0.0f);
}

using PixelFn = Rgba (*)(int x, int y, bool alt);

Rgba Space(int x, int y, bool alt) {
  const float n = Clouds(x, y, 160, alt ? 11 : 10);
  const Rgba deep = alt ? Opaque(24, 6, 30) : Opaque(4, 8, 28);
  const Rgba nebula = alt ? Opaque(150, 40, 90) : Opaque(40, 70, 150);
  Rgba c = Mix(deep, nebula, (n - 0.45f) * 1.6f);
  const float s = Star(x, y, alt ? 9 : 14, alt ? 21 : 20);
  return s > 0.0f ? Mix(c, Opaque(255, 255, 240), s) : c;
}

// Soft heaps of cloud: gradient noise over four octaves, lit from the top left (lighter where
// the cloud thickens toward the light), with a soft rim where it thins into the sky.
float CloudCover(int x, int y, uint32_t seed) {
  float sum = 0.0f, weight = 0.0f, amplitude = 1.0f;
  for (int cell : {160, 80, 40, 20}) {
    // Adding the cell size to the seed gives each octave a pattern of its own. Dividing by the
    // final weight, 1.875, brings the sum back to the range of one octave.
    sum += amplitude * GradientNoise(x, y, cell, kWidth, kHeight, seed + cell);
    weight += amplitude;
    amplitude *= 0.5f;
  }
  return sum / weight;
}

Rgba Sky(int x, int y, bool alt) {
  const uint32_t seed = alt ? 31 : 30;
  const float n = CloudCover(x, y, seed);
  const Rgba sky = alt ? Opaque(230, 130, 80) : Opaque(70, 140, 220);
  const Rgba cloud = alt ? Opaque(255, 200, 210) : Opaque(245, 248, 255);
  // Cover of 0.5 or less is open sky and skips the second CloudCover. From 0.5 to 0.7 the factor
  // climbs from 0 to 1, which makes the soft rim.
  const float k = (n - 0.5f) * 5.0f;
  if (k <= 0.0f) return sky;
  const float lit = CloudCover(x - 6, y - 6, seed) - n;  // thicker toward the light: brighter
  // A difference of 0.02 gives a shade of 0.94; the limits are reached at 0.035 and -0.04.
  const float shade = std::clamp(0.86f + 4.0f * lit, 0.7f, 1.0f);
  return Mix(sky, Shade(cloud, shade), k);
}

Rgba City(int x, int y, bool alt) {
  // Blocks of 80 pixels fit 8 by 6 into the picture, so the streets meet at the wrap. Roads lie
  // only on a block's left and top; the neighbours' roads close the other sides.
  const int bx = x / 80, by = y / 80, lx = x % 80, ly = y % 80;
  const Rgba road = alt ? Opaque(20, 20, 34) : Opaque(90, 90, 96);
  if (lx < 12 || ly < 12) {
    const bool line = (lx == 5 || ly == 5) && (x + y) % 12 < 6;
    return line ? (alt ? Opaque(200, 180, 60) : Opaque(230, 230, 230)) : road;
  }
  const uint32_t h = Hash(bx, by, alt ? 41 : 40);
  // The inset, 14 to 23, counts the road on the near sides; the far sides have none, hence the 10
  // less there. With 14 the roof spans 14 to 76, leaving 2 pixels of park on the near side and 3
  // on the far one.
  const int inset = 14 + static_cast<int>(h % 10);
  if (lx < inset || ly < inset || lx > 80 - (inset - 10) || ly > 80 - (inset - 10))
    return alt ? Opaque(10, 30, 20) : Opaque(60, 120, 60);  // a strip of park round the block
  const Rgba roof =
      alt ? Opaque(36, 36, 60)
          : Mix(Opaque(150, 140, 130), Opaque(190, 170, 150), (h >> 8) % 100 / 100.0f);
  // Windows are 3 x 3 pixels in a chequerboard of 4 x 4 cells. As 80 is a multiple of 4, the cells
  // hashed below line up with these, so a window changes colour as a whole.
  const bool window = (lx / 4 + ly / 4) % 2 == 0 && lx % 4 != 0 && ly % 4 != 0;
  if (window && Hash(x / 4, y / 4, alt ? 43 : 42) % 3 == 0)
    return alt ? Opaque(255, 220, 110) : Opaque(110, 150, 190);
  return roof;
}

Rgba Road(int x, int y, bool alt) {
  const Rgba ground = alt ? Opaque(200, 160, 100) : Opaque(50, 130, 50);
  const Rgba asphalt = alt ? Opaque(110, 90, 80) : Opaque(60, 60, 66);
  const float grain = Noise(x, y, 16, kWidth, kHeight, alt ? 51 : 50);
  // Furrows repeat after 40 rows, kerb stripes and lane dashes after 60; both divide 480.
  if (x < 200 || x >= 440) {
    const bool furrow = (y / 20) % 2 == 0;
    return Shade(ground, (furrow ? 0.9f : 1.05f) + 0.15f * grain);
  }
  if (x < 206 || x >= 434) return (y / 30) % 2 == 0 ? Opaque(220, 40, 40) : Opaque(240, 240, 240);
  // The asphalt, x 206 to 433, is three lanes of 76 pixels. Remainders 74, 75, 0 and 1 make
  // 4-pixel lines around x = 282 and 358; the limits on x drop the half lines beside the kerbs.
  const int lane = (x - 206) % 76;
  if ((lane == 74 || lane == 75 || lane == 0 || lane == 1) && x > 210 && x < 430 && y % 60 < 36)
    return alt ? Opaque(255, 210, 60) : Opaque(250, 250, 250);
  return Shade(asphalt, 0.9f + 0.2f * grain);
}

Rgba Forest(int x, int y, bool alt) {
  const float n = Clouds(x, y, 80, alt ? 61 : 60);
  // One and three whole turns in 480 rows let the river meet itself at the wrap. The swings add up
  // to 120 at most, keeping its centre within x 200-440, inside the visible strip.
  const float river = 320.0f + 90.0f * SineTurns(y / 480.0f) + 30.0f * SineTurns(y / 160.0f);
  const float dx = std::fabs(x - river);
  if (dx < 26.0f) {
    const Rgba water = alt ? Opaque(60, 90, 120) : Opaque(40, 110, 170);
    return Mix(water, Opaque(200, 230, 255),
               Noise(x, y, 16, kWidth, kHeight, 62) > 0.75f ? 0.5f : 0.0f);
  }
  if (dx < 32.0f) return alt ? Opaque(150, 130, 90) : Opaque(170, 150, 100);
  const Rgba low = alt ? Opaque(110, 50, 20) : Opaque(20, 70, 30);
  const Rgba high = alt ? Opaque(230, 150, 40) : Opaque(80, 170, 70);
  return Mix(low, high, (n - 0.3f) * 2.0f);
}

Rgba Magma(int x, int y, bool) {
  const float n = Clouds(x, y, 80, 70);
  // The ridge peaks where the noise is 0.5, so values between 0.45 and 0.55 form thin glowing
  // cracks. For n = 0.52 the ridge is 0.96 and the mix below 0.6.
  const float ridge = 1.0f - std::fabs(2.0f * n - 1.0f);
  if (ridge > 0.9f) return Mix(Opaque(255, 120, 20), Opaque(255, 240, 140), (ridge - 0.9f) * 10.0f);
  return Mix(Opaque(30, 10, 10), Opaque(90, 40, 30), Noise(x, y, 32, kWidth, kHeight, 71));
}

Rgba Fortress(int x, int y, bool alt) {
  const int lx = x % 40, ly = y % 40;
  const uint32_t h = Hash(x / 40, y / 40, 80);
  const Rgba plate = alt ? Opaque(90, 50, 50) : Opaque(80, 90, 104);
  // Seams and bevels are tested before the conduits, so plate edges run on across them.
  if (lx == 0 || ly == 0) return Shade(plate, 0.5f);
  if (lx == 1 || ly == 1) return Shade(plate, 1.4f);
  if ((lx == 6 || lx == 34) && (ly == 6 || ly == 34)) return Opaque(200, 200, 210);
  if (x % 160 >= 76 && x % 160 < 84) {  // conduits running down the field
    const bool pulse = (y + 480 - x) % 48 < 10;
    return alt ? (pulse ? Opaque(255, 120, 60) : Opaque(160, 30, 30))
               : (pulse ? Opaque(160, 255, 255) : Opaque(30, 120, 160));
  }
  return Shade(plate, 0.85f + 0.25f * (h % 100) / 100.0f);
}

Rgba Void(int x, int y, bool alt) {
  const float n = Clouds(x, y, 160, alt ? 91 : 90);
  const Rgba base = alt ? Mix(Opaque(240, 240, 250), Opaque(180, 170, 220), n)
                        : Mix(Opaque(6, 0, 12), Opaque(60, 10, 60), n);
  const bool grid = x % 40 == 0 || y % 40 == 0;
  // Returning here hides the stars that fall on a grid line.
  if (grid) return alt ? Opaque(120, 60, 160) : Opaque(200, 60, 220);
  const float s = Star(x, y, 20, 92);
  return s > 0.0f ? Mix(base, alt ? Opaque(40, 0, 60) : Opaque(255, 200, 255), s) : base;
}

// Nothing is painted yet: the lambda keeps its own copies of fn and alt for when paint is called.
ArchivePicture Background(const std::string& name, PixelFn fn, bool alt) {
  return {name, kWidth, kHeight, kRaw32, [fn, alt](zagwriter::Picture* p) {
            Canvas c(p);
            for (int y = 0; y < kHeight; ++y)
              for (int x = 0; x < kWidth; ++x) c.Put(x, y, fn(x, y, alt));
          }};
}

// A side panel: metal plates framing the play field, the stage number on the left.
ArchivePicture Side(int stage) {
  static const Rgba kTints[6] = {Opaque(60, 80, 150),   Opaque(70, 130, 190), Opaque(150, 110, 70),
                                 Opaque(120, 120, 120), Opaque(60, 130, 80),  Opaque(120, 50, 120)};
  char name[16];
  std::snprintf(name, sizeof(name), "side%02d", stage);
  // The stage must be 1 to 6: it indexes the tints here and is drawn as a single digit below.
  const Rgba tint = kTints[stage - 1];
  return {
      name, kWidth, kHeight, kRaw32, [tint, stage](zagwriter::Picture* p) {
        Canvas all(p);
        // The picture arrives with alpha 0, so the middle has to be filled to become opaque black.
        all.Fill(0, 0, kWidth, kHeight, Opaque(0, 0, 0));
        for (int left : {0, 520}) {
          Canvas panel(p, left, 0, 120, kHeight);
          for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < 120; ++x) {
              const int edge = left == 0 ? 119 - x : x;  // distance from the field
              const bool seam = y % 96 == 0 || x % 60 == 0;
              Rgba c = Shade(tint, 0.55f + 0.3f * (y % 96) / 96.0f);
              if (seam) c = Shade(tint, 0.3f);
              // Set last, so the frame covers the seams: two bright columns next to the field,
              // then two dark ones.
              if (edge < 4) c = Shade(tint, edge < 2 ? 1.6f : 0.25f);
              panel.Put(x, y, c);
            }
          }
        }
        Canvas left(p, 0, 0, 120, kHeight);
        DrawTextCentred(&left, 60, 40, "STAGE", 3, 3, Opaque(255, 255, 255), Rgba{12, 12, 24, 255});
        DrawTextCentred(&left, 60, 100, std::string(1, static_cast<char>('0' + stage)), 8, 8,
                        Opaque(255, 230, 120), Rgba{12, 12, 24, 255});
      }};
}

}  // namespace

std::vector<ArchivePicture> StageBackgroundPictures() {
  struct Theme {
    const char* name;
    PixelFn fn;
  };
  const Theme themes[] = {{"bgp_01", Space}, {"bgp_02", Sky},    {"bgp_03", City},
                          {"bgp_04", Road},  {"bgp_05", Forest}, {"bgp_06b", Fortress}};
  std::vector<ArchivePicture> pictures;
  for (const Theme& t : themes) {
    pictures.push_back(Background(t.name, t.fn, false));
    // The suffix turns "bgp_06b" into "bgp_06bd", which leaves "bgp_06d" free for Void below.
    pictures.push_back(Background(std::string(t.name) + "d", t.fn, true));
  }
  pictures.push_back(Background("bgp_05c", Magma, false));
  pictures.push_back(Background("bgp_06", Void, false));
  pictures.push_back(Background("bgp_06d", Void, true));
  for (int stage = 1; stage <= 6; ++stage) pictures.push_back(Side(stage));
  return pictures;
}

}  // namespace mkdata
