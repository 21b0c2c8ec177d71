/*
 * Checks how VornImage loads pictures from ZAG archives and writes them to Direct3D surfaces. The
 * tests build small archives with zagwriter, load an entry by name and read the 32-bit result, in
 * blue, green, red, alpha order, through GetSize and GetPixels. The surface tests start from a
 * one-colour picture, so that differences between pixels of a 16-bit result come from the dither
 * matrix alone. The same two matrix tables serve the surface expectations and the direct checks of
 * DitherTo5 and DitherTo4.
 */
#include "engine/graphics/image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/graphics/temp_dir.h"
#include "tools/zag/zag_writer.h"

namespace {

// Releases the image at the end of a test.
struct ImageRef {
  // Keep an ImageRef as a local and don't copy it: the copy's destructor would call Release again
  // on the same image.
  VornImage* image = VornImage::Create();
  ~ImageRef() {
    if (image) image->Release();
  }
  VornImage* operator->() const { return image; }
};

// Returns the rows without padding, 4 * w bytes each, so that comparisons don't depend on the
// pitch. An image of size 0 by 0 gives an empty vector.
std::vector<uint8_t> Pixels(VornImage* image) {
  int32_t w = 0, h = 0, pitch = 0;
  uint8_t* p = nullptr;
  image->GetSize(&w, &h);
  image->GetPixels(&p, &pitch);
  std::vector<uint8_t> out;
  for (int32_t y = 0; y < h; ++y) out.insert(out.end(), p + y * pitch, p + y * pitch + 4 * w);
  return out;
}

// Stores each value low byte first and drops the bits above 16: 0xF731 becomes 31 F7.
std::vector<uint8_t> U16s(std::initializer_list<uint32_t> values) {
  std::vector<uint8_t> out;
  for (uint32_t v : values) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  }
  return out;
}

// Copies the bytes of each float unchanged, so NaN and infinity reach the loader as they are.
std::vector<uint8_t> F32s(std::initializer_list<float> values) {
  std::vector<uint8_t> out;
  for (float v : values) {
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
  }
  return out;
}

TEST(VornImage, CreationAndTheImageList) {
  // Counts are compared with this starting value, so images alive elsewhere in the program don't
  // disturb the test.
  uint32_t before = VornImage::List().GetCount();
  VornImage* a = VornImage::Create();
  VornImage* b = VornImage::Create();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(VornImage::List().GetCount(), before + 2);
  EXPECT_EQ(VornImage::List().GetEnd(), b);
  // The start values differ from the expected zeros, which proves that the getters write their
  // outputs even for an image that holds no picture.
  int32_t w = -1, h = -1, pitch = -1;
  uint8_t* p = reinterpret_cast<uint8_t*>(1);
  a->GetSize(&w, &h);
  a->GetPixels(&p, &pitch);
  a->GetSize(nullptr, nullptr);
  a->GetPixels(nullptr, nullptr);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(pitch, 0);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(a->Release(), 0);
  EXPECT_EQ(b->Release(), 0);
  EXPECT_EQ(VornImage::List().GetCount(), before);
}

