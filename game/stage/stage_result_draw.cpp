// The stage result after a boss: four rows sliding in one after another (each row's alpha is
// also its offset to the right), and the title swelling above them.
#include "game/core/game_math.h"
#include "game/pools/player.h"
#include "game/pools/stage_clocks.h"
#include "game/stage/draw_conventions.h"
#include "game/stage/hud_draw.h"
#include "game/stage/hud_shared.h"
#include "game/stage/stage_pictures.h"
#include "game/stage/stage_state.h"

namespace {

// The fixed heights of one row; the horizontal places follow from the row's alpha r. In rows 0-2
// the label spans r - 75 to r + 105, so it is 180 pixels wide.
struct TallyRow {
  LONG labelTop, labelBottom, labelRightFromR;
  LONG digitTop, digitBottom;  // rows 0-2
  LONG unitTop;
  SheetRect unit;
};
// The last row has no digit heights because DrawTotalDigits places its digits about kTotalCentreY.
constexpr TallyRow kRows[4] = {
    {90, 120, 105, 120, 160, 120, kScoreUnit},
    {170, 200, 105, 200, 240, 200, kChainUnit},
    {250, 280, 105, 280, 320, 280, kScoreUnit},
    {350, 390, 165, 0, 0, 390, kScoreUnit},
};
constexpr int32_t kTotalRow = 3;
constexpr int32_t kTallyPlaces = 11;
constexpr int32_t kTallyDigitWidth = 20;
constexpr int32_t kTotalCentreY = 410;

void DrawResultPicture(const SheetRect& source, const RECT& destination, uint32_t colour) {
  DrawUnturned(StagePictures.result, destination, SheetSource(source), colour, kVornBlendNormal);
}

// Rows 0-2: right-aligned in eleven places of 20 pixels.
void DrawTallyDigits(const TallyRow& row, int32_t value, int32_t r, uint32_t colour) {
  const int32_t n = CountDigits(value);
  // At r = 255 a value of 4 digits starts at 180 + 7 * 20 = 320 and ends at 400, which is r + 145,
  // where the unit begins.
  LONG x = (r - 75) + (kTallyPlaces - n) * kTallyDigitWidth;
  for (int32_t i = n; i >= 1; --i, x += kTallyDigitWidth)
    DrawTurned(StagePictures.item, {x, row.digitTop, x + kTallyDigitWidth, row.digitBottom},
               HudDigitSource(GetDigit(value, i)), 0, colour, kVornBlendNormal);
}

// The total: full-size digits rippling about row 410.
void DrawTotalDigits(int32_t value, int32_t r) {
  const int32_t n = CountDigits(value);
  // The offsets add up to r + 145, so after n digits x arrives at the edge where the unit begins,
  // as in the smaller rows.
  int32_t x = (r - 75) - kDigitWidth * n + 220;
  // Each place is 45 further along the wave than the one to its right, which makes the digits
  // ripple.
  for (int32_t i = n; i >= 1; --i, x += kDigitWidth)
    DrawWavingDigit(GetDigit(value, i), x, kTotalCentreY, WaveAngle + 45 * i,
                    static_cast<uint32_t>(r));
}

}  // namespace

void DrawStageResult() {
  const PlayerStateData& p = PlayerState;
  // The score does not contain the stage bonus until FinishStage adds it, so the total is summed
  // here for display.
  const int32_t values[4] = {static_cast<int32_t>(p.score), static_cast<int32_t>(p.maxChain),
                             static_cast<int32_t>(p.stageBonus),
                             static_cast<int32_t>(p.score + p.stageBonus)};
  for (int32_t k = 0; k < 4; ++k) {
    const int32_t r = StageResultPanel.alpha[k];
    // UpdateStageResult adds 5 a frame, so a row starting at -250 would first appear on the 51st
    // frame; lower starting values make later rows.
    if (r <= 0) continue;
    const TallyRow& row = kRows[k];
    const uint32_t colour = WhiteWithAlpha(static_cast<uint32_t>(r));
    DrawResultPicture(kTallyLabels[k],
                      {r - 75, row.labelTop, r + row.labelRightFromR, row.labelBottom}, colour);
    if (k == kTotalRow)
      DrawTotalDigits(values[k], r);
    else
      DrawTallyDigits(row, values[k], r, colour);
    DrawResultPicture(row.unit, {r + 145, row.unitTop, r + 245, row.unitTop + 50}, colour);
  }
  // The title ignores the alphas of the rows: it is opaque throughout and swells about the fixed
  // centre (320, 60).
  const float w = Swell(300.0f, WaveAngle);
  const float h = Swell(50.0f, WaveAngle);
  DrawResultPicture(kStageResultTitle, CentredRect(320.0f, 60.0f, w, h), WhiteWithAlpha(255));
}
