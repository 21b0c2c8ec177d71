// Scenes, clears, state, textures and drawing.
#include <algorithm>
#include <cstring>

#include "adapter.h"
#include "device.h"
#include "format.h"
#include "surface.h"
#include "texture.h"

namespace d3d8dev {

// Vertices a draw of `count` primitives reads; 0 for an unknown type or no primitive.
UINT VertexCount(D3DPRIMITIVETYPE type, UINT count) {
  // A zero count has to leave early, or the strip and fan cases would report 1 or 2 vertices for a
  // draw with no primitive.
  if (count == 0) return 0;
  switch (type) {
    case D3DPT_POINTLIST: return count;
    case D3DPT_LINELIST: return count * 2;
    case D3DPT_LINESTRIP: return count + 1;
    case D3DPT_TRIANGLELIST: return count * 3;
    // After the first triangle, each further one adds a single vertex: 4 triangles take 6 vertices
    // here but 12 as a list.
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return count + 2;
    default: return 0;
  }
}

namespace {

// The description keeps what Bits() returned at this moment, so Clear and DrawVertices build it
// anew for each use. A null surface gives a default Target.
d3d8raster::Target TargetOf(Surface* surface) {
  d3d8raster::Target target;
  if (!surface) return target;
  target.bits = surface->Bits();
  target.pitch = surface->Pitch();
  target.width = static_cast<int>(surface->Width());
  target.height = static_cast<int>(surface->Height());
  target.format = surface->Format();
  return target;
}

// Direct3D 8 numbers its 256 world matrices from 256 up, so the highest index let through is 511.
// SetTransform and GetTransform check nothing else, so transforms_ must have at least this many
// entries.
constexpr DWORD kTransformCount = 512;

// Whether two bound textures keep their texel blocks in one place (targets keep none).
bool SameBlocks(const d3d8raster::Texture& a, const d3d8raster::Texture& b) {
  return a.blocks == b.blocks;
}
// Lets Refresh serve both types: a Target has no block storage to compare, so this part always
// matches.
bool SameBlocks(const d3d8raster::Target&, const d3d8raster::Target&) { return true; }

// Moves `now` into `kept` and tells whether anything of it differed. Every draw runs this for
// every stage. The fields are compared out of their order: in order, the compiler joins the
// last two into one 64-bit load of a value it has just stored as two halves, which stalls.
template <class T>
bool Refresh(T& kept, const T& now) {
  if (kept.bits == now.bits && kept.width == now.width && kept.format == now.format &&
      kept.pitch == now.pitch && kept.height == now.height && SameBlocks(kept, now))
    return false;
  kept = now;
  return true;
}

}  // namespace

// A call inside an open scene is refused before beginSceneFailures is looked at, so it uses none
// of them up. With the counter at 2, the next two calls outside a scene fail and the third opens
// one.
HRESULT Device::BeginScene() {
  Guard lock(D3D8Lock());
  if (inScene_) return D3DERR_INVALIDCALL;
  AdapterState& adapter = Adapter();
  if (adapter.beginSceneFailures > 0) {
    --adapter.beginSceneFailures;
    return D3DERR_INVALIDCALL;
  }
  inScene_ = true;
  return D3D_OK;
}

HRESULT Device::EndScene() {
  Guard lock(D3D8Lock());
  if (!inScene_) return D3DERR_INVALIDCALL;
  inScene_ = false;
  return D3D_OK;
}

HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                      DWORD stencil) {
  Guard lock(D3D8Lock());
  // Arguments are judged before the lost state, so a bad call fails even on a lost device, while a
  // valid one succeeds there without touching memory.
  if (!(flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))) return D3DERR_INVALIDCALL;
  if ((flags & D3DCLEAR_ZBUFFER) && !depth_) return D3DERR_INVALIDCALL;
  // D16, the only depth format, has no stencil bits.
  if (flags & D3DCLEAR_STENCIL) return D3DERR_INVALIDCALL;
  if (cooperative_ == Cooperative::Lost || !renderTarget_) return D3D_OK;
  const D3DVIEWPORT8& vp = state_.viewport;
  const RECT view{static_cast<LONG>(vp.X), static_cast<LONG>(vp.Y),
                  static_cast<LONG>(vp.X + vp.Width), static_cast<LONG>(vp.Y + vp.Height)};
  // Without rectangles the whole viewport is cleared, whatever the count; a count of 0 with
  // rectangles clears none of them.
  const DWORD n = rects ? count : 1;
  for (DWORD i = 0; i < n; ++i) {
    // Each rectangle is cut down to the viewport. With a viewport spanning x 0 to 640, a rectangle
    // from 600 to 700 clears 600 to 640; one from 700 to 800 ends up with left 700 and right 640
    // and is skipped as empty.
    RECT rect = view;
    if (rects) {
      rect.left = std::max(view.left, rects[i].x1);
      rect.top = std::max(view.top, rects[i].y1);
      rect.right = std::min(view.right, rects[i].x2);
      rect.bottom = std::min(view.bottom, rects[i].y2);
    }
    if (rect.left >= rect.right || rect.top >= rect.bottom) continue;
    if (flags & D3DCLEAR_TARGET) d3d8raster::Fill(TargetOf(renderTarget_), rect, color);
    if (flags & D3DCLEAR_ZBUFFER) d3d8raster::FillDepth(TargetOf(depth_), rect, z, stencil);
  }
  return D3D_OK;
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  Guard lock(D3D8Lock());
  // The cast to an unsigned type turns a negative state into a huge one, so a single comparison
  // guards both ends of the array.
  if (!matrix || static_cast<DWORD>(state) >= kTransformCount) return D3DERR_INVALIDCALL;
  // Only stored here; DrawVertices copies the world, view and projection matrices into
  // state_.vertex at each draw that gets as far as rasterizing.
  transforms_[state] = *matrix;
  return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
  Guard lock(D3D8Lock());
  if (!matrix || static_cast<DWORD>(state) >= kTransformCount) return D3DERR_INVALIDCALL;
  *matrix = transforms_[state];
  return D3D_OK;
}

