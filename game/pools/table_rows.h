// The one way the game's kind and cell tables are read: the row, or a row of zeros outside the
// table, so that a stray kind or cell number draws and hits nothing instead of reading past it.
#pragma once

template <typename Row, int N>
const Row& TableRowOrZero(const Row (&rows)[N], int row) {
  static const Row kZero{};
  return row >= 0 && row < N ? rows[row] : kZero;
}
