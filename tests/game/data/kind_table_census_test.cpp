/*
 * Compares three constant picture tables with a second, hand-written copy of their rows. Parse
 * turns each text into a map from row to entry; the expected row is built from that map and held
 * against what the game's row accessor returns. One test checks the shape of the second copy
 * itself, so that a mistake there is not taken for one in the game's tables. The others go through
 * all the rows of a table, and also ask for rows outside it, which must come back empty.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <sstream>
#include <string>

#include "game/data/cutin_cell_table.h"
#include "game/data/effect_cell_table.h"
#include "game/data/enemy_kind_table.h"

// A second copy of the enemy-kind, effect-cell and cut-in cell tables, written down apart
// from the tables the game fills and kept in a text form of its own, so that a slip in
// either copy shows up as a disagreement on one row and field.
//
// Each entry is "row: x,y wxh", then for a first-frame enemy kind "radius/explosion", then
// "pN" when the animation period is not 10000, and "A" when the kind is drawn additively.
// Rows that no entry names are empty.

namespace {

// First frames of the enemy kinds (rows 1 to 199).
constexpr const char* kEnemyFirstFrames =
    "1: 0,0 49x49 8/10; 2: 50,0 49x49 8/1 p15; 3: 100,0 49x49 8/1; 6: 300,0 49x49 8/201;"
    "7: 0,200 99x99 35/105 p20; 8: 100,50 49x49 10/1; 9: 450,0 24x24 6/201;"
    "10: 200,50 49x49 20/1 p15; 11: 250,50 49x49 20/3; 12: 200,200 99x99 30/7;"
    "13: 300,200 99x99 30/7; 14: 100,200 99x99 35/5; 15: 100,0 49x49 10/101;"
    "16: 50,0 49x49 10/1 p20; 17: 0,200 100x100 30/103 p30; 18: 0,300 150x200 40/5;"
    "19: 350,0 50x50 6/1; 20: 475,0 32x32 4/201; 21: 150,0 49x48 8/5; 22: 200,0 49x48 8/5;"
    "23: 250,0 49x48 8/300; 24: 350,0 49x49 8/1; 25: 400,0 49x49 8/1; 26: 0,100 100x100 16/3;"
    "27: 300,300 150x150 50/3; 28: 100,100 99x99 0/1; 29: 400,200 99x99 50/300;"
    "30: 300,100 99x99 0/1; 31: 300,50 40x40 8/201; 32: 400,100 99x99 0/1; 33: 350,50 49x49 12/1;"
    "34: 400,50 49x49 8/1; 35: 450,50 49x49 8/1; 36: 0,100 49x49 8/300; 37: 50,150 49x49 8/1;"
    "38: 100,150 49x49 8/1; 39: 150,150 49x49 12/1; 40: 0,100 49x49 8/300;"
    "41: 350,400 120x50 10/201; 42: 350,450 120x50 10/201; 43: 50,100 49x49 8/201;"
    "44: 100,100 49x49 8/201; 45: 0,100 49x49 8/5; 46: 0,150 49x49 8/1; 47: 50,150 40x40 5/1;"
    "48: 0,200 99x99 0/5 p3; 49: 100,200 99x99 0/5; 50: 100,150 49x49 8/1; 51: 150,150 39x39 6/1;"
    "52: 200,150 39x39 6/1; 53: 300,0 99x99 15/1; 54: 400,0 49x49 8/1; 55: 150,100 49x49 8/1;"
    "56: 200,200 99x99 15/201; 57: 300,200 99x99 15/201; 58: 200,50 120x50 10/201;"
    "59: 320,50 120x50 10/201; 60: 0,0 49x99 8/1; 61: 50,0 99x99 30/103; 62: 150,0 99x99 30/103;"
    "63: 100,100 49x49 6/1; 64: 0,300 199x99 30/101; 65: 50,100 49x49 6/101;"
    "66: 0,300 100x100 30/3 p8; 67: 450,25 50x24 4/201; 68: 0,400 480x40 0/0 A;"
    "69: 0,440 480x40 0/0 A; 70: 150,300 100x100 30/105; 71: 150,400 100x100 30/105;"
    "72: 350,300 100x100 30/105; 73: 250,300 100x100 30/105; 74: 250,400 100x100 30/105;"
    "75: 350,400 100x100 30/105; 76: 100,50 50x50 6/1 p20; 77: 200,0 50x50 6/1 p20;"
    "78: 100,0 50x50 6/1 p20; 79: 50,0 50x50 6/201 p5; 80: 150,0 60x100 10/1 p15;"
    "81: 50,50 100x50 10/1; 82: 50,50 50x50 6/201 p5; 83: 350,100 150x150 20/201;"
    "84: 0,300 450x200 60/106; 85: 350,0 50x50 6/1 p2; 86: 400,0 50x50 6/201;"
    "87: 210,0 24x24 4/201; 88: 50,100 50x50 6/1; 89: 100,100 50x50 6/1; 90: 250,0 100x100 0/101;"
    "91: 350,0 100x100 10/104; 92: 50,0 80x80 8/101 p2; 93: 200,200 200x100 40/105 p2;"
    "95: 150,100 50x50 6/201; 96: 200,100 240x20 0/0 A; 97: 200,120 240x20 0/0 A;"
    "98: 300,0 50x50 0/0; 99: 400,200 100x100 30/105; 100: 400,300 100x100 20/103;"
    "101: 0,100 50x50 6/1; 102: 50,100 50x50 6/1; 103: 150,0 100x100 20/3;"
    "104: 100,100 50x50 6/1; 105: 250,0 100x100 20/3; 106: 150,100 50x50 6/1;"
    "107: 200,100 50x50 6/1 p5; 108: 0,250 180x110 30/105 p10; 109: 0,250 180x110 30/105;"
    "110: 180,250 180x110 30/105; 111: 50,100 50x50 6/3 p3; 112: 50,100 50x50 6/3;"
    "113: 100,100 50x50 6/3 p3; 114: 100,100 50x50 6/3; 115: 150,100 50x50 6/3 p3;"
    "116: 150,100 50x50 6/3; 117: 250,100 80x80 12/205; 118: 200,100 50x50 8/1 p3;"
    "119: 0,100 50x50 8/1 p3; 120: 200,140 150x150 100/300; 121: 350,140 150x150 50/300;"
    "122: 350,300 100x100 20/1; 123: 250,180 80x80 20/205; 124: 0,150 50x50 8/300 p3;"
    "125: 0,200 240x20 0/0 A; 126: 0,220 240x20 0/0 A; 127: 0,300 100x100 18/205 A;"
    "128: 300,100 50x50 6/1; 129: 350,120 60x30 6/201; 130: 410,120 60x30 6/201;"
    "131: 350,0 60x60 8/3 p15; 132: 350,60 60x60 8/3 p15; 133: 360,250 120x60 10/3;"
    "134: 360,310 120x60 10/3; 135: 0,470 240x40 0/0 A; 136: 180,360 80x80 10/203 p3 A;"
    "137: 360,370 120x60 10/3; 138: 0,200 252x200 20/310; 139: 252,200 252x200 20/310;"
    "140: 50,0 100x100 18/205 A; 141: 50,150 50x50 6/201; 142: 0,200 500x300 0/310;"
    "143: 0,200 1x1 20/0; 144: 200,200 100x100 20/1 p2; 145: 200,300 100x100 20/1 p2;"
    "146: 300,100 100x100 18/1; 147: 50,0 70x70 10/1; 148: 150,0 70x70 10/1;"
    "149: 150,70 70x70 10/1; 150: 400,100 100x100 18/1; 151: 100,150 50x50 6/201;"
    "152: 50,50 50x50 6/1 p6; 153: 150,50 50x50 10/300 p4; 154: 200,50 50x50 10/201;"
    "155: 350,0 80x80 10/203 p3 A; 156: 50,0 60x50 8/1; 157: 0,100 120x100 15/104;"
    "158: 110,0 50x50 8/201; 159: 320,100 180x180 20/305; 160: 0,100 320x250 20/310;"
    "161: 0,350 140x140 20/103; 162: 50,50 50x24 4/201 p2; 163: 100,0 100x100 10/205 A;"
    "164: 100,0 100x100 24/205 A; 165: 50,0 50x50 8/1; 166: 200,0 50x24 3/201;"
    "167: 0,200 480x40 0/0 A; 168: 0,240 480x40 0/0 A; 169: 0,280 120x20 0/0 A;"
    "170: 0,300 160x160 30/103; 171: 200,50 50x50 10/201; 172: 140,350 50x50 10/300 p2;"
    "173: 220,100 50x20 3/201; 174: 120,100 100x100 24/205 A; 175: 240,350 50x50 10/300;";

// Second frames (row = kind + 200): only the rectangle and the blend flag.
constexpr const char* kEnemySecondFrames =
    "202: 100,0 49x49; 207: 100,200 99x99; 209: 475,0 24x24; 210: 250,50 49x49; 216: 50,50 49x49;"
    "217: 100,200 100x100; 218: 200,100 200x100; 219: 0,100 200x100; 224: 350,50 49x49;"
    "225: 400,50 49x49; 243: 0,150 49x49; 244: 50,150 49x49; 247: 250,100 50x50;"
    "248: 100,300 99x99; 266: 100,300 100x100; 267: 50,50 240x20 A; 268: 50,70 240x20 A;"
    "276: 150,50 50x50; 277: 250,0 50x50; 278: 150,0 50x50; 279: 100,0 50x50; 280: 250,0 60x100;"
    "282: 100,50 50x50; 285: 350,50 50x50; 292: 150,0 80x80; 293: 200,300 200x100;"
    "307: 250,100 50x50; 308: 0,360 180x110; 311: 50,150 50x50; 313: 100,150 50x50;"
    "315: 150,150 50x50; 318: 200,150 50x50; 319: 0,240 50x50; 324: 50,240 50x50;"
    "328: 50,0 50x50; 329: 290,50 60x30; 330: 290,0 60x30; 331: 410,0 60x60; 332: 410,60 60x60;"
    "336: 260,360 80x80 A; 339: 150,50 50x50; 340: 400,100 100x100 A; 341: 400,100 100x100 A;"
    "344: 300,200 100x100; 345: 300,300 100x100; 352: 100,50 50x50; 353: 250,50 50x50;"
    "355: 430,0 80x80 A; 362: 50,75 50x24; 364: 100,0 100x100 A; 372: 190,350 50x50;";

// Row 0 has no entry and is therefore expected to be all zero. Cells carry only a rectangle, so a
// radius, a period or an additive mark here would fail the comparison.
constexpr const char* kEffectCells =
    "1: 0,64 31x31; 2: 32,64 31x31; 3: 64,64 31x31; 4: 96,64 31x31; 5: 0,0 63x63; 6: 64,0 63x63;"
    "7: 128,0 63x63; 8: 192,0 63x63; 9: 256,0 63x63; 10: 320,0 63x63; 11: 384,0 63x63;"
    "12: 448,0 63x63; 13: 256,64 63x63; 14: 320,64 63x63; 15: 384,64 63x63; 16: 448,64 63x63;"
    "17: 128,64 127x127; 18: 0,96 127x127; 19: 1,224 127x63; 20: 128,192 127x127;"
    "21: 256,128 63x63; 22: 0,288 31x31; 23: 256,192 255x127; 24: 320,128 64x64;"
    "25: 32,288 32x32; 26: 256,320 128x128; 27: 384,128 64x64; 28: 128,320 128x128;"
    "29: 384,320 128x128;";

// Rows 2 to 9 are left empty: no cut-in shows them.
constexpr const char* kCutInCells =
    "0: 0,0 512x330; 1: 0,330 512x182; 10: 0,0 450x250; 11: 0,0 500x200; 12: 0,200 512x200;"
    "13: 0,0 400x200; 14: 0,200 400x200; 15: 0,0 400x200; 16: 0,200 400x280; 17: 0,400 440x110;"
    "18: 0,0 256x410; 19: 256,0 256x380; 20: 0,0 512x280; 21: 0,270 512x140; 22: 0,412 512x100;"
    "23: 0,0 512x512; 24: 0,0 240x512; 25: 256,0 256x256; 26: 300,270 200x200; 27: 0,400 240x100;"
    "28: 0,0 512x200; 29: 0,200 512x200; 30: 0,0 512x150; 31: 0,150 512x150; 32: 0,410 512x100;";

// The defaults stand for fields an entry leaves out, and an Entry nobody filled in doubles as the
// expected content of an empty cell row.
struct Entry {
  int x = 0, y = 0, w = 0, h = 0;
  // Kept apart from the values because "0/0" is a legal pair: row 68 writes it, and it must not
  // look like a missing one.
  bool hasHit = false;  // radius/explosion written
  float radius = 0;
  int explosion = 0;
  // An omitted "pN" means 10000, which is why the texts name only the kinds with another period.
  int period = 10000;
  bool additive = false;
};

// Reads the ';'-separated entries of a text above into a map by row; a malformed or repeated
// entry fails the calling test.
std::map<int, Entry> Parse(const std::string& text) {
  std::map<int, Entry> rows;
  std::istringstream all(text);
  std::string item;
  // The string literals join without a line break, so the semicolon alone separates entries, also
  // across source lines.
  while (std::getline(all, item, ';')) {
    // Skips pieces of nothing but spaces, so a doubled semicolon or a space after the last one is
    // not reported as malformed.
    if (item.find_first_not_of(' ') == std::string::npos) continue;
    std::istringstream in(item);
    // Stays -1 unless a number is read; no table has such a row.
    int row = -1;
    char colon = 0, comma = 0, times = 0;
    Entry e;
    in >> row >> colon >> e.x >> comma >> e.y >> e.w >> times >> e.h;
    // Reading "50,0 49x49" as numbers stops at each separator, which then lands in its own char. A
    // missing number sets the stream's fail state, and a wrong separator is caught by the
    // comparison.
    if (!in || colon != ':' || comma != ',' || times != 'x') {
      // Records a failure without stopping, so one run lists every malformed entry.
      ADD_FAILURE() << "malformed entry: " << item;
      continue;
    }
    std::string token;
    // Takes the optional fields in whatever order they come. For "2: 50,0 49x49 8/1 p15" the
    // tokens are "8/1" and "p15", giving radius 8, explosion 1 and period 15.
    while (in >> token) {
      const size_t slash = token.find('/');
      // The slash is looked for first, so a token containing one is read as the pair whatever
      // letter it starts with.
      if (slash != std::string::npos) {
        e.hasHit = true;
        e.radius = std::stof(token.substr(0, slash));
        // std::stof and std::stoi throw when no number starts the text, as in "/5" or "8/", which
        // ends the test that called Parse.
        e.explosion = std::stoi(token.substr(slash + 1));
      } else if (token[0] == 'p') {
        e.period = std::stoi(token.substr(1));
      } else if (token == "A") {
        e.additive = true;
      } else {
        // Catches a mistyped mark such as a small "a", which would otherwise drop the additive
        // flag unnoticed.
        ADD_FAILURE() << "unknown field '" << token << "' in: " << item;
      }
    }
    // emplace does not overwrite, so the first entry for a row stays in the map and the second is
    // reported.
    if (!rows.emplace(row, e).second) ADD_FAILURE() << "row " << row << " given twice";
  }
  return rows;
}

// The row as the game fills it at stage start: row 0 is still (period 10000) and otherwise
// empty; a second-frame row holds its rectangle and flag only; unnamed rows are all zero.
EnemyKind ExpectedEnemyKind(int row, const std::map<int, Entry>& first,
                            const std::map<int, Entry>& second) {
  EnemyKind k{};
  // Neither text names row 0, so its period has to be set here; the lookup below would give an
  // all-zero row.
  if (row == 0) {
    k.period = 10000;
    return k;
  }
  // Both maps use the row's number in the table as key, so the second frame of kind 107 is found
  // under 307 and not under 107.
  const std::map<int, Entry>& frames = row < 200 ? first : second;
  const auto it = frames.find(row);
  // An unnamed row keeps period 0. The default of 10000 belongs to entries that exist.
  if (it == frames.end()) return k;
  const Entry& e = it->second;
  k.srcX = static_cast<int16_t>(e.x);
  k.srcY = static_cast<int16_t>(e.y);
  k.w = static_cast<int16_t>(e.w);
  k.h = static_cast<int16_t>(e.h);
  k.flag = e.additive ? 1 : 0;
  // A second-frame entry still carries the default period of 10000 from parsing. Copying it would
  // be wrong, since those rows hold 0 there.
  if (row < 200) {
    k.radius = e.radius;
    k.explosion = static_cast<int16_t>(e.explosion);
    k.period = static_cast<int16_t>(e.period);
  }
  return k;
}

// Compares field by field, so padding bytes have no say. Row 0 does not count as empty because its
// period is 10000.
bool IsEmpty(const EnemyKind& k) {
  return k.srcX == 0 && k.srcY == 0 && k.w == 0 && k.h == 0 && k.radius == 0 && k.explosion == 0 &&
         k.period == 0 && k.flag == 0;
}

// Each field has its own check and name, and a failed EXPECT goes on to the next, so one run shows
// all the fields of a row that differ.
void ExpectSameKind(const EnemyKind& want, const EnemyKind& got) {
  EXPECT_EQ(want.srcX, got.srcX) << "srcX";
  EXPECT_EQ(want.srcY, got.srcY) << "srcY";
  EXPECT_EQ(want.w, got.w) << "w";
  EXPECT_EQ(want.h, got.h) << "h";
  EXPECT_EQ(want.radius, got.radius) << "radius";
  EXPECT_EQ(want.explosion, got.explosion) << "explosion";
  EXPECT_EQ(want.period, got.period) << "period";
  EXPECT_EQ(want.flag, got.flag) << "flag";
}

// Compares x, y, w, h of a cell row with the entry for that row (zeros when none is named).
template <typename Cell>
void ExpectSameCell(const std::map<int, Entry>& cells, int row, const Cell& got) {
  // Stays all zero when the row has no entry, so an empty row goes through the same four checks as
  // a filled one.
  Entry want;
  if (const auto it = cells.find(row); it != cells.end()) want = it->second;
  SCOPED_TRACE("row " + std::to_string(row));
  // Makes sure the text was really meant for cells: a radius pair, an additive mark or a period
  // would otherwise be parsed and then ignored.
  EXPECT_FALSE(want.hasHit || want.additive || want.period != 10000) << "not a cell entry";
  EXPECT_EQ(want.x, got.x) << "x";
  EXPECT_EQ(want.y, got.y) << "y";
  EXPECT_EQ(want.w, got.w) << "w";
  EXPECT_EQ(want.h, got.h) << "h";
}

// A template because the effect and cut-in tables have row types of their own with the same four
// fields.
template <typename Cell>
bool IsEmptyCell(const Cell& c) {
  return c.x == 0 && c.y == 0 && c.w == 0 && c.h == 0;
}

// Rows around and far beyond both ends, where a lookup must give an empty row.
const int kOutsideRows[] = {-1, -200, INT_MIN, INT_MAX};

TEST(KindTableCensusTest, TheSecondCopyHoldsTheKnownRowsAndShapes) {
  const std::map<int, Entry> first = Parse(kEnemyFirstFrames);
  const std::map<int, Entry> second = Parse(kEnemySecondFrames);
  // 175 kinds less the three gaps 4, 5 and 94 make 172. Being an ASSERT, a wrong count ends the
  // test before the row checks.
  ASSERT_EQ(172u, first.size());
  ASSERT_EQ(51u, second.size());
  for (int kind = 1; kind <= 175; ++kind) {
    // Both sides are bools that must agree: a gap passes as false and false, any other kind as
    // true and true. This fails on a lost row as well as on an entry for a gap.
    EXPECT_EQ(kind != 4 && kind != 5 && kind != 94, first.count(kind) == 1) << "kind " << kind;
  }
  // A first frame must always write its pair, even as "0/0", so one left out by mistake is not
  // read as zero.
  for (const auto& [row, e] : first) EXPECT_TRUE(e.hasHit) << "row " << row;
  for (const auto& [row, e] : second) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_GE(row, 200);
    EXPECT_LT(row, kEnemyKindCount);
    // The expected row drops these fields for second frames, so writing one in the text would have
    // no effect; it is refused here.
    EXPECT_FALSE(e.hasHit || e.period != 10000);
    // Takes 200 off to get back to the kind: row 372 needs an entry for kind 172.
    EXPECT_EQ(1u, first.count(row - 200)) << "second frame of a kind without a first";
  }
  const std::map<int, Entry> effect = Parse(kEffectCells);
  EXPECT_EQ(29u, effect.size());
  // Row 19 is the one effect cell in the text whose x is 1; at() throws if the row is missing.
  EXPECT_EQ(1, effect.at(19).x);
  // The rows run from 0 to 32, and leaving out 2 to 9 takes 8 from those 33, which gives 25.
  EXPECT_EQ(25u, Parse(kCutInCells).size());
}

TEST(KindTableCensusTest, EveryEnemyKindRowMatchesFieldByField) {
  const std::map<int, Entry> first = Parse(kEnemyFirstFrames);
  const std::map<int, Entry> second = Parse(kEnemySecondFrames);
  // The split at row 200 used for the expected rows fits a table of exactly 400: 200 first frames
  // and then 200 second ones.
  ASSERT_EQ(400, kEnemyKindCount);
  // Starts at 0, so the row without a picture but with period 10000 is compared too.
  for (int row = 0; row < kEnemyKindCount; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    ExpectSameKind(ExpectedEnemyKind(row, first, second), EnemyKindTableRow(row));
  }
}

TEST(KindTableCensusTest, EnemyKindTableHasTheWrittenRowsOnly) {
  int firstFrames = 0;
  int secondFrames = 0;
  // Starts at 1 because row 0 has a period, is not empty, and would add one to the first frames.
  for (int row = 1; row < kEnemyKindCount; ++row) {
    // Counts from the game's side alone, without the second copy, so a mistake shared by both
    // texts and tables can still upset the totals.
    if (IsEmpty(EnemyKindTableRow(row))) continue;
    if (row < 200) {
      // Kinds end at 175, so a filled row from 176 to 199 is an error even if the total happens to
      // be right.
      EXPECT_LE(row, 175) << "row " << row;
      ++firstFrames;
    } else {
      ++secondFrames;
    }
  }
  EXPECT_EQ(172, firstFrames);
  EXPECT_EQ(51, secondFrames);
  for (int kind : {4, 5, 94}) EXPECT_TRUE(IsEmpty(EnemyKindTableRow(kind))) << "kind " << kind;
  for (int row : kOutsideRows) {
    EXPECT_TRUE(IsEmpty(EnemyKindTableRow(row))) << "row " << row;
  }
  // The row count itself is the first row past the end, where an off-by-one in the bounds check
  // would show.
  EXPECT_TRUE(IsEmpty(EnemyKindTableRow(kEnemyKindCount)));
}

TEST(KindTableCensusTest, EveryEffectCellMatches) {
  const std::map<int, Entry> cells = Parse(kEffectCells);
  // Rows run from 0 to 29, and with row 0 empty the filled ones must come to 29.
  ASSERT_EQ(30, kEffectCellCount);
  int filled = 0;
  for (int row = 0; row < kEffectCellCount; ++row) {
    const EffectCell c = EffectCellTableRow(row);
    // The accessor's result is held in a local so that both the comparison and the count look at
    // the same row.
    ExpectSameCell(cells, row, c);
    filled += IsEmptyCell(c) ? 0 : 1;
  }
  EXPECT_EQ(29, filled);
  EXPECT_EQ(1, EffectCellTableRow(19).x);
  for (int row : kOutsideRows) {
    EXPECT_TRUE(IsEmptyCell(EffectCellTableRow(row))) << "row " << row;
  }
  EXPECT_TRUE(IsEmptyCell(EffectCellTableRow(kEffectCellCount)));
}

TEST(KindTableCensusTest, EveryCutInCellMatches) {
  const std::map<int, Entry> cells = Parse(kCutInCells);
  // The map is sorted by row, so its last key is the highest named one: 32 + 1 = 33 rows. A table
  // with extra rows at its end fails here.
  ASSERT_EQ(cells.rbegin()->first + 1, kCutInCellCount);
  for (int row = 0; row < kCutInCellCount; ++row) {
    // Rows 2 to 9 have no entry and are therefore required to be zero, not skipped.
    ExpectSameCell(cells, row, CutInCellTableRow(row));
  }
  for (int row : kOutsideRows) {
    EXPECT_TRUE(IsEmptyCell(CutInCellTableRow(row))) << "row " << row;
  }
  // Row 33 is the first one past the end; the shared list of outside rows only has values that
  // suit every table.
  EXPECT_TRUE(IsEmptyCell(CutInCellTableRow(kCutInCellCount)));
}

}  // namespace
