// The constant kind and cell tables that stage start copies and the demo-data generator
// paints from: their sizes, spot rows, empty rows and the bounds of their accessors.
#include <gtest/gtest.h>

#include <cstring>

#include "game/data/bullet_kind_table.h"
#include "game/data/cutin_cell_table.h"
#include "game/data/effect_cell_table.h"
#include "game/data/enemy_kind_table.h"
#include "game/data/notice_kind_table.h"
#include "game/data/player_shot_kind_table.h"

namespace {

// Compares the bytes with a zeroed row, so it works for each row type without naming fields. A
// field holding -0.0f would count as written, since its bytes are not all zero.
template <typename Row>
bool IsZero(const Row& row) {
  static const Row zero{};
  return std::memcmp(&row, &zero, sizeof(Row)) == 0;
}

TEST(EnemyKindTable, HoldsTheFirstAndSecondFrameRowsAndNothingElse) {
  int first = 0, second = 0;
  // Row 0 is left out because it has a period but no picture, and is checked on its own below.
  for (int row = 1; row < kEnemyKindCount; ++row) {
    const EnemyKind k = EnemyKindTableRow(row);
    // The written flag and the content must agree in both directions: no flagged row may be blank,
    // and no blank row flagged.
    EXPECT_EQ(EnemyKindRowWritten(row), !IsZero(k)) << row;
    if (IsZero(k)) continue;
    EXPECT_GT(k.w, 0) << row;
    // The right and lower edges must stay within 512. Kind 135 comes close: its y of 470 plus its
    // height of 40 ends at 510.
    EXPECT_LE(k.srcX + k.w, 512) << row;
    EXPECT_LE(k.srcY + k.h, 512) << row;
    if (row < kEnemyKindSecondFrame) {
      ++first;
      EXPECT_NE(k.period, 0) << "a written first frame never divides by zero: " << row;
    } else {
      ++second;
      // Second frames add only a picture and a blend flag, so the radius, explosion and period
      // must stay zero in those rows.
      EXPECT_EQ(k.radius, 0.0f) << row;
      EXPECT_EQ(k.explosion, 0) << row;
      EXPECT_EQ(k.period, 0) << row;
    }
  }
  EXPECT_EQ(first, 172);
  EXPECT_EQ(second, 51);
  // Covers the gaps 4, 5 and 94, both ends of the unused stretch from 176 to 199, kinds without a
  // second frame (201 belongs to kind 1), and the last row of the table.
  for (int row : {4, 5, 94, 176, 199, 200, 201, 203, 399})
    EXPECT_TRUE(IsZero(EnemyKindTableRow(row))) << row;

  const EnemyKind zero = EnemyKindTableRow(0);
  EXPECT_EQ(zero.period, 10000);
  EXPECT_EQ(zero.w, 0);
  // Counts as written although it has no width: the period of 10000 is enough.
  EXPECT_TRUE(EnemyKindRowWritten(0));
  // 400 is the first row past the end; each of these must give a blank row and not read outside
  // the table.
  for (int row : {-1, 400, 100000}) {
    EXPECT_TRUE(IsZero(EnemyKindTableRow(row))) << row;
    EXPECT_FALSE(EnemyKindRowWritten(row)) << row;
  }
}

// Picks rows that differ in kind: default and short periods, additive ones, a one-pixel picture,
// the largest radius and some second frames.
TEST(EnemyKindTable, SpotRows) {
  struct Case {
    int row;
    EnemyKind expected;
  };
  // clang-format off
  const Case cases[] = {
      {1, {0, 0, 49, 49, 8.0f, 10, 10000, 0}},
      {2, {50, 0, 49, 49, 8.0f, 1, 15, 0}},
      {48, {0, 200, 99, 99, 0.0f, 5, 3, 0}},
      {68, {0, 400, 480, 40, 0.0f, 0, 10000, 1}},
      {84, {0, 300, 450, 200, 60.0f, 106, 10000, 0}},
      {120, {200, 140, 150, 150, 100.0f, 300, 10000, 0}},
      {136, {180, 360, 80, 80, 10.0f, 203, 3, 1}},
      {143, {0, 200, 1, 1, 20.0f, 0, 10000, 0}},
      {175, {240, 350, 50, 50, 10.0f, 300, 10000, 0}},
      {202, {100, 0, 49, 49, 0.0f, 0, 0, 0}},
      {267, {50, 50, 240, 20, 0.0f, 0, 0, 1}},
      {372, {190, 350, 50, 50, 0.0f, 0, 0, 0}},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Names the table row in each failure, since the checks below are the same for all cases.
    SCOPED_TRACE(c.row);
    const EnemyKind k = EnemyKindTableRow(c.row);
    EXPECT_EQ(k.srcX, c.expected.srcX);
    EXPECT_EQ(k.srcY, c.expected.srcY);
    EXPECT_EQ(k.w, c.expected.w);
    EXPECT_EQ(k.h, c.expected.h);
    EXPECT_EQ(k.radius, c.expected.radius);
    EXPECT_EQ(k.explosion, c.expected.explosion);
    EXPECT_EQ(k.period, c.expected.period);
    EXPECT_EQ(k.flag, c.expected.flag);
  }
}

TEST(CellTables, EffectAndCutInRows) {
  int effects = 0;
  // The negated result is a bool and adds 1 for each filled row.
  for (int row = 0; row < kEffectCellCount; ++row) effects += !IsZero(EffectCellTableRow(row));
  EXPECT_EQ(effects, 29) << "every row but row 0";
  EXPECT_TRUE(IsZero(EffectCellTableRow(0)));
  const EffectCell streak = EffectCellTableRow(19);
  EXPECT_EQ(streak.x, 1);
  EXPECT_EQ(streak.y, 224);
  const EffectCell wide = EffectCellTableRow(23);
  // The cell starts at 256 and is 255 wide, so its right edge is 511, one short of 512.
  EXPECT_EQ(wide.x + wide.w, 511);
  EXPECT_EQ(EffectCellTableRow(29).w, 128);
  EXPECT_EQ(EffectCellTableRow(1).w, 31);
  for (int row : {-1, 30}) EXPECT_TRUE(IsZero(EffectCellTableRow(row))) << row;

  // The empty stretch and its filled neighbours, 1 and 10 in the next line, are both checked, so
  // rows shifted by one would show.
  for (int row = 2; row <= 9; ++row) EXPECT_TRUE(IsZero(CutInCellTableRow(row))) << row;
  for (int row : {0, 1, 10, 20, 32}) EXPECT_FALSE(IsZero(CutInCellTableRow(row))) << row;
  const CutInCell last = CutInCellTableRow(32);
  EXPECT_EQ(last.y, 410);
  EXPECT_EQ(last.h, 100);
  EXPECT_EQ(CutInCellTableRow(26).x, 300);
  // Row 32 is the last, so 33 tests the upper bound and -1 the lower.
  for (int row : {-1, 33}) EXPECT_TRUE(IsZero(CutInCellTableRow(row))) << row;
}

TEST(KindTables, PlayerShotsBulletsAndNotices) {
  int shots = 0;
  for (int row = 0; row < kPlayerShotKindCount; ++row)
    shots += !IsZero(PlayerShotKindTableRow(row));
  EXPECT_EQ(shots, 6);
  const PlayerShotKind wide = PlayerShotKindTableRow(10);
  EXPECT_EQ(wide.srcX, 176);
  EXPECT_EQ(wide.w, 48);
  EXPECT_EQ(wide.radius, 16.0f);
  EXPECT_EQ(PlayerShotKindTableRow(7).srcY, 184);
  // Row 3 is a gap between filled rows, while -1 lies before the table.
  for (int row : {-1, 3, 11}) EXPECT_TRUE(IsZero(PlayerShotKindTableRow(row))) << row;

  int bullets = 0;
  for (int row = 0; row < kBulletKindCount; ++row) bullets += !IsZero(BulletKindTableRow(row));
  EXPECT_EQ(bullets, 15);
  // These two rows have a picture of a single pixel at the origin but a radius of their own, so
  // they still count among the 15 filled rows.
  for (int row : {21, 22}) {
    const BulletKind k = BulletKindTableRow(row);
    EXPECT_EQ(k.srcX, 0);
    EXPECT_EQ(k.srcY, 0);
    EXPECT_EQ(k.w, 1);
    EXPECT_EQ(k.h, 1);
  }
  EXPECT_EQ(BulletKindTableRow(21).radius, 8.0f);
  EXPECT_EQ(BulletKindTableRow(22).radius, 3.0f);
  EXPECT_EQ(BulletKindTableRow(9).radius, 18.0f);
  for (int row : {-1, 14, 20, 23}) EXPECT_TRUE(IsZero(BulletKindTableRow(row))) << row;

  // The two pictures of the drawn kinds never overlap another kind's pictures.
  for (int a = 1; a <= 13; ++a) {
    // Starting at a + 1 visits each pair once and never compares a kind with itself; 13 kinds give
    // 78 pairs.
    for (int b = a + 1; b <= 13; ++b) {
      const BulletKind p = BulletKindTableRow(a), q = BulletKindTableRow(b);
      // Two areas are apart if one ends before the other begins, across or down. The height is
      // doubled because a kind's two pictures lie one below the other: with y 0 and h 16 they
      // cover 0 to 31. Touching edges count as apart.
      const bool apart = p.srcX + p.w <= q.srcX || q.srcX + q.w <= p.srcX ||
                         p.srcY + 2 * p.h <= q.srcY || q.srcY + 2 * q.h <= p.srcY;
      EXPECT_TRUE(apart) << a << " and " << b;
    }
  }

  int notices = 0;
  for (int row = 0; row < kNoticeKindCount; ++row) notices += !IsZero(NoticeKindTableRow(row));
  EXPECT_EQ(notices, 7);
  const NoticeKind bomb = NoticeKindTableRow(8);
  EXPECT_EQ(bomb.srcY, 200.0f);
  EXPECT_EQ(bomb.w, 150.0f);
  const uint8_t layers[] = {0, 1, 0, 1, 1, 0};
  // The row number goes with the failure, since the layers alternate and the values 0 and 1 alone
  // would not tell which row is wrong.
  for (int row = 0; row < 6; ++row) EXPECT_EQ(NoticeKindTableRow(row).layer, layers[row]) << row;
  // Rows 6, 7 and 9 surround the filled row 8, so a notice stored one row off is caught.
  for (int row : {-1, 6, 7, 9}) EXPECT_TRUE(IsZero(NoticeKindTableRow(row))) << row;
}

}  // namespace
