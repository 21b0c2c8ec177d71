// Clear, draw and Present: the presented picture read back through the test controls for every
// back-buffer format, the COPY swap effect, and recorded draw calls.
#include <cstring>

#include "d3d8_fixture.h"

namespace d3d8test {
namespace {

using platform::testing::LastPresentedFrame;
using platform::testing::PresentCount;

using PresentTest = D3D8Test;

// Fills one rectangle of the current render target and hands back Clear's result for the caller to
// check. The right and bottom edges are exclusive: (1, 0, 2, 4) is a column one pixel wide. Depth
// and stencil values are ignored, since only the target flag is passed.
HRESULT ClearRect(IDirect3DDevice8* device, LONG x1, LONG y1, LONG x2, LONG y2, D3DCOLOR color) {
  const D3DRECT rect{x1, y1, x2, y2};
  return device->Clear(1, &rect, D3DCLEAR_TARGET, color, 0.0f, 0);
}

// Makes a device per format, paints one-pixel columns of known colours over a red ground and
// compares the presented picture with them.
TEST_F(PresentTest, EveryBackBufferFormatIsPresentedAsOpaque32Bit) {
  // Mid grey 0x80 becomes the format's nearest level widened back to eight bits.
  struct Case {
    D3DFORMAT format;
    // The level is rounded, then its top bits are repeated. Five bits: 128 * 31 / 255 = 15.6, so
    // 16, widened to 16 << 3 | 16 >> 2 = 0x84. Six bits: 31.6, so 32, giving 0x82. Four bits: 7.5,
    // so 8, giving 0x88.
    D3DCOLOR grey;
  };
  const Case cases[] = {{D3DFMT_A8R8G8B8, 0xFF808080}, {D3DFMT_X8R8G8B8, 0xFF808080},
                        {D3DFMT_R5G6B5, 0xFF848284},   {D3DFMT_X1R5G5B5, 0xFF848484},
                        {D3DFMT_A1R5G5B5, 0xFF848484}, {D3DFMT_A4R4G4B4, 0xFF888888},
                        {D3DFMT_X4R4G4B4, 0xFF888888}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // 11 pixels wide: rows of 32-bit formats are converted a few pixels a step, with a rest.
    IDirect3DDevice8* device = MakeWindowedDevice(11, 4, c.format);
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FF0000, 0.0f, 0), D3D_OK);  // alpha 0
    ASSERT_EQ(ClearRect(device, 1, 0, 2, 4, 0xFF00FF00), D3D_OK);
    ASSERT_EQ(ClearRect(device, 2, 0, 3, 4, 0xFF0000FF), D3D_OK);
    ASSERT_EQ(ClearRect(device, 3, 0, 4, 4, 0xFFFFFFFF), D3D_OK);
    ASSERT_EQ(ClearRect(device, 4, 0, 5, 4, 0xFF000000), D3D_OK);
    ASSERT_EQ(ClearRect(device, 5, 0, 6, 4, 0xFF808080), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    // The counter is compared with a value taken just before Present, because the earlier formats
    // of this loop have already raised it.
    const unsigned count = PresentCount();
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(PresentCount(), count + 1);
    const auto frame = LastPresentedFrame();
    ASSERT_EQ(frame.width, 11);
    ASSERT_EQ(frame.height, 4);
    EXPECT_EQ(frame.At(0, 3), 0xFFFF0000u);
    EXPECT_EQ(frame.At(1, 0), 0xFF00FF00u);
    EXPECT_EQ(frame.At(2, 1), 0xFF0000FFu);
    EXPECT_EQ(frame.At(3, 2), 0xFFFFFFFFu);
    EXPECT_EQ(frame.At(4, 3), 0xFF000000u);
    EXPECT_EQ(frame.At(5, 0), c.grey);
    // Columns 7 and 10 lie right of the painted ones and must still be red. Column 10 is the last
    // of the odd width, so it falls in the rest of a row converted in groups. Red was cleared with
    // alpha 0, so the 0xFF here also shows that stored alpha is not passed on.
    EXPECT_EQ(frame.At(7, 3), 0xFFFF0000u);
    EXPECT_EQ(frame.At(10, 3), 0xFFFF0000u);
    // The device is kept in a local instead of device_ so that it can be released before the next
    // format's device is made. A count of 0 shows that nothing still holds a reference to it.
    EXPECT_EQ(device->Release(), 0u);
  }
}

// Every 16-bit value of an R5G6B5 back buffer, in rows of a width that leaves a rest after the
// groups of eight converted together: each field widened by repeating its top bits.
TEST_F(PresentTest, EveryR5G6B5ValueIsWidenedByRepeatingItsTopBits) {
  // 259 = 32 * 8 + 3: the first 256 columns carry the values under test and the last three are the
  // rest.
  constexpr int kWidth = 259;
  device_ = MakeWindowedDevice(kWidth, 256, D3DFMT_R5G6B5);
  ASSERT_NE(device_, nullptr);
  IDirect3DSurface8* back = nullptr;
  ASSERT_EQ(device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(back->LockRect(&locked, nullptr, 0), D3D_OK);
  // The row is the high byte and the column the low byte, so 256 x 256 pixels hold all 65536
  // values once. Columns 256 to 258 hold 0xF81F, full red and blue without green, which must come
  // out as 0xFFFF00FF.
  auto value = [](int x, int y) { return static_cast<uint16_t>(x < 256 ? y * 256 + x : 0xF81F); };
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const uint16_t v = value(x, y);
      // Rows are stepped by Pitch, which may be larger than the 518 bytes of pixels in a row.
      std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 2, &v, 2);
    }
  back->UnlockRect();
  back->Release();
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  const auto frame = LastPresentedFrame();
  ASSERT_EQ(frame.width, kWidth);
  // Mismatches are counted and checked once, so a broken conversion gives one failure instead of
  // up to 66304.
  int wrong = 0;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t v = value(x, y);
      // Example: 0x8410, at x = 16, y = 132, splits into r = 16, g = 32, b = 16 and widens to
      // 0xFF848284.
      const uint32_t r = v >> 11, g = (v >> 5) & 0x3F, b = v & 0x1F;
      const uint32_t want =
          0xFF000000u | (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
      wrong += frame.At(x, y) != want;
    }
  EXPECT_EQ(wrong, 0);
}

