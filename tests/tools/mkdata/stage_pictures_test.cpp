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
#include "tools/mkdata/modules.h"
#include "tools/mkdata/showcase.h"
#include "tools/mkdata/stage_templates.h"

namespace {

using mkdatatest::AlphaMap;
using mkdatatest::FromSheet;
using mkdatatest::FromXywh;
using mkdatatest::Pixels;
using mkdatatest::ReadPixels;
using mkdatatest::Rect;
using mkdatatest::Sheet;

std::vector<Rect> EnemyRects() {
  std::vector<Rect> rects;
  for (int row = 1; row < kEnemyKindCount; ++row) {
    if (!EnemyKindRowWritten(row)) continue;
    const EnemyKind k = EnemyKindTableRow(row);
    rects.push_back(FromXywh(k.srcX, k.srcY, k.w, k.h));
  }
  return rects;
}

std::vector<Sheet> Sheets() {
  std::vector<Sheet> sheets;
  for (const char* name : {"enemy01", "enemy02", "enemy03", "enemy04", "enemy04_2", "enemy05",
                           "enemy05b", "enemy06", "enemy06b"})
    sheets.push_back({name, 512, 512, EnemyRects(), {}});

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

// The enemies a stage's timeline flies are drawn whole cells of its sheet: the field must show
// through round them, not pieces of the larger pictures whose rectangles they share. (Where two
// of the timeline's own rectangles overlap, the smaller one shows whole within the larger.)
TEST_F(StagePicturesTest, TheTimelinesEnemiesStandOnClearCells) {
  StartModules();
  for (int stage = 0; stage < 6; ++stage) {
    const std::string name = "enemy0" + std::to_string(stage + 1);
    SCOPED_TRACE(name);
    VornTexture* texture = CreateTexture(archive_.c_str(), name.c_str(), 1, nullptr);
    const AlphaMap alpha(texture);
    ASSERT_TRUE(alpha.loaded());
    std::set<int> rows;
    for (const EnemyTemplate& t : mkdata::StageTimeline(stage, mkdata::ShowcaseCarriers(stage)))
      for (int16_t kind : t.spriteKind) {
        if (kind <= 0) continue;
        rows.insert(kind);
        if (EnemyKindRowWritten(kind + kEnemyKindSecondFrame))
          rows.insert(kind + kEnemyKindSecondFrame);
      }
    EXPECT_GE(rows.size(), 12u);
    auto inAnotherRow = [&](int row, int x, int y) {
      const EnemyKind k = EnemyKindTableRow(row);
      for (int other : rows) {
        const EnemyKind o = EnemyKindTableRow(other);
        const bool same = o.srcX == k.srcX && o.srcY == k.srcY && o.w == k.w && o.h == k.h;
        if (!same && x >= o.srcX && x < o.srcX + o.w && y >= o.srcY && y < o.srcY + o.h)
          return true;
      }
      return false;
    };
    int checked = 0;
    for (int row : rows) {
      const EnemyKind k = EnemyKindTableRow(row);
      const int right = k.srcX + k.w - 1, bottom = k.srcY + k.h - 1;
      EXPECT_GT(mkdatatest::VisibleIn(alpha, FromXywh(k.srcX, k.srcY, k.w, k.h)), k.w * k.h / 16)
          << row;
      const int corners[4][2] = {
          {k.srcX, k.srcY}, {right, k.srcY}, {k.srcX, bottom}, {right, bottom}};
      for (const auto& c : corners) {
        if (inAnotherRow(row, c[0], c[1])) continue;
        ++checked;
        EXPECT_EQ(alpha.at(c[0], c[1]), 0) << "row " << row << " at " << c[0] << ", " << c[1];
      }
    }
    EXPECT_GE(checked, 3 * static_cast<int>(rows.size())) << "most corners lie apart";
    texture->Release();
  }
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
  EXPECT_TRUE(mkdatatest::WriteContactSheet(
      archive_, entries, std::string(HALVORINTH_BINARY_DIR) + "/stage_pictures_contact_sheet.bmp"));
}

}  // namespace