HRESULT Device::SetClipPlane(DWORD index, const float* plane) {
  Guard lock(D3D8Lock());
  if (!plane || index >= static_cast<DWORD>(d3d8raster::kClipPlaneCount)) return D3DERR_INVALIDCALL;
  // The four coefficients are copied, so the caller's array need not outlive the call.
  for (int i = 0; i < 4; ++i) state_.vertex.clipPlanes[index][i] = plane[i];
  return D3D_OK;
}

HRESULT Device::GetClipPlane(DWORD index, float* plane) {
  Guard lock(D3D8Lock());
  if (!plane || index >= static_cast<DWORD>(d3d8raster::kClipPlaneCount)) return D3DERR_INVALIDCALL;
  for (int i = 0; i < 4; ++i) plane[i] = state_.vertex.clipPlanes[index][i];
  return D3D_OK;
}

HRESULT Device::SetViewport(const D3DVIEWPORT8* viewport) {
  Guard lock(D3D8Lock());
  if (!viewport || !renderTarget_) return D3DERR_INVALIDCALL;
  // The sums are made in 64 bits so that they can't wrap. X = 0xFFFFFFFF with Width = 2 would come
  // to 1 in 32 bits and pass the check below.
  const uint64_t right = static_cast<uint64_t>(viewport->X) + viewport->Width;
  const uint64_t bottom = static_cast<uint64_t>(viewport->Y) + viewport->Height;
  if (right > renderTarget_->Width() || bottom > renderTarget_->Height()) return D3DERR_INVALIDCALL;
  // Written as a negated "all in range" test so that a NaN depth is refused too: every comparison
  // with NaN is false.
  if (!(viewport->MinZ >= 0.0f && viewport->MaxZ <= 1.0f && viewport->MinZ <= viewport->MaxZ))
    return D3DERR_INVALIDCALL;
  state_.viewport = *viewport;
  StateChanged();
  return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT8* viewport) {
  Guard lock(D3D8Lock());
  if (!viewport) return D3DERR_INVALIDCALL;
  *viewport = state_.viewport;
  return D3D_OK;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  Guard lock(D3D8Lock());
  if (static_cast<DWORD>(state) >= kRenderStateCount) return D3DERR_INVALIDCALL;
  // Writing the value already held doesn't reach StateChanged, so repeated identical calls leave
  // the derived state alone.
  if (state_.render[state] != value) {
    state_.render[state] = value;
    StateChanged();
  }
  return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  Guard lock(D3D8Lock());
  if (!value || static_cast<DWORD>(state) >= kRenderStateCount) return D3DERR_INVALIDCALL;
  *value = state_.render[state];
  return D3D_OK;
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) {
  Guard lock(D3D8Lock());
  if (!texture || stage >= kStageCount) return D3DERR_INVALIDCALL;
  *texture = stageTextures_[stage];
  // The caller receives a reference of its own and must release it.
  if (*texture) (*texture)->AddRef();
  return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
  Guard lock(D3D8Lock());
  if (stage >= kStageCount) return D3DERR_INVALIDCALL;
  Texture* t = AsTexture(texture);
  // A texture can be bound only on the device that owns it. The test is skipped when t is null,
  // and the null goes on to BindTexture.
  if (t && t->Owner() != this) return D3DERR_INVALIDCALL;
  // Has to come before BindTexture: once the new texture is bound, the comparison could no longer
  // see a change.
  if (stageTextures_[stage] != t) StateChanged();
  BindTexture(stage, t);
  return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
  Guard lock(D3D8Lock());
  if (!value || stage >= kStageCount || static_cast<DWORD>(type) >= kStageStateCount)
    return D3DERR_INVALIDCALL;
  *value = state_.stage[stage][type];
  return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  Guard lock(D3D8Lock());
  if (stage >= kStageCount || static_cast<DWORD>(type) >= kStageStateCount)
    return D3DERR_INVALIDCALL;
  if (state_.stage[stage][type] != value) {
    state_.stage[stage][type] = value;
    StateChanged();
  }
  return D3D_OK;
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                                UINT stride) {
  Guard lock(D3D8Lock());
  // Asking for one primitive tests the type alone, since every known type then needs at least one
  // vertex. It stands before the zero-count exit, so an unknown type fails even with nothing to
  // draw.
  if (VertexCount(type, 1) == 0) return D3DERR_INVALIDCALL;
  // No primitive: nothing is read, so neither the vertices nor the stride matter.
  if (primitiveCount == 0) return D3D_OK;
  const UINT vertexCount = VertexCount(type, primitiveCount);
  // The zero test on vertexCount also catches a product that wrapped: 0x80000000 lines times 2 is
  // 0 in 32 bits.
  if (!vertices || stride == 0 || vertexCount == 0 || primitiveCount > caps_.MaxPrimitiveCount)
    return D3DERR_INVALIDCALL;
  if (cooperative_ == Cooperative::Lost || !renderTarget_) return D3D_OK;
  DrawVertices(type, primitiveCount, vertices, stride, vertexCount, false);
  return D3D_OK;
}