// Every stored layout into 32-bit pixels, against hand-worked channel values.
TEST(VornImage, LoadZagConvertsEveryFormat) {
  TempDir dir;
  zagwriter::Archive archive;
  // Two pixels each; expected blue, green, red, alpha of both.
  struct Case {
    const char* name;
    uint32_t format;
    std::vector<uint8_t> raw;
    // For n4, 0xF731 splits into blue 15, green 7, red 3 and alpha 1; times 17 that is 255, 119,
    // 51, 17. For n16, 257 is the smallest value that gives 1, while 256 truncates to 0. For nf,
    // 0.5 gives 127.5 and so 127, and NaN must come out as 0.
    std::vector<uint8_t> expected;
  };
  // clang-format off
  const std::vector<Case> cases = {
      // u16: alpha bits 0-3, red 4-7, green 8-11, blue 12-15; v * 255 / 15.
      {"n4", 0, U16s({0xF731, 0x0ABF}), {255, 119, 51, 17, 0, 170, 187, 255}},
      {"n8", 1, {1, 2, 3, 4, 250, 128, 0, 255}, {1, 2, 3, 4, 250, 128, 0, 255}},
      // v * 255 / 65535, truncated.
      {"n16", 2, U16s({65535, 32768, 257, 0, 65534, 1, 256, 65535}),
       {255, 127, 1, 0, 254, 0, 0, 255}},
      // Clamped to 0-1 before v * 255 is truncated.
      {"nf", 3,
       F32s({1.0f, 0.5f, 0.0f, 0.25f, -0.5f, 1.5f, std::numeric_limits<float>::quiet_NaN(),
             std::numeric_limits<float>::infinity()}),
       {255, 127, 0, 63, 0, 255, 0, 255}},
  };
  // clang-format on
  for (const auto& c : cases) {
    archive.AddEntry(c.name, 2, 1, c.format, static_cast<uint32_t>(c.raw.size()), c.raw);
    // The packed twin of each, padded so that the encoder accepts it: 64 rows of the pair.
    std::vector<uint8_t> rows;
    for (int k = 0; k < 64; ++k) rows.insert(rows.end(), c.raw.begin(), c.raw.end());
    auto packed = zagwriter::Pack(rows);
    ASSERT_FALSE(packed.empty());
    // Adding 4 to a layout number selects its packed form: n4 is 0 raw and 4 packed, nf is 3 and
    // 7.
    archive.AddEntry(std::string(c.name) + "z", 2, 64, c.format + 4,
                     static_cast<uint32_t>(packed.size()), packed);
  }
  ASSERT_TRUE(archive.WriteFile(dir.File("conv.dat")));
  for (const auto& c : cases) {
    ImageRef raw;
    ASSERT_EQ(raw->LoadZag(dir.File("conv.dat").c_str(), c.name, nullptr), nullptr) << c.name;
    EXPECT_EQ(Pixels(raw.image), c.expected) << c.name;
    int32_t w = 0, h = 0, pitch = 0;
    raw->GetSize(&w, &h);
    raw->GetPixels(nullptr, &pitch);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 1);
    // Two pixels of 4 bytes: the rows of a loaded ZAG picture follow each other without padding
    // here.
    EXPECT_EQ(pitch, 8);

    ImageRef packed;
    ASSERT_EQ(
        packed->LoadZag(dir.File("conv.dat").c_str(), (std::string(c.name) + "z").c_str(), nullptr),
        nullptr)
        << c.name;
    auto all = Pixels(packed.image);
    ASSERT_EQ(all.size(), 64u * 8u);
    // Each of the 64 rows repeats the raw pair, so each 8-byte slice must equal the result of the
    // unpacked entry.
    for (int k = 0; k < 64; ++k)
      EXPECT_TRUE(std::equal(c.expected.begin(), c.expected.end(), all.begin() + 8 * k))
          << c.name << " row " << k;
  }
}

TEST(VornImage, LoadZagLowersTheRequestedName) {
  TempDir dir;
  zagwriter::Archive archive;
  // The stored name is already lower case, so the load succeeds only if the requested name is
  // lowered before the lookup.
  archive.AddPicture("title_menu", zagwriter::Picture{1, 1, {9, 8, 7, 6}}, 1);
  ASSERT_TRUE(archive.WriteFile(dir.File("stg3.dat")));
  ImageRef image;
  EXPECT_EQ(image->LoadZag(dir.File("stg3.dat").c_str(), "TITLE_Menu", nullptr), nullptr);
  EXPECT_EQ(Pixels(image.image), (std::vector<uint8_t>{9, 8, 7, 6}));
}

TEST(VornImage, LoadZagFailuresLeaveTheImageEmpty) {
  TempDir dir;
  zagwriter::Archive archive;
  auto raw = zagwriter::ToLayout(zagwriter::Picture{4, 4, std::vector<uint8_t>(64, 7)}, 1);
  // A 4 by 4 picture in layout 1 needs 64 bytes, but this entry holds only 20.
  archive.AddEntry("short", 4, 4, 1, 20, std::vector<uint8_t>(raw.begin(), raw.begin() + 20));
  // Layout 5 is the packed form of layout 1. The picture needs 64 * 64 * 4 = 16384 bytes, far more
  // than these 40 stream bytes can yield.
  archive.AddEntry("cut", 64, 64, 5, 40, std::vector<uint8_t>(40, 0));
  ASSERT_TRUE(archive.WriteFile(dir.File("bad.dat")));
  for (const char* name : {"short", "cut", "absent"}) {
    ImageRef image;
    const char* error = image->LoadZag(dir.File("bad.dat").c_str(), name, nullptr);
    ASSERT_NE(error, nullptr) << name;
    EXPECT_STREQ(error, "Can't Load ZAG File") << name;
    int32_t w = -1;
    // A failed load must not leave the entry's declared size behind, since callers would take it
    // for a picture.
    image->GetSize(&w, nullptr);
    EXPECT_EQ(w, 0) << name;
  }
  ImageRef image;
  EXPECT_STREQ(image->LoadZag(dir.File("none.dat").c_str(), "x", nullptr), "Can't Load ZAG File");
}

