// The cut-in sheets: each holds the cells its cut-ins show, each cell a character cut-in: the
// character's figure, whole inside the cell, over speed lines in the character's colour. Wide
// cells streak sideways, tall ones downwards, square ones burst from the figure. The figure
// stands where the play field shows the cell (the side panels cover the screen's edges): in the
// middle of the cell, or in its left part for the cells the cut-ins draw right of the field's
// middle. Sheet "cutin_09" serves cut-ins 9 and 13.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "game/data/cutin_cell_table.h"
#include "tools/mkdata/archive_pictures.h"

namespace mkdata {
namespace {

constexpr int kSheetSize = 512;

// Whose cut-in a sheet shows: the colour of the character's hair (the cut-in's colour) and of
// the outfit.
struct Character {
  Rgba hair, outfit;
};

// clang-format off
constexpr Character kBoss1  = {{90, 150, 255, 255},  {40, 60, 140, 255}};
constexpr Character kBoss2  = {{120, 220, 255, 255}, {30, 110, 130, 255}};
constexpr Character kBoss3  = {{255, 200, 90, 255},  {130, 90, 30, 255}};
constexpr Character kBoss4  = {{200, 170, 230, 255}, {120, 30, 120, 255}};
constexpr Character kBoss5  = {{120, 255, 140, 255}, {30, 110, 50, 255}};
constexpr Character kBoss6  = {{255, 90, 200, 255},  {110, 30, 90, 255}};
constexpr Character kHero   = {{255, 240, 160, 255}, {50, 70, 120, 255}};
// clang-format on

struct CutInSheet {
  const char* entry;
  Character who;
  std::vector<int> cells;
};

// Cells that the cut-ins draw with their centre right of the field's middle show the figure in
// their left part, which the field shows: the centre of the figure in the cell's pixels.
int FigureCentre(int cell, int width) {
  switch (cell) {
    case 19:
    case 25: return 100;
    case 26: return 85;
    default: return width / 2;
  }
}

enum class Lines { kAcross, kDown, kBurst };

Lines LinesOf(const CutInCell& r) {
  if (r.h > r.w * 5 / 4) return Lines::kDown;
  if (r.w > r.h * 5 / 4) return Lines::kAcross;
  return Lines::kBurst;
}

// The ground: the character's colour, darker towards the cell's long edges, with streaks of
// light along the lines' direction, and soft long edges.
Rgba Ground(const Character& who, Lines lines, int x, int y, int w, int h, uint32_t seed) {
  const Rgba dark = Shade(who.hair, 0.22f), mid = Shade(who.hair, 0.55f);
  const Rgba light = Mix(who.hair, Opaque(255, 255, 255), 0.55f);
  float across = 0.0f, along = 0.0f;  // across the lines, 0 at the middle; along them
  int lane = 0;
  int extent = 0;
  switch (lines) {
    case Lines::kAcross:
      across = std::abs(2.0f * (y + 0.5f) / h - 1.0f);
      along = (x + 0.5f) / w;
      lane = y / 3;
      extent = h;
      break;
    case Lines::kDown:
      across = std::abs(2.0f * (x + 0.5f) / w - 1.0f);
      along = (y + 0.5f) / h;
      lane = x / 3;
      extent = w;
      break;
    case Lines::kBurst: {
      const float u = 2.0f * (x + 0.5f) / w - 1.0f, v = 2.0f * (y + 0.5f) / h - 1.0f;
      across = std::min(1.0f, 0.7f * Length(u, v));
      along = Length(u, v);
      lane = static_cast<int>(AngleTurns(u, v) * 160.0f);
      extent = std::min(w, h);
      break;
    }
  }
  Rgba c = Mix(mid, dark, across * across);
  // A streak: each lane lit over a stretch of its own, brightest at its head.
  const float start = Hash01(static_cast<uint32_t>(lane), 1, seed);
  const float length = 0.25f + 0.6f * Hash01(static_cast<uint32_t>(lane), 2, seed);
  const bool lit = Hash01(static_cast<uint32_t>(lane), 3, seed) < 0.35f;
  float t = along - start;
  if (t < 0.0f) t += 1.0f;
  if (lit && t < length) c = Mix(c, light, 0.25f + 0.75f * (t / length));
  // Soft long edges (none for the bursts, which fill their cell).
  if (lines != Lines::kBurst) {
    const int edge = lines == Lines::kAcross ? std::min(y, h - 1 - y) : std::min(x, w - 1 - x);
    const int soft = std::max(4, extent / 20);
    if (edge < soft) c = Fade(c, (edge + 1.0f) / (soft + 1.0f));
  }
  return c;
}

void PaintCell(zagwriter::Picture* p, const CutInSheet& sheet, int cellIndex, int order) {
  const CutInCell r = CutInCellTableRow(cellIndex);
  Canvas c(p, r.x, r.y, r.w, r.h);
  const Lines lines = LinesOf(r);
  const uint32_t seed = static_cast<uint32_t>(cellIndex * 31 + 7);
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) c.Over(x, y, Ground(sheet.who, lines, x, y, r.w, r.h, seed));
  // The figure: head and shoulders at the portraits' 200 x 256 shape, rising from the cell's
  // bottom edge as a bust does, as tall as the cell allows below a margin, and narrower than
  // the part the field shows.
  // A cell that runs into the next one down ends its figure where that one begins.
  int bottom = r.h;
  for (int other : sheet.cells) {
    const CutInCell o = CutInCellTableRow(other);
    if (other != cellIndex && o.y > r.y && o.y < r.y + r.h && o.x < r.x + r.w && r.x < o.x + o.w)
      bottom = std::min(bottom, o.y - r.y);
  }
  const int margin = std::max(6, r.h / 14);
  int height = bottom - margin;
  int width = height * 200 / 256;
  const int centre = FigureCentre(cellIndex, r.w);
  const int room = 2 * std::min(centre, r.w - centre) - 2 * margin;
  if (width > room) {
    width = room;
    height = width * 256 / 200;
  }
  // A glow behind the figure in the character's colour.
  const float glowX = static_cast<float>(centre), glowY = bottom - height / 2.0f;
  const Rgba glow = Mix(sheet.who.hair, Opaque(255, 255, 255), 0.5f);
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) {
      const float d = Length((x + 0.5f - glowX) / width, (y + 0.5f - glowY) / (0.6f * height));
      if (d < 1.0f) c.Over(x, y, Fade(glow, 0.6f * (1.0f - d)));
    }
  Canvas figure(p, r.x + centre - width / 2, r.y + bottom - height, width, height);
  PaintFigure(&figure, sheet.who.hair, sheet.who.outfit, order);
}