// Expects checked arguments, the lock held and a render target bound, because renderTarget_ is
// dereferenced without a test. `buffered` goes into the record only and doesn't change how the
// draw is made.
void Device::DrawVertices(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                          UINT stride, UINT vertexCount, bool buffered) {
  AdapterState& adapter = Adapter();
  if (adapter.recordDraws) {
    platform::testing::RecordedDraw draw;
    draw.type = type;
    draw.primitiveCount = primitiveCount;
    draw.stride = stride;
    draw.fvf = vertexShader_;
    draw.pixelShader = pixelShader_;
    const auto* bytes = static_cast<const uint8_t*>(vertices);
    // The vertex bytes are copied, as the caller's memory is only borrowed for the call. Two
    // listed triangles with a stride of 24 record 6 * 24 = 144 bytes.
    draw.vertices.assign(bytes, bytes + static_cast<size_t>(vertexCount) * stride);
    draw.texture0 = stageTextures_[0];
    for (DWORD stage = 0; stage < 4; ++stage) {
      draw.textures[stage] = stageTextures_[stage];
      draw.colorOp[stage] = state_.stage[stage][D3DTSS_COLOROP];
    }
    draw.buffered = buffered;
    draw.srcBlend = state_.render[D3DRS_SRCBLEND];
    draw.destBlend = state_.render[D3DRS_DESTBLEND];
    draw.alphaBlendEnable = state_.render[D3DRS_ALPHABLENDENABLE];
    adapter.draws.push_back(std::move(draw));
  }
  // Comes after the recording, so draws can be inspected without any pixel work.
  if (adapter.skipRasterizing) return;
  // The surfaces behind the bound textures and the depth buffer are read afresh: a texture's
  // memory may move (a reset, a level replaced) without a Set* call.
  bool moved = false;
  for (DWORD stage = 0; stage < kStageCount; ++stage) {
    // A stage without a texture keeps this default slot, which replaces whatever an earlier draw
    // left in state_.textures.
    d3d8raster::Texture slot;
    if (Texture* texture = stageTextures_[stage]) {
      const Surface& top = *texture->Level(0);
      slot.bits = texture->DrawBits();
      slot.pitch = top.Pitch();
      slot.width = static_cast<int>(top.Width());
      slot.height = static_cast<int>(top.Height());
      slot.format = top.Format();
      slot.blocks = texture->Blocks();
    }
    // `|=` evaluates Refresh for every stage. A short-circuiting `||` would stop at the first
    // change and leave the later stages stale.
    moved |= Refresh(state_.textures[stage], slot);
  }
  d3d8raster::Target depth;
  // A depth buffer narrower or shorter than the render target is treated as absent: 512x512 depth
  // isn't used with a 640x480 target, since 512 < 640.
  if (depth_ && depth_->Width() >= renderTarget_->Width() &&
      depth_->Height() >= renderTarget_->Height())
    depth = TargetOf(depth_);
  moved |= Refresh(state_.depth, depth);
  // One notice covers all stages and the depth buffer, given once the new values are in place.
  if (moved) StateChanged();
  // The fixed-function stage reads the transforms as they stand at the draw.
  state_.vertex.world = transforms_[D3DTS_WORLD];
  state_.vertex.view = transforms_[D3DTS_VIEW];
  state_.vertex.projection = transforms_[D3DTS_PROJECTION];
  // Bit 0 tells a vertex shader handle from an FVF code. D3DFVF_XYZ | D3DFVF_DIFFUSE is 0x042, an
  // even number, so it takes the fixed-function path below.
  if (vertexShader_ & 1u) {
    DrawShaded(TargetOf(renderTarget_), type, primitiveCount, vertices, stride, vertexCount);
    return;
  }
  d3d8raster::Draw(state_, TargetOf(renderTarget_), type, primitiveCount, vertices, stride,
                   vertexShader_);
}

// The value may be an FVF code or a shader handle; both share vertexShader_, and DrawVertices
// tells them apart.
HRESULT Device::SetVertexShader(DWORD handle) {
  Guard lock(D3D8Lock());
  if (vertexShader_ != handle) {
    vertexShader_ = handle;
    StateChanged();
  }
  return D3D_OK;
}

HRESULT Device::GetVertexShader(DWORD* handle) {
  Guard lock(D3D8Lock());
  if (!handle) return D3DERR_INVALIDCALL;
  *handle = vertexShader_;
  return D3D_OK;
}

HRESULT Device::GetPixelShader(DWORD* handle) {
  Guard lock(D3D8Lock());
  if (!handle) return D3DERR_INVALIDCALL;
  *handle = pixelShader_;
  return D3D_OK;
}

}  // namespace d3d8dev