// Presents twice with only a corner redrawn in between, checks the back buffer's own memory as
// well as the shown frame, then presents part of it.
TEST_F(PresentTest, BackBufferSurvivesPresentAndSourceRectangleIsHonoured) {
  device_ = MakeWindowedDevice(16, 8, D3DFMT_X8R8G8B8);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 0.0f, 0), D3D_OK);
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  ASSERT_EQ(ClearRect(device_, 0, 0, 4, 4, 0xFFA0B0C0), D3D_OK);
  // Only the new corner is drawn; the rest of the last frame is still there.
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  auto frame = LastPresentedFrame();
  EXPECT_EQ(frame.At(0, 0), 0xFFA0B0C0u);
  EXPECT_EQ(frame.At(15, 7), 0xFF102030u);

  IDirect3DSurface8* back = nullptr;
  ASSERT_EQ(device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(back->LockRect(&locked, nullptr, 0), D3D_OK);
  // (3, 3) is the last pixel inside the cleared corner and (4, 4) the first one diagonally outside
  // it, which pins down the exclusive edges.
  EXPECT_EQ(RawPixel(locked, 3, 3, 4), 0xFFA0B0C0u);
  EXPECT_EQ(RawPixel(locked, 4, 4, 4), 0xFF102030u);
  back->UnlockRect();
  back->Release();

  // The frame takes the size of the source, 6 - 2 by 5 - 2. Its pixel (0, 0) is back-buffer pixel
  // (2, 2), inside the corner, and its (3, 2) is (5, 4), outside it.
  const RECT source{2, 2, 6, 5};
  ASSERT_EQ(device_->Present(&source, nullptr, nullptr, nullptr), D3D_OK);
  frame = LastPresentedFrame();
  ASSERT_EQ(frame.width, 4);
  ASSERT_EQ(frame.height, 3);
  EXPECT_EQ(frame.At(0, 0), 0xFFA0B0C0u);
  EXPECT_EQ(frame.At(3, 2), 0xFF102030u);
  // The right edge 17 is one past the 16-pixel width; the call is refused, not cut to fit.
  const RECT outside{10, 0, 17, 8};
  EXPECT_EQ(device_->Present(&outside, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(PresentTest, ClearFollowsTheViewportAndTheDepthBuffer) {
  device_ = MakeWindowedDevice(8, 8, D3DFMT_A8R8G8B8);
  // This clear must come before SetViewport, or the black border checked below would not be
  // written.
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0.0f, 0), D3D_OK);
  // Covers pixels 2 to 5 in both directions. Of the rectangle (0, 0)-(3, 3) cleared below, only
  // pixel (2, 2) lies inside it.
  const D3DVIEWPORT8 vp{2, 2, 4, 4, 0.0f, 1.0f};
  ASSERT_EQ(device_->SetViewport(&vp), D3D_OK);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 0.0f, 0), D3D_OK);
  // A rectangle reaching out of the viewport is cut to it.
  ASSERT_EQ(ClearRect(device_, 0, 0, 3, 3, 0xFF00FF00), D3D_OK);
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  const auto frame = LastPresentedFrame();
  EXPECT_EQ(frame.At(1, 1), 0xFF000000u);
  EXPECT_EQ(frame.At(2, 2), 0xFF00FF00u);
  EXPECT_EQ(frame.At(3, 3), 0xFFFFFFFFu);
  EXPECT_EQ(frame.At(5, 5), 0xFFFFFFFFu);
  EXPECT_EQ(frame.At(6, 6), 0xFF000000u);

  // 4 + 5 = 9 passes the 8-pixel width of the target.
  const D3DVIEWPORT8 tooBig{4, 0, 5, 8, 0.0f, 1.0f};
  EXPECT_EQ(device_->SetViewport(&tooBig), D3DERR_INVALIDCALL);
  // No depth surface is attached yet, so a depth clear is refused. The same call succeeds below
  // once one is set.
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->BeginScene(), D3D_OK);
  // Scenes do not nest: the refused second BeginScene leaves one scene open, so a single EndScene
  // closes it and the next is refused.
  EXPECT_EQ(device_->BeginScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->EndScene(), D3D_OK);
  EXPECT_EQ(device_->EndScene(), D3DERR_INVALIDCALL);

  IDirect3DSurface8* depth = nullptr;
  ASSERT_EQ(device_->CreateDepthStencilSurface(8, 8, D3DFMT_D16, D3DMULTISAMPLE_NONE, &depth),
            D3D_OK);
  // A null render target keeps the current colour target, so only the depth surface changes.
  ASSERT_EQ(device_->SetRenderTarget(nullptr, depth), D3D_OK);
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
  // D16 has no stencil bits, so there is nothing for this flag to clear.
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  // A null depth surface detaches the current one, so the device has let go of it before the test
  // drops its own reference.
  ASSERT_EQ(device_->SetRenderTarget(nullptr, nullptr), D3D_OK);
  depth->Release();
}