ArchivePicture Sheet(const CutInSheet& sheet) {
  return {sheet.entry, kSheetSize, kSheetSize, kRaw32, [sheet](zagwriter::Picture* p) {
            for (size_t k = 0; k < sheet.cells.size(); ++k)
              PaintCell(p, sheet, sheet.cells[k], static_cast<int>(k) % 4);
          }};
}

}  // namespace

std::vector<ArchivePicture> CutInPictures() {
  // Cells in the order the cut-in's parts first show them; the later of two overlapping
  // cells lies on top.
  // clang-format off
  static const CutInSheet kSheets[] = {
      {"cutin_01", kBoss1, {0, 1}},       {"cutin_03", kBoss4, {10}},
      {"cutin_04", kBoss3, {12, 11, 27}}, {"cutin_05", kBoss5, {13, 14, 17}},
      {"cutin_06", kBoss2, {15, 16}},     {"cutin_07", kBoss6, {18, 19, 32}},
      {"cutin_08", kHero, {20, 21, 22}},  {"cutin_09", kBoss6, {23}},
      {"cutin_10", kHero, {24, 25, 26}},  {"cutin_11", kBoss5, {28, 29}},
      {"cutin_12", kBoss6, {30, 31}},
  };
  // clang-format on
  std::vector<ArchivePicture> pictures;
  for (const CutInSheet& sheet : kSheets) pictures.push_back(Sheet(sheet));
  return pictures;
}

}  // namespace mkdata
