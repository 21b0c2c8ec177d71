// The menus' sheets of "stg3.dat": the formation select's rows and help windows ("formselect",
// "fsel_win") and its side figure ("fsel_kv"), the shop's labels ("usa_menu"), the name grids
// ("name" for entered names, "name2" for the grid to pick from: one character a cell on clear
// ground, the blank cell empty) and the screens' rotating emblems, rings in soft alpha for the
// additive blend.
#include <string>
#include <vector>

#include "game/data/frontend_sheet_layout.h"
#include "tools/mkdata/archive_pictures.h"
#include "tools/mkdata/gothic_text.h"
#include "tools/mkdata/pixel_font.h"
#include "tools/mkdata/sprite_shapes.h"

namespace mkdata {
namespace {

constexpr Rgba kInk = {255, 255, 255, 255};
constexpr Rgba kOutline = {16, 12, 32, 255};
constexpr Rgba kFill = {18, 22, 48, 220};

// The rectangle is in sheet coordinates, the same value the caller lists for CoveringPicture, so a
// new label has to be added both to that list and to the painter.
void Words(zagwriter::Picture* p, const SheetRect& r, const char* words, Rgba border) {
  Canvas c(p, r);
  PaintWordPlate(&c, words, kFill, border, kInk);
}

ArchivePicture FormSelectRows() {
  std::vector<SheetRect> rects = {kFormSelectHeading};
  for (int row = 0; row < kFormSelectRowCount; ++row) rects.push_back(FormSelectRow(row));
  return CoveringPicture("formselect", rects, kPacked32, [](zagwriter::Picture* p) {
    // The index is the row number: two control types, three formations, three slots. Surplus
    // strings would not compile, but missing ones would leave null pointers at the end.
    static const char* const kRows[kFormSelectRowCount] = {
        "Ｃで切り替える操作", "Ａ・Ｓ・Ｄで選ぶ操作", "編成 １",    "編成 ２", "編成 ３",
        "スロット １",        "スロット ２",          "スロット ３"};
    for (int row = 0; row < kFormSelectRowCount; ++row) {
      // The first match wins: blue before kFormSelectFormationRow, yellow before
      // kFormSelectSlotRow, green after. The colours follow these layout constants and not the
      // texts, so the order of kRows has to agree with them.
      const Rgba border = row < kFormSelectFormationRow ? Opaque(120, 220, 255)
                          : row < kFormSelectSlotRow    ? Opaque(255, 210, 90)
                                                        : Opaque(130, 230, 130);
      Words(p, FormSelectRow(row), kRows[row], border);
    }
    Words(p, kFormSelectHeading, "編成の選択", Opaque(200, 160, 255));
  });
}

ArchivePicture FormSelectHelp() {
  std::vector<SheetRect> rects;
  // The leading :: picks the layout's function that takes a level. The plain name would find the
  // sheet function being defined here, which takes no argument, and the call would not compile.
  for (int level = 0; level < kFormSelectLevelCount; ++level)
    rects.push_back(::FormSelectHelp(level));
  return CoveringPicture("fsel_win", rects, kPacked32, [](zagwriter::Picture* p) {
    static const char* const kHelp[kFormSelectLevelCount] = {
        "操作のタイプを選んでください", "使う編成を選んでください",
        "左右でパーツを変えます\n決定で出撃します"};
    for (int level = 0; level < kFormSelectLevelCount; ++level)
      Words(p, ::FormSelectHelp(level), kHelp[level], Opaque(160, 200, 255));
  });
}

ArchivePicture SideFigure() {
  return CoveringPicture("fsel_kv", {kFormSelectSidePicture}, kPacked32, [](zagwriter::Picture* p) {
    // The canvas is set by its own numbers and not by kFormSelectSidePicture, so changing the
    // layout's rectangle does not move the figure.
    Canvas c(p, 56, 0, 400, 512);
    PaintFigure(&c, Opaque(255, 240, 160), Opaque(50, 70, 120), 1);
  });
}

ArchivePicture ShopMenu() {
  const std::vector<SheetRect> rects = {kShopHeading,     kShopPointsLabel, kShopBuyableLabel,
                                        kShopYesButton,   kShopNoButton,    kShopOwnedLabel,
                                        kShopHiddenLabel, kShopHiddenRow,   kShopCursorBar};
  return CoveringPicture("usa_menu", rects, kPacked32, [](zagwriter::Picture* p) {
    Words(p, kShopHeading, "パーツショップ", Opaque(255, 160, 60));
    Words(p, kShopPointsLabel, "所持ポイント", Opaque(255, 210, 90));
    Words(p, kShopBuyableLabel, "購入できます", Opaque(130, 230, 130));
    Words(p, kShopYesButton, "はい", Opaque(130, 230, 130));
    Words(p, kShopNoButton, "いいえ", Opaque(255, 110, 150));
    Words(p, kShopOwnedLabel, "所持済み", Opaque(120, 220, 255));
    Words(p, kShopHiddenLabel, "？？？", Opaque(150, 150, 160));
    Words(p, kShopHiddenRow, "？？？？", Opaque(150, 150, 160));
    // The cursor bar lies additively under a list row: a soft band, no words.
    Canvas bar(p, kShopCursorBar);
    // At the centre, u = v = 0, the strength is 0.25 + 0.75 = 1. The fourth power keeps it nearly
    // level along u (0.95 at u = 0.5), while the square lets it fall sooner along v (0.81 at v =
    // 0.5). At u = v = 1 edge is -1, and the clamp to 0 holds the strength at 0.25 instead of
    // letting it go negative.
    bar.ShadeOver([](float u, float v) {
      const float edge = 1.0f - (u * u * u * u + v * v);
      return Fade(Opaque(255, 200, 120), 0.25f + 0.75f * (edge > 0.0f ? edge : 0.0f));
    });
  });
}

ArchivePicture NameGrid(const char* name, Rgba ink) {
  std::vector<SheetRect> cells;
  for (int cell = 0; cell < kNameCellCount; ++cell) cells.push_back(NameCell(cell));
  return CoveringPicture(name, cells, kPacked32, [ink](zagwriter::Picture* p) {
    for (int cell = 0; cell < kNameCellCount; ++cell) {
      Canvas c(p, NameCell(cell));
      // The centre is the same for each cell because every canvas starts at its own cell. The cell
      // number indexes kNameGridCharacters, so a character sits in the same place on both grids.
      DrawTextCentred(&c, kNameCellWidth / 2, kNameCellHeight / 2,
                      std::string(1, kNameGridCharacters[cell]), 4, 5, ink, kOutline);
    }
  });
}

// Three rings turning against each other's notches, and a star at the centre.
ArchivePicture Emblem(const char* name, Rgba colour) {
  return CoveringPicture(name, {kEmblem}, kPacked32, [colour](zagwriter::Picture* p) {
    Canvas c(p, kEmblem);
    const Rgba soft = Fade(colour, 0.8f);
    // The radii leave clear bands between the shapes: 0.84 to 0.97, 0.6 to 0.68, 0.36 to 0.42, and
    // the star within 0.3. A wider ring would blend over its neighbour and brighten the overlap.
    PaintRing(&c, soft, 0.84f, 0.97f, 24, 0.0f);
    PaintRing(&c, soft, 0.6f, 0.68f, 8, 0.06f);
    PaintRing(&c, Fade(colour, 0.6f), 0.36f, 0.42f, 0, 0.0f);
    PaintStar(&c, Fade(colour, 0.7f), Fade(Opaque(255, 255, 255), 0.7f), 6, 0.12f, 0.3f, 0.0f);
  });
}

}  // namespace

std::vector<ArchivePicture> MenuPictures() {
  return {FormSelectRows(),
          FormSelectHelp(),
          SideFigure(),
          ShopMenu(),
          NameGrid("name", Opaque(255, 255, 255)),
          NameGrid("name2", Opaque(140, 220, 255)),
          Emblem("mozi_form", Opaque(200, 140, 255)),
          Emblem("mozi_usa", Opaque(255, 180, 80)),
          Emblem("mozi_rank", Opaque(90, 200, 255)),
          Emblem("mozi_replay", Opaque(120, 255, 160)),
          Emblem("mozi_result", Opaque(255, 120, 140))};
}

}  // namespace mkdata