// Gives the back buffer and a texture different colours to tell which of them Present shows, then
// copies between them.
TEST_F(PresentTest, RenderTargetsAreDrawnAndPresentShowsTheBackBuffer) {
  device_ = MakeWindowedDevice(8, 8, D3DFMT_X8R8G8B8);
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                   &texture),
            D3D_OK);
  IDirect3DSurface8* level = nullptr;
  ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
  IDirect3DSurface8* image = nullptr;
  ASSERT_EQ(device_->CreateImageSurface(8, 8, D3DFMT_X8R8G8B8, &image), D3D_OK);
  EXPECT_EQ(device_->SetRenderTarget(image, nullptr), D3DERR_INVALIDCALL);  // not a render target

  IDirect3DSurface8* back = nullptr;
  // Fetched before the target is switched, because this pointer is needed later to select the back
  // buffer again. It carries a reference that the test must release.
  ASSERT_EQ(device_->GetRenderTarget(&back), D3D_OK);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 0.0f, 0), D3D_OK);
  ASSERT_EQ(device_->SetRenderTarget(level, nullptr), D3D_OK);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 0.0f, 0), D3D_OK);
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  // Blue is the back buffer's colour. Red here would mean that Present had shown the current
  // render target.
  EXPECT_EQ(LastPresentedFrame().At(4, 4), 0xFF0000FFu);

  // Copy the texture's picture onto the back buffer.
  ASSERT_EQ(device_->SetRenderTarget(back, nullptr), D3D_OK);
  // The left half of the red texture lands at x = 4, so column 3 stays blue and column 4 is the
  // first red one.
  const RECT rect{0, 0, 4, 8};
  const POINT at{4, 0};
  ASSERT_EQ(device_->CopyRects(level, &rect, 1, back, &at), D3D_OK);
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(LastPresentedFrame().At(3, 0), 0xFF0000FFu);
  EXPECT_EQ(LastPresentedFrame().At(4, 0), 0xFFFF0000u);
  back->Release();
  image->Release();
  level->Release();
  texture->Release();
}

