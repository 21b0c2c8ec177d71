// The render-state cache, blend types, draw modes, fog, viewport and the scene calls.
#include <cstring>

#include "engine/graphics/texture.h"
#include "graphics_fixture.h"

namespace {

using RenderStateTest = GraphicsTest;

// Reads the defaults twice, from the device and then through the getters. Both copies must agree
// after Start, because the cache drops a setting that equals its own value: a default known to
// only one side would make a later, needed call disappear.
TEST_F(RenderStateTest, DefaultsAreOnTheDeviceAndInTheCache) {
  Start();
  EXPECT_EQ(DeviceRenderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_NONE));
  EXPECT_EQ(DeviceRenderState(D3DRS_ZENABLE), static_cast<DWORD>(FALSE));
  EXPECT_EQ(DeviceRenderState(D3DRS_LIGHTING), static_cast<DWORD>(FALSE));
  EXPECT_EQ(DeviceRenderState(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(TRUE));
  EXPECT_EQ(DeviceRenderState(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_ONE));
  EXPECT_EQ(DeviceRenderState(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_ZERO));
  EXPECT_EQ(DeviceStageState(0, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_MODULATE));
  EXPECT_EQ(DeviceStageState(3, D3DTSS_ALPHAOP), static_cast<DWORD>(D3DTOP_DISABLE));
  EXPECT_EQ(DeviceStageState(2, D3DTSS_MINFILTER), static_cast<DWORD>(D3DTEXF_LINEAR));
  uint32_t v = 0;
  // 0xFFFFFFFF into an unset slot sends nothing: the slot stays unset.
  VornGraphics::GetRenderState(D3DRS_TEXTUREFACTOR, &v);
  EXPECT_EQ(v, VornGraphics::kUnset);
  VornGraphics::GetRenderState(D3DRS_STENCILENABLE, &v);
  EXPECT_EQ(v, VornGraphics::kUnset);
  VornGraphics::GetTextureStageState(1, D3DTSS_ADDRESSU, &v);
  EXPECT_EQ(v, static_cast<uint32_t>(D3DTADDRESS_WRAP));
  RECT vp{};
  VornGraphics::GetViewport(&vp);
  EXPECT_EQ(vp.right, 640);
  EXPECT_EQ(vp.bottom, 480);
}

// The device is changed directly to tell the two cases apart. If the engine's setter had passed
// the repeated value on, the device would read 10 again instead of 99.
TEST_F(RenderStateTest, ARepeatedSettingMakesNoDeviceCall) {
  Start();
  // Calls through this pointer bypass the cache, so they change the device but not what the engine
  // believes it holds.
  IDirect3DDevice8* device = VornGraphics::GetDevice();
  VornGraphics::SetRenderState(D3DRS_ALPHAREF, 10);
  // Changed behind the cache's back: a repeat of the cached value does not reach the device...
  device->SetRenderState(D3DRS_ALPHAREF, 99);
  VornGraphics::SetRenderState(D3DRS_ALPHAREF, 10);
  EXPECT_EQ(DeviceRenderState(D3DRS_ALPHAREF), 99u);
  // ...each change does.
  VornGraphics::SetRenderState(D3DRS_ALPHAREF, 11);
  EXPECT_EQ(DeviceRenderState(D3DRS_ALPHAREF), 11u);
  VornGraphics::SetRenderState(D3DRS_ALPHAREF, 10);
  EXPECT_EQ(DeviceRenderState(D3DRS_ALPHAREF), 10u);

  // The same proof for stage states: the cache holds ADD while the device holds DISABLE, and the
  // repeated ADD must leave DISABLE in place.
  VornGraphics::SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_ADD);
  device->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
  VornGraphics::SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_ADD);
  EXPECT_EQ(DeviceStageState(2, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_DISABLE));
  // The same type on another stage is a slot of its own.
  VornGraphics::SetTextureStageState(3, D3DTSS_COLOROP, D3DTOP_ADD);
  EXPECT_EQ(DeviceStageState(3, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_ADD));
}