// Dither matrix entries of the 5/6-bit and 4-bit tables by (x & 3, y & 3).
const int kM5[4][4] = {{0, 4, 1, 5}, {6, 2, 7, 3}, {1, 5, 0, 4}, {7, 3, 6, 2}};
// Both tables are indexed row first, [y & 3][x & 3]. Reducing to 5 bits drops 3 bits, so kM5 runs
// from 0 to 7; reducing to 4 bits drops 4, so kM4 runs from 0 to 14 in even steps.
const int kM4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {2, 10, 0, 8}, {14, 6, 12, 4}};

// Saves a one-colour picture as an archive and loads it back. The caller owns the image and must
// release it; null means that the load failed. Calls with the same folder overwrite the same file.
VornImage* SolidImage(TempDir& dir, uint8_t b, uint8_t g, uint8_t r, uint8_t a, uint32_t w,
                      uint32_t h) {
  zagwriter::Picture p{w, h, {}};
  for (uint32_t n = 0; n < w * h; ++n) p.bgra.insert(p.bgra.end(), {b, g, r, a});
  zagwriter::Archive archive;
  archive.AddPicture("solid", p, 1);
  archive.WriteFile(dir.File("solid.dat"));
  VornImage* image = VornImage::Create();
  if (image->LoadZag(dir.File("solid.dat").c_str(), "solid", nullptr) != nullptr) {
    image->Release();
    return nullptr;
  }
  return image;
}

TEST(VornImage, WriteToSixteenBitSurfacesDithers) {
  TempDir dir;
  struct Case {
    const char* what;
    D3DFORMAT format;
    uint8_t b, g, r, a;
    // Expected 16-bit value at (x, y) from the two matrix entries there.
    uint16_t (*expected)(int m5, int m4);
  };
  const Case cases[] = {
      {"white R5G6B5", D3DFMT_R5G6B5, 255, 255, 255, 255,
       [](int m5, int) { return static_cast<uint16_t>(31 << 11 | (m5 < 4 ? 62 : 63) << 5 | 31); }},
      {"grey R5G6B5", D3DFMT_R5G6B5, 128, 128, 128, 255,
       [](int m5, int) {
         // Grey 128 is scaled to 124 before the matrix entry is added. 124 + 3 = 127 shifts down
         // to 15 and 124 + 4 = 128 to 16, so the step lies at entry 4. Green keeps 6 bits and
         // shifts by 2 only.
         int v5 = m5 < 4 ? 15 : 16;
         return static_cast<uint16_t>(v5 << 11 | ((124 + m5) >> 2) << 5 | v5);
       }},
      {"grey A1R5G5B5 opaque", D3DFMT_A1R5G5B5, 128, 128, 128, 128,
       [](int m5, int) {
         // Alpha isn't dithered here: 128 sets the top bit at every position, whatever the matrix
         // entry.
         int v5 = m5 < 4 ? 15 : 16;
         return static_cast<uint16_t>(0x8000 | v5 << 10 | v5 << 5 | v5);
       }},
      {"grey X1R5G5B5 clear", D3DFMT_X1R5G5B5, 128, 0, 255, 127,
       [](int m5, int) { return static_cast<uint16_t>(31 << 10 | (m5 < 4 ? 15 : 16)); }},
      {"A4R4G4B4", D3DFMT_A4R4G4B4, 255, 128, 0, 128,
       [](int, int m4) {
         // 121 + 6 = 127 shifts down to 7 and 121 + 8 = 129 to 8. Blue 255 scales to 241, and even
         // 241 + 14 = 255 stays at 15.
         int v4 = m4 < 7 ? 7 : 8;  // 128 * 242 >> 8 = 121
         return static_cast<uint16_t>(v4 << 12 | 0 << 8 | v4 << 4 | 15);
       }},
      {"X4R4G4B4 keeps alpha", D3DFMT_X4R4G4B4, 0, 0, 0, 255,
       [](int, int) { return static_cast<uint16_t>(15 << 12); }},
  };
  for (const auto& c : cases) {
    // A size of 6 by 5 exceeds the 4 by 4 matrix both ways, so the pattern must repeat: column 4
    // uses matrix column 0 again.
    VornImage* image = SolidImage(dir, c.b, c.g, c.r, c.a, 6, 5);
    ASSERT_NE(image, nullptr);
    // A pitch wider than the row: the bytes past each row stay untouched.
    const int pitch = 16;
    std::vector<uint8_t> surface(pitch * 5, 0xAB);
    EXPECT_EQ(image->WriteToSurface(surface.data(), pitch, c.format, nullptr), 1u) << c.what;
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 6; ++x) {
        uint16_t got;
        std::memcpy(&got, &surface[y * pitch + 2 * x], 2);
        EXPECT_EQ(got, c.expected(kM5[y & 3][x & 3], kM4[y & 3][x & 3]))
            << c.what << " at " << x << "," << y;
      }
      for (int k = 12; k < pitch; ++k) EXPECT_EQ(surface[y * pitch + k], 0xAB) << c.what;
    }
    image->Release();
  }
}