// The member order and the 20-byte size must match D3DFVF_XYZRHW | D3DFVF_DIFFUSE: four floats,
// then the colour. The recorded stride and bytes are checked against this layout.
struct ShapeVertex {
  float x, y, z, rhw;
  uint32_t color;
};

TEST_F(PresentTest, DrawsAreRasterizedAndRecorded) {
  device_ = MakeWindowedDevice(8, 8, D3DFMT_R5G6B5);
  platform::testing::RecordDraws(true);
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  // Stage 0 is set and then emptied while stage 1 keeps the texture, so the null texture0 expected
  // below proves that the record follows the current state of stage 0.
  ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
  ASSERT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
  ASSERT_EQ(device_->SetTexture(1, texture), D3D_OK);

  // A full-target quad of the 2D shape format: white over black.
  const ShapeVertex quad[4] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFF},
                               {7.5f, -0.5f, 0, 1, 0xFFFFFFFF},
                               {7.5f, 7.5f, 0, 1, 0xFFFFFFFF},
                               {-0.5f, 7.5f, 0, 1, 0xFFFFFFFF}};
  // Pixel centres lie on whole coordinates, so the quad from -0.5 to 7.5 covers centres 0 to 7 in
  // both directions.
  ASSERT_EQ(device_->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA), D3D_OK);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0.0f, 0), D3D_OK);
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ShapeVertex)), D3D_OK);
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(LastPresentedFrame().At(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(LastPresentedFrame().At(7, 7), 0xFFFFFFFFu);

  // No primitive: accepted, drawn and recorded as nothing.
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 0, quad, sizeof(ShapeVertex)), D3D_OK);
  // 9 is past the last primitive type, D3DPT_TRIANGLEFAN, which is 6.
  EXPECT_EQ(
      device_->DrawPrimitiveUP(static_cast<D3DPRIMITIVETYPE>(9), 1, quad, sizeof(ShapeVertex)),
      D3DERR_INVALIDCALL);
  const auto draws = platform::testing::RecordedDraws();
  // Of the three calls so far, neither the empty draw nor the refused one left an entry.
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].type, D3DPT_TRIANGLEFAN);
  EXPECT_EQ(draws[0].primitiveCount, 2u);
  // D3DFVF_XYZRHW is 0x004 and D3DFVF_DIFFUSE 0x040.
  EXPECT_EQ(draws[0].fvf, 0x44u);
  EXPECT_EQ(draws[0].stride, 20u);
  EXPECT_EQ(draws[0].srcBlend, static_cast<DWORD>(D3DBLEND_SRCALPHA));
  EXPECT_EQ(draws[0].texture0, nullptr);
  // A fan of two triangles uses 2 + 2 = 4 vertices, 80 bytes in all.
  ASSERT_EQ(draws[0].vertices.size(), 4 * sizeof(ShapeVertex));
  EXPECT_EQ(std::memcmp(draws[0].vertices.data(), quad, sizeof(quad)), 0);

  // With rasterizing skipped a draw is still taken and recorded, but writes no pixel.
  platform::testing::ClearRecordedDraws();
  platform::testing::SkipRasterizing(true);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0.0f, 0), D3D_OK);
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ShapeVertex)), D3D_OK);
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  // Black comes from the clear just before, which still writes while rasterizing is skipped; the
  // white quad would have covered it.
  EXPECT_EQ(LastPresentedFrame().At(3, 3), 0xFF000000u);
  EXPECT_EQ(platform::testing::RecordedDraws().size(), 1u);
  platform::testing::SkipRasterizing(false);

  // Lost devices neither draw nor record.
  platform::testing::LoseDevices(true);
  // The draw reports D3D_OK on a lost device, so only the unchanged count of recorded draws shows
  // that it was dropped.
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ShapeVertex)), D3D_OK);
  EXPECT_EQ(platform::testing::RecordedDraws().size(), 1u);
  platform::testing::ReleaseDeviceLoss();
  platform::testing::ClearRecordedDraws();
  EXPECT_TRUE(platform::testing::RecordedDraws().empty());

  platform::testing::RecordDraws(false);
  // The texture is still bound to stage 1, where the device holds its own reference. Emptying that
  // stage afterwards lets it go.
  texture->Release();
  ASSERT_EQ(device_->SetTexture(1, nullptr), D3D_OK);
}

