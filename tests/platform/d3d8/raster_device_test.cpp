// The game's kinds of draws through the device, down to the presented picture: a 640 x 480
// background quad, a 16 x 16 sprite, a rotated 32 x 32 sprite, an untextured line and a filled
// rectangle, into 32- and 16-bit back buffers.
#include <cmath>
#include <cstring>
#include <vector>

#include "d3d8_fixture.h"
#include "platform/d3d8/raster.h"

namespace d3d8test {
namespace {

struct TexVertex {
  float x, y, z, rhw;
  DWORD diffuse;
  float u, v;
};
struct ShapeVertex {
  float x, y, z, rhw;
  DWORD diffuse;
};

class RasterDeviceTest : public D3D8Test, public ::testing::WithParamInterface<D3DFORMAT> {
 protected:
  // A managed texture whose texel (x, y) is color(x, y).
  template <typename F>
  IDirect3DTexture8* MakeTexture(UINT w, UINT h, F color) {
    IDirect3DTexture8* tex = nullptr;
    EXPECT_EQ(device_->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), S_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(tex->LockRect(0, &locked, nullptr, 0), S_OK);
    for (UINT y = 0; y < h; ++y)
      for (UINT x = 0; x < w; ++x) {
        const DWORD c = color(x, y);
        std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, &c, 4);
      }
    EXPECT_EQ(tex->UnlockRect(0), S_OK);
    return tex;
  }

  // The engine's textured quad: destination (l, t, r, b) with the -0.5 screen offset, the whole
  // w x h texture with the 0.5 texel offset, optionally rotated about the destination's centre.
  void DrawTextured(float l, float t, float r, float b, int w, int h, double angle = 0) {
    const float u0 = 0.5f / w, v0 = 0.5f / h, u1 = (w - 0.5f) / w, v1 = (h - 0.5f) / h;
    TexVertex q[4] = {{l - 0.5f, t - 0.5f, 0, 1, 0xFFFFFFFF, u0, v0},
                      {r - 0.5f, t - 0.5f, 0, 1, 0xFFFFFFFF, u1, v0},
                      {r - 0.5f, b - 0.5f, 0, 1, 0xFFFFFFFF, u1, v1},
                      {l - 0.5f, b - 0.5f, 0, 1, 0xFFFFFFFF, u0, v1}};
    const double cx = (l + r) * 0.5, cy = (t + b) * 0.5;
    for (TexVertex& v : q) {
      const double dx = v.x - cx, dy = v.y - cy;
      v.x = static_cast<float>(cx + dx * std::cos(angle) - dy * std::sin(angle));
      v.y = static_cast<float>(cy + dx * std::sin(angle) + dy * std::cos(angle));
    }
    ASSERT_EQ(device_->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1), S_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, q, sizeof(TexVertex)), S_OK);
  }

  void DrawShapes(D3DPRIMITIVETYPE type, UINT count, const std::vector<ShapeVertex>& v) {
    ASSERT_EQ(device_->SetTexture(0, nullptr), S_OK);
    ASSERT_EQ(device_->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE), S_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(type, count, v.data(), sizeof(ShapeVertex)), S_OK);
  }

  // What a colour looks like after a trip through the back buffer's format.
  DWORD Stored(DWORD argb) {
    BYTE pixel[4] = {};
    d3d8raster::PackColor(GetParam(), argb, pixel);
    return d3d8raster::UnpackColor(GetParam(), pixel) | 0xFF000000u;
  }
};

