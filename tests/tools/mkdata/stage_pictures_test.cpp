// The pictures of stage play in the demo data, as the game loads them: every entry a stage
// creates is in "stg3.dat" at its size and loads through the engine as a valid texture or
// surface; every rectangle a draw pass reads shows something and everything else on a sheet is
// clear; the backgrounds scroll without a seam. Writes a contact sheet of the entries beside
// the build (stage_pictures_contact_sheet.bmp) for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/graphics/graphics_fixture.h"
#include "engine/graphics/image.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"
#include "folder_helpers.h"
#include "picture_checks.h"
#include "game/data/bullet_kind_table.h"
#include "game/data/effect_cell_table.h"
#include "game/data/enemy_kind_table.h"
#include "game/data/notice_kind_table.h"
#include "game/data/player_shot_kind_table.h"
#include "game/data/sheet_layout.h"
#include "tools/mkdata/mkdata.h"
#include "tools/mkdata/enemy_sheets.h"
#include "tools/mkdata/modules.h"
#include "tools/mkdata/showcase.h"
#include "tools/mkdata/stage_templates.h"
#include "support/build_folders.h"

namespace {

using mkdatatest::AlphaMap;
using mkdatatest::FromSheet;
using mkdatatest::FromXywh;
using mkdatatest::Pixels;
using mkdatatest::ReadPixels;
using mkdatatest::Rect;
using mkdatatest::Sheet;

// An enemy sheet: the rows its stage shows must show; the other rows are only read by other
// stages, from their own sheets.
Sheet EnemySheet(const std::string& name, int stage) {
  Sheet sheet{name, 512, 512, {}, {}};
  const std::set<int> shown = mkdata::StageSpriteRows(stage);
  for (int row = 1; row < kEnemyKindCount; ++row) {
    if (!EnemyKindRowWritten(row)) continue;
    const EnemyKind k = EnemyKindTableRow(row);
    (shown.count(row) ? sheet.shown : sheet.read).push_back(FromXywh(k.srcX, k.srcY, k.w, k.h));
  }
  return sheet;
}

std::vector<Sheet> Sheets() {
  std::vector<Sheet> sheets;
  for (int stage = 0; stage < 6; ++stage)
    for (const std::string& name : mkdata::StageEnemySheets(stage))
      sheets.push_back(EnemySheet(name, stage));

  Sheet ship{"pcha", 256, 256, {}, {}};
  for (const SheetRect& r : kShipCells) ship.shown.push_back(FromSheet(r));
  ship.shown.push_back(FromSheet(kUnitCell));
  ship.shown.push_back(FromSheet(kUnitBlinkCell));
  for (int kind = 0; kind < kPlayerShotKindCount; ++kind) {
    const PlayerShotKind k = PlayerShotKindTableRow(kind);
    if (k.w > 0) ship.shown.push_back(FromXywh(k.srcX, k.srcY, k.w, k.h));
  }
  sheets.push_back(ship);

  Sheet bullets{"missile", 128, 256, {}, {}};
  for (int kind = 0; kind < kBulletKindCount; ++kind) {
    const BulletKind k = BulletKindTableRow(kind);
    if (k.w == 0) continue;
    for (int picture = 0; picture < 2; ++picture) {
      const Rect r = FromXywh(k.srcX, k.srcY + picture * k.h, k.w, k.h);
      (k.w > 1 ? bullets.shown : bullets.read).push_back(r);
    }
  }
  sheets.push_back(bullets);

  Sheet effects{"effect", 512, 512, {}, {}};
  for (int row = 1; row < kEffectCellCount; ++row) {
    const EffectCell e = EffectCellTableRow(row);
    effects.shown.push_back(FromXywh(e.x, e.y, e.w, e.h));
  }
  effects.shown.push_back(FromSheet(kBombRingCharging));
  effects.shown.push_back(FromSheet(kBombRingFired));
  sheets.push_back(effects);

  Sheet items{"item", 256, 256, {FromSheet(kItemSmallCell), FromSheet(kItemLargeCell)}, {}};
  for (int d = 0; d < 10; ++d) {
    items.shown.push_back(FromSheet(PopupDigitCell(d)));
    items.shown.push_back(FromSheet(HudDigitCell(d)));
  }
  for (const SheetRect& r : {kScoreLabel, kChainLabel, kLivesLabel, kLifeIcon})
    items.shown.push_back(FromSheet(r));
  sheets.push_back(items);

  Sheet notices{"speech", 512, 512, {}, {}};
  for (int kind = 0; kind < kNoticeKindCount; ++kind) {
    const NoticeKind k = NoticeKindTableRow(kind);
    if (k.w > 0)
      notices.shown.push_back(FromXywh(static_cast<int>(k.srcX), static_cast<int>(k.srcY),
                                       static_cast<int>(k.w), static_cast<int>(k.h)));
  }
  sheets.push_back(notices);

  Sheet labels{"msg", 256, 512, {}, {}};
  for (int row = 0; row < kBannerRowCount; ++row) labels.shown.push_back(FromSheet(BannerRow(row)));
  sheets.push_back(labels);
  return sheets;
}

std::vector<std::string> Backgrounds() {
  std::vector<std::string> names;
  for (const char* base : {"bgp_01", "bgp_02", "bgp_03", "bgp_04", "bgp_05", "bgp_06b"}) {
    names.push_back(base);
    names.push_back(std::string(base) + "d");
  }
  for (const char* name : {"bgp_05c", "bgp_06", "bgp_06d"}) names.push_back(name);
  return names;
}

std::vector<std::string> SidePanels() {
  std::vector<std::string> names;
  for (const char* name : {"side01", "side02", "side03", "side04", "side05", "side06"})
    names.push_back(name);
  return names;
}

class StagePicturesTest : public mkdatatest::PictureArchiveTest {
 protected:
  void SetUp() override {
    PictureArchiveTest::SetUp();
    archive_ = Archive("stg3.dat");
    ASSERT_FALSE(HasFailure());
  }
  // Runs `check` on the alpha of each enemy sheet of each stage (0-5), as the stage loads it.
  void ForEachEnemySheet(const std::function<void(int stage, const AlphaMap& alpha)>& check) {
    StartModules();
    for (int stage = 0; stage < 6; ++stage)
      for (const std::string& name : mkdata::StageEnemySheets(stage)) {
        SCOPED_TRACE(name);
        VornTexture* texture = CreateTexture(archive_.c_str(), name.c_str(), 1, nullptr);
        const AlphaMap alpha(texture);
        texture->Release();
        ASSERT_TRUE(alpha.loaded());
        check(stage, alpha);
      }
  }
  std::string archive_;
};

// The texture sheets load as the stage makes them in the rectangle test below.
TEST_F(StagePicturesTest, EveryStageSurfaceLoadsAsTheObjectTheStageMakes) {
  StartModules();
  std::vector<std::string> surfaces = Backgrounds();
  for (const std::string& name : SidePanels()) surfaces.push_back(name);
  for (const std::string& name : surfaces) {
    SCOPED_TRACE(name);
    VornSurface* surface = CreateSurface(archive_.c_str(), name.c_str(), 1, nullptr);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->IsValid(), 1u);
    EXPECT_EQ(surface->GetWidth(), 640);
    EXPECT_EQ(surface->GetHeight(), 480);
    surface->Release();
  }
}

