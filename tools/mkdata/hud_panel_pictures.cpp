// What lies over the play field: "etc" (the boss gauge bars and frame, the dial and its
// needles), "result" (the pause and continue panels, the stage tally and the result screens'
// labels), "window" (the dialogue windows) and "form" (the formation parts' name cells). Every
// rectangle comes from the sheet layout; the rest of each sheet stays clear.
#include <string>

#include "game/data/sheet_layout.h"
#include "tools/mkdata/archive_pictures.h"
#include "tools/mkdata/pixel_font.h"
#include "tools/mkdata/sprite_shapes.h"

namespace mkdata {
namespace {

constexpr Rgba kInk = {255, 255, 255, 255};
constexpr Rgba kOutline = {16, 12, 32, 255};
constexpr Rgba kPanelFill = {18, 22, 48, 220};
// Where the continue panel draws the credit digit over its credits line, in the sheet's pixels:
// the line is drawn unscaled with its corner at (250, 215), the digit to (320, 220)-(380, 260).
constexpr SheetRect kCreditDigitPlace = {370, 405, 430, 445};
// The panel draws its title from (220, 175) and the credits line over the title's last ten
// rows: the title's plate keeps to the rows above them, with a gap of two.
constexpr SheetRect kContinueTitlePlate = {kContinuePanel.left, kContinuePanel.top,
                                           kContinuePanel.right, kContinuePanel.bottom - 12};

void Label(zagwriter::Picture* p, const SheetRect& r, const std::string& text, Rgba border) {
  Canvas c(p, r);
  PaintLabelPlate(&c, text, kPanelFill, border, kInk);
}

// A needle lying along the cell: its hub at the left, its point at the right.
void PaintNeedle(Canvas* c, Rgba colour) {
  const int w = c->width(), h = c->height();
  for (int x = 0; x < w; ++x) {
    const float half = (h / 2 - 2) * (1.0f - static_cast<float>(x) / w) + 1.0f;
    for (int y = 0; y < h; ++y) {
      const float d = y + 0.5f - h / 2.0f;
      if (d * d <= half * half) c->Put(x, y, d * d <= 1.0f ? Mix(colour, kInk, 0.6f) : colour);
    }
  }
}

// The continue panel's credits line: the word at its left and "LEFT" at its right, and the
// place between them, where the panel draws the credit digit, kept free of ink.
void CreditsLine(zagwriter::Picture* p, Rgba border) {
  Canvas c(p, kContinueCreditsLine);
  PaintPlate(&c, kPanelFill, border, 3);
  const int digitLeft = kCreditDigitPlace.left - kContinueCreditsLine.left;
  const int digitRight = kCreditDigitPlace.right - kContinueCreditsLine.left;
  DrawTextCentred(&c, digitLeft / 2, c.height() / 2, "CREDITS", 1, 2, kInk, kOutline);
  DrawTextCentred(&c, (digitRight + c.width()) / 2, c.height() / 2, "LEFT", 1, 2, kInk, kOutline);
}

ArchivePicture Misc() {
  return {"etc", 256, 256, kRaw32, [](zagwriter::Picture* p) {
            for (int id = 0; id < kBossIdCount; ++id) {
              Canvas bar(p, GaugeBarRow(id));
              const Rgba hue = Hue(id, kBossIdCount);
              for (int x = 0; x < bar.width(); ++x)
                for (int y = 0; y < bar.height(); ++y) {
                  const float light = y == 1 ? 1.3f : (y >= bar.height() - 2 ? 0.6f : 1.0f);
                  bar.Put(x, y, Shade(Mix(Shade(hue, 0.45f), hue, float(x) / bar.width()), light));
                }
              DrawText(&bar, 3, 2, std::to_string(id), 1, 1, kInk, kOutline);
            }
            Canvas frame(p, kGaugeFrame);
            PaintPlate(&frame, Rgba{0, 0, 0, 90}, Opaque(230, 230, 240), 3);

            Canvas face(p, kDialFace);
            face.ShadeOver([](float u, float v) {
              const float d = Length(u, v);
              if (d > 0.98f) return Rgba{};
              if (d > 0.9f) return Opaque(200, 200, 220);
              // Ticks every twelfth of a turn on the lower half, which the needles sweep.
              const float turn = AngleTurns(u, v) * 12.0f;
              const float off = turn - static_cast<float>(static_cast<int>(turn + 0.5f));
              if (d > 0.72f && v >= 0.0f && off * off < 0.01f) return Opaque(255, 230, 120);
              return Mix(Rgba{30, 40, 80, 230}, Rgba{60, 80, 140, 230}, 1.0f - d);
            });
            Canvas chain(p, kChainNeedle);
            PaintNeedle(&chain, Opaque(255, 90, 70));
            Canvas bomb(p, kBombNeedle);
            PaintNeedle(&bomb, Opaque(80, 220, 255));
            // The cover lies over the needles: a rim and a hub, clear between them.
            Canvas cover(p, kDialCover);
            cover.ShadeOver([](float u, float v) {
              const float d = Length(u, v);
              if (d > 0.98f) return Rgba{};
              if (d > 0.86f) return Mix(Opaque(120, 120, 140), Opaque(250, 250, 255), 0.5f - v / 2);
              if (d < 0.12f) return Opaque(220, 220, 230);
              return Rgba{};
            });
          }};
}

ArchivePicture Result() {
  return {"result", 512, 512, kRaw32, [](zagwriter::Picture* p) {
            const Rgba gold = Opaque(255, 210, 90), sky = Opaque(110, 190, 255),
                       rose = Opaque(255, 110, 150), leaf = Opaque(130, 230, 130);
            Label(p, kStageResultTitle, "STAGE RESULT", gold);
            static const char* const kTally[4] = {"SCORE", "MAX CHAIN", "STAGE BONUS", "TOTAL"};
            for (int row = 0; row < 4; ++row) Label(p, kTallyLabels[row], kTally[row], sky);
            Label(p, kScoreUnit, "PTS", sky);
            Label(p, kChainUnit, "HITS", sky);
            Label(p, kRecordTitle, "YOUR RECORD", gold);
            Label(p, kRankLabel, "RANK IN", gold);
            static const char* const kPlaces[kRankCellCount] = {"1ST", "2ND", "3RD", "4TH", "5TH"};
            for (int place = 0; place < kRankCellCount; ++place)
              Label(p, RankCell(place), kPlaces[place], gold);
            Label(p, kSaveQuestionTitle, "SAVE REPLAY?", leaf);
            Label(p, kSlotChoiceTitle, "CHOOSE A SLOT", leaf);
            Label(p, kReplayNameTitle, "NAME THE REPLAY", leaf);
            Label(p, kPointsLabel, "POINTS", sky);
            Label(p, kNotRecordedLabel, "NO RECORD", Opaque(150, 150, 160));
            Label(p, kYesChoice, "YES", leaf);
            Label(p, kNoChoice, "NO", rose);
            Label(p, kPausePanel, "PAUSE: QUIT?", rose);
            Label(p, kContinueTitlePlate, "CONTINUE?", rose);
            CreditsLine(p, rose);
            for (int k = 0; k < 3; ++k) Label(p, kCreditCells[k], std::to_string(k + 1), gold);
            // The marker lies over the dial while an event counts down: a see-through plate,
            // so that the needles still show under it.
            Canvas marker(p, kCountdownMarker);
            PaintLabelPlate(&marker, "HURRY", Rgba{60, 10, 10, 80}, Opaque(255, 80, 60), kInk);
            // The highlight bar is drawn additively over a row: a soft band, no text.
            Canvas bar(p, kHighlightBar);
            bar.ShadeOver([](float u, float v) {
              const float edge = 1.0f - (u * u * u * u + v * v);
              return Fade(Opaque(120, 200, 255), 0.25f + 0.75f * (edge > 0.0f ? edge : 0.0f));
            });
          }};
}

// The dialogue windows of speakers 0-9 (the left column) and 10-19 (the right one): light
// plates, so that the black text drawn over them reads, each framed in a colour of its own.
ArchivePicture Windows() {
  return {"window", 512, 2048, kRaw32, [](zagwriter::Picture* p) {
            for (int side = 0; side < 2; ++side)
              for (int k = 0; k < 10; ++k) {
                const int speaker = 10 * side + k;
                Canvas c(p, DialogueWindow(speaker));
                const Rgba hue = Hue(k * 3 + side * 5, 20);
                PaintPlate(&c, Mix(Opaque(250, 250, 252), hue, 0.12f), Shade(hue, 0.7f), 4);
                // A lighter band under the frame's top edge, above the first text row.
                for (int y = 5; y < 12; ++y)
                  for (int x = 8; x < c.width() - 8; ++x)
                    c.Put(x, y, Mix(Opaque(255, 255, 255), hue, 0.35f - 0.03f * (y - 5)));
              }
          }};
}

ArchivePicture Formation() {
  return {"form", 512, 1024, kRaw32, [](zagwriter::Picture* p) {
            for (int part = 0; part < kFormationPartCells; ++part) {
              const std::string number = (part < 9 ? "0" : "") + std::to_string(part + 1);
              Label(p, FormationPartCell(part), "PART " + number, Hue(part / 2, 15));
            }
          }};
}

}  // namespace

std::vector<ArchivePicture> HudAndPanelPictures() {
  return {Misc(), Result(), Windows(), Formation()};
}

}  // namespace mkdata
