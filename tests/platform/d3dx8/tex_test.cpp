/*
 * Checks how D3DXCreateTexture fits a requested size to what the device can do, how it reports
 * failures, and how images are found among the program's resources. The size tests change the
 * adapter caps first and then make a new device, because the limits are taken from the device in
 * use. The resource test registers a small hand-made BMP, looks it up by name and type, and reads
 * the pixels back from a surface.
 */
#include <gtest/gtest.h>

#include "platform/d3dx8.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "tex_fixture.h"

namespace {

using d3dx8test::DeviceTest;

class CreateTexture : public DeviceTest {
 protected:
  // Replaces only the power-of-two and square flags and the largest side; the other caps stay as
  // the adapter reports them.
  void SetCaps(DWORD textureCaps, DWORD maxSide) {
    D3DCAPS8 caps = platform::testing::GetAdapterCaps(D3DDEVTYPE_HAL);
    caps.TextureCaps =
        (caps.TextureCaps & ~(D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY)) | textureCaps;
    caps.MaxTextureWidth = caps.MaxTextureHeight = maxSide;
    platform::testing::SetAdapterCaps(D3DDEVTYPE_HAL, caps);
    RecreateDevice();
  }
};

// Sides are rounded up to powers of two, made equal to the larger one where squares are required,
// and limited to the largest side. For example, 640 x 480 would round to 1024 x 512, and a limit
// of 256 brings both to 256. A side of zero becomes 1.
TEST_F(CreateTexture, SizesFollowTheCaps) {
  struct Case {
    const char* what;
    DWORD caps;
    DWORD maxSide;
    UINT width, height, wantWidth, wantHeight;
  };
  // clang-format off
  const Case cases[] = {
      {"any size", 0, 2048, 100, 60, 100, 60},
      {"powers of two", D3DPTEXTURECAPS_POW2, 2048, 100, 60, 128, 64},
      {"exact powers stay", D3DPTEXTURECAPS_POW2, 2048, 256, 1, 256, 1},
      {"square only", D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY, 2048, 100, 60, 128, 128},
      {"square without pow2", D3DPTEXTURECAPS_SQUAREONLY, 2048, 30, 70, 70, 70},
      {"clamped to the largest", D3DPTEXTURECAPS_POW2, 256, 640, 480, 256, 256},
      {"zero sides", 0, 2048, 0, 0, 1, 1},
  };
  // clang-format on
  for (const auto& c : cases) {
    SetCaps(c.caps, c.maxSide);
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(D3DXCreateTexture(device_, c.width, c.height, 1, 0, D3DFMT_A8R8G8B8,
                                D3DPOOL_SYSTEMMEM, &texture),
              D3D_OK)
        << c.what;
    D3DSURFACE_DESC desc;
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, c.wantWidth) << c.what;
    EXPECT_EQ(desc.Height, c.wantHeight) << c.what;
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8) << c.what;
    EXPECT_EQ(texture->GetLevelCount(), 1u) << c.what;
    texture->Release();
  }
}

TEST_F(CreateTexture, DeviceResultsPassThrough) {
  // An invalid non-null value, so the null check below proves that the failed call cleared it.
  IDirect3DTexture8* texture = reinterpret_cast<IDirect3DTexture8*>(1);
  EXPECT_NE(D3DXCreateTexture(device_, 16, 16, 1, 0, D3DFMT_DXT1, D3DPOOL_DEFAULT, &texture),
            D3D_OK);
  EXPECT_EQ(texture, nullptr);
  EXPECT_EQ(D3DXCreateTexture(nullptr, 16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateTexture(device_, 16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, nullptr),
            D3DERR_INVALIDCALL);
}

// Images come from the program's resource table (type RT_RCDATA); other names are not found.
TEST_F(CreateTexture, ResourcesComeFromTheProgramsTable) {
  D3DXIMAGE_INFO info;
  // Nothing has been added under this name yet, so the lookup itself must fail.
  EXPECT_EQ(D3DXGetImageInfoFromResourceA(nullptr, "cutin\\cutin_09.bmp", &info), D3DERR_NOTFOUND);
  IDirect3DSurface8* surface = Surface(4, 4, D3DFMT_A8R8G8B8);
  EXPECT_EQ(D3DXLoadSurfaceFromResourceA(surface, nullptr, nullptr, nullptr, "x.bmp", nullptr,
                                         D3DX_FILTER_NONE, 0, &info),
            D3DERR_NOTFOUND);

  // A 2 x 1 24-bit BMP: blue, then red (rows bottom up, padded to 4 bytes, pixels B G R).
  const uint8_t bmp[] = {'B', 'M', 62, 0, 0, 0,   0, 0, 0, 0, 54, 0, 0, 0,                     //
                         40,  0,   0,  0, 2, 0,   0, 0, 1, 0, 0,  0, 1, 0, 24, 0, 0, 0, 0, 0,  //
                         8,   0,   0,  0, 0, 0,   0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0,  //
                         255, 0,   0,  0, 0, 255, 0, 0};
  platform::AddProgramResource("two.bmp", RT_RCDATA, bmp, sizeof(bmp));
  // The same bytes under another type: this lookup can fail only because of the type, not the
  // content.
  platform::AddProgramResource("wave.bmp", "WAVE", bmp, sizeof(bmp));
  // Registered in lower case, so this also shows that names are matched without regard to case.
  EXPECT_EQ(D3DXGetImageInfoFromResourceA(nullptr, "TWO.BMP", &info), D3D_OK);
  EXPECT_EQ(info.Width, 2u);
  EXPECT_EQ(info.Height, 1u);
  EXPECT_EQ(D3DXGetImageInfoFromResourceA(nullptr, "wave.bmp", &info), D3DERR_NOTFOUND);
  // Exactly the size of the image, so no scaling is needed and the two pixels land unchanged in
  // the first row of the 4 x 4 surface.
  const RECT dest{0, 0, 2, 1};
  ASSERT_EQ(D3DXLoadSurfaceFromResourceA(surface, nullptr, &dest, nullptr, "two.bmp", nullptr,
                                         D3DX_FILTER_NONE, 0, nullptr),
            D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
  const auto* row = static_cast<const uint32_t*>(locked.pBits);
  // The mask leaves out the alpha byte, which a 24-bit source does not supply.
  EXPECT_EQ(row[0] & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(row[1] & 0xFFFFFF, 0xFF0000u);
  surface->UnlockRect();
}

}  // namespace
