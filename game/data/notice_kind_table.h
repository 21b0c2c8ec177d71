// The notice kinds: each notice's picture on the sheet "speech" and the layer that selects
// its draw pass (0: the lower notice pass, 1: the upper one).
#pragma once

#include <cstdint>

struct NoticeKind {
  float srcX, srcY, w, h;
  uint8_t layer;
};

constexpr int kNoticeKindCount = 9;

// The row, or all zero outside 0..8 and for kinds without a row (6 and 7).
NoticeKind NoticeKindTableRow(int row);
