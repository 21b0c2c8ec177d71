// "item" (the small and large item, the score popups' digits, the HUD's digits, labels and
// life icon, whose digits the front end's screens read too), "speech" (a captioned badge
// for every notice kind) and "msg" (ten 256 x 50 label rows, shared by the stage banner and
// the front end's stage lists). Text comes from the built-in pixel font.
#include <string>
#include <utility>

#include "game/data/notice_kind_table.h"
#include "game/data/sheet_layout.h"
#include "tools/mkdata/archive_pictures.h"
#include "tools/mkdata/pixel_font.h"
#include "tools/mkdata/sprite_shapes.h"

namespace mkdata {
namespace {

constexpr Rgba kInkOutline = {16, 12, 32, 255};

ArchivePicture Items() {
  return {
      "item", 256, 256, kPacked32, [](zagwriter::Picture* p) {
        Canvas small(p, kItemSmallCell);
        PaintDiamond(&small, Opaque(60, 170, 255), Opaque(200, 240, 255));
        // The centre is written as fixed numbers, so it has to change with the size of
        // kItemSmallCell.
        DrawTextCentred(&small, 40, 40, "P", 4, 4, Opaque(255, 255, 255), kInkOutline);
        Canvas large(p, kItemLargeCell);
        PaintOrb(&large, Opaque(230, 140, 20), Opaque(255, 250, 190), 0.92f);
        // The star goes on after the orb, because it lies over the orb's face.
        PaintStar(&large, Opaque(255, 255, 170), Opaque(255, 255, 255), 5, 0.22f, 0.55f, 0.75f);
        // The popups' digits in gold, the HUD's in white.
        for (auto [top, ink] : {std::pair{kPopupDigitTop, Opaque(255, 240, 120)},
                                std::pair{kHudDigitTop, Opaque(255, 255, 255)}})
          for (int d = 0; d < 10; ++d) {
            // The digit is also its cell's index, so both rows keep the order 0 to 9 and differ
            // only in their top and ink.
            Canvas digit(p, DigitCell(top, d));
            DrawTextCentred(&digit, kDigitWidth / 2, kDigitHeight / 2,
                            std::string(1, static_cast<char>('0' + d)), 3, 5, ink, kInkOutline);
          }
        const Rgba border = Opaque(110, 190, 255);
        const Rgba fill = {18, 22, 48, 200};
        for (auto [rect, text] : {std::pair{kScoreLabel, "SCORE"}, std::pair{kChainLabel, "CHAIN"},
                                  std::pair{kLivesLabel, "LIVES"}}) {
          Canvas label(p, rect);
          PaintLabelPlate(&label, text, fill, border, Opaque(255, 255, 255));
        }
        Canvas life(p, kLifeIcon);
        PaintCraft(&life, Opaque(200, 210, 230), Opaque(90, 150, 255), Opaque(255, 90, 90));
      }};
}

// Captions for one badge. kind selects the row of the notice table that gives the badge's place
// and size. line2 is an empty string, not null, when there is one caption, since its first
// character is read.
struct Notice {
  int kind;
  const char* line1;
  const char* line2;
  Rgba border;
};

ArchivePicture Notices() {
  return {
      "speech", 512, 512, kPacked32, [](zagwriter::Picture* p) {
        // clang-format off
        const Notice notices[] = {
            {0, "OPTION", "+2", Opaque(80, 220, 255)},    {1, "MISS", "", Opaque(255, 80, 80)},
            {2, "EXTEND", "1UP", Opaque(120, 255, 120)},  {3, "LAST", "MISS", Opaque(255, 40, 40)},
            {4, "GUARD", "", Opaque(255, 220, 80)},       {5, "BOMB", "!", Opaque(255, 150, 40)},
            {8, "BREAK", "BONUS", Opaque(255, 120, 255)},
        };
        // clang-format on
        for (const Notice& n : notices) {
          // The rectangle comes from the notice table, so the badge is painted where that table's
          // row points. Its values are cut to whole pixels.
          const NoticeKind k = NoticeKindTableRow(n.kind);
          Canvas c(p, static_cast<int>(k.srcX), static_cast<int>(k.srcY), static_cast<int>(k.w),
                   static_cast<int>(k.h));
          // A speech badge: a rounded plate with a tail at its lower left.
          const int tail = c.height() / 5;
          // The plate is placed in sheet coordinates, while c below works in the cell's own. In a
          // cell 50 high the tail is 10 and the plate 36, covering rows 2 to 37.
          Canvas plate(p, static_cast<int>(k.srcX) + 2, static_cast<int>(k.srcY) + 2, c.width() - 4,
                       c.height() - 4 - tail);
          PaintPlate(&plate, Rgba{20, 20, 48, 200}, n.border, 3);
          // Each row is one pixel shorter than the one above, with a straight left edge. In that
          // 50-high cell the tail fills rows 38 to 47, starting directly under the plate.
          for (int y = 0; y < tail; ++y)
            for (int x = tail / 2; x < tail / 2 + tail - y; ++x)
              c.Put(x, c.height() - 2 - tail + y, n.border);
          const int scale = c.width() >= 150 ? 4 : 2;
          // The captions are centred on the part above the tail: (50 - 10) / 2 = 20, the middle of
          // that plate.
          const int mid = (c.height() - tail) / 2;
          const bool two = n.line2[0] != '\0';
          // A single caption is drawn at double height to fill the space of two.
          const int scaleY = two ? scale : 2 * scale;
          // Half the distance between the two captions' centres. They end up one glyph height plus
          // 2 * scale apart, which leaves a gap of 8 pixels at scale 4 and 4 pixels at scale 2.
          const int offset = two ? kGlyphHeight * scaleY / 2 + scale : 0;
          DrawTextCentred(&c, c.width() / 2, mid - offset, n.line1, scale, scaleY,
                          Opaque(255, 255, 255), kInkOutline);
          if (two)
            DrawTextCentred(&c, c.width() / 2, mid + offset, n.line2, scale, scaleY, n.border,
                            kInkOutline);
        }
      }};
}

// The row number is what ties a label to its use: "STAGE 1" to "STAGE 6" sit in rows 1 to 6. The
// texts and border colours are parallel arrays, so a new or moved row must be changed in both, and
// a larger kBannerRowCount needs a text for each added row, or its pointer is null.
ArchivePicture Labels() {
  return {"msg", 256, 512, kPacked32, [](zagwriter::Picture* p) {
            static const char* const kLabels[kBannerRowCount] = {
                "ALL STAGES", "STAGE 1", "STAGE 2",   "STAGE 3", "STAGE 4",
                "STAGE 5",    "STAGE 6", "ALL CLEAR", "WARNING", "STAGE CLEAR"};
            static const Rgba kBorders[kBannerRowCount] = {
                Opaque(200, 200, 255), Opaque(90, 150, 255),  Opaque(120, 220, 255),
                Opaque(255, 200, 90),  Opaque(160, 160, 160), Opaque(120, 255, 140),
                Opaque(255, 90, 200),  Opaque(255, 240, 160), Opaque(255, 60, 60),
                Opaque(255, 255, 255)};
            for (int row = 0; row < kBannerRowCount; ++row) {
              const SheetRect r = BannerRow(row);
              // The plate is 4 pixels shorter than the row at the top and at the bottom, so two
              // adjoining rows have 8 clear pixels between their plates. A 50-pixel row gets a
              // 42-pixel plate.
              Canvas band(p, r.left, r.top + 4, r.right - r.left, r.bottom - r.top - 8);
              PaintPlate(&band, Rgba{16, 16, 40, 170}, kBorders[row], 2);
              // The text uses the whole row as its canvas, so that the banner's half width and
              // half height are its centre; the plate has the same middle, 4 + 42 / 2 = 25.
              Canvas c(p, r);
              DrawTextCentred(&c, kBannerWidth / 2, kBannerHeight / 2, kLabels[row], 3, 4,
                              Opaque(255, 255, 255), kInkOutline);
            }
          }};
}

}  // namespace

std::vector<ArchivePicture> ItemAndLabelPictures() { return {Items(), Notices(), Labels()}; }

}  // namespace mkdata
