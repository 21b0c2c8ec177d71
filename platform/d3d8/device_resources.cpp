// Creation of textures and surfaces, and the render-target and depth-buffer slots.
#include <bit>

#include "adapter.h"
#include "device.h"
#include "format.h"
#include "surface.h"
#include "texture.h"

namespace d3d8dev {

namespace {

// Checks the arguments for textures and surfaces, builds them, and manages the current color
// target and depth buffer. The creation calls clear the out pointer once the first checks pass, so
// a later refusal leaves it null. SetRenderTarget checks both surfaces before it replaces either,
// then resets the viewport. The getters add a reference that the caller must release.
UINT FullChainLevels(UINT width, UINT height) {
  UINT levels = 1;
  // Each side is halved, rounding down, and stays at 1 once it gets there, so the longer side sets
  // the count: 8x2, 4x1, 2x1, 1x1 makes 4 levels.
  while (width > 1 || height > 1) {
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
    ++levels;
  }
  return levels;
}

bool ValidSize(UINT width, UINT height, const D3DCAPS8& caps) {
  return width > 0 && height > 0 && width <= caps.MaxTextureWidth &&
         height <= caps.MaxTextureHeight;
}

}  // namespace

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                              D3DPOOL pool, IDirect3DTexture8** texture) {
  Guard lock(D3D8Lock());
  // An unknown format is refused before the out pointer is touched.
  if (!texture || format == D3DFMT_UNKNOWN) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  if (!ValidSize(width, height, caps_)) return D3DERR_INVALIDCALL;
  // Each side is tested on its own: 256x64 passes here, while 100x64 fails.
  if ((caps_.TextureCaps & D3DPTEXTURECAPS_POW2) &&
      (!std::has_single_bit(width) || !std::has_single_bit(height)))
    return D3DERR_INVALIDCALL;
  if ((caps_.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) && width != height)
    return D3DERR_INVALIDCALL;
  if (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED && pool != D3DPOOL_SYSTEMMEM)
    return D3DERR_INVALIDCALL;
  if (usage & D3DUSAGE_DEPTHSTENCIL) return D3DERR_INVALIDCALL;
  // Render-target textures live only in the default pool.
  if ((usage & D3DUSAGE_RENDERTARGET) && pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
  // Write-only is a buffer usage; a render target is never dynamic.
  if (usage & D3DUSAGE_WRITEONLY) return D3DERR_INVALIDCALL;
  if ((usage & D3DUSAGE_RENDERTARGET) && (usage & D3DUSAGE_DYNAMIC)) return D3DERR_INVALIDCALL;
  if (!TextureFormatAccepted(format)) return D3DERR_INVALIDCALL;
  const UINT chain = FullChainLevels(width, height);
  // Zero asks for the full chain, or for a single level when the caps have no mipmaps. For 256x64
  // the chain is 9 levels, so a request for 10 is refused below.
  if (levels == 0) levels = (caps_.TextureCaps & D3DPTEXTURECAPS_MIPMAP) ? chain : 1;
  if (levels > chain) return D3DERR_INVALIDCALL;
  *texture = new Texture(this, width, height, levels, usage, format, pool);
  return D3D_OK;
}

HRESULT Device::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format,
                                   D3DMULTISAMPLE_TYPE multiSample, BOOL lockable,
                                   IDirect3DSurface8** surface) {
  Guard lock(D3D8Lock());
  if (!surface || format == D3DFMT_UNKNOWN) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  // Unlike textures, these surfaces are not held to the texture size limits in the caps; the sides
  // only have to be nonzero.
  if (width == 0 || height == 0 || !IsColorFormat(format) || multiSample != D3DMULTISAMPLE_NONE)
    return D3DERR_INVALIDCALL;
  *surface = new Surface(this, SurfaceKind::RenderTarget, width, height, format, D3DPOOL_DEFAULT,
                         D3DUSAGE_RENDERTARGET, lockable != FALSE, nullptr);
  return D3D_OK;
}

HRESULT Device::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                          D3DMULTISAMPLE_TYPE multiSample,
                                          IDirect3DSurface8** surface) {
  Guard lock(D3D8Lock());
  if (!surface || format == D3DFMT_UNKNOWN) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (width == 0 || height == 0 || !IsDepthFormat(format) || multiSample != D3DMULTISAMPLE_NONE)
    return D3DERR_INVALIDCALL;
  // D16 is not a lockable depth format.
  *surface = new Surface(this, SurfaceKind::DepthStencil, width, height, format, D3DPOOL_DEFAULT,
                         D3DUSAGE_DEPTHSTENCIL, false, nullptr);
  return D3D_OK;
}

HRESULT Device::CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                                   IDirect3DSurface8** surface) {
  Guard lock(D3D8Lock());
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  // Image surfaces are made in system memory, with no usage flags and always lockable.
  if (width == 0 || height == 0 || !IsImageFormat(format)) return D3DERR_INVALIDCALL;
  *surface = new Surface(this, SurfaceKind::Image, width, height, format, D3DPOOL_SYSTEMMEM, 0,
                         true, nullptr);
  return D3D_OK;
}

HRESULT Device::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) {
  Guard lock(D3D8Lock());
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  // Indexes count from 0, so with one back buffer only index 0 is valid.
  if (index >= params_.BackBufferCount || type != D3DBACKBUFFER_TYPE_MONO || !backBuffer_)
    return D3DERR_INVALIDCALL;
  backBuffer_->AddRef();
  *surface = backBuffer_;
  return D3D_OK;
}

HRESULT Device::SetRenderTarget(IDirect3DSurface8* renderTarget, IDirect3DSurface8* depthStencil) {
  Guard lock(D3D8Lock());
  // A null target means keep the current one, which still goes through the checks below. It fails
  // if there is no current target.
  Surface* target = renderTarget ? AsSurface(renderTarget) : renderTarget_;
  Surface* depth = AsSurface(depthStencil);
  if (!target || target->Owner() != this || !(target->Usage() & D3DUSAGE_RENDERTARGET))
    return D3DERR_INVALIDCALL;
  // The depth buffer may be larger than the target but not smaller on either side: a 640x480
  // target accepts 1024x512 and refuses 1024x400. A null depth skips these checks and is passed on
  // to SetDepth.
  if (depth && (depth->Owner() != this || !(depth->Usage() & D3DUSAGE_DEPTHSTENCIL) ||
                depth->Width() < target->Width() || depth->Height() < target->Height()))
    return D3DERR_INVALIDCALL;
  // Nothing has changed before this point, so a refused call leaves both old surfaces in place.
  SetTarget(target);
  SetDepth(depth);
  // The viewport is reset to the whole target even when the target stays the same, so a caller's
  // own viewport must be set after this call.
  state_.viewport = D3DVIEWPORT8{0, 0, target->Width(), target->Height(), 0.0f, 1.0f};
  StateChanged();
  return D3D_OK;
}

HRESULT Device::GetRenderTarget(IDirect3DSurface8** surface) {
  Guard lock(D3D8Lock());
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = renderTarget_;
  // The out pointer has already been set to null here, so the caller sees null along with the
  // error.
  if (!renderTarget_) return D3DERR_NOTFOUND;
  renderTarget_->AddRef();
  return D3D_OK;
}

HRESULT Device::GetDepthStencilSurface(IDirect3DSurface8** surface) {
  Guard lock(D3D8Lock());
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = depth_;
  // Having no depth buffer is a normal state, reported as not found rather than as an invalid
  // call.
  if (!depth_) return D3DERR_NOTFOUND;
  depth_->AddRef();
  return D3D_OK;
}

}  // namespace d3d8dev
