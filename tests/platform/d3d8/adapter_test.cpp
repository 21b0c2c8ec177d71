// The adapter as a program sees it: loading, identification, modes, display mode, formats, caps.
#include <algorithm>
#include <cstring>
#include <vector>

#include "d3d8_fixture.h"

namespace d3d8test {
namespace {

using platform::testing::GetAdapterCaps;
using platform::testing::SetAcceptedTextureFormats;
using platform::testing::SetAdapterCaps;
using platform::testing::SetAdapterModes;
using platform::testing::SetDesktopMode;

// The vector is sized from GetAdapterModeCount, so each index passed to EnumAdapterModes is below
// the count and has to succeed. The check is an EXPECT because gtest's ASSERT macros only work in
// functions that return void.
std::vector<D3DDISPLAYMODE> Modes(IDirect3D8* d3d) {
  std::vector<D3DDISPLAYMODE> modes(d3d->GetAdapterModeCount(0));
  for (UINT i = 0; i < modes.size(); ++i) EXPECT_EQ(d3d->EnumAdapterModes(0, i, &modes[i]), D3D_OK);
  return modes;
}

// Compares size and format but not the refresh rate, so callers need not know which rates the list
// carries.
bool HasMode(const std::vector<D3DDISPLAYMODE>& modes, UINT w, UINT h, D3DFORMAT format) {
  return std::any_of(modes.begin(), modes.end(), [&](const D3DDISPLAYMODE& m) {
    return m.Width == w && m.Height == h && m.Format == format;
  });
}

using AdapterTest = D3D8Test;

// Covers the entry point itself: a null result for another SDK version or an injected failure,
// then the reference counts of a fresh object.
TEST_F(AdapterTest, CreationFollowsTheSdkVersionAndTheInjectedFailure) {
  auto create = reinterpret_cast<LPDIRECT3DCREATE8>(GetProcAddress(module_, "Direct3DCreate8"));
  EXPECT_EQ(create(219), nullptr);
  // The injected failure lasts until it is switched off, so it is cleared before the creation that
  // has to succeed. The SDK version is the right one here, which leaves the injection as the only
  // reason for null.
  platform::testing::FailDirect3DCreate8(true);
  EXPECT_EQ(create(D3D_SDK_VERSION), nullptr);
  platform::testing::FailDirect3DCreate8(false);
  IDirect3D8* second = create(D3D_SDK_VERSION);
  ASSERT_NE(second, nullptr);
  // A new object starts with one reference, so the counts run 2, 1, 0. Reaching 0 also shows that
  // this object is separate from the one the fixture holds in d3d_.
  EXPECT_EQ(second->AddRef(), 2u);
  EXPECT_EQ(second->Release(), 1u);
  EXPECT_EQ(second->Release(), 0u);
  EXPECT_EQ(GetProcAddress(module_, "Direct3DCreate9"), nullptr);
}

TEST_F(AdapterTest, IdentifierReportsWhqlOnlyWhenAsked) {
  D3DADAPTER_IDENTIFIER8 id{};
  ASSERT_EQ(d3d_->GetAdapterIdentifier(0, 0, &id), D3D_OK);
  EXPECT_GT(std::strlen(id.Description), 0u);
  EXPECT_GT(std::strlen(id.Driver), 0u);
  EXPECT_EQ(id.WHQLLevel, 1u);
  // The same struct is passed again while WHQLLevel still holds 1 from the first call, so reading
  // 0 proves that the call wrote the field.
  ASSERT_EQ(d3d_->GetAdapterIdentifier(0, D3DENUM_NO_WHQL_LEVEL, &id), D3D_OK);
  EXPECT_EQ(id.WHQLLevel, 0u);
  // There is one adapter, number 0, which makes 1 the first ordinal out of range.
  EXPECT_EQ(d3d_->GetAdapterIdentifier(1, 0, &id), D3DERR_INVALIDCALL);
  EXPECT_EQ(d3d_->GetAdapterCount(), 1u);
}

TEST_F(AdapterTest, DefaultModesComeFromTheDesktopIn16And32Bits) {
  // The desktop has to be set before the modes are read, because the default list is derived from
  // it.
  SetDesktopMode(D3DDISPLAYMODE{1024, 768, 60, D3DFMT_X8R8G8B8});
  const auto modes = Modes(d3d_);
  // The desktop is 32-bit, yet each size must be listed in the 16-bit format as well.
  for (D3DFORMAT format : {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8}) {
    EXPECT_TRUE(HasMode(modes, 640, 480, format));
    EXPECT_TRUE(HasMode(modes, 800, 600, format));
    EXPECT_TRUE(HasMode(modes, 1024, 768, format));
  }
  // The desktop size is an upper bound on both axes: a 1280x1024 entry would fail here.
  for (const D3DDISPLAYMODE& m : modes) {
    EXPECT_LE(m.Width, 1024u);
    EXPECT_LE(m.Height, 768u);
  }
  D3DDISPLAYMODE mode{};
  // Valid indices run from 0 to size - 1, so the size itself is the first one refused.
  EXPECT_EQ(d3d_->EnumAdapterModes(0, static_cast<UINT>(modes.size()), &mode), D3DERR_INVALIDCALL);
  // This call returns a count and not an HRESULT, so a bad adapter shows up as 0 modes.
  EXPECT_EQ(d3d_->GetAdapterModeCount(1), 0u);
}

TEST_F(AdapterTest, SmallDesktopStillOffers640x480) {
  // The desktop is smaller than 640x480. A list limited by the desktop size alone would lose that
  // mode, so 640x480 acts as a floor, again in both depths.
  SetDesktopMode(D3DDISPLAYMODE{320, 240, 60, D3DFMT_R5G6B5});
  const auto modes = Modes(d3d_);
  EXPECT_TRUE(HasMode(modes, 640, 480, D3DFMT_R5G6B5));
  EXPECT_TRUE(HasMode(modes, 640, 480, D3DFMT_X8R8G8B8));
}

TEST_F(AdapterTest, InjectedModesAndDesktopAreReported) {
  // The injected list replaces the derived one instead of adding to it, which is why exactly two
  // modes are expected below.
  SetAdapterModes({{640, 480, 60, D3DFMT_R5G6B5}, {1280, 1024, 75, D3DFMT_X8R8G8B8}});
  // A 24-bit desktop can be injected, and it is reported as it stands, with no conversion to a
  // 16-bit or 32-bit format.
  SetDesktopMode(D3DDISPLAYMODE{1280, 1024, 75, D3DFMT_R8G8B8});
  const auto modes = Modes(d3d_);
  ASSERT_EQ(modes.size(), 2u);
  EXPECT_EQ(modes[1].RefreshRate, 75u);
  EXPECT_EQ(platform::testing::GetAdapterModes().size(), 2u);
  EXPECT_EQ(platform::testing::GetDesktopMode().Format, D3DFMT_R8G8B8);
  D3DDISPLAYMODE desktop{};
  ASSERT_EQ(d3d_->GetAdapterDisplayMode(0, &desktop), D3D_OK);
  EXPECT_EQ(desktop.Format, D3DFMT_R8G8B8);
  EXPECT_EQ(desktop.Width, 1280u);
}

// This test injects no desktop, so it can only check bounds and the excluded format, not exact
// values.
TEST_F(AdapterTest, RealDesktopIsNever24Bit) {
  D3DDISPLAYMODE desktop{};
  ASSERT_EQ(d3d_->GetAdapterDisplayMode(0, &desktop), D3D_OK);
  EXPECT_NE(desktop.Format, D3DFMT_R8G8B8);
  EXPECT_GE(desktop.Width, 640u);
  EXPECT_GE(desktop.Height, 480u);
}

// A texture format passes only when it is both implemented and in the accepted list. The default
// list lets all the implemented ones through; the second half narrows it to see each condition
// fail alone.
TEST_F(AdapterTest, CheckDeviceFormatFollowsTheAcceptedTextureFormats) {
  const D3DFORMAT implemented[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,
                                   D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4,
                                   D3DFMT_X4R4G4B4};
  for (D3DFORMAT f : implemented)
    EXPECT_EQ(d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, f),
              D3D_OK)
        << f;
  // Real Direct3D formats without an implementation give D3DERR_NOTAVAILABLE, which is kept apart
  // from the D3DERR_INVALIDCALL of a malformed question.
  for (D3DFORMAT f : {D3DFMT_R8G8B8, D3DFMT_P8, D3DFMT_DXT1, D3DFMT_L8})
    EXPECT_EQ(d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, f),
              D3DERR_NOTAVAILABLE)
        << f;

