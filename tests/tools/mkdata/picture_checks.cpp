/*
 * Loads archived pictures through the engine along two paths: as textures whose alpha is compared
 * with a sheet's rectangles, and as 32-bit pixels composed into one BMP for viewing.
 * ExpectShownAndClear drives the first, copying the alpha into an AlphaMap and counting with
 * VisibleIn. WriteContactSheet drives the second, reading through ReadPixels and writing through
 * WriteBgrBmp. The fixture starts the texture and surface modules only when a test calls
 * StartModules, and its teardown empties their lists before the graphics teardown of the base
 * class runs.
 */
#include "picture_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include "engine/graphics/image.h"
#include "engine/graphics/surface.h"
#include "folder_helpers.h"
#include "support/build_folders.h"
#include "tools/mkdata/mkdata.h"

namespace mkdatatest {

bool ReadPixels(const std::string& archive, const std::string& name, Pixels* out) {
  VornImage* image = VornImage::Create();
  uint32_t format = 0;
  const uint32_t size = image->ReadZagEntry(archive.c_str(), name.c_str(), &out->width,
                                            &out->height, nullptr, &format, nullptr);
  // The first call passes no data pointer and only learns the size. Anything but four bytes per
  // pixel is refused before a buffer is made: a 64x64 entry must report 16384.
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

AlphaMap::AlphaMap(VornTexture* texture)
    : width_(texture->GetWidth()), height_(texture->GetHeight()) {
  void* bits = nullptr;
  int32_t pitch = 0;
  // A failed lock leaves alpha_ empty, which is what loaded() reports.
  if (texture->Lock(&bits, &pitch) != 1) return;
  alpha_.resize(static_cast<size_t>(width_) * height_);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      uint16_t p;
      // Rows are stepped by pitch, in bytes, because a locked row may be longer than 2 * width.
      // Alpha is the top nibble, so 0x8FFF gives 8 * 17 = 136.
      std::memcpy(&p, static_cast<uint8_t*>(bits) + y * pitch + 2 * x, 2);
      alpha_[y * width_ + x] = static_cast<uint8_t>((p >> 12) * 17);
    }
  }
  texture->Unlock();
}

// Right and bottom are exclusive, and r must lie inside the texture because at() checks no bounds.
// With nibbles widened to 0, 17, 34 and so on, a threshold of 16 counts every pixel that is not
// fully clear.
int VisibleIn(const AlphaMap& alpha, const Rect& r) {
  int visible = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) visible += alpha.at(x, y) >= 16;
  return visible;
}

void ExpectShownAndClear(const std::string& archive, const Sheet& sheet, bool sparse) {
  SCOPED_TRACE(sheet.name);
  VornTexture* texture = CreateTexture(archive.c_str(), sheet.name.c_str(), 1, nullptr);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->IsValid(), 1u);
  EXPECT_EQ(texture->GetWidth(), sheet.width);
  EXPECT_EQ(texture->GetHeight(), sheet.height);
  EXPECT_EQ(texture->GetFormat(), D3DFMT_A4R4G4B4);
  // The map holds its own copy of the alpha, so the texture can be released before the checks that
  // may return early.
  const AlphaMap alpha(texture);
  texture->Release();
  ASSERT_TRUE(alpha.loaded());
  std::vector<bool> inside(static_cast<size_t>(alpha.width()) * alpha.height(), false);
  auto mark = [&](const Rect& r) {
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) inside[y * alpha.width() + x] = true;
  };
  for (const Rect& r : sheet.shown) {
    const int area = (r.right - r.left) * (r.bottom - r.top);
    // A 32x32 rectangle needs at least 65 visible pixels, since 1024 / 16 = 64 must be exceeded.
    EXPECT_GT(VisibleIn(alpha, r), sparse ? 0 : area / 16)
        << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
    mark(r);
  }
  for (const Rect& r : sheet.read) mark(r);
  // Strays are counted and reported once, so a badly placed picture gives one failure instead of
  // thousands.
  int strays = 0;
  for (int y = 0; y < alpha.height(); ++y)
    for (int x = 0; x < alpha.width(); ++x)
      strays += !inside[y * alpha.width() + x] && alpha.at(x, y) != 0;
  EXPECT_EQ(strays, 0) << "pixels with alpha outside every rectangle";
}

