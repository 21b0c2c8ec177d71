// The render-state cache: every engine state change goes through here, so that a repeated
// setting costs no device call and the whole state can be sent again after a reset.
#include <algorithm>
#include <cstring>

#include "engine/core/app.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/graphics_internal.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"

using vorn_graphics::S;

namespace vorn_graphics {

// Puts the render and stage states to kUnset, so that the next setter call with any other value
// misses the cache and reaches the device. Texture slots become null, which still matches a
// SetTexture(nullptr). No device call is made here, and the cached depth surface is kept.
void ClearCache() {
  RenderStateBlock& c = S().cache;
  std::fill(std::begin(c.textures), std::end(c.textures), nullptr);
  std::fill(std::begin(c.renderStates), std::end(c.renderStates), VornGraphics::kUnset);
  for (auto& stage : c.stageStates)
    std::fill(std::begin(stage), std::end(stage), VornGraphics::kUnset);
}

}  // namespace vorn_graphics

namespace {

// The device multiplies the incoming colour by src and the colour already in the target by dest.
// The last row of the table, for instance, gives source * (1 - target), so drawing in white
// inverts what is there.
struct BlendFactors {
  uint32_t src;
  uint32_t dest;
};

// Indexed by VornBlendType; Sub (3) is left to the drawing routines' invert passes.
// clang-format off
const BlendFactors kBlends[] = {
    {D3DBLEND_ONE, D3DBLEND_ZERO},          {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
    {D3DBLEND_SRCALPHA, D3DBLEND_ONE},      {0, 0},
    {D3DBLEND_ZERO, D3DBLEND_SRCCOLOR},     {D3DBLEND_ONE, D3DBLEND_ONE},
    {D3DBLEND_DESTCOLOR, D3DBLEND_ONE},     {D3DBLEND_INVDESTCOLOR, D3DBLEND_ZERO},
};
// clang-format on

struct DrawMode {
  // Modes 2 and 3 both fill solid and differ only in shading: flat for 2, smooth for 3.
  uint32_t fill;
  uint32_t shade;
};

// clang-format off
const DrawMode kDrawModes[] = {
    {D3DFILL_POINT, D3DSHADE_GOURAUD},
    {D3DFILL_WIREFRAME, D3DSHADE_GOURAUD},
    {D3DFILL_SOLID, D3DSHADE_FLAT},
    {D3DFILL_SOLID, D3DSHADE_GOURAUD},
};
// clang-format on

}  // namespace

// States below kStateCount are filtered through the cache; a higher number has no slot and goes to
// the device on each call. The value is recorded even while there is no device.
void VornGraphics::SetRenderState(uint32_t state, uint32_t value) {
  vorn_graphics::State& st = S();
  if (state < kStateCount) {
    uint32_t& slot = st.cache.renderStates[state];
    if (slot == value) return;
    slot = value;
  }
  if (st.device) st.device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), value);
}

void VornGraphics::GetRenderState(uint32_t state, uint32_t* value) {
  if (!value) return;
  vorn_graphics::State& st = S();
  // A cached state is answered without asking the device, so the result is kUnset until something
  // has set that state after ClearCache.
  if (state < kStateCount) {
    *value = st.cache.renderStates[state];
    return;
  }
  // Preset so that the caller still gets a defined value, kUnset, when there is no device to ask.
  DWORD v = kUnset;
  if (st.device) st.device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(state), &v);
  *value = v;
}

void VornGraphics::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
  vorn_graphics::State& st = S();
  // Both indices must be in range before the two-dimensional table is touched; if either is not,
  // the call goes uncached to the device.
  if (stage < kStageCount && type < kStateCount) {
    uint32_t& slot = st.cache.stageStates[stage][type];
    if (slot == value) return;
    slot = value;
  }
  if (st.device)
    st.device->SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(type), value);
}

void VornGraphics::GetTextureStageState(uint32_t stage, uint32_t type, uint32_t* value) {
  if (!value) return;
  vorn_graphics::State& st = S();
  if (stage < kStageCount && type < kStateCount) {
    *value = st.cache.stageStates[stage][type];
    return;
  }
  DWORD v = kUnset;
  if (st.device)
    st.device->GetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(type), &v);
  *value = v;
}

// The cache keeps the bare pointer and takes no reference. A texture that is going away therefore
// has to pass through ForgetTexture first, or GetTexture would later call AddRef on a dead object,
// and a new texture at the same address would look already set.
void VornGraphics::SetTexture(VornTexture* texture, uint32_t stage) {
  vorn_graphics::State& st = S();
  if (stage < kStageCount) {
    if (st.cache.textures[stage] == texture) return;
    st.cache.textures[stage] = texture;
  }
  if (st.device)
    st.device->SetTexture(stage, texture ? vorn_graphics::DeviceTextureOf(texture) : nullptr);
}

void VornGraphics::GetTexture(VornTexture** texture, uint32_t stage) {
  if (!texture) return;
  *texture = stage < kStageCount ? S().cache.textures[stage] : nullptr;
  // The caller receives its own reference and has to release it. A stage out of range gives null.
  if (*texture) (*texture)->AddRef();
}

void VornGraphics::ForgetTexture(VornTexture* texture) {
  if (!texture) return;
  vorn_graphics::State& st = S();
  for (uint32_t stage = 0; stage < kStageCount; ++stage) {
    // The loop goes on after a match because one texture can be set on several stages at once.
    if (st.cache.textures[stage] != texture) continue;
    st.cache.textures[stage] = nullptr;
    if (st.device) st.device->SetTexture(stage, nullptr);
  }
}

