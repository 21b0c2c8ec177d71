/*
 * Checks how VornImage turns raw bitmap rows of 1 to 32 bits per pixel into 32-bit pixels. Each
 * test fills a header and palette, writes the source rows by hand and passes both to ReadRows,
 * which picks the reader from the bit count and copies the picture out without row padding. Source
 * rows are padded to 4 bytes and run bottom-up unless the height is negative; results are top row
 * first, in blue, green, red, alpha order. A refused picture shows as result 0 and width 0.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/graphics/image.h"

namespace {

// A BITMAPINFO with room for a whole palette.
struct Dib {
  // The palette has to follow the header directly, as in a BITMAPINFO, because Info() reinterprets
  // the whole struct as one. A member placed between them would be read as palette entries.
  BITMAPINFOHEADER header{};
  RGBQUAD palette[256]{};
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(this); }
};

// Fields not set here stay zero. A zero biClrUsed stands for a full palette, 2 to the power of the
// bit count, which the palette cases rely on.
Dib MakeDib(int32_t width, int32_t height, uint16_t bits) {
  Dib d;
  d.header.biSize = sizeof(BITMAPINFOHEADER);
  d.header.biWidth = width;
  d.header.biHeight = height;
  d.header.biPlanes = 1;
  d.header.biBitCount = bits;
  return d;
}

struct Read {
  uint32_t result = 0;
  int32_t width = 0, height = 0, pitch = 0;
  std::vector<uint8_t> pixels;  // rows without padding
};

Read ReadRows(const Dib& dib, const std::vector<uint8_t>& rows) {
  VornImage* image = VornImage::Create();
  Read r;
  const BITMAPINFO* info = dib.Info();
  switch (dib.header.biBitCount) {
    case 1: r.result = image->ReadDib1(info, rows.data(), nullptr); break;
    case 2: r.result = image->ReadDib2(info, rows.data(), nullptr); break;
    case 4: r.result = image->ReadDib4(info, rows.data(), nullptr); break;
    case 8: r.result = image->ReadDib8(info, rows.data(), nullptr); break;
    case 16: r.result = image->ReadDib16(info, rows.data(), nullptr); break;
    case 24: r.result = image->ReadDib24(info, rows.data(), nullptr); break;
    default: r.result = image->ReadDib32(info, rows.data(), nullptr); break;
  }
  uint8_t* p = nullptr;
  image->GetSize(&r.width, &r.height);
  image->GetPixels(&p, &r.pitch);
  // Rows lie pitch bytes apart, which can be more than 4 * width, so they are copied one by one
  // and the padding dropped. With height 0 the loop does not run and p is never used. The copy
  // comes before Release, which may free the pixels.
  for (int32_t y = 0; y < r.height; ++y)
    r.pixels.insert(r.pixels.end(), p + y * r.pitch, p + y * r.pitch + 4 * r.width);
  image->Release();
  return r;
}

TEST(VornImageDib, OneBitIgnoresThePalette) {
  Dib dib = MakeDib(10, 2, 1);
  dib.palette[0] = {0, 0, 255, 0};  // red
  dib.palette[1] = {255, 0, 0, 0};  // blue
  // Stride 4 bytes; the last row in the source is the top of the picture.
  std::vector<uint8_t> rows = {0x80, 0x40, 0, 0, 0xA0, 0x00, 0, 0};
  Read r = ReadRows(dib, rows);
  ASSERT_EQ(r.result, 1u);
  EXPECT_EQ(r.pitch, 4 * 16);  // width rounded up to 8
  // Rows are 10 pixels apart here, not 16, since ReadRows dropped the padding. Only the blue byte
  // is returned; the loop below checks that green and red equal it.
  auto px = [&](int x, int y) { return r.pixels[(y * 10 + x) * 4]; };
  EXPECT_EQ(px(0, 0), 255);
  EXPECT_EQ(px(1, 0), 0);
  EXPECT_EQ(px(2, 0), 255);
  EXPECT_EQ(px(0, 1), 255);
  EXPECT_EQ(px(9, 1), 255);
  EXPECT_EQ(px(8, 1), 0);
  for (int n = 0; n < 20; ++n) {
    EXPECT_EQ(r.pixels[4 * n], r.pixels[4 * n + 1]);
    EXPECT_EQ(r.pixels[4 * n], r.pixels[4 * n + 2]);
    EXPECT_EQ(r.pixels[4 * n + 3], 255);
  }
}

TEST(VornImageDib, PalettedRowsAndClampedIndices) {
  struct Case {
    uint16_t bits;
    uint32_t used;  // biClrUsed
    std::vector<uint8_t> row;
    std::vector<uint8_t> indices;  // palette entry expected for pixels 0-3
  };
  // clang-format off
  const Case cases[] = {
      {2, 0, {0x1B, 0, 0, 0}, {0, 1, 2, 3}},
      {4, 0, {0x5A, 0x0F, 0, 0}, {5, 10, 0, 15}},
      {8, 0, {200, 3, 255, 0}, {200, 3, 255, 0}},
      // Indices past a short palette take its last entry.
      {8, 4, {200, 3, 255, 0}, {3, 3, 3, 0}},
      {4, 2, {0x5A, 0x01, 0, 0}, {1, 1, 0, 1}},
  };
  // clang-format on
  for (const auto& c : cases) {
    Dib dib = MakeDib(4, 1, c.bits);
    dib.header.biClrUsed = c.used;
    // All 256 entries are filled even when biClrUsed is smaller, so an index that is not clamped
    // gives a visibly wrong colour. The fourth byte is 9 while 255 is expected, which shows that
    // alpha does not come from the palette.
    for (int k = 0; k < 256; ++k)
      dib.palette[k] = {static_cast<uint8_t>(k), static_cast<uint8_t>(255 - k),
                        static_cast<uint8_t>(k / 2), 9};
    Read r = ReadRows(dib, c.row);
    ASSERT_EQ(r.result, 1u) << c.bits;
    for (int x = 0; x < 4; ++x) {
      uint8_t k = c.indices[x];
      EXPECT_EQ(std::vector<uint8_t>(&r.pixels[4 * x], &r.pixels[4 * x + 4]),
                (std::vector<uint8_t>{k, static_cast<uint8_t>(255 - k), static_cast<uint8_t>(k / 2),
                                      255}))
          << c.bits << " bits, used " << c.used << ", pixel " << x;
    }
  }
}

TEST(VornImageDib, DirectColourRowsAndStrides) {
  // Width 5 at 24 bits: rows 16 bytes apart; bottom-up.
  Dib dib = MakeDib(5, 2, 24);
  // Five pixels take 15 bytes, padded to 16, so the second row starts at byte 16. A reader that
  // ignored the padding would start it one byte early.
  std::vector<uint8_t> rows(32, 0);
  for (int x = 0; x < 5; ++x) {
    rows[3 * x] = static_cast<uint8_t>(10 + x);       // bottom row
    rows[16 + 3 * x] = static_cast<uint8_t>(50 + x);  // top row
  }
  Read r = ReadRows(dib, rows);
  ASSERT_EQ(r.result, 1u);
  EXPECT_EQ(r.pitch, 4 * 8);
  EXPECT_EQ(r.pixels[0], 50);
  EXPECT_EQ(r.pixels[4 * 4], 54);
  EXPECT_EQ(r.pixels[20], 10);
  EXPECT_EQ(r.pixels[3], 255);

  // 16 bits: blue 0-4, green 5-9, red 10-14, each widened to 8 bits.
  dib = MakeDib(2, 1, 16);
  Read w = ReadRows(dib, {0x1F, 0x7C, 0xE0, 0x03});  // 0x7C1F: red 31, blue 31; 0x03E0: green 31
  ASSERT_EQ(w.result, 1u);
  EXPECT_EQ(w.pixels, (std::vector<uint8_t>{255, 0, 255, 255, 0, 255, 0, 255}));
  // Width 2 gives 2 * 4 = 8 bytes. At this depth the width is not rounded up to 8 pixels as in the
  // 1-bit and 24-bit checks, where it would make 32.
  EXPECT_EQ(w.pitch, 8);

  // 32 bits: copied whole, the fourth byte becoming alpha.
  dib = MakeDib(1, 1, 32);
  Read a = ReadRows(dib, {1, 2, 3, 4});
  EXPECT_EQ(a.pixels, (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST(VornImageDib, TopDownRowsReadInOrder) {
  // A negative height marks rows stored top first. The image reports 3, and the values 1, 2, 3
  // stay in order instead of being turned over.
  Dib dib = MakeDib(1, -3, 8);
  dib.palette[1] = {1, 1, 1, 0};
  dib.palette[2] = {2, 2, 2, 0};
  dib.palette[3] = {3, 3, 3, 0};
  Read r = ReadRows(dib, {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0});
  ASSERT_EQ(r.result, 1u);
  EXPECT_EQ(r.height, 3);
  EXPECT_EQ(r.pixels[0], 1);
  EXPECT_EQ(r.pixels[4], 2);
  EXPECT_EQ(r.pixels[8], 3);
}

TEST(VornImageDib, EmptyOrOversizedPicturesAreRefused) {
  const std::vector<uint8_t> rows(64, 0);
  const struct {
    int32_t width, height;
  } cases[] = {{0, 4}, {4, 0}, {-4, 4}, {100000, 100000}, {1, INT32_MIN}};
  for (const auto& c : cases) {
    Read r = ReadRows(MakeDib(c.width, c.height, 24), rows);
    EXPECT_EQ(r.result, 0u) << c.width << "x" << c.height;
    EXPECT_EQ(r.width, 0);
  }
}

}  // namespace
