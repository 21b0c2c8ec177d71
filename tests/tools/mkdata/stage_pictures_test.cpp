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
#include <string>
#include <vector>

#include "engine/graphics/graphics_fixture.h"
#include "engine/graphics/image.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"
#include "folder_helpers.h"
#include "game/data/bullet_kind_table.h"
#include "game/data/effect_cell_table.h"
#include "game/data/enemy_kind_table.h"
#include "game/data/notice_kind_table.h"
#include "game/data/player_shot_kind_table.h"
#include "game/data/sheet_layout.h"
#include "tools/mkdata/mkdata.h"
#include "tools/mkdata/modules.h"

namespace {

struct Rect {
  int left, top, right, bottom;
};

Rect FromXywh(int x, int y, int w, int h) { return {x, y, x + w, y + h}; }
Rect FromSheet(const SheetRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// A texture entry: its size, the rectangles that must show something, and the rectangles the
// passes read (the sheet is clear outside them).
struct Sheet {
  std::string name;
  int width, height;
  std::vector<Rect> shown;
  std::vector<Rect> read;
};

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
  for (int d = 0; d < 10; ++d) items.shown.push_back(FromSheet(PopupDigitCell(d)));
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

// An entry in 32-bit pixels (blue, green, red, alpha), read by the engine's archive reader.
struct Pixels {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> bgra;
  const uint8_t* at(uint32_t x, uint32_t y) const { return &bgra[4 * (y * width + x)]; }
};

bool ReadPixels(const std::string& archive, const std::string& name, Pixels* out) {
  VornImage* image = VornImage::Create();
  uint32_t format = 0;
  const uint32_t size = image->ReadZagEntry(archive.c_str(), name.c_str(), &out->width,
                                            &out->height, nullptr, &format, nullptr);
  bool ok = size != 0 && size == out->width * out->height * 4;
  if (ok) {
    out->bgra.assign(size, 0);
    uint8_t* data = out->bgra.data();
    ok = image->ReadZagEntry(archive.c_str(), name.c_str(), nullptr, nullptr, &data, nullptr,
                             nullptr) == size;
  }
  image->Release();
  return ok;
}

// One archive for the suite, written by the picture archive's own module: painting it is the
// expensive part.
class StagePicturesTest : public GraphicsTest {
 protected:
  static void SetUpTestSuite() {
    folder_ = std::make_unique<mkdatatest::TempFolder>();
    std::vector<mkdata::DataFile> files;
    std::string error;
    written_ = mkdata::Stg3ArchiveModule().generate(&files, &error) && files.size() == 1 &&
               files[0].name == "stg3.dat";
    if (written_) {
      mkdatatest::WriteBytes(mkdatatest::OnDisk(folder_->path(), files[0].name), files[0].bytes);
    } else {
      std::fprintf(stderr, "%s\n", error.c_str());
    }
  }
  static void TearDownTestSuite() { folder_.reset(); }

  void SetUp() override {
    GraphicsTest::SetUp();
    ASSERT_TRUE(written_);
    archive_ = mkdata::JoinPath(folder_->path(), "stg3.dat");
  }
  void TearDown() override {
    VornTexture::List().ReleaseAll();
    VornSurface::List().ReleaseAll();
    GraphicsTest::TearDown();
  }
  void StartModules() {
    Start();
    VornTexture::Initialize();
    VornSurface::Initialize();
  }

  static std::unique_ptr<mkdatatest::TempFolder> folder_;
  static bool written_;
  std::string archive_;
};

std::unique_ptr<mkdatatest::TempFolder> StagePicturesTest::folder_;
bool StagePicturesTest::written_ = false;

TEST_F(StagePicturesTest, EveryStageEntryLoadsAsTheObjectTheStageMakes) {
  StartModules();
  for (const Sheet& sheet : Sheets()) {
    SCOPED_TRACE(sheet.name);
    VornTexture* texture = CreateTexture(archive_.c_str(), sheet.name.c_str(), 1, nullptr);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->IsValid(), 1u);
    EXPECT_EQ(texture->GetWidth(), sheet.width);
    EXPECT_EQ(texture->GetHeight(), sheet.height);
    EXPECT_EQ(texture->GetFormat(), D3DFMT_A4R4G4B4);
    texture->Release();
  }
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

// Alpha of a loaded A4R4G4B4 texture, widened to 8 bits (a nibble of 1 is 17).
class AlphaMap {
 public:
  explicit AlphaMap(VornTexture* texture)
      : width_(texture->GetWidth()), height_(texture->GetHeight()) {
    void* bits = nullptr;
    int32_t pitch = 0;
    if (texture->Lock(&bits, &pitch) != 1) return;
    alpha_.resize(static_cast<size_t>(width_) * height_);
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        uint16_t p;
        std::memcpy(&p, static_cast<uint8_t*>(bits) + y * pitch + 2 * x, 2);
        alpha_[y * width_ + x] = static_cast<uint8_t>((p >> 12) * 17);
      }
    }
    texture->Unlock();
  }
  bool loaded() const { return !alpha_.empty(); }
  uint8_t at(int x, int y) const { return alpha_[y * width_ + x]; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  int width_, height_;
  std::vector<uint8_t> alpha_;
};

TEST_F(StagePicturesTest, EveryRectangleAPassReadsShowsAndTheRestIsClear) {
  StartModules();
  for (const Sheet& sheet : Sheets()) {
    SCOPED_TRACE(sheet.name);
    VornTexture* texture = CreateTexture(archive_.c_str(), sheet.name.c_str(), 1, nullptr);
    const AlphaMap alpha(texture);
    ASSERT_TRUE(alpha.loaded());
    std::vector<bool> inside(static_cast<size_t>(alpha.width()) * alpha.height(), false);
    for (const Rect& r : sheet.shown) {
      int visible = 0;
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
          visible += alpha.at(x, y) >= 16;
          inside[y * alpha.width() + x] = true;
        }
      // Every picture shows; the sprite sheets' own (not the shared enemy sheet, where
      // rectangles lie on each other) show over a good part of their area.
      const int area = (r.right - r.left) * (r.bottom - r.top);
      EXPECT_GT(visible, sheet.name.rfind("enemy", 0) == 0 ? 0 : area / 16)
          << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
    }
    for (const Rect& r : sheet.read)
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) inside[y * alpha.width() + x] = true;
    int strays = 0;
    for (int y = 0; y < alpha.height(); ++y)
      for (int x = 0; x < alpha.width(); ++x)
        strays += !inside[y * alpha.width() + x] && alpha.at(x, y) != 0;
    EXPECT_EQ(strays, 0) << "pixels with alpha outside every rectangle";
    texture->Release();
  }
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

