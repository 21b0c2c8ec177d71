// The cut-in sheets: each holds the cells its cut-ins show, painted as framed panels of
// placeholder art (speed lines round a burst, a caption naming the cut-in and the cell).
// Sheet "cutin_09" serves cut-ins 9 and 13.
#include <string>
#include <vector>

#include "game/data/cutin_cell_table.h"
#include "tools/mkdata/archive_pictures.h"
#include "tools/mkdata/pixel_font.h"
#include "tools/mkdata/sprite_shapes.h"

namespace mkdata {
namespace {

constexpr int kSheetSize = 512;

struct CutInSheet {
  const char* entry;
  int cutIns[2];  // 0: none
  std::vector<int> cells;
};

void PaintPanel(zagwriter::Picture* p, const CutInSheet& sheet, int cell) {
  const int cutIn = sheet.cutIns[0];
  const CutInCell r = CutInCellTableRow(cell);
  Canvas c(p, r.x, r.y, r.w, r.h);
  const float hue = static_cast<float>(cell) / 11.0f;
  const Rgba light = Opaque(static_cast<uint8_t>(170 + 85 * CosineTurns(hue)),
                            static_cast<uint8_t>(170 + 85 * CosineTurns(hue + 0.33f)),
                            static_cast<uint8_t>(170 + 85 * CosineTurns(hue + 0.67f)));
  const Rgba dark = Shade(light, 0.25f);
  const uint32_t seed = static_cast<uint32_t>(cutIn * 64 + cell);
  const float focusU = 0.6f * (Hash01(1, 2, seed) - 0.5f);
  const float focusV = 0.6f * (Hash01(3, 4, seed) - 0.5f);
  c.ShadeOver([=](float u, float v) {
    const float du = u - focusU, dv = v - focusV;
    const float turn = AngleTurns(du, dv) * 48.0f;
    const int ray = static_cast<int>(turn);
    const bool lit = Hash01(static_cast<uint32_t>(ray), 7, seed) > 0.5f;
    const float d = Length(du, dv);
    const float burst = d < 0.25f ? 1.0f : (lit ? 0.75f - 0.3f * d : 0.15f);
    return Mix(dark, light, burst);
  });
  // The frame, and the caption in its lower left.
  const Rgba edge = Opaque(250, 250, 255);
  c.Fill(0, 0, c.width(), 4, edge);
  c.Fill(0, c.height() - 4, c.width(), 4, edge);
  c.Fill(0, 0, 4, c.height(), edge);
  c.Fill(c.width() - 4, 0, 4, c.height(), edge);
  std::string caption = "CUT-IN " + std::to_string(cutIn);
  if (sheet.cutIns[1] != 0) caption += "/" + std::to_string(sheet.cutIns[1]);
  caption += " CELL " + std::to_string(cell);
  const int scale = TextWidth(caption, 2) + 24 <= c.width() ? 2 : 1;
  DrawText(&c, 12, c.height() - 12 - scale * kGlyphHeight, caption, scale, scale,
           Opaque(255, 255, 255), Rgba{16, 12, 32, 255});
}

ArchivePicture Sheet(const CutInSheet& sheet) {
  return {sheet.entry, kSheetSize, kSheetSize, kRaw32, [sheet](zagwriter::Picture* p) {
            for (int cell : sheet.cells) PaintPanel(p, sheet, cell);
          }};
}

}  // namespace

std::vector<ArchivePicture> CutInPictures() {
  // Cells in the order the cut-in's parts first show them; the later of two overlapping
  // cells lies on top.
  // clang-format off
  static const CutInSheet kSheets[] = {
      {"cutin_01", {1, 0}, {0, 1}},      {"cutin_03", {3, 0}, {10}},
      {"cutin_04", {4, 0}, {12, 11, 27}}, {"cutin_05", {5, 0}, {13, 14, 17}},
      {"cutin_06", {6, 0}, {15, 16}},    {"cutin_07", {7, 0}, {18, 19, 32}},
      {"cutin_08", {8, 0}, {20, 21, 22}}, {"cutin_09", {9, 13}, {23}},
      {"cutin_10", {10, 0}, {24, 25, 26}}, {"cutin_11", {11, 0}, {28, 29}},
      {"cutin_12", {12, 0}, {30, 31}},
  };
  // clang-format on
  std::vector<ArchivePicture> pictures;
  for (const CutInSheet& sheet : kSheets) pictures.push_back(Sheet(sheet));
  return pictures;
}

}  // namespace mkdata