  // A device offering only a few formats; listing an unimplemented one does not make it real.
  SetAcceptedTextureFormats({D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5, D3DFMT_DXT1});
  EXPECT_EQ(d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, 0, D3DRTYPE_TEXTURE,
                                    D3DFMT_A4R4G4B4),
            D3D_OK);
  // This format passed above and is still implemented; it is refused now only because the accepted
  // list leaves it out.
  EXPECT_EQ(d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, 0, D3DRTYPE_TEXTURE,
                                    D3DFMT_A8R8G8B8),
            D3DERR_NOTAVAILABLE);
  // The opposite case: DXT1 is in the accepted list but not implemented, so it is refused too.
  EXPECT_EQ(
      d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT1),
      D3DERR_NOTAVAILABLE);

  // Depth buffers and bad adapters.
  EXPECT_EQ(d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL,
                                    D3DRTYPE_SURFACE, D3DFMT_D16),
            D3D_OK);
  // The texture format is one the list accepts, so the refusal can only come from adapter number
  // 1.
  EXPECT_EQ(d3d_->CheckDeviceFormat(1, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE,
                                    D3DFMT_A4R4G4B4),
            D3DERR_INVALIDCALL);
}

TEST_F(AdapterTest, CheckDeviceFormatTakesOnlyDisplayFormatsForTheAdapter) {
  struct Case {
    D3DFORMAT adapter;
    HRESULT result;
  };
  // Three formats without alpha are display formats. D3DFMT_UNKNOWN is an invalid call, while the
  // formats with alpha and the 24-bit one are merely not available.
  const Case cases[] = {{D3DFMT_X8R8G8B8, D3D_OK},
                        {D3DFMT_R5G6B5, D3D_OK},
                        {D3DFMT_X1R5G5B5, D3D_OK},
                        {D3DFMT_UNKNOWN, D3DERR_INVALIDCALL},
                        {D3DFMT_A8R8G8B8, D3DERR_NOTAVAILABLE},
                        {D3DFMT_A1R5G5B5, D3DERR_NOTAVAILABLE},
                        {D3DFMT_R8G8B8, D3DERR_NOTAVAILABLE}};
  // The texture format stays the same in each case, so the result depends on the adapter format
  // alone.
  for (const Case& c : cases)
    EXPECT_EQ(
        d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, c.adapter, 0, D3DRTYPE_TEXTURE, D3DFMT_A4R4G4B4),
        c.result)
        << c.adapter;
}

