/*
 * Draws the items, the notices in two layers and the score popups by walking their pools and
 * skipping inactive slots. Nothing here changes the pools: sizes and alphas are worked out from
 * the frame counts and positions that the update passes leave.
 */
#include <cmath>

#include "game/core/game_math.h"
#include "game/pools/items.h"
#include "game/stage/draw_conventions.h"
#include "game/stage/field_draw.h"
#include "game/stage/stage_pictures.h"

namespace {

// The notices of one layer: full for 30 frames, then fading; swelling over their first 10.
void DrawNoticeLayer(uint8_t layer) {
  for (const Notice& n : Notices) {
    if (n.active != 1) continue;
    const NoticeKind& row = NoticeKindRow(n.kind);
    if (row.layer != layer) continue;
    const int32_t t = n.t;
    uint32_t alpha = 255;
    if (t > 30)
      alpha =
          static_cast<uint32_t>(CutToWhole((1.0f - static_cast<float>(t - 20) * 0.1f) * 255.0f));
    float height = row.h;
    // The sine runs from 0 through 180 degrees, so the height peaks at 1.5 times at t = 5 and is
    // back to normal when the swell stops at t = 10.
    if (t < 10) height = row.h * (1.0f + 0.5f * std::sin(DegToRad(18 * t)));
    const float left = n.x - row.w * 0.5f;
    const float top = n.y - height * 0.5f;
    DrawTurned(StagePictures.speech, CutRect(left, top, left + row.w, top + height),
               CutRect(row.srcX, row.srcY, row.srcX + row.w, row.srcY + row.h), 0,
               WhiteWithAlpha(alpha), kVornBlendNormal);
  }
}

}  // namespace

void DrawItems() {
  for (const Item& it : Items) {
    if (it.active != 1) continue;
    RECT source;
    double base;
    // Kinds 1 and 2 share one picture and differ only in size; a kind outside 1 to 3 is not drawn.
    if (it.kind == 1) {
      source = CellRect(0, 0, 80, 80);
      base = 36.0;
    } else if (it.kind == 2) {
      source = CellRect(0, 0, 80, 80);
      base = 24.0;
    } else if (it.kind == 3) {
      source = CellRect(80, 0, 80, 80);
      base = 24.0;
    } else {
      continue;
    }
    const double s = std::sin(static_cast<double>(DegToRad(it.frame)));
    // The size swings by a third of the base: 24 to 48 for base 36, 16 to 32 for base 24.
    const float size = static_cast<float>(base + s * base / 3.0);
    DrawTurned(StagePictures.item, CentredRect(it.x, it.y, size, size), source, 0,
               WhiteWithAlpha(it.state == kItemHoming ? 96 : 255), kVornBlendNormal);
  }
}

void DrawNotices() { DrawNoticeLayer(0); }
void DrawNoticesTop() { DrawNoticeLayer(1); }

// Each popup's number, units last from the right, centred on the popup; it grows and fades as
// the popup ages.
void DrawScorePopups() {
  for (const ScorePopup& p : ScorePopups) {
    if (p.active != 1 || p.kind != 1) continue;
    // UpdateScorePopups retires a popup once t passes 99, which keeps u below 1 and the alpha from
    // going negative. At t = 50 a digit is about 14.5 by 30 at half alpha.
    const float u = static_cast<float>(p.t) * 0.01f;
    const float w = 15.0f * u + 7.0f;
    const float h = 30.0f * u + 15.0f;
    const uint32_t alpha = static_cast<uint32_t>(CutToWhole((1.0f - u) * 255.0f));
    const int32_t n = CountDigits(p.value);
    const float top = p.y - h * 0.5f;
    for (int32_t j = 0; j < n; ++j) {
      const int32_t d = GetDigit(p.value, j + 1);
      // With three digits of width 10, the units are centred 10 right of the popup, the tens on it
      // and the hundreds 10 left.
      const float left =
          p.x + static_cast<float>(n - 1) * w * 0.5f - static_cast<float>(j) * w - w * 0.5f;
      DrawTurned(StagePictures.item, CutRect(left, top, left + w, top + h),
                 CellRect(25 * d, 80, 25, 50), 0, WhiteWithAlpha(alpha), kVornBlendNormal);
    }
  }
}