// Tries the last accepted index and the first refused one of several state tables: render states
// 255 and 256, stages 7 and 8, stage states 31 and 32.
TEST_F(PresentTest, StateIsStoredAndRangeChecked) {
  device_ = MakeWindowedDevice();
  EXPECT_EQ(device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(255), 7), D3D_OK);
  DWORD value = 0;
  EXPECT_EQ(device_->GetRenderState(static_cast<D3DRENDERSTATETYPE>(255), &value), D3D_OK);
  EXPECT_EQ(value, 7u);
  EXPECT_EQ(device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(256), 7), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetTextureStageState(7, static_cast<D3DTEXTURESTAGESTATETYPE>(31), 5), D3D_OK);
  EXPECT_EQ(device_->GetTextureStageState(7, static_cast<D3DTEXTURESTAGESTATETYPE>(31), &value),
            D3D_OK);
  EXPECT_EQ(value, 5u);
  EXPECT_EQ(device_->SetTextureStageState(8, D3DTSS_COLOROP, 5), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(32), 5),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetTexture(8, nullptr), D3DERR_INVALIDCALL);
  // 0x144 is D3DFVF_XYZRHW (0x004), D3DFVF_DIFFUSE (0x040) and D3DFVF_TEX1 (0x100).
  EXPECT_EQ(device_->SetVertexShader(0x144), D3D_OK);
  EXPECT_EQ(device_->GetVertexShader(&value), D3D_OK);
  EXPECT_EQ(value, 0x144u);
  EXPECT_EQ(device_->SetPixelShader(0), D3D_OK);
  // No pixel shader was created on this device, so 1 is not a valid handle, while 0 means no
  // shader.
  EXPECT_EQ(device_->SetPixelShader(1), D3DERR_INVALIDCALL);
  const float constants[8] = {};
  EXPECT_EQ(device_->SetPixelShaderConstant(0, constants, 2), D3D_OK);
  // Two registers starting at 7 would reach register 8, past the last one, c7.
  EXPECT_EQ(device_->SetPixelShaderConstant(7, constants, 2), D3DERR_INVALIDCALL);
  D3DMATRIX m{};
  m._41 = 3.0f;
  EXPECT_EQ(device_->SetTransform(D3DTS_VIEW, &m), D3D_OK);
  D3DMATRIX back{};
  EXPECT_EQ(device_->GetTransform(D3DTS_VIEW, &back), D3D_OK);
  EXPECT_EQ(back._41, 3.0f);
  // The projection was not set, so it must read as identity. The view matrix left 0 in back._11,
  // so the 1 can only come from this call.
  EXPECT_EQ(device_->GetTransform(D3DTS_PROJECTION, &back), D3D_OK);
  EXPECT_EQ(back._11, 1.0f);
}

}  // namespace
}  // namespace d3d8test