TEST_F(StagePicturesTest, EveryRectangleAPassReadsShowsAndTheRestIsClear) {
  StartModules();
  // Enemy rectangles lie on each other on the shared enemy sheets: any pixel will do there.
  for (const Sheet& sheet : Sheets())
    mkdatatest::ExpectShownAndClear(archive_, sheet, sheet.name.rfind("enemy", 0) == 0);
}

TEST_F(StagePicturesTest, OnePixelBulletsReadClearCornersOfTheirSheet) {
  StartModules();
  VornTexture* texture = CreateTexture(archive_.c_str(), "missile", 1, nullptr);
  const AlphaMap alpha(texture);
  ASSERT_TRUE(alpha.loaded());
  for (int kind : {21, 22}) {
    const BulletKind k = BulletKindTableRow(kind);
    EXPECT_EQ(alpha.at(k.srcX, k.srcY), 0) << kind;
    EXPECT_EQ(alpha.at(k.srcX, k.srcY + k.h), 0) << kind << ", second picture";
  }
  texture->Release();
}

// Opaque enough to hide what lies under it: a texture alpha nibble of 8 or more.
constexpr int kOpaque = 128;

struct KindPicture {
  int opaque = 0, area = 0;          // pixels of the whole rectangle
  int borderOpaque = 0, border = 0;  // pixels on its outermost ring
};

