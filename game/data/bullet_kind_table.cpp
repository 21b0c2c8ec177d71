/*
 * Keeps the bullet rows as compile-time constants and hands them out by value, so a caller can
 * change its copy without touching the table. The row number is the array index, so rows must keep
 * their order.
 */
#include "game/data/bullet_kind_table.h"

#include "game/data/table_row.h"

namespace {

// clang-format off
constexpr BulletKind kKinds[kBulletKindCount] = {
    {0, 0, 0, 0, 0.0f},     {0, 0, 16, 16, 2.0f},   {16, 0, 16, 16, 2.0f},
    {32, 0, 16, 16, 3.0f},  {48, 0, 16, 16, 3.0f},  {0, 32, 24, 24, 6.0f},
    {24, 32, 24, 24, 6.0f}, {64, 0, 16, 16, 3.0f},  {80, 0, 16, 16, 3.0f},
    {0, 80, 48, 48, 18.0f}, {48, 32, 24, 24, 6.0f}, {72, 32, 24, 24, 3.0f},
    {96, 32, 24, 24, 3.0f}, {48, 80, 48, 48, 5.0f}, {0, 0, 0, 0, 0.0f},
    {0, 0, 0, 0, 0.0f},     {0, 0, 0, 0, 0.0f},     {0, 0, 0, 0, 0.0f},
    {0, 0, 0, 0, 0.0f},     {0, 0, 0, 0, 0.0f},     {0, 0, 0, 0, 0.0f},
    {0, 0, 1, 1, 8.0f},     {0, 0, 1, 1, 3.0f},
};
// clang-format on

}  // namespace

// Kinds 14 to 20 hold all-zero rows, so they look the same to a caller as an index out of range.
BulletKind BulletKindTableRow(int row) { return BoundedRow(kKinds, row); }