// Only records the pointer, without a reference and without a device call; ForgetDepthSurface
// clears it again.
void VornGraphics::SetDepthSurface(VornSurface* surface) { S().cache.depthSurface = surface; }

void VornGraphics::GetDepthSurface(VornSurface** surface) {
  if (!surface) return;
  *surface = S().cache.depthSurface;
  if (*surface) (*surface)->AddRef();
}

void VornGraphics::ForgetDepthSurface(VornSurface* surface) {
  if (surface && S().cache.depthSurface == surface) S().cache.depthSurface = nullptr;
}

void VornGraphics::SetBlendingType(VornBlendType blend) {
  // Sub and values past the table return early and leave the previous factors in force, so the {0,
  // 0} row is never sent.
  if (blend >= sizeof(kBlends) / sizeof(kBlends[0]) || blend == kVornBlendSub) return;
  SetRenderState(D3DRS_SRCBLEND, kBlends[blend].src);
  SetRenderState(D3DRS_DESTBLEND, kBlends[blend].dest);
}

void VornGraphics::SetDrawMode(uint32_t mode) {
  if (mode >= sizeof(kDrawModes) / sizeof(kDrawModes[0])) return;
  SetRenderState(D3DRS_FILLMODE, kDrawModes[mode].fill);
  SetRenderState(D3DRS_SHADEMODE, kDrawModes[mode].shade);
}

void VornGraphics::SetBlendOp(uint32_t op) { SetRenderState(D3DRS_BLENDOP, op); }

void VornGraphics::SetFog(float start, float end, uint32_t argb) {
  vorn_graphics::State& st = S();
  // The alpha byte is masked off, so colours that differ only in alpha count as the same cached
  // value.
  SetRenderState(D3DRS_FOGCOLOR, argb & 0xFFFFFFu);
  // The 3D layer computes fog per vertex from start and end; the device's own range stays 0-1.
  if (st.device) {
    const float zero = 0.0f, one = 1.0f;
    DWORD bits;
    static_assert(sizeof(bits) == sizeof(float), "float state values are 32 bits");
    // The device takes float states as their raw 32 bits, not as a converted integer: 1.0f has to
    // arrive as 0x3F800000, while a cast would send 1. Both calls bypass the cache and are
    // repeated each time.
    std::memcpy(&bits, &zero, sizeof(bits));
    st.device->SetRenderState(D3DRS_FOGSTART, bits);
    std::memcpy(&bits, &one, sizeof(bits));
    st.device->SetRenderState(D3DRS_FOGEND, bits);
  }
  st.fogStart = start;
  st.fogEnd = end;
}

float VornGraphics::GetFogStart() { return S().fogStart; }
float VornGraphics::GetFogEnd() { return S().fogEnd; }

uint32_t VornGraphics::CheckVertexFormat(uint32_t fvf) {
  vorn_graphics::State& st = S();
  // Returns 1 when fvf equals the format of the last call. Otherwise fvf is recorded at once and 0
  // is returned, so a caller that gets 0 must set the format itself: asking again would already
  // give 1.
  if (st.lastVertexFormat == fvf) return 1;
  st.lastVertexFormat = fvf;
  return 0;
}

uint32_t VornGraphics::InitializeRenderStates() {
  vorn_graphics::State& st = S();
  // Has to come before the setters below. With old values still in the cache, a device that has
  // lost its states would not receive those that seem unchanged.
  vorn_graphics::ClearCache();
  int32_t w = 0, h = 0;
  VornApp::GetScreenSize(&w, &h);
  RECT full{0, 0, w, h};
  st.viewport.MinZ = 0.0f;
  st.viewport.MaxZ = 1.0f;
  SetViewport(&full);

  SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  SetRenderState(D3DRS_ZENABLE, FALSE);
  SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  SetRenderState(D3DRS_DITHERENABLE, FALSE);
  SetRenderState(D3DRS_LIGHTING, FALSE);
  SetRenderState(D3DRS_FOGENABLE, FALSE);
  SetRenderState(D3DRS_SPECULARENABLE, FALSE);
  SetRenderState(D3DRS_COLORVERTEX, FALSE);
  // Blending stays switched on even for kVornBlendNone, whose factors ONE and ZERO simply replace
  // the target. Changing the blend type thus needs only the two factors.
  SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu);
  SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
  SetBlendingType(kVornBlendNone);

  for (uint32_t stage = 0; stage < kStageCount; ++stage) {
    // Sent directly, because ClearCache has just made the slots null and SetTexture(nullptr,
    // stage) would return without a device call.
    if (st.device) st.device->SetTexture(stage, nullptr);
    SetTextureStageState(stage, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    SetTextureStageState(stage, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    // Stage 0 multiplies the texture by D3DTA_CURRENT, which at the first stage means the diffuse
    // colour. A disabled stage ends the chain, so the later ones have no effect until their
    // operations are set.
    const uint32_t op = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    SetTextureStageState(stage, D3DTSS_COLOROP, op);
    SetTextureStageState(stage, D3DTSS_ALPHAOP, op);
    SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    SetTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_CURRENT);
    SetTextureStageState(stage, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    SetTextureStageState(stage, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    SetTextureStageState(stage, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    SetTextureStageState(stage, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
  }
  vorn_graphics::SetTexelOffset(0.5f);
  return 1;
}