bool WriteContactSheet(const std::string& archive, const std::vector<Placed>& entries,
                       const std::string& path) {
  constexpr int kWidth = 2200, kGap = 8;
  // Every picture is read and placed first, because the sheet's height is known only after the
  // last row has been laid out.
  std::vector<Pixels> pictures(entries.size());
  std::vector<int> xs, ys;
  int x = kGap, y = kGap, rowHeight = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!ReadPixels(archive, entries[i].name, &pictures[i])) return false;
    const int k = entries[i].halve ? 2 : 1;
    const int w = pictures[i].width / k, h = pictures[i].height / k;
    // With 640-wide pictures x runs 8, 656, 1304, 1952; the fourth would end at 2592, past 2200,
    // so it starts a new row below the tallest picture of this one.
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
  std::vector<uint8_t> bgr(static_cast<size_t>(kWidth) * height * 3);
  for (int py = 0; py < height; ++py)
    for (int px = 0; px < kWidth; ++px) {
      const uint8_t v = ((px / 8 + py / 8) % 2) ? 40 : 64;
      std::memset(&bgr[3 * (static_cast<size_t>(py) * kWidth + px)], v, 3);
    }
  for (size_t i = 0; i < entries.size(); ++i) {
    const Pixels& p = pictures[i];
    const int k = entries[i].halve ? 2 : 1;
    for (uint32_t py = 0; py < p.height / k; ++py)
      for (uint32_t px = 0; px < p.width / k; ++px) {
        // Halving keeps the top left pixel of each 2x2 block and averages nothing.
        const uint8_t* s = p.at(px * k, py * k);
        const int a = entries[i].halve ? 255 : s[3];
        uint8_t* d = &bgr[3 * (static_cast<size_t>(ys[i] + py) * kWidth + xs[i] + px)];
        for (int c = 0; c < 3; ++c)
          d[c] = static_cast<uint8_t>((s[c] * a + d[c] * (255 - a)) / 255);
      }
  }
  return WriteBgrBmp(path, kWidth, height, bgr);
}

bool WriteBgrBmp(const std::string& path, int width, int height, const std::vector<uint8_t>& bgr) {
  // A 24-bit bottom-up BMP.
  const int stride = (width * 3 + 3) / 4 * 4;
  // The pixels start after a 14-byte file header and a 40-byte info header. The zero fill supplies
  // the row padding and the header fields not set below, such as "no compression".
  std::vector<uint8_t> bmp(54 + static_cast<size_t>(stride) * height, 0);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&bmp[at], &v, 4); };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, static_cast<uint32_t>(bmp.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  bmp[26] = 1;
  bmp[28] = 24;
  // The last row goes first in the file, so source row 0 lands at row height - 1.
  for (int py = 0; py < height; ++py)
    std::memcpy(&bmp[54 + static_cast<size_t>(height - 1 - py) * stride],
                &bgr[static_cast<size_t>(py) * width * 3], static_cast<size_t>(width) * 3);
  WriteBytes(path, bmp);
  // Reading the file back turns a failed or short write into false.
  return ReadBytes(path).size() == bmp.size();
}

void PictureArchiveTest::TearDown() {
  VornTexture::List().ReleaseAll();
  VornSurface::List().ReleaseAll();
  GraphicsTest::TearDown();
}

void PictureArchiveTest::StartModules() {
  Start();
  VornTexture::Initialize();
  VornSurface::Initialize();
}

std::string PictureArchiveTest::Archive(const char* file) {
  // The build's run of the generator wrote it (MkdataGenerator holds that run to its bytes).
  const std::string folder = BuildFolder() + "/bin";
  EXPECT_TRUE(std::filesystem::is_regular_file(OnDisk(folder, file))) << file;
  return mkdata::JoinPath(folder, file);
}

}  // namespace mkdatatest
