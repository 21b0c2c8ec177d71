// The pictures of the demo data read back through the engine's own readers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/graphics/image.h"
#include "folder_helpers.h"
#include "tools/mkdata/mkdata.h"

namespace {

using mkdatatest::OnDisk;
using mkdatatest::ReadBytes;
using mkdatatest::TempFolder;

struct Entry {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t format = 0;
  std::vector<uint8_t> pixels;  // 32-bit layout (blue, green, red, alpha)
};

// Reads an entry the way the game's loader does: size first, then the data.
bool ReadEntry(const std::string& archive, const char* name, Entry* entry) {
  VornImage* image = VornImage::Create();
  const uint32_t size = image->ReadZagEntry(archive.c_str(), name, &entry->width, &entry->height,
                                            nullptr, &entry->format, nullptr);
  bool ok = size != 0 && size == entry->width * entry->height * 4;
  if (ok) {
    // The filler is neither clear nor opaque, so pixels the reader left untouched would not pass
    // for a black or white cover.
    entry->pixels.assign(size, 0xEE);
    uint8_t* data = entry->pixels.data();
    ok = image->ReadZagEntry(archive.c_str(), name, nullptr, nullptr, &data, nullptr, nullptr) ==
         size;
  }
  image->Release();
  return ok;
}

const uint8_t* Pixel(const Entry& e, uint32_t x, uint32_t y) {
  return &e.pixels[4 * (static_cast<size_t>(y) * e.width + x)];
}

// Each cover is compared pixel by pixel with one colour, while the format words of the covers and
// the wipe together must show both ways of storing: a value of 4 or more counts as packed, a lower
// one as raw.
TEST(MkdataPictures, FadeCoversArePlainOpaqueColoursAndTheArchiveMixesRawAndPacked) {
  TempFolder folder;
  mkdatatest::LinkBuildFolder(folder.path());
  const std::string archive = mkdata::JoinPath(folder.path(), "stg3.dat");

  struct Cover {
    const char* name;
    uint8_t bgra[4];
  };
  // Bytes are in blue, green, red, alpha order, which is why red has its 255 in third place.
  const Cover covers[] = {
      {"black", {0, 0, 0, 255}}, {"white", {255, 255, 255, 255}}, {"red", {0, 0, 255, 255}}};
  bool sawRaw = false;
  bool sawPacked = false;
  for (const Cover& cover : covers) {
    SCOPED_TRACE(cover.name);
    Entry e;
    ASSERT_TRUE(ReadEntry(archive, cover.name, &e));
    EXPECT_EQ(e.width, 64u);
    EXPECT_EQ(e.height, 64u);
    EXPECT_EQ(e.format & 3, 1u) << "32-bit pixels";
    (e.format >= 4 ? sawPacked : sawRaw) = true;
    for (uint32_t y = 0; y < 64; ++y)
      for (uint32_t x = 0; x < 64; ++x)
        ASSERT_EQ(std::memcmp(Pixel(e, x, y), cover.bgra, 4), 0) << x << "," << y;
  }

  // The wipe is read here for its size and its storage form; its pixels are checked in the next
  // test.
  Entry wipe;
  ASSERT_TRUE(ReadEntry(archive, "uscreen", &wipe));
  EXPECT_EQ(wipe.width, 256u);
  EXPECT_EQ(wipe.height, 256u);
  (wipe.format >= 4 ? sawPacked : sawRaw) = true;
  EXPECT_TRUE(sawRaw);
  EXPECT_TRUE(sawPacked);
}

TEST(MkdataPictures, WipeCellsAreOpaqueWhereTheWipeTakesThemAndDistinct) {
  TempFolder folder;
  mkdatatest::LinkBuildFolder(folder.path());
  Entry wipe;
  ASSERT_TRUE(ReadEntry(mkdata::JoinPath(folder.path(), "stg3.dat"), "uscreen", &wipe));
  // The cell offsets below assume this width, so a different one stops the test before any pixel
  // is looked at.
  ASSERT_EQ(wipe.width, 256u);

  // Three 80x80 cells lie side by side, ending at x = 240, and the fourth starts the second row at
  // (0, 80).
  const uint32_t cellX[4] = {0, 80, 160, 0};
  const uint32_t cellY[4] = {0, 0, 0, 80};
  std::vector<std::vector<uint8_t>> cells;
  for (int k = 0; k < 4; ++k) {
    std::vector<uint8_t> cell;
    for (uint32_t y = 0; y < 80; ++y) {
      for (uint32_t x = 0; x < 80; ++x) {
        const uint8_t* p = Pixel(wipe, cellX[k] + x, cellY[k] + y);
        ASSERT_EQ(p[3], 255) << "cell " << k << " at " << x << "," << y;
        cell.insert(cell.end(), p, p + 4);
      }
    }
    // Each cell is compared with those before it, so the four cells make six comparisons and no
    // pair is missed.
    for (const auto& other : cells) EXPECT_NE(cell, other) << "cell " << k;
    cells.push_back(cell);
  }
}

TEST(MkdataPictures, StartSettingsBackgroundIsA640x480BitmapTheDibReaderTakes) {
  TempFolder folder;
  mkdatatest::LinkBuildFolder(folder.path());
  const std::vector<uint8_t> bytes = ReadBytes(OnDisk(folder.path(), "gf\\_bgp_mode.bmp"));
  ASSERT_GE(bytes.size(), 54u);
  ASSERT_EQ(bytes[0], 'B');
  ASSERT_EQ(bytes[1], 'M');
  // The size and the pixel offset sit at bytes 2 and 10 of the file header, not on 4-byte
  // boundaries, so they are copied out instead of read through a cast pointer.
  uint32_t fileSize, offset;
  std::memcpy(&fileSize, &bytes[2], 4);
  std::memcpy(&offset, &bytes[10], 4);
  EXPECT_EQ(fileSize, bytes.size());
  ASSERT_LE(offset, bytes.size());

  // Only the header part is filled, from just after the 14-byte file header; a 24-bit bitmap needs
  // no colour table.
  BITMAPINFO info;
  std::memcpy(&info.bmiHeader, &bytes[14], sizeof(BITMAPINFOHEADER));
  EXPECT_EQ(info.bmiHeader.biBitCount, 24);
  // A row is 640 * 3 = 1920 bytes, already a multiple of four, so there is no padding to allow
  // for. This must hold before the reader is handed a bare pointer without a length.
  ASSERT_EQ(bytes.size() - offset, 640u * 3 * 480);
  VornImage* image = VornImage::Create();
  ASSERT_EQ(image->ReadDib24(&info, &bytes[offset], nullptr), 1u);
  int32_t width = 0, height = 0;
  image->GetSize(&width, &height);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  image->Release();
}

}  // namespace
