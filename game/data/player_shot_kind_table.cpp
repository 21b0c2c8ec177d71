/*
 * Keeps the shot rows in a private constant array and returns them by value; zero rows 0 and 3 to
 * 6 hold places so later kinds keep their index.
 */
#include "game/data/player_shot_kind_table.h"

#include "game/data/table_row.h"

namespace {

// clang-format off
constexpr PlayerShotKind kKinds[kPlayerShotKindCount] = {
    {0, 0, 0, 0, 0.0f},        {0, 160, 47, 23, 10.0f}, {48, 160, 32, 32, 14.0f},
    {0, 0, 0, 0, 0.0f},        {0, 0, 0, 0, 0.0f},      {0, 0, 0, 0, 0.0f},
    {0, 0, 0, 0, 0.0f},        {0, 184, 47, 23, 10.0f}, {80, 160, 40, 40, 16.0f},
    {128, 160, 32, 32, 10.0f}, {176, 160, 48, 48, 16.0f},
};
// clang-format on

}  // namespace

PlayerShotKind PlayerShotKindTableRow(int row) { return BoundedRow(kKinds, row); }