TEST_F(AdapterTest, CapsAreReportedPerDeviceTypeAndCanBeReplaced) {
  D3DCAPS8 hal{}, ref{};
  ASSERT_EQ(d3d_->GetDeviceCaps(0, D3DDEVTYPE_HAL, &hal), D3D_OK);
  ASSERT_EQ(d3d_->GetDeviceCaps(0, D3DDEVTYPE_REF, &ref), D3D_OK);
  EXPECT_TRUE(hal.DevCaps & D3DDEVCAPS_HWRASTERIZATION);
  EXPECT_TRUE(hal.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
  EXPECT_TRUE(hal.DevCaps & D3DDEVCAPS_PUREDEVICE);
  EXPECT_FALSE(ref.DevCaps & D3DDEVCAPS_HWRASTERIZATION);
  EXPECT_EQ(hal.VertexShaderVersion, D3DVS_VERSION(1, 1));
  // With neither bit set, textures need not be square or have power-of-two sides. The replaced
  // caps below switch both limits on.
  EXPECT_FALSE(hal.TextureCaps & (D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY));
  EXPECT_GE(hal.MaxSimultaneousTextures, 1u);
  // The software device type has no caps to report, so asking for them is an invalid call.
  EXPECT_EQ(d3d_->GetDeviceCaps(0, D3DDEVTYPE_SW, &hal), D3DERR_INVALIDCALL);

  // Starting from a copy of the current caps keeps every field that is not edited here, since
  // SetAdapterCaps takes a whole struct.
  D3DCAPS8 changed = GetAdapterCaps(D3DDEVTYPE_HAL);
  changed.DevCaps &= ~(D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE);
  changed.PixelShaderVersion = D3DPS_VERSION(1, 4);
  changed.VertexShaderVersion = D3DVS_VERSION(0, 0);
  changed.TextureCaps |= D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY;
  SetAdapterCaps(D3DDEVTYPE_HAL, changed);
  // The existing d3d_ object reports the new caps at once, so they are looked up at the time of
  // the call and not fixed when the object was created.
  ASSERT_EQ(d3d_->GetDeviceCaps(0, D3DDEVTYPE_HAL, &hal), D3D_OK);
  EXPECT_FALSE(hal.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
  EXPECT_EQ(hal.PixelShaderVersion, D3DPS_VERSION(1, 4));
  EXPECT_EQ(hal.VertexShaderVersion, D3DVS_VERSION(0, 0));
  EXPECT_TRUE(hal.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY);
}

}  // namespace
}  // namespace d3d8test