TEST(VornImage, WriteToThirtyTwoBitAndUnsupportedSurfaces) {
  TempDir dir;
  VornImage* image = SolidImage(dir, 10, 20, 30, 40, 3, 2);
  ASSERT_NE(image, nullptr);
  for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8}) {
    // Three pixels fill 12 bytes of each 20-byte row. Both formats take the pixel as it is, so
    // alpha 40 also lands in the unused byte of X8R8G8B8.
    std::vector<uint8_t> surface(2 * 20, 0xAB);
    EXPECT_EQ(image->WriteToSurface(surface.data(), 20, format, nullptr), 1u);
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x)
        EXPECT_EQ(std::vector<uint8_t>(&surface[y * 20 + 4 * x], &surface[y * 20 + 4 * x + 4]),
                  (std::vector<uint8_t>{10, 20, 30, 40}));
      EXPECT_EQ(surface[y * 20 + 12], 0xAB);
    }
  }
  // For a format it can't write, WriteToSurface must return 0 before it touches the surface.
  for (D3DFORMAT format : {D3DFMT_A8, D3DFMT_R3G3B2, D3DFMT_A8R3G3B2, D3DFMT_R8G8B8, D3DFMT_P8}) {
    std::vector<uint8_t> surface(64, 0xAB);
    EXPECT_EQ(image->WriteToSurface(surface.data(), 16, format, nullptr), 0u) << format;
    EXPECT_EQ(surface, std::vector<uint8_t>(64, 0xAB)) << format;
  }
  image->Release();
  ImageRef empty;
  std::vector<uint8_t> surface(16, 0);
  // An image without a picture is refused even though the format is supported.
  EXPECT_EQ(empty->WriteToSurface(surface.data(), 16, D3DFMT_A8R8G8B8, nullptr), 0u);
}

TEST(VornImage, DitherStaysInRange) {
  ImageRef image;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      // A channel value of 0 leaves the bare matrix entry, which pins down the whole table.
      EXPECT_EQ(image->DitherTo5(0, x, y), static_cast<uint32_t>(kM5[y][x]));
      EXPECT_EQ(image->DitherTo4(0, x, y), static_cast<uint32_t>(kM4[y][x]));
      // The channel is scaled down first to make room for the entry: 248 + 7 and 241 + 14 both end
      // at 255. Without that, bright channels would overflow into the neighbouring bits.
      EXPECT_LE(image->DitherTo5(255, x, y), 255u);
      EXPECT_LE(image->DitherTo4(255, x, y), 255u);
    }
  // Negative coordinates index the matrix by their low bits as well.
  EXPECT_EQ(image->DitherTo5(0, -1, -1), static_cast<uint32_t>(kM5[3][3]));
}

}  // namespace
