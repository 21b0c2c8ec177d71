// The pictures over the play field and the front end's sheets in the demo data: the HUD's
// "etc", the panels' "result", the dialogue "window", the formation cells "form", the
// portraits of "stg4.dat" and the cut-in sheets of "stg5.dat". Each loads as the texture the
// game makes, shows every rectangle that is read and is clear elsewhere. Writes a contact
// sheet per archive beside the build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "game/data/cutin_cell_table.h"
#include "game/data/sheet_layout.h"
#include "picture_checks.h"
#include "support/build_folders.h"

namespace {

using mkdatatest::FromSheet;
using mkdatatest::FromXywh;
using mkdatatest::Pixels;
using mkdatatest::ReadPixels;
using mkdatatest::Rect;
using mkdatatest::Sheet;

// The rectangles of "result", each once: where the stage and the front end read the same
// picture, one rectangle.
std::vector<Rect> ResultRects() {
  std::vector<Rect> rects;
  for (const SheetRect& r :
       {kCountdownMarker, kPausePanel, kContinuePanel, kContinueCreditsLine, kYesChoice, kNoChoice,
        kStageResultTitle, kScoreUnit, kChainUnit, kPointsLabel, kRecordTitle, kRankLabel,
        kHighlightBar, kNotRecordedLabel, kSaveQuestionTitle, kSlotChoiceTitle, kReplayNameTitle})
    rects.push_back(FromSheet(r));
  for (const SheetRect& r : kCreditCells) rects.push_back(FromSheet(r));
  for (const SheetRect& r : kTallyLabels) rects.push_back(FromSheet(r));
  for (int place = 0; place < kRankCellCount; ++place) rects.push_back(FromSheet(RankCell(place)));
  return rects;
}

std::vector<Sheet> Stg3Sheets() {
  Sheet misc{"etc", 256, 256, {}, {}};
  for (int id = 0; id < kBossIdCount; ++id) misc.shown.push_back(FromSheet(GaugeBarRow(id)));
  for (const SheetRect& r : {kGaugeFrame, kDialFace, kChainNeedle, kBombNeedle, kDialCover})
    misc.shown.push_back(FromSheet(r));

  // A window of its own for each of speakers 0-9 (left) and 10-19 (right).
  Sheet windows{"window", 512, 2048, {}, {}};
  for (int speaker = 0; speaker < 20; ++speaker)
    windows.shown.push_back(FromSheet(DialogueWindow(speaker)));

  Sheet form{"form", 512, 1024, {}, {}};
  for (int part = 0; part < kFormationPartCells; ++part)
    form.shown.push_back(FromSheet(FormationPartCell(part)));
  return {misc, {"result", 512, 512, ResultRects(), {}}, windows, form};
}

const char* const kPortraits[] = {"face_mi01", "face_yu01", "face_yu02", "face_mm01", "face_tt01",
                                  "face_tt02", "face_cr01", "face_yk01", "face_kv01", "face_kv02"};

std::vector<Sheet> PortraitSheets() {
  std::vector<Sheet> sheets;
  for (const char* name : kPortraits) {
    Sheet sheet{name, 512, 512, {FromSheet(kNamePlate)}, {}};
    for (int cell = 0; cell < 4; ++cell) sheet.shown.push_back(FromSheet(PortraitCell(cell)));
    sheets.push_back(sheet);
  }
  return sheets;
}

// Which sheet each cut-in is shown from and the cells its parts show.
struct CutInUse {
  int cutIn;
  const char* sheet;
  std::vector<int> cells;
};
const std::vector<CutInUse>& CutInUses() {
  // clang-format off
  static const std::vector<CutInUse> uses = {
      {1, "cutin_01", {0, 1}},       {3, "cutin_03", {10}},         {4, "cutin_04", {11, 12, 27}},
      {5, "cutin_05", {13, 14, 17}}, {6, "cutin_06", {15, 16}},     {7, "cutin_07", {18, 19, 32}},
      {8, "cutin_08", {20, 21, 22}}, {9, "cutin_09", {23}},         {10, "cutin_10", {24, 25, 26}},
      {11, "cutin_11", {28, 29}},    {12, "cutin_12", {30, 31}},    {13, "cutin_09", {23}},
  };
  // clang-format on
  return uses;
}

std::vector<Sheet> CutInSheets() {
  std::vector<Sheet> sheets;
  for (const CutInUse& use : CutInUses()) {
    Sheet* sheet = nullptr;
    for (Sheet& s : sheets)
      if (s.name == use.sheet) sheet = &s;
    if (sheet == nullptr) {
      sheets.push_back({use.sheet, 512, 512, {}, {}});
      sheet = &sheets.back();
    }
    for (int cell : use.cells) {
      const CutInCell c = CutInCellTableRow(cell);
      sheet->shown.push_back(FromXywh(c.x, c.y, c.w, c.h));
    }
  }
  return sheets;
}

class OverlayPicturesTest : public mkdatatest::PictureArchiveTest {};

TEST_F(OverlayPicturesTest, EveryRectangleShowsAndTheRestIsClear) {
  StartModules();
  for (const Sheet& sheet : Stg3Sheets())
    mkdatatest::ExpectShownAndClear(Archive("stg3.dat"), sheet);
  for (const Sheet& sheet : PortraitSheets())
    mkdatatest::ExpectShownAndClear(Archive("stg4.dat"), sheet);
  for (const Sheet& sheet : CutInSheets())
    mkdatatest::ExpectShownAndClear(Archive("stg5.dat"), sheet);
}

TEST_F(OverlayPicturesTest, EveryCutInSheetIsInItsArchiveAndNoOther) {
  const std::vector<Sheet> sheets = CutInSheets();
  ASSERT_EQ(sheets.size(), 11u) << "cutin_01 and cutin_03 to cutin_12";
  Pixels p;
  EXPECT_FALSE(ReadPixels(Archive("stg5.dat"), "cutin_02", &p)) << "no cut-in uses it";
  EXPECT_FALSE(ReadPixels(Archive("stg3.dat"), "cutin_01", &p));
  EXPECT_FALSE(ReadPixels(Archive("stg3.dat"), "face_kv01", &p));
}

TEST_F(OverlayPicturesTest, RectanglesOfTheResultSheetDoNotOverlap) {
  const std::vector<Rect> rects = ResultRects();
  for (size_t i = 0; i < rects.size(); ++i)
    for (size_t j = i + 1; j < rects.size(); ++j) {
      const Rect& a = rects[i];
      const Rect& b = rects[j];
      EXPECT_FALSE(a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
          << "(" << a.left << ", " << a.top << ") and (" << b.left << ", " << b.top << ")";
    }
}

// Where the cut-ins draw each cell unscaled: the centres its parts take on the screen, first and
// last (the parts that zoom are left out).
struct CellPlaces {
  int cell;
  std::vector<int> centres;
};
const std::vector<CellPlaces>& CutInCellPlaces() {
  // clang-format off
  static const std::vector<CellPlaces> places = {
      {0, {320}}, {1, {320}}, {10, {300, 340}}, {12, {320}}, {11, {350, 330, 310, 370, 290}},
      {27, {400}}, {13, {320}}, {14, {320, 420}}, {17, {360}}, {16, {320}}, {18, {240}},
      {19, {450}}, {32, {240}}, {20, {320}}, {22, {280, 290, 310}}, {21, {310}}, {23, {320}},
      {24, {240}}, {25, {450, 400}}, {26, {450}}, {28, {320}}, {29, {320}}, {30, {280, 330}},
      {31, {360, 310, 260}},
  };
  // clang-format on
  return places;
}

// Each cell of a cut-in shows a character's figure, and the side panels, drawn over the screen
// outside x 120-520, never hide any of it wherever a cut-in draws the cell. The figure is found by
// its face's features, in a colour nothing else on the sheets uses: the eyes span 70 of the
// figure's 200 pixels, and its shoulders 95 % of them.
TEST_F(OverlayPicturesTest, CutInFacesShowWhereverTheFieldShowsTheirCell) {
  for (const CutInUse& use : CutInUses()) {
    Pixels p;
    ASSERT_TRUE(ReadPixels(Archive("stg5.dat"), use.sheet, &p));
    for (int cell : use.cells) {
      const CutInCell c = CutInCellTableRow(cell);
      int features = 0, left = c.w, right = -1;
      for (int y = c.y; y < c.y + c.h; ++y)
        for (int x = c.x; x < c.x + c.w; ++x) {
          const uint8_t* px = p.at(x, y);
          if (px[2] != 40 || px[1] != 28 || px[0] != 36 || px[3] != 255) continue;
          ++features;
          left = std::min(left, x - c.x);
          right = std::max(right, x - c.x);
        }
      SCOPED_TRACE("cut-in " + std::to_string(use.cutIn) + ", cell " + std::to_string(cell));
      EXPECT_GT(features, 40) << "a face";
      if (features == 0) continue;
      for (const CellPlaces& places : CutInCellPlaces()) {
        if (places.cell != cell) continue;
        const double middle = (left + right) / 2.0;
        const double half = 0.95 * (right - left + 1) * 200.0 / 70.0 / 2.0;
        for (int centre : places.centres) {
          const int cellLeft = centre - c.w / 2;
          EXPECT_GE(cellLeft + middle - half, 120.0) << "at " << centre;
          EXPECT_LE(cellLeft + middle + half, 520.0) << "at " << centre;
        }
      }
    }
  }
}

// Relative luminance of an sRGB colour, channels 0-255.
double Luminance(const double rgb[3]) {
  double sum = 0.0;
  const double weight[3] = {0.2126, 0.7152, 0.0722};
  for (int c = 0; c < 3; ++c) {
    const double v = rgb[c] / 255.0;
    sum += weight[c] * (v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
  }
  return sum;
}

// The dialogue's text is opaque black drawn, like its window, at alpha 200 over the window,
// which lies at alpha 200 over the field. Over a black and over a white field, every pixel of
// the text rows' area of every window keeps a contrast of 4.5:1 or more against the text drawn
// over it. The window's colours are taken as the game loads them (four bits a channel).
TEST_F(OverlayPicturesTest, DialogueTextReadsOverEveryWindow) {
  Pixels p;
  ASSERT_TRUE(ReadPixels(Archive("stg3.dat"), "window", &p));
  ASSERT_EQ(p.height, 2048u);
  constexpr double kDrawn = 200.0 / 255.0;
  for (int speaker = 0; speaker < 20; ++speaker) {
    const SheetRect w = DialogueWindow(speaker);
    double least = 1e9;
    // The rows start at y 30, 47, 64 and 81 of the text texture, 14 pixels high, from x 26.
    for (int y = w.top + 28; y < w.top + 98; ++y)
      for (int x = w.left + 24; x < w.right - 20; ++x)
        for (double field : {0.0, 255.0}) {
          const uint8_t* px = p.at(x, y);
          const double alpha = (px[3] >> 4) * 17 / 255.0 * kDrawn;
          double window[3], text[3];
          for (int c = 0; c < 3; ++c) {
            const double colour = (px[2 - c] >> 4) * 17;
            window[c] = alpha * colour + (1.0 - alpha) * field;
            text[c] = (1.0 - kDrawn) * window[c];
          }
          least = std::min(least, (Luminance(window) + 0.05) / (Luminance(text) + 0.05));
        }
    EXPECT_GE(least, 4.5) << "speaker " << speaker;
  }
}

// The continue panel draws its credits line unscaled with its corner at (250, 215) and the
// credit digit over it at (320, 220)-(380, 260): that place of the line holds no ink, and the
// words stand on either side of it.
TEST_F(OverlayPicturesTest, TheCreditsLineLeavesTheDigitsPlaceFree) {
  Pixels p;
  ASSERT_TRUE(ReadPixels(Archive("stg3.dat"), "result", &p));
  const SheetRect line = kContinueCreditsLine;
  const Rect place{line.left + 70, line.top + 5, line.left + 130, line.top + 45};
  const uint8_t* fill = p.at((place.left + place.right) / 2, (place.top + place.bottom) / 2);
  int inked = 0;
  for (int y = place.top; y < place.bottom; ++y)
    for (int x = place.left; x < place.right; ++x) inked += std::memcmp(p.at(x, y), fill, 4) != 0;
  EXPECT_EQ(inked, 0);
  auto inkBetween = [&](int left, int right) {
    int ink = 0;
    for (int y = place.top; y < place.bottom; ++y)
      for (int x = left; x < right; ++x) ink += p.at(x, y)[0] > 200 && p.at(x, y)[1] > 200;
    return ink;
  };
  EXPECT_GT(inkBetween(line.left, place.left), 0) << "the word before the digit";
  EXPECT_GT(inkBetween(place.right, line.right), 0) << "the word after it";
}

// The continue panel draws its title at (220, 175)-(420, 225) and its credits line from
// (250, 215) on: the rows of the title under the line are clear, so that neither plate hides
// the other's edge.
TEST_F(OverlayPicturesTest, TheContinueTitleStopsAboveTheCreditsLine) {
  Pixels p;
  ASSERT_TRUE(ReadPixels(Archive("stg3.dat"), "result", &p));
  const SheetRect title = kContinuePanel;
  const int hidden = title.top + (215 - 175);
  int opaque = 0, shown = 0;
  for (int y = title.top; y < title.bottom; ++y)
    for (int x = title.left; x < title.right; ++x)
      (y < hidden ? shown : opaque) += p.at(x, y)[3] > 0;
  EXPECT_EQ(opaque, 0);
  EXPECT_GT(shown, (title.right - title.left) * (hidden - title.top) / 2) << "a title shows";
}

// The countdown marker is drawn over the dial, whose needles must still show: most of it is
// see-through, and its word is there.
TEST_F(OverlayPicturesTest, TheCountdownMarkerLetsTheDialShowThrough) {
  Pixels p;
  ASSERT_TRUE(ReadPixels(Archive("stg3.dat"), "result", &p));
  const SheetRect r = kCountdownMarker;
  int seeThrough = 0, ink = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      seeThrough += p.at(x, y)[3] < 128;
      ink += p.at(x, y)[3] == 255 && p.at(x, y)[0] > 200 && p.at(x, y)[1] > 200;
    }
  const int area = (r.right - r.left) * (r.bottom - r.top);
  EXPECT_GT(2 * seeThrough, area);
  EXPECT_GT(ink, area / 20) << "the word";
}

// Two digits differ when their pixels do.
bool SamePixels(const Pixels& p, const Rect& a, const Rect& b) {
  for (int y = 0; y < a.bottom - a.top; ++y)
    if (std::memcmp(p.at(a.left, a.top + y), p.at(b.left, b.top + y), 4 * (a.right - a.left)) != 0)
      return false;
  return true;
}

TEST_F(OverlayPicturesTest, TheTenDigitsOfEachRowDiffer) {
  Pixels item;
  ASSERT_TRUE(ReadPixels(Archive("stg3.dat"), "item", &item));
  for (auto cell : {HudDigitCell, PopupDigitCell})
    for (int a = 0; a < 10; ++a)
      for (int b = a + 1; b < 10; ++b)
        EXPECT_FALSE(SamePixels(item, FromSheet(cell(a)), FromSheet(cell(b)))) << a << " " << b;
}

// The four poses of a portrait differ, and so do the two sheets of one character.
TEST_F(OverlayPicturesTest, PosesAndPortraitSheetsDiffer) {
  Pixels first, second;
  ASSERT_TRUE(ReadPixels(Archive("stg4.dat"), "face_tt01", &first));
  ASSERT_TRUE(ReadPixels(Archive("stg4.dat"), "face_tt02", &second));
  for (int a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b)
      EXPECT_FALSE(SamePixels(first, FromSheet(PortraitCell(a)), FromSheet(PortraitCell(b))))
          << a << " " << b;
  EXPECT_NE(first.bgra, second.bgra);
}

TEST_F(OverlayPicturesTest, WritesAContactSheetPerArchive) {
  std::vector<mkdatatest::Placed> stg3, stg4, stg5;
  for (const Sheet& sheet : Stg3Sheets()) stg3.push_back({sheet.name, false});
  stg3.push_back({"item", false});
  for (const Sheet& sheet : PortraitSheets()) stg4.push_back({sheet.name, false});
  for (const Sheet& sheet : CutInSheets()) stg5.push_back({sheet.name, false});
  const std::string dir = BuildFolder();
  EXPECT_TRUE(mkdatatest::WriteContactSheet(Archive("stg3.dat"), stg3,
                                            dir + "/overlay_pictures_contact_sheet.bmp"));
  EXPECT_TRUE(mkdatatest::WriteContactSheet(Archive("stg4.dat"), stg4,
                                            dir + "/portraits_contact_sheet.bmp"));
  EXPECT_TRUE(mkdatatest::WriteContactSheet(Archive("stg5.dat"), stg5,
                                            dir + "/cutin_sheets_contact_sheet.bmp"));
}

}  // namespace
