// UpdateTexture between textures that differ: formats it converts or copies byte for byte, level
// counts and sizes that do not match, a source still locked.
#include "d3d8_fixture.h"

namespace d3d8test {
namespace {

// Drives UpdateTexture through a table of texture pairs on one shared device. For each row the
// test creates a system-memory source and a default-pool destination, fills every level of both
// with known values, makes the call, then compares the returned code and three destination pixels
// with the row. Rows that expect a refusal sample the destination as well, so a failed call must
// also leave those pixels as they were.
struct Side {
  UINT size;  // square
  UINT levels;
  D3DFORMAT format;
};

// Level i of a source holds kSource[i]; every destination level starts as kBefore.
constexpr uint32_t kSource[] = {0x80FF8040u, 0x11223344u, 0x55667788u};
// Differs from every kSource value, so a pixel that still holds it was not written. The A4R4G4B4
// row expects only the low 16 bits, 0xBEEF.
constexpr uint32_t kBefore = 0xDEADBEEFu;

struct Expect {
  UINT level;
  int x, y;
  uint32_t value;
};

// Each row must fill all three pixels: an omitted entry would be zero-initialised and would then
// check level 0 at (0, 0) against 0. A pixel's value is raw, in the destination's own format.
struct Case {
  const char* what;
  Side source, dest;
  bool sourceLocked;
  HRESULT result;
  Expect pixels[3];
};

// clang-format off
const Case kCases[] = {
    {"A8R8G8B8 into X8R8G8B8: the bytes as they are, alpha byte too",
     {4, 1, D3DFMT_A8R8G8B8}, {4, 1, D3DFMT_X8R8G8B8}, false, D3D_OK,
     {{0, 0, 0, 0x80FF8040u}, {0, 3, 3, 0x80FF8040u}, {0, 2, 1, 0x80FF8040u}}},
    {"X8R8G8B8 into A8R8G8B8", {4, 1, D3DFMT_X8R8G8B8}, {4, 1, D3DFMT_A8R8G8B8}, false, D3D_OK,
     {{0, 0, 0, 0x80FF8040u}, {0, 3, 3, 0x80FF8040u}, {0, 1, 2, 0x80FF8040u}}},
    // r 0xFF -> 31, g 0x80 -> 32, b 0x40 -> 8: 31 << 11 | 32 << 5 | 8.
    {"A8R8G8B8 into R5G6B5: converted, alpha dropped", {4, 1, D3DFMT_A8R8G8B8}, {4, 1, D3DFMT_R5G6B5}, false,
     D3D_OK, {{0, 0, 0, 0xFC08u}, {0, 3, 3, 0xFC08u}, {0, 3, 0, 0xFC08u}}},
    {"fewer source levels: the ones it has", {4, 1, D3DFMT_A8R8G8B8}, {4, 3, D3DFMT_A8R8G8B8}, false, D3D_OK,
     {{0, 3, 3, 0x80FF8040u}, {1, 0, 0, kBefore}, {2, 0, 0, kBefore}}},
    {"smaller source: its pixels in the top-left corner, level for level", {2, 2, D3DFMT_A8R8G8B8},
     {4, 2, D3DFMT_A8R8G8B8}, false, D3D_OK,
     {{0, 1, 1, 0x80FF8040u}, {0, 2, 1, kBefore}, {1, 0, 0, 0x11223344u}}},
    {"larger source: from its level of the destination's size", {8, 3, D3DFMT_A8R8G8B8},
     {4, 2, D3DFMT_A8R8G8B8}, false, D3D_OK,
     {{0, 0, 0, 0x11223344u}, {0, 3, 3, 0x11223344u}, {1, 1, 1, 0x55667788u}}},
    {"a source level still locked is sent as it is", {4, 1, D3DFMT_A8R8G8B8}, {4, 1, D3DFMT_A8R8G8B8}, true,
     D3D_OK, {{0, 0, 0, 0x80FF8040u}, {0, 3, 3, 0x80FF8040u}, {0, 3, 0, 0x80FF8040u}}},
    {"no conversion into A4R4G4B4", {4, 1, D3DFMT_A8R8G8B8}, {4, 1, D3DFMT_A4R4G4B4}, false, D3DERR_INVALIDCALL,
     {{0, 0, 0, kBefore & 0xFFFFu}, {0, 3, 3, kBefore & 0xFFFFu}, {0, 1, 1, kBefore & 0xFFFFu}}},
    {"no conversion out of R5G6B5", {4, 1, D3DFMT_R5G6B5}, {4, 1, D3DFMT_A8R8G8B8}, false, D3DERR_INVALIDCALL,
     {{0, 0, 0, kBefore}, {0, 3, 3, kBefore}, {0, 1, 1, kBefore}}},
    {"larger source without a level of the destination's size", {4, 1, D3DFMT_A8R8G8B8},
     {3, 1, D3DFMT_A8R8G8B8}, false, D3DERR_INVALIDCALL, {{0, 0, 0, kBefore}, {0, 2, 2, kBefore}, {0, 1, 1, kBefore}}},
};
// clang-format on

using TextureUpdateTest = D3D8Test;

TEST_F(TextureUpdateTest, MismatchedTexturesCopyWhatTheyCan) {
  device_ = MakeWindowedDevice();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    IDirect3DTexture8* source = nullptr;
    IDirect3DTexture8* dest = nullptr;
    ASSERT_EQ(device_->CreateTexture(c.source.size, c.source.size, c.source.levels, 0,
                                     c.source.format, D3DPOOL_SYSTEMMEM, &source),
              D3D_OK);
    // Dynamic, so that the test can fill and read it.
    ASSERT_EQ(device_->CreateTexture(c.dest.size, c.dest.size, c.dest.levels, D3DUSAGE_DYNAMIC,
                                     c.dest.format, D3DPOOL_DEFAULT, &dest),
              D3D_OK);
    // kSource has three entries, so a row may have at most three source levels. With the 8 x 8
    // source, level 1 is the 4 x 4 one, which is why destination level 0 expects kSource[1].
    for (UINT i = 0; i < c.source.levels; ++i) FillLevel(source, i, kSource[i]);
    for (UINT i = 0; i < c.dest.levels; ++i) FillLevel(dest, i, kBefore);
    D3DLOCKED_RECT held{};
    if (c.sourceLocked) {
      ASSERT_EQ(source->LockRect(0, &held, nullptr, D3DLOCK_READONLY), D3D_OK);
    }

    // EXPECT rather than ASSERT: after a wrong result the loop still unlocks the source, checks
    // the pixels and releases both textures.
    EXPECT_EQ(device_->UpdateTexture(source, dest), c.result);
    if (c.sourceLocked) source->UnlockRect(0);
    for (const Expect& e : c.pixels)
      EXPECT_EQ(LevelPixel(dest, e.level, e.x, e.y), e.value)
          << "level " << e.level << " at " << e.x << "," << e.y;
    source->Release();
    dest->Release();
  }
}

}  // namespace
}  // namespace d3d8test