// Stage states are cached for stages 0 to 3. Stage 4 has no slot, so each setting has to reach the
// device, even one that repeats the last value.
TEST_F(RenderStateTest, StagesAndStatesBeyondTheCacheGoStraightToTheDevice) {
  Start();
  VornGraphics::SetTextureStageState(4, D3DTSS_COLOROP, D3DTOP_ADD);
  EXPECT_EQ(DeviceStageState(4, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_ADD));
  VornGraphics::GetDevice()->SetTextureStageState(4, D3DTSS_COLOROP, D3DTOP_DISABLE);
  // On a cached stage this repeat of ADD would be dropped and the device would still read DISABLE,
  // as in the test above.
  VornGraphics::SetTextureStageState(4, D3DTSS_COLOROP, D3DTOP_ADD);
  EXPECT_EQ(DeviceStageState(4, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_ADD));
  uint32_t v = 0;
  VornGraphics::GetTextureStageState(4, D3DTSS_COLOROP, &v);
  // The getter answers for an uncached stage too, with the value now on the device.
  EXPECT_EQ(v, static_cast<uint32_t>(D3DTOP_ADD));
  // A state number past the table neither lands in another slot nor crashes.
  VornGraphics::SetRenderState(300, 5);
  VornGraphics::SetTextureStageState(0, 300, 5);
  VornGraphics::GetTextureStageState(0, D3DTSS_COLOROP, &v);
  EXPECT_EQ(v, static_cast<uint32_t>(D3DTOP_MODULATE));
}

