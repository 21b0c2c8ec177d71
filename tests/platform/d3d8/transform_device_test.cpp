// The device's fixed-function state: transforms and clip planes reach the draw, and survive
// only until a reset; caps report no light.
#include <cstring>

#include "d3d8_fixture.h"

namespace d3d8test {
namespace {

struct WorldVertex {
  float x, y, z;
  DWORD diffuse;
};

class TransformDeviceTest : public D3D8Test {
 protected:
  // Reads back-buffer pixel (x, y) as 0x00RRGGBB.
  DWORD Pixel(int x, int y) {
    IDirect3DSurface8* back = nullptr;
    EXPECT_EQ(device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), S_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), S_OK);
    const DWORD v = RawPixel(locked, x, y, 4) & 0xFFFFFF;
    back->UnlockRect();
    back->Release();
    return v;
  }
  void DrawQuad(DWORD color) {
    const WorldVertex q[4] = {
        {-1, 1, 1, color}, {1, 1, 1, color}, {1, -1, 1, color}, {-1, -1, 1, color}};
    ASSERT_EQ(device_->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE), S_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, q, sizeof(WorldVertex)), S_OK);
  }
};

TEST_F(TransformDeviceTest, TransformsAndClipPlanesReachTheDraw) {
  device_ = MakeWindowedDevice(64, 48);
  ASSERT_NE(device_, nullptr);
  D3DCAPS8 caps{};
  ASSERT_EQ(device_->GetDeviceCaps(&caps), S_OK);
  EXPECT_EQ(caps.MaxActiveLights, 0u);
  EXPECT_EQ(caps.MaxUserClipPlanes, 6u);

  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device_->SetRenderState(D3DRS_ZENABLE, FALSE);
  // WORLD scales the quad to half size: it covers the middle half of the 64 x 48 target.
  D3DMATRIX half{};
  half._11 = half._22 = half._33 = 0.5f;
  half._44 = 1.0f;
  ASSERT_EQ(device_->SetTransform(D3DTS_WORLD, &half), S_OK);
  D3DMATRIX back{};
  ASSERT_EQ(device_->GetTransform(D3DTS_WORLD, &back), S_OK);
  EXPECT_EQ(std::memcmp(&back, &half, sizeof back), 0);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), S_OK);
  DrawQuad(0xFFFF0000);
  EXPECT_EQ(Pixel(32, 24), 0xFF0000u);
  EXPECT_EQ(Pixel(16, 12), 0xFF0000u);
  EXPECT_EQ(Pixel(15, 24), 0u);
  EXPECT_EQ(Pixel(48, 24), 0u);

  // Plane 0 keeps world x <= 0: the left half of the quad.
  const float plane[4] = {-1, 0, 0, 0};
  ASSERT_EQ(device_->SetClipPlane(0, plane), S_OK);
  float read[4] = {};
  ASSERT_EQ(device_->GetClipPlane(0, read), S_OK);
  EXPECT_EQ(std::memcmp(read, plane, sizeof read), 0);
  EXPECT_EQ(device_->SetClipPlane(6, plane), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->GetClipPlane(0, nullptr), D3DERR_INVALIDCALL);
  device_->SetRenderState(D3DRS_CLIPPLANEENABLE, 1);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), S_OK);
  DrawQuad(0xFF00FF00);
  EXPECT_EQ(Pixel(20, 24), 0x00FF00u);
  EXPECT_EQ(Pixel(40, 24), 0u);

  // A reset restores identity transforms and zero planes.
  D3DPRESENT_PARAMETERS params = WindowedParams(window_, 64, 48);
  ASSERT_EQ(device_->Reset(&params), S_OK);
  ASSERT_EQ(device_->GetTransform(D3DTS_WORLD, &back), S_OK);
  EXPECT_EQ(back._11, 1.0f);
  ASSERT_EQ(device_->GetClipPlane(0, read), S_OK);
  EXPECT_EQ(read[0], 0.0f);
}

}  // namespace
}  // namespace d3d8test
