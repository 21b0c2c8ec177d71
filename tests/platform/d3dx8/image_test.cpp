/*
 * Writes small pictures to disk as BMP, PNG or JPEG and reads them back through the D3DX file
 * functions, checking both the reported image information and the pixels that reach a surface. The
 * fixture's Load makes a surface, loads into it and leaves the result code and image information
 * in members, so a test looks at those before its next Load replaces them. Expected pixels come
 * from the in-memory picture or are worked out by hand. The last test damages a valid BMP one
 * field at a time, and cuts a PNG short, to see each one refused.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/d3dx8.h"
#include "tex_fixture.h"

namespace {

using d3dx8test::Argb;
using d3dx8test::MakeBmp;
using d3dx8test::WriteBytes;

// 3 x 2 opaque picture with distinct pixels.
Argb Sample() {
  // Pixels run row by row from the top, so pixel (x, y) is entry y * 3 + x and the second row
  // starts at entry 3.
  return Argb{3, 2, {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0, 0xFFD0E0F0, 0xFF00FF00}};
}

class ImageFiles : public d3dx8test::DeviceTest {
 protected:
  // Returns the path, so a write can be nested directly in the call that reads the file.
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    WriteBytes(File(name), bytes);
    return File(name);
  }
  // Loads a file into a fresh surface of the given size and format.
  IDirect3DSurface8* Load(const std::string& path, UINT w, UINT h, D3DFORMAT format,
                          DWORD filter = D3DX_FILTER_NONE, D3DCOLOR key = 0) {
    // The surface is returned even when the load fails; success is told only by `last_`. A key of
    // 0 turns colour keying off.
    IDirect3DSurface8* s = Surface(w, h, format);
    last_ =
        D3DXLoadSurfaceFromFileA(s, nullptr, nullptr, path.c_str(), nullptr, filter, key, &info_);
    return s;
  }
  // Starts as a failure, so a test that checked it before any Load would not pass by accident.
  HRESULT last_ = E_FAIL;
  D3DXIMAGE_INFO info_{};
};

TEST_F(ImageFiles, InformationOfEachKind) {
  const Argb pic = Sample();
  const std::vector<uint32_t> palette = {0x000000, 0xFFFFFF};
  // One palette index per pixel of the 3 x 2 picture. The paletted cases take their pixels from
  // here, and 1, 4 and 8 bits are all reported as the same 8-bit paletted format.
  const std::vector<uint8_t> indices = {0, 1, 0, 1, 0, 1};
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    D3DFORMAT format;
    D3DXIMAGE_FILEFORMAT fileFormat;
  };
  // clang-format off
  const Case cases[] = {
      {"p1.bmp", MakeBmp(pic, 1, false, palette, indices), D3DFMT_P8, D3DXIFF_BMP},
      {"p4.bmp", MakeBmp(pic, 4, false, palette, indices), D3DFMT_P8, D3DXIFF_BMP},
      {"p8.bmp", MakeBmp(pic, 8, false, palette, indices), D3DFMT_P8, D3DXIFF_BMP},
      {"p16.bmp", MakeBmp(pic, 16), D3DFMT_X1R5G5B5, D3DXIFF_BMP},
      {"p24.bmp", MakeBmp(pic, 24), D3DFMT_R8G8B8, D3DXIFF_BMP},
      {"p32.bmp", MakeBmp(pic, 32), D3DFMT_X8R8G8B8, D3DXIFF_BMP},
      {"a.png", d3dx8test::MakePng(pic, true), D3DFMT_A8R8G8B8, D3DXIFF_PNG},
      {"o.png", d3dx8test::MakePng(pic, false), D3DFMT_R8G8B8, D3DXIFF_PNG},
      {"j.jpg", d3dx8test::MakeJpeg(pic), D3DFMT_R8G8B8, D3DXIFF_JPG},
  };
  // clang-format on
  for (const auto& c : cases) {
    // Stops at a case for which no file bytes were produced, before an empty file can blur the
    // result.
    ASSERT_FALSE(c.bytes.empty()) << c.name;
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(D3DXGetImageInfoFromFileA(Write(c.name, c.bytes).c_str(), &info), D3D_OK) << c.name;
    EXPECT_EQ(info.Width, 3u) << c.name;
    EXPECT_EQ(info.Height, 2u) << c.name;
    EXPECT_EQ(info.Format, c.format) << c.name;
    EXPECT_EQ(info.ImageFileFormat, c.fileFormat) << c.name;
    EXPECT_EQ(info.MipLevels, 1u);
  }
  D3DXIMAGE_INFO info{};
  // A file that does not exist and one whose content is no known image give the same error code.
  EXPECT_EQ(D3DXGetImageInfoFromFileA(File("missing.bmp").c_str(), &info), D3DXERR_INVALIDDATA);
  EXPECT_EQ(D3DXGetImageInfoFromFileA(Write("junk.bmp", {'n', 'o', 'p', 'e', 0, 0}).c_str(), &info),
            D3DXERR_INVALIDDATA);
}

TEST_F(ImageFiles, EveryKindLoadsTheSamePixels) {
  const Argb pic = Sample();
  // clang-format off
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> files = {
      {"s24.bmp", MakeBmp(pic, 24)},
      {"s24top.bmp", MakeBmp(pic, 24, true)},
      {"s32.bmp", MakeBmp(pic, 32)},
      {"s.png", d3dx8test::MakePng(pic, false)},
      {"sa.png", d3dx8test::MakePng(pic, true)},
  };
  // clang-format on
  for (const auto& [name, bytes] : files) {
    // A larger surface: what the picture does not cover is transparent black.
    IDirect3DSurface8* s = Load(Write(name, bytes), 4, 3, D3DFMT_A8R8G8B8);
    ASSERT_EQ(last_, D3D_OK) << name;
    // The surface is one column and one row larger than the picture, so this loop visits both
    // copied pixels and the uncovered border.
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x)
        EXPECT_EQ(Pixel(s, x, y, 4), x < 3 && y < 2 ? pic.pixels[y * 3 + x] : 0u)
            << name << " at " << x << "," << y;
    // The information describes the file, so the width is the picture's 3 and not the surface's 4.
    EXPECT_EQ(info_.Width, 3u);
  }
}

TEST_F(ImageFiles, JpegComesCloseToItsPicture) {
  // Lossy and subsampled: flat 8 x 8 blocks of two colours, compared away from their edge.
  Argb pic{16, 8, {}};
  // 128 pixels are 8 rows of 16; n % 16 is the column, so the left half is red and the right half
  // blue.
  for (int n = 0; n < 128; ++n) pic.pixels.push_back(n % 16 < 8 ? 0xFFC03020 : 0xFF2040E0);
  IDirect3DSurface8* s = Load(Write("s.jpg", d3dx8test::MakeJpeg(pic)), 16, 8, D3DFMT_X8R8G8B8);
  ASSERT_EQ(last_, D3D_OK);
  // Columns 0 and 2 lie in the left block, 13 and 15 in the right. Those next to the boundary at 8
  // are left out, where subsampled colour may bleed across.
  for (int x : {0, 2, 13, 15})
    for (int y : {0, 4, 7}) {
      uint32_t got = Pixel(s, x, y, 4), want = pic.pixels[y * 16 + x];
      EXPECT_EQ(got >> 24, 0xFFu);
      // Visits blue, green and red at shifts 0, 8 and 16. Alpha is compared exactly above, as the
      // compression does not touch it.
      for (int shift = 0; shift < 24; shift += 8)
        EXPECT_NEAR(static_cast<int>((got >> shift) & 255), static_cast<int>((want >> shift) & 255),
                    12)
            << x << "," << y;
    }
}

TEST_F(ImageFiles, PalettedAndSixteenBitBmp) {
  // The pixels are only placeholders giving the size; the picture's content comes from the palette
  // and the index list.
  const Argb pic{5, 1, {0, 0, 0, 0, 0}};
  const std::vector<uint32_t> palette = {0xFF0000, 0x00FF00, 0x0000FF};
  // Index 7 lies past the three-entry palette: it takes the last entry.
  IDirect3DSurface8* s = Load(Write("p4.bmp", MakeBmp(pic, 4, false, palette, {0, 1, 2, 7, 1})), 5,
                              1, D3DFMT_X8R8G8B8);
  ASSERT_EQ(last_, D3D_OK);
  // The palette entries with full alpha, for indices 0, 1, 2, 7 and 1.
  const uint32_t want[5] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF0000FF, 0xFF00FF00};
  for (int x = 0; x < 5; ++x) EXPECT_EQ(Pixel(s, x, 0, 4), want[x]) << x;

  s = Load(Write("p1.bmp", MakeBmp(pic, 1, false, {0x123456, 0xABCDEF}, {1, 0, 1, 1, 0})), 5, 1,
           D3DFMT_X8R8G8B8);
  ASSERT_EQ(last_, D3D_OK);
  EXPECT_EQ(Pixel(s, 0, 0, 4), 0xFFABCDEFu);
  EXPECT_EQ(Pixel(s, 1, 0, 4), 0xFF123456u);

  // The channel values are multiples of 8, so five bits hold them without loss: 0xF8 >> 3 is 31
  // and 0x08 >> 3 is 1.
  const Argb colours{2, 1, {0xFFF80000, 0xFF08F808}};
  s = Load(Write("p16.bmp", MakeBmp(colours, 16)), 2, 1, D3DFMT_X1R5G5B5);
  ASSERT_EQ(last_, D3D_OK);
  // The unused top bit of X1R5G5B5 is expected to be set, as an opaque alpha bit would be.
  EXPECT_EQ(Pixel(s, 0, 0, 2), 0x8000u | 31u << 10);
  EXPECT_EQ(Pixel(s, 1, 0, 2), 0x8000u | 1u << 10 | 31u << 5 | 1u);
}

TEST_F(ImageFiles, SixteenBitTargetsWithAndWithoutDither) {
  // A flat grey of 0x82 per channel: 5-bit truncation gives 16 (0x82 >> 3); with the ordered
  // dither some pixels of each 4 x 4 block round up to 17, none go down.
  Argb grey{4, 4, std::vector<uint32_t>(16, 0xFF828282)};
  const std::string path = Write("grey.bmp", MakeBmp(grey, 24));
  IDirect3DSurface8* plain = Load(path, 4, 4, D3DFMT_R5G6B5, D3DX_FILTER_NONE);
  ASSERT_EQ(last_, D3D_OK);
  IDirect3DSurface8* dithered =
      Load(path, 4, 4, D3DFMT_R5G6B5, D3DX_FILTER_NONE | D3DX_FILTER_DITHER);
  ASSERT_EQ(last_, D3D_OK);
  int up = 0;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      // Green has six bits here, so 0x82 >> 2 gives 32, while red and blue give 16.
      EXPECT_EQ(Pixel(plain, x, y, 2), 16u << 11 | 32u << 5 | 16u);
      uint32_t red = Pixel(dithered, x, y, 2) >> 11;
      EXPECT_TRUE(red == 16 || red == 17) << x << "," << y;
      up += red == 17;
    }
  // 0x82 is a quarter of the way from 16 to 17 in 5 bits: a quarter of the block rounds up.
  EXPECT_EQ(up, 4);

  // Narrowing drops the low bits: 0x80, 0x40 and 0xC0 become 16, 8 and 24 in five bits and 8, 4
  // and 12 in four. Green in R5G6B5 has six bits, so 0x40 becomes 16. The X formats expect their
  // spare bits set, just like the A formats with opaque alpha.
  struct Case {
    D3DFORMAT format;
    uint32_t want;  // for the opaque pixel 0xFF8040C0, no dither
  };
  // clang-format off
  const Case cases[] = {
      {D3DFMT_A1R5G5B5, 0x8000u | 16u << 10 | 8u << 5 | 24u},
      {D3DFMT_X1R5G5B5, 0x8000u | 16u << 10 | 8u << 5 | 24u},
      {D3DFMT_A4R4G4B4, 0xF000u | 8u << 8 | 4u << 4 | 12u},
      {D3DFMT_X4R4G4B4, 0xF000u | 8u << 8 | 4u << 4 | 12u},
      {D3DFMT_R5G6B5, 16u << 11 | 16u << 5 | 24u},
  };
  // clang-format on
  const std::string one = Write("one.png", d3dx8test::MakePng(Argb{1, 1, {0xFF8040C0}}, true));
  for (const auto& c : cases) {
    IDirect3DSurface8* s = Load(one, 1, 1, c.format);
    ASSERT_EQ(last_, D3D_OK) << c.format;
    EXPECT_EQ(Pixel(s, 0, 0, 2), c.want) << c.format;
  }
  // Translucent alpha: A1 keeps the bit only from 128 up, A4 narrows it.
  const std::string half =
      Write("half.png", d3dx8test::MakePng(Argb{2, 1, {0x7F000000, 0x80FFFFFF}}, true));
  // The two pixels sit on either side of the limit: alpha 127 clears the bit and, with black,
  // gives 0; alpha 128 sets it and, with white, gives 0xFFFF.
  IDirect3DSurface8* a1 = Load(half, 2, 1, D3DFMT_A1R5G5B5);
  EXPECT_EQ(Pixel(a1, 0, 0, 2), 0u);
  EXPECT_EQ(Pixel(a1, 1, 0, 2), 0xFFFFu);
  // Four bits keep the high half of alpha: 0x7F becomes 7 and 0x80 becomes 8.
  IDirect3DSurface8* a4 = Load(half, 2, 1, D3DFMT_A4R4G4B4);
  EXPECT_EQ(Pixel(a4, 0, 0, 2), 0x7000u);
  EXPECT_EQ(Pixel(a4, 1, 0, 2), 0x8FFFu);
}

TEST_F(ImageFiles, ColourKeyBecomesTransparentBlack) {
  Argb pic{3, 1, {0xFFFF00FF, 0xFF123456, 0xFFFF00FF}};
  const std::string path = Write("key.bmp", MakeBmp(pic, 24));
  // A 24-bit file stores no alpha and its pixels count as opaque, so the key needs alpha 0xFF to
  // match them.
  IDirect3DSurface8* s = Load(path, 3, 1, D3DFMT_A8R8G8B8, D3DX_FILTER_NONE, 0xFFFF00FF);
  ASSERT_EQ(last_, D3D_OK);
  EXPECT_EQ(Pixel(s, 0, 0, 4), 0u);
  EXPECT_EQ(Pixel(s, 1, 0, 4), 0xFF123456u);
  EXPECT_EQ(Pixel(s, 2, 0, 4), 0u);
  // The key's alpha counts: an opaque picture never matches a key with alpha 0.
  s = Load(path, 3, 1, D3DFMT_A8R8G8B8, D3DX_FILTER_NONE, 0x00FF00FF);
  EXPECT_EQ(Pixel(s, 0, 0, 4), 0xFFFF00FFu);
  // A1R5G5B5: keyed pixels lose their alpha bit.
  s = Load(path, 3, 1, D3DFMT_A1R5G5B5, D3DX_FILTER_NONE, 0xFFFF00FF);
  EXPECT_EQ(Pixel(s, 0, 0, 2), 0u);
  // Only the alpha bit is of interest for the pixel that was not keyed; its colour is masked off.
  EXPECT_EQ(Pixel(s, 1, 0, 2) & 0x8000u, 0x8000u);
}

TEST_F(ImageFiles, SmallerSurfacesClipAndRectanglesAreChecked) {
  const Argb pic = Sample();
  const std::string path = Write("s.bmp", MakeBmp(pic, 24));
  // Without a filter the picture is not scaled to the 2 x 1 surface; its top left part is copied
  // and the rest falls away.
  IDirect3DSurface8* s = Load(path, 2, 1, D3DFMT_A8R8G8B8);
  ASSERT_EQ(last_, D3D_OK);
  EXPECT_EQ(Pixel(s, 0, 0, 4), pic.pixels[0]);
  EXPECT_EQ(Pixel(s, 1, 0, 4), pic.pixels[1]);
  s = Surface(4, 4, D3DFMT_A8R8G8B8);
  // The right edge 5 lies beyond the width of 4. A target rectangle reaching outside is an error,
  // not something to clip.
  RECT outside{2, 2, 5, 4};
  EXPECT_EQ(D3DXLoadSurfaceFromFileA(s, nullptr, &outside, path.c_str(), nullptr, D3DX_FILTER_NONE,
                                     0, nullptr),
            D3DERR_INVALIDCALL);
  // Right and bottom edges are exclusive, so this takes columns 1 and 2 of row 1, which are
  // entries 3 + 1 = 4 and 5. The target has the same 2 x 1 size, so no scaling is involved.
  RECT source{1, 1, 3, 2};
  RECT target{1, 2, 3, 3};
  ASSERT_EQ(D3DXLoadSurfaceFromFileA(s, nullptr, &target, path.c_str(), &source, D3DX_FILTER_NONE,
                                     0, nullptr),
            D3D_OK);
  EXPECT_EQ(Pixel(s, 1, 2, 4), pic.pixels[4]);
  EXPECT_EQ(Pixel(s, 2, 2, 4), pic.pixels[5]);
  // Point stretching of one pixel over the whole surface.
  RECT corner{0, 0, 1, 1};
  ASSERT_EQ(D3DXLoadSurfaceFromFileA(s, nullptr, nullptr, path.c_str(), &corner, D3DX_FILTER_POINT,
                                     0, nullptr),
            D3D_OK);
  // The farthest corner from the origin shows that the single pixel was spread over the full 4 x 4
  // surface.
  EXPECT_EQ(Pixel(s, 3, 3, 4), pic.pixels[0]);
  // Formats the loader does not write.
  IDirect3DSurface8* p8 = nullptr;
  // A device may not offer this format, and then the check is skipped. The surface is made
  // directly on the device here, so the test releases it itself.
  if (device_->CreateImageSurface(4, 4, D3DFMT_R3G3B2, &p8) == D3D_OK) {
    EXPECT_EQ(D3DXLoadSurfaceFromFileA(p8, nullptr, nullptr, path.c_str(), nullptr,
                                       D3DX_FILTER_NONE, 0, nullptr),
              D3DERR_INVALIDCALL);
    p8->Release();
  }
}

TEST_F(ImageFiles, DamagedFilesAreRefused) {
  const Argb pic = Sample();
  const std::vector<uint8_t> good = MakeBmp(pic, 24);
  // Overwrites bytes in a copy, so each case differs from the valid file in one field only.
  // Offsets follow the BMP headers: 10 is the start of the pixels, 14 the header size, 18 the
  // width, 22 the height, 28 the bits per pixel and 30 the compression. Values are little-endian,
  // so FF FF 00 00 is 65535.
  auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> out = good;
    for (size_t k = 0; k < bytes.size(); ++k) out[at + k] = bytes[k];
    return out;
  };
  // Keeps the first `keep` bytes. At 30 the cut falls inside the headers; at one less than the
  // full size only the last byte of the pixel rows is missing.
  auto cut = [&](size_t keep) { return std::vector<uint8_t>(good.begin(), good.begin() + keep); };
  // clang-format off
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
      {"truncated rows", cut(good.size() - 1)},
      {"truncated header", cut(30)},
      {"zero width", patched(18, {0, 0, 0, 0})},
      {"zero height", patched(22, {0, 0, 0, 0})},
      {"huge size", patched(18, {0xFF, 0xFF, 0, 0})},
      {"pixels past the end", patched(10, {0xFF, 0xFF, 0, 0})},
      {"header past the end", patched(14, {0xFF, 0xFF, 0, 0})},
      {"run-length compression", patched(30, {1, 0, 0, 0})},
      {"7 bits a pixel", patched(28, {7, 0})},
      {"png cut short", [&] {
         auto png = d3dx8test::MakePng(pic, false);
         // Half the file still holds the PNG header with its size and format, so the damage shows
         // only once pixels are decoded.
         png.resize(png.size() / 2);
         return png;
       }()},
  };
  // clang-format on
  for (const auto& [what, bytes] : cases) {
    const std::string path = Write("bad.img", bytes);
    D3DXIMAGE_INFO info{};
    HRESULT infoResult = D3DXGetImageInfoFromFileA(path.c_str(), &info);
    IDirect3DSurface8* s = Load(path, 3, 2, D3DFMT_A8R8G8B8);
    (void)s;
    EXPECT_EQ(last_, D3DXERR_INVALIDDATA) << what;
    // The information query may be content with an intact header, so for the shortened PNG only
    // the load has to fail. For the damaged BMP files both calls must refuse.
    if (std::string(what) != "png cut short") {
      EXPECT_EQ(infoResult, D3DXERR_INVALIDDATA) << what;
    }
  }
}

}  // namespace