// Each type is checked on the device and, for the destination factor, in the cache. Type 3 is left
// out of the table because it belongs to the types that change nothing, tested in the second loop.
TEST_F(RenderStateTest, EachBlendTypeSetsItsFactors) {
  Start();
  struct Case {
    VornBlendType type;
    DWORD src, dest;
  } cases[] = {
      {0, D3DBLEND_ONE, D3DBLEND_ZERO},          {1, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
      {2, D3DBLEND_SRCALPHA, D3DBLEND_ONE},      {4, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR},
      {5, D3DBLEND_ONE, D3DBLEND_ONE},           {6, D3DBLEND_DESTCOLOR, D3DBLEND_ONE},
      {7, D3DBLEND_INVDESTCOLOR, D3DBLEND_ZERO},
  };
  for (const Case& c : cases) {
    // Neither factor appears in the table, so both have to be replaced by the blend type. Without
    // this reset, type 6 would inherit the destination ONE from type 5, and a missing write would
    // go unseen.
    VornGraphics::SetRenderState(D3DRS_SRCBLEND, D3DBLEND_BOTHSRCALPHA);
    VornGraphics::SetRenderState(D3DRS_DESTBLEND, D3DBLEND_BOTHSRCALPHA);
    VornGraphics::SetBlendingType(c.type);
    EXPECT_EQ(DeviceRenderState(D3DRS_SRCBLEND), c.src) << c.type;
    EXPECT_EQ(DeviceRenderState(D3DRS_DESTBLEND), c.dest) << c.type;
    uint32_t cached = 0;
    // The factors must go through the cache. If only the device changed, a later SetRenderState
    // with the stale cached value would be taken for a repeat and dropped.
    VornGraphics::GetRenderState(D3DRS_DESTBLEND, &cached);
    EXPECT_EQ(cached, c.dest) << c.type;
  }
  // Sub (drawn with invert passes) and unknown types leave the factors alone.
  for (VornBlendType type : {3u, 8u, 0xFFFFFFFFu}) {
    // Type 1 first puts down a known pair, so a type that fell back to some default pair would
    // show up as a change.
    VornGraphics::SetBlendingType(1);
    VornGraphics::SetBlendingType(type);
    EXPECT_EQ(DeviceRenderState(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_SRCALPHA)) << type;
    EXPECT_EQ(DeviceRenderState(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
  }
}

TEST_F(RenderStateTest, DrawModesFogAndBlendOp) {
  Start();
  struct Case {
    uint32_t mode;
    DWORD fill, shade;
  } cases[] = {{0, D3DFILL_POINT, D3DSHADE_GOURAUD},
               {1, D3DFILL_WIREFRAME, D3DSHADE_GOURAUD},
               {2, D3DFILL_SOLID, D3DSHADE_FLAT},
               {3, D3DFILL_SOLID, D3DSHADE_GOURAUD}};
  for (const Case& c : cases) {
    VornGraphics::SetDrawMode(c.mode);
    EXPECT_EQ(DeviceRenderState(D3DRS_FILLMODE), c.fill) << c.mode;
    EXPECT_EQ(DeviceRenderState(D3DRS_SHADEMODE), c.shade) << c.mode;
  }
  // Mode 4 lies past the last mode of the table, and the fill mode stays SOLID as mode 3 left it.
  VornGraphics::SetDrawMode(4);
  EXPECT_EQ(DeviceRenderState(D3DRS_FILLMODE), static_cast<DWORD>(D3DFILL_SOLID));

  // The top byte of the colour is cut off on its way to the device: 0x80112233 arrives as
  // 0x112233.
  VornGraphics::SetFog(10.0f, 250.0f, 0x80112233u);
  EXPECT_EQ(DeviceRenderState(D3DRS_FOGCOLOR), 0x112233u);
  // Direct3D 8 takes the fog end as the bits of a float inside a DWORD, so the bits are copied
  // back into a float rather than converted as a number.
  const DWORD end = DeviceRenderState(D3DRS_FOGEND);
  float endValue = 0.0f;
  std::memcpy(&endValue, &end, sizeof(endValue));
  // The device is given 1.0 and not 250. The caller's own range is kept by the engine and comes
  // back from GetFogStart and GetFogEnd.
  EXPECT_EQ(endValue, 1.0f);
  EXPECT_EQ(VornGraphics::GetFogStart(), 10.0f);
  EXPECT_EQ(VornGraphics::GetFogEnd(), 250.0f);

  VornGraphics::SetBlendOp(D3DBLENDOP_REVSUBTRACT);
  EXPECT_EQ(DeviceRenderState(D3DRS_BLENDOP), static_cast<DWORD>(D3DBLENDOP_REVSUBTRACT));
}

TEST_F(RenderStateTest, TexturesAreCachedByEngineObjectAndForgottenWhenReleased) {
  Start();
  VornTexture* texture = new VornTexture;
  VornTexture* out = nullptr;
  VornGraphics::GetTexture(&out, 0);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(texture->GetRefCount(), 1u);

  VornGraphics::SetTexture(texture, 1);
  VornGraphics::GetTexture(&out, 1);
  EXPECT_EQ(out, texture);
  // One reference comes from new and one from GetTexture, which hands out a reference that the
  // caller must release.
  EXPECT_EQ(texture->GetRefCount(), 2u);
  out->Release();
  VornGraphics::GetTexture(&out, 0);
  EXPECT_EQ(out, nullptr);

  // The texture now sits in stages 0 and 1, so ForgetTexture has to clear every slot that holds
  // it, not just the first match.
  VornGraphics::SetTexture(texture, 0);
  VornGraphics::ForgetTexture(texture);
  for (uint32_t stage = 0; stage < 4; ++stage) {
    VornGraphics::GetTexture(&out, stage);
    EXPECT_EQ(out, nullptr) << stage;
  }
  // A count of 0 shows that no stage kept a reference after ForgetTexture.
  EXPECT_EQ(texture->Release(), 0);
}

TEST_F(RenderStateTest, ViewportVertexFormatAndScene) {
  Start();
  // The rectangle holds edges, while the device wants a size: 110 - 10 = 100 wide and 220 - 20 =
  // 200 high. GetViewport turns the size back into edges, so back[2] is 110.
  RECT r{10, 20, 110, 220};
  EXPECT_EQ(VornGraphics::SetViewport(&r), D3D_OK);
  D3DVIEWPORT8 vp{};
  VornGraphics::GetDevice()->GetViewport(&vp);
  EXPECT_EQ(vp.X, 10u);
  EXPECT_EQ(vp.Height, 200u);
  int32_t back[4] = {};
  VornGraphics::GetViewport(back);
  EXPECT_EQ(back[2], 110);
  EXPECT_EQ(back[3], 220);

  EXPECT_EQ(VornGraphics::BeginScene(), 1u);
  // CheckVertexFormat compares with the last format and remembers the new one: 0 means it
  // differed, 1 means it was already current.
  EXPECT_EQ(VornGraphics::CheckVertexFormat(0x144), 0u);
  EXPECT_EQ(VornGraphics::CheckVertexFormat(0x144), 1u);
  EXPECT_EQ(VornGraphics::CheckVertexFormat(0x44), 0u);
  EXPECT_EQ(VornGraphics::EndScene(), D3D_OK);
  EXPECT_EQ(VornGraphics::BeginScene(), 1u);
  EXPECT_EQ(VornGraphics::CheckVertexFormat(0x44), 0u);  // a new scene forgets it
  // Direct3D clips a clear to the viewport. With the 10, 20 to 110, 220 viewport still set, the
  // pixels read at the end would not be cleared.
  RECT full{0, 0, 640, 480};
  VornGraphics::SetViewport(&full);
  EXPECT_EQ(VornGraphics::Clear(0xFF00FF00u), D3D_OK);
  // Right and bottom are exclusive, so the box covers pixels 0 and 1 on each axis: (1, 1) turns
  // red and (2, 2) keeps the green of the full clear.
  RECT box{0, 0, 2, 2};
  EXPECT_EQ(VornGraphics::ClearRect(&box, 0xFFFF0000u), D3D_OK);
  VornGraphics::EndScene();
  // Every present counts towards this second's frames, from which the frame rate comes.
  const int32_t frames = vorn_app::S().framesThisSecond;
  VornGraphics::Present();
  EXPECT_EQ(vorn_app::S().framesThisSecond, frames + 1);
  const auto frame = platform::testing::LastPresentedFrame();
  EXPECT_EQ(frame.At(1, 1), 0xFFFF0000u);
  EXPECT_EQ(frame.At(2, 2), 0xFF00FF00u);
}

}  // namespace
