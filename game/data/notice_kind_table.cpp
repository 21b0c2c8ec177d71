/*
 * Keeps the notice rows in a private constant array and returns them by value; rows 6 and 7 are
 * spelled out as zeros so that kind 8 keeps its index.
 */
#include "game/data/notice_kind_table.h"

#include "game/data/table_row.h"

namespace {

// clang-format off
constexpr NoticeKind kKinds[kNoticeKindCount] = {
    {0.0f, 0.0f, 100.0f, 100.0f, 0},   {100.0f, 0.0f, 100.0f, 100.0f, 1},
    {200.0f, 0.0f, 100.0f, 100.0f, 0}, {300.0f, 0.0f, 100.0f, 100.0f, 1},
    {400.0f, 0.0f, 100.0f, 100.0f, 1}, {0.0f, 100.0f, 100.0f, 100.0f, 0},
    {0.0f, 0.0f, 0.0f, 0.0f, 0},       {0.0f, 0.0f, 0.0f, 0.0f, 0},
    {0.0f, 200.0f, 150.0f, 150.0f, 0},
};
// clang-format on

}  // namespace

NoticeKind NoticeKindTableRow(int row) { return BoundedRow(kKinds, row); }
