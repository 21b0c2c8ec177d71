// The bounded read of a constant table: the row, or an all-zero row outside the table.
#pragma once

template <typename Row, int N>
constexpr Row BoundedRow(const Row (&rows)[N], int row) {
  return row >= 0 && row < N ? rows[row] : Row{};
}
