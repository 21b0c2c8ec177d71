// The pictures over the play field and the front end's sheets in the demo data: the HUD's
// "etc", the panels' "result", the dialogue "window", the formation cells "form", the
// portraits of "stg4.dat" and the cut-in sheets of "stg5.dat". Each loads as the texture the
// game makes, shows every rectangle that is read and is clear elsewhere. Writes a contact
// sheet per archive beside the build.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/data/cutin_cell_table.h"
#include "game/data/sheet_layout.h"
#include "picture_checks.h"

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

  Sheet windows{"window", 512, 1024, {}, {}};
  for (int speaker : {0, 1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 15})
    windows.shown.push_back(FromSheet(DialogueWindow(speaker)));

  Sheet form{"form", 512, 1024, {}, {}};
  for (int part = 0; part < kFormationPartCount; ++part)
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
  const std::string dir = HALVORINTH_BINARY_DIR;
  EXPECT_TRUE(mkdatatest::WriteContactSheet(Archive("stg3.dat"), stg3,
                                            dir + "/overlay_pictures_contact_sheet.bmp"));
  EXPECT_TRUE(mkdatatest::WriteContactSheet(Archive("stg4.dat"), stg4,
                                            dir + "/portraits_contact_sheet.bmp"));
  EXPECT_TRUE(mkdatatest::WriteContactSheet(Archive("stg5.dat"), stg5,
                                            dir + "/cutin_sheets_contact_sheet.bmp"));
}

}  // namespace