KindPicture Measure(const AlphaMap& alpha, const EnemyKind& k) {
  KindPicture m;
  for (int y = k.srcY; y < k.srcY + k.h; ++y)
    for (int x = k.srcX; x < k.srcX + k.w; ++x) {
      const bool opaque = alpha.at(x, y) >= kOpaque;
      const bool edge =
          x == k.srcX || y == k.srcY || x == k.srcX + k.w - 1 || y == k.srcY + k.h - 1;
      ++m.area;
      m.opaque += opaque;
      m.border += edge;
      m.borderOpaque += edge && opaque;
    }
  return m;
}

// Every kind a stage can show, drawn alone from its rectangle as the stage draws it, is one
// whole picture: a good part of the rectangle opaque, and its border (where the neighbours'
// pictures on the sheet would be cut off, or a box would show) nearly all clear. Rows of one or
// two pixels are dots and have no border of their own.
TEST_F(StagePicturesTest, EveryKindAStageShowsIsAWholePictureWithoutABoxEdge) {
  for (int stage = 0; stage < 6; ++stage)
    EXPECT_GE(mkdata::StageSpriteRows(stage).size(), 12u) << "stage " << stage + 1;
  ForEachEnemySheet([](int stage, const AlphaMap& alpha) {
    for (int row : mkdata::StageSpriteRows(stage)) {
      const EnemyKind k = EnemyKindTableRow(row);
      if (k.w <= 2 || k.h <= 2) continue;
      const KindPicture m = Measure(alpha, k);
      EXPECT_GE(4 * m.opaque, m.area) << "row " << row << ": too little of a picture";
      EXPECT_LT(10 * m.borderOpaque, m.border) << "row " << row << ": an opaque border";
    }
  });
}

// The opaque pixels of part of a w x h cell, in 8-connected pieces of at least `least` pixels.
std::vector<int> PieceSizes(const std::vector<bool>& opaque, int w, int h, int least) {
  std::vector<int> sizes;
  std::vector<bool> seen(opaque.size(), false);
  for (int start = 0; start < w * h; ++start) {
    if (!opaque[start] || seen[start]) continue;
    std::vector<int> piece{start};
    seen[start] = true;
    for (size_t i = 0; i < piece.size(); ++i)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int x = piece[i] % w + dx, y = piece[i] / w + dy;
          if (x < 0 || y < 0 || x >= w || y >= h || !opaque[y * w + x] || seen[y * w + x]) continue;
          seen[y * w + x] = true;
          piece.push_back(y * w + x);
        }
    if (static_cast<int>(piece.size()) >= least) sizes.push_back(static_cast<int>(piece.size()));
  }
  return sizes;
}