// The contact sheet: every stage entry on a dark checkerboard (clear areas show as squares),
// backgrounds at half size.
TEST_F(StagePicturesTest, WritesAContactSheet) {
  struct Placed {
    std::string name;
    int halve;
  };
  std::vector<Placed> entries;
  for (const std::string& name : Backgrounds()) entries.push_back({name, 2});
  for (const std::string& name : SidePanels()) entries.push_back({name, 2});
  for (const Sheet& sheet : Sheets()) entries.push_back({sheet.name, 1});

  constexpr int kWidth = 2200, kGap = 8;
  std::vector<Pixels> pictures(entries.size());
  std::vector<int> xs, ys;
  int x = kGap, y = kGap, rowHeight = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    ASSERT_TRUE(ReadPixels(archive_, entries[i].name, &pictures[i])) << entries[i].name;
    const int w = pictures[i].width / entries[i].halve, h = pictures[i].height / entries[i].halve;
    if (x + w > kWidth) {
      x = kGap;
      y += rowHeight + kGap;
      rowHeight = 0;
    }
    xs.push_back(x);
    ys.push_back(y);
    x += w + kGap;
    rowHeight = std::max(rowHeight, h);
  }
  const int height = y + rowHeight + kGap;
  std::vector<uint8_t> rgb(static_cast<size_t>(kWidth) * height * 3);
  for (int py = 0; py < height; ++py)
    for (int px = 0; px < kWidth; ++px) {
      const uint8_t v = ((px / 8 + py / 8) % 2) ? 40 : 64;
      std::memset(&rgb[3 * (static_cast<size_t>(py) * kWidth + px)], v, 3);
    }
  for (size_t i = 0; i < entries.size(); ++i) {
    const Pixels& p = pictures[i];
    const int k = entries[i].halve;
    for (uint32_t py = 0; py < p.height / k; ++py)
      for (uint32_t px = 0; px < p.width / k; ++px) {
        const uint8_t* s = p.at(px * k, py * k);
        const bool surface = k == 2;  // surfaces are drawn whole, whatever their alpha
        const int a = surface ? 255 : s[3];
        uint8_t* d = &rgb[3 * (static_cast<size_t>(ys[i] + py) * kWidth + xs[i] + px)];
        for (int c = 0; c < 3; ++c)
          d[c] = static_cast<uint8_t>((s[c] * a + d[c] * (255 - a)) / 255);
      }
  }
  // A 24-bit bottom-up BMP.
  const int stride = (kWidth * 3 + 3) / 4 * 4;
  std::vector<uint8_t> bmp(54 + static_cast<size_t>(stride) * height, 0);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&bmp[at], &v, 4); };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, static_cast<uint32_t>(bmp.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, kWidth);
  put32(22, static_cast<uint32_t>(height));
  bmp[26] = 1;
  bmp[28] = 24;
  for (int py = 0; py < height; ++py)
    std::memcpy(&bmp[54 + static_cast<size_t>(height - 1 - py) * stride],
                &rgb[static_cast<size_t>(py) * kWidth * 3], kWidth * 3);
  const std::string path = std::string(HALVORINTH_BINARY_DIR) + "/stage_pictures_contact_sheet.bmp";
  mkdatatest::WriteBytes(path, bmp);
  EXPECT_EQ(mkdatatest::ReadBytes(path).size(), bmp.size());
}

}  // namespace