TEST_P(RasterDeviceTest, GameDrawsReachThePresentedPicture) {
  device_ = MakeWindowedDevice(640, 480, GetParam());
  ASSERT_NE(device_, nullptr);
  // The engine's 2D state.
  SetEngineSpriteState(device_);
  device_->SetRenderState(D3DRS_ZENABLE, FALSE);

  // Background: left half (r 20, g 40, b 60), right half (60, 40, 20) of a 16 x 16 texture.
  IDirect3DTexture8* background =
      MakeTexture(16, 16, [](UINT x, UINT) { return x < 8 ? 0xFF204060u : 0xFF604020u; });
  IDirect3DTexture8* sprite = MakeTexture(16, 16, [](UINT, UINT) { return 0x80FFFFFFu; });
  IDirect3DTexture8* red = MakeTexture(32, 32, [](UINT, UINT) { return 0xFFFF0000u; });

  ASSERT_EQ(device_->BeginScene(), S_OK);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0.0f, 0), S_OK);
  device_->SetTexture(0, background);
  DrawTextured(0, 0, 640, 480, 16, 16);
  device_->SetTexture(0, sprite);
  DrawTextured(100, 100, 116, 116, 16, 16);
  device_->SetTexture(0, red);
  DrawTextured(384, 284, 416, 316, 32, 32, 3.14159265358979 / 4);
  DrawShapes(D3DPT_LINESTRIP, 1, {{200, 400, 0, 1, 0xFFFFFFFF}, {300, 400, 0, 1, 0xFFFFFFFF}});
  DrawShapes(D3DPT_TRIANGLEFAN, 2,
             {{499.5f, 49.5f, 0, 1, 0xFF00FF00},
              {519.5f, 49.5f, 0, 1, 0xFF00FF00},
              {519.5f, 69.5f, 0, 1, 0xFF00FF00},
              {499.5f, 69.5f, 0, 1, 0xFF00FF00}});
  ASSERT_EQ(device_->EndScene(), S_OK);
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
  background->Release();
  sprite->Release();
  red->Release();

  const auto frame = platform::testing::LastPresentedFrame();
  ASSERT_EQ(frame.width, 640);
  ASSERT_EQ(frame.height, 480);
  const DWORD left = Stored(0xFF204060), right = Stored(0xFF604020);
  EXPECT_EQ(frame.At(0, 0), left);
  EXPECT_EQ(frame.At(40, 470), left);
  EXPECT_EQ(frame.At(639, 479), right);
  EXPECT_EQ(frame.At(600, 200), right);
  // White at alpha 0x80 over the stored left colour.
  const DWORD under = Stored(0xFF204060);
  auto half = [](DWORD s, DWORD d) { return (s * 128 + d * 127 + 127) / 255; };
  const DWORD blended = 0xFF000000u | half(255, (under >> 16) & 255) << 16 |
                        half(255, (under >> 8) & 255) << 8 | half(255, under & 255);
  EXPECT_EQ(frame.At(100, 100), Stored(blended));
  EXPECT_EQ(frame.At(115, 115), Stored(blended));
  EXPECT_EQ(frame.At(99, 100), left);
  EXPECT_EQ(frame.At(116, 115), left);
  // The rotated square: its centre and a point 20 above it are inside, its unrotated corner
  // region (15, 15) from the centre is outside.
  EXPECT_EQ(frame.At(400, 300), Stored(0xFFFF0000));
  EXPECT_EQ(frame.At(400, 281), Stored(0xFFFF0000));
  EXPECT_EQ(frame.At(385, 285), right);
  // Line (last pixel drawn) and rectangle.
  for (int x = 200; x <= 300; ++x) ASSERT_EQ(frame.At(x, 400), Stored(0xFFFFFFFF)) << x;
  EXPECT_EQ(frame.At(250, 401), left);
  EXPECT_EQ(frame.At(199, 400), left);
  EXPECT_NE(frame.At(301, 400), Stored(0xFFFFFFFF));
  for (int y = 50; y < 70; ++y)
    for (int x = 500; x < 520; ++x) ASSERT_EQ(frame.At(x, y), Stored(0xFF00FF00)) << x << "," << y;
  EXPECT_EQ(frame.At(520, 60), right);
  EXPECT_EQ(frame.At(510, 70), right);
}

INSTANTIATE_TEST_SUITE_P(BackBufferFormats, RasterDeviceTest,
                         ::testing::Values(D3DFMT_X8R8G8B8, D3DFMT_R5G6B5));

}  // namespace
}  // namespace d3d8test