// The regions of a kind's rectangle that are its own on the sheet: 4-connected runs of pixels
// that no other rectangle the stage shows of at most its size holds, and that lie on no shown
// rectangle's border. Per pixel of the rectangle: its region's number, or -1.
std::vector<int> OwnRegions(const EnemyKind& k, const std::vector<EnemyKind>& shown, int* count) {
  const int w = k.w, h = k.h;
  std::vector<bool> own(static_cast<size_t>(w) * h, true);
  for (const EnemyKind& q : shown) {
    const bool same = q.srcX == k.srcX && q.srcY == k.srcY && q.w == k.w && q.h == k.h;
    for (int y = std::max(0, q.srcY - k.srcY); y < std::min(h, q.srcY + q.h - k.srcY); ++y)
      for (int x = std::max(0, q.srcX - k.srcX); x < std::min(w, q.srcX + q.w - k.srcX); ++x) {
        const int sx = k.srcX + x, sy = k.srcY + y;
        const bool edge =
            sx == q.srcX || sy == q.srcY || sx == q.srcX + q.w - 1 || sy == q.srcY + q.h - 1;
        if (edge || (!same && q.w * q.h <= k.w * k.h)) own[y * w + x] = false;
      }
  }
  std::vector<int> region(own.size(), -1);
  *count = 0;
  for (int start = 0; start < w * h; ++start) {
    if (!own[start] || region[start] >= 0) continue;
    std::vector<int> run{start};
    region[start] = *count;
    for (size_t i = 0; i < run.size(); ++i) {
      const int x = run[i] % w, y = run[i] / w;
      const int next[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
      for (const auto& n : next) {
        if (n[0] < 0 || n[1] < 0 || n[0] >= w || n[1] >= h) continue;
        const int at = n[1] * w + n[0];
        if (own[at] && region[at] < 0) {
          region[at] = *count;
          run.push_back(at);
        }
      }
    }
    ++*count;
  }
  return region;
}

// What a kind draws of its own round the smaller pictures in and across its rectangle reads as
// one thing in each place it has to itself, not as scraps: in each of its own regions the opaque
// pixels form one piece (specks of a few pixels aside).
TEST_F(StagePicturesTest, EveryKindIsOnePieceInEachRegionItHasToItself) {
  ForEachEnemySheet([](int stage, const AlphaMap& alpha) {
    std::vector<EnemyKind> shown;
    for (int row : mkdata::StageSpriteRows(stage)) {
      const EnemyKind k = EnemyKindTableRow(row);
      if (k.w > 2 && k.h > 2) shown.push_back(k);
    }
    for (const EnemyKind& k : shown) {
      int regions = 0;
      const std::vector<int> region = OwnRegions(k, shown, &regions);
      for (int n = 0; n < regions; ++n) {
        std::vector<bool> opaque(region.size(), false);
        for (int y = 0; y < k.h; ++y)
          for (int x = 0; x < k.w; ++x)
            opaque[y * k.w + x] =
                region[y * k.w + x] == n && alpha.at(k.srcX + x, k.srcY + y) >= kOpaque;
        const std::vector<int> pieces = PieceSizes(opaque, k.w, k.h, 10);
        std::string sizes;
        for (int p : pieces) sizes += " " + std::to_string(p);
        EXPECT_LE(pieces.size(), 1u) << "kind at (" << k.srcX << ", " << k.srcY << ") " << k.w
                                     << " x " << k.h << ", region " << n << ": pieces" << sizes;
      }
    }
  });
}

// A contact sheet of every kind each stage shows, cut out alone from its sheet as the stage
// draws it, on a checkerboard: a band a sheet (enemy_kinds_contact_sheet.bmp, beside the build).
TEST_F(StagePicturesTest, WritesAContactSheetOfEveryKindAlone) {
  constexpr int kWidth = 2200, kGap = 6;
  struct Cut {
    int x, y;
    const Pixels* from;
    EnemyKind k;
  };
  std::vector<Pixels> sheets;
  std::vector<std::pair<int, std::string>> bands;
  for (int stage = 0; stage < 6; ++stage)
    for (const std::string& name : mkdata::StageEnemySheets(stage)) bands.push_back({stage, name});
  sheets.resize(bands.size());
  std::vector<Cut> cuts;
  int x = kGap, y = kGap, rowHeight = 0;
  for (size_t b = 0; b < bands.size(); ++b) {
    ASSERT_TRUE(ReadPixels(archive_, bands[b].second, &sheets[b]));
    for (int row : mkdata::StageSpriteRows(bands[b].first)) {
      const EnemyKind k = EnemyKindTableRow(row);
      if (x + k.w + kGap > kWidth) {
        x = kGap;
        y += rowHeight + kGap;
        rowHeight = 0;
      }
      cuts.push_back({x, y, &sheets[b], k});
      x += k.w + kGap;
      rowHeight = std::max<int>(rowHeight, k.h);
    }
    x = kGap;  // each sheet starts a new band, a wider gap above it
    y += rowHeight + 4 * kGap;
    rowHeight = 0;
  }
  const int height = y;
  std::vector<uint8_t> bgr(static_cast<size_t>(kWidth) * height * 3);
  for (int py = 0; py < height; ++py)
    for (int px = 0; px < kWidth; ++px)
      std::memset(&bgr[3 * (static_cast<size_t>(py) * kWidth + px)],
                  ((px / 8 + py / 8) % 2) ? 40 : 64, 3);
  for (const Cut& c : cuts)
    for (int py = 0; py < c.k.h; ++py)
      for (int px = 0; px < c.k.w; ++px) {
        const uint8_t* s = c.from->at(c.k.srcX + px, c.k.srcY + py);
        uint8_t* d = &bgr[3 * (static_cast<size_t>(c.y + py) * kWidth + c.x + px)];
        for (int ch = 0; ch < 3; ++ch)
          d[ch] = static_cast<uint8_t>((s[ch] * s[3] + d[ch] * (255 - s[3])) / 255);
      }
  EXPECT_TRUE(mkdatatest::WriteBgrBmp(BuildFolder() + "/enemy_kinds_contact_sheet.bmp", kWidth,
                                      height, bgr));
}

// Sum of channel differences between two rows of the shown strip x 120-520.
long RowDifference(const Pixels& p, uint32_t a, uint32_t b) {
  long sum = 0;
  for (uint32_t x = 120; x < 520; ++x)
    for (int c = 0; c < 3; ++c) sum += std::abs(p.at(x, a)[c] - p.at(x, b)[c]);
  return sum;
}

TEST_F(StagePicturesTest, BackgroundsWrapWithoutASeamAndVariantsDiffer) {
  for (const std::string& name : Backgrounds()) {
    SCOPED_TRACE(name);
    Pixels p;
    ASSERT_TRUE(ReadPixels(archive_, name, &p));
    ASSERT_EQ(p.width, 640u);
    ASSERT_EQ(p.height, 480u);
    long widest = 0, total = 0;
    for (uint32_t y = 0; y + 1 < 480; ++y) {
      const long d = RowDifference(p, y, y + 1);
      widest = std::max(widest, d);
      total += d;
    }
    EXPECT_LE(RowDifference(p, 479, 0), widest) << "row 479 runs into row 0";
    EXPECT_GT(total, 0) << "a picture, not a plain colour";
  }
  for (const char* base : {"bgp_01", "bgp_02", "bgp_03", "bgp_04", "bgp_05", "bgp_06b", "bgp_06"}) {
    SCOPED_TRACE(base);
    Pixels a, b;
    ASSERT_TRUE(ReadPixels(archive_, base, &a));
    ASSERT_TRUE(ReadPixels(archive_, std::string(base) + "d", &b));
    long sum = 0;
    for (size_t i = 0; i < a.bgra.size(); ++i)
      if (i % 4 != 3) sum += std::abs(a.bgra[i] - b.bgra[i]);
    EXPECT_GT(sum / (640 * 480 * 3), 24) << "the variant is told apart at a glance";
  }
}

TEST_F(StagePicturesTest, SidePanelsShowBesideTheField) {
  for (const std::string& name : SidePanels()) {
    SCOPED_TRACE(name);
    Pixels p;
    ASSERT_TRUE(ReadPixels(archive_, name, &p));
    for (uint32_t x : {0u, 60u, 119u, 520u, 580u, 639u}) {
      int lit = 0;
      for (uint32_t y = 0; y < 480; ++y) lit += p.at(x, y)[0] + p.at(x, y)[1] + p.at(x, y)[2] > 0;
      EXPECT_EQ(lit, 480) << "column " << x;
    }
  }
}

// Processor time rather than the clock's, so that a busy machine does not fail the test.
TEST(StageDemoData, TheWholeFolderIsWrittenInAFewSeconds) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  const double limit = 60.0;
#else
  const double limit = 10.0;
#endif
  mkdatatest::TempFolder folder;
  timespec start{}, end{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
  std::string error;
  ASSERT_TRUE(mkdata::WriteFolder(folder.path(), &error)) << error;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
  const double seconds =
      double(end.tv_sec - start.tv_sec) + 1e-9 * double(end.tv_nsec - start.tv_nsec);
  EXPECT_LT(seconds, limit);
}

// The contact sheet: every stage entry, backgrounds and side panels at half size.
TEST_F(StagePicturesTest, WritesAContactSheet) {
  std::vector<mkdatatest::Placed> entries;
  for (const std::string& name : Backgrounds()) entries.push_back({name, true});
  for (const std::string& name : SidePanels()) entries.push_back({name, true});
  for (const Sheet& sheet : Sheets()) entries.push_back({sheet.name, false});
  EXPECT_TRUE(mkdatatest::WriteContactSheet(archive_, entries,
                                            BuildFolder() + "/stage_pictures_contact_sheet.bmp"));
}

}  // namespace
