/*
 * Creates, resets and tears down the software device, and tracks the resources that depend on it.
 * Create and Reset share one path: CompleteParameters validates and fills in a copy of the
 * request, then BuildSwapChain makes the surfaces and default state from it; Reset calls
 * DropSwapChain in between. Loss is a state plus two holds, by the test and by the window, and
 * Reset is refused while either hold lasts. The object outlives its last reference while
 * registered resources remain, so both Release and Unregister end in DestroyIfUnused. Helpers
 * without a guard of their own expect the caller to hold D3D8Lock.
 */
#include "device.h"

#include <algorithm>
#include <cstring>

#include "adapter.h"
#include "buffer.h"
#include "direct3d.h"
#include "format.h"
#include "surface.h"
#include "texture.h"
#include "platform/win32/window_internal.h"

namespace d3d8dev {

namespace {

constexpr DWORD kVertexProcessingFlags = D3DCREATE_SOFTWARE_VERTEXPROCESSING |
                                         D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                         D3DCREATE_MIXED_VERTEXPROCESSING;

// Checks the behaviour flags against the caps of the device type.
HRESULT CheckBehavior(const D3DCAPS8& caps, D3DDEVTYPE type, DWORD behavior) {
  // Comparing the masked value with each flag demands exactly one of them: no flag, or software
  // and hardware together, matches none and is refused.
  const DWORD processing = behavior & kVertexProcessingFlags;
  if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING &&
      processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
      processing != D3DCREATE_MIXED_VERTEXPROCESSING)
    return D3DERR_INVALIDCALL;
  // Hardware and mixed processing both need transform and lighting in the caps; software
  // processing does not.
  if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING &&
      !(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT))
    return D3DERR_INVALIDCALL;
  // A pure device is accepted with hardware processing alone, so mixed is refused even when the
  // caps offer pure devices.
  if ((behavior & D3DCREATE_PUREDEVICE) && (processing != D3DCREATE_HARDWARE_VERTEXPROCESSING ||
                                            !(caps.DevCaps & D3DDEVCAPS_PUREDEVICE)))
    return D3DERR_INVALIDCALL;
  if (type == D3DDEVTYPE_HAL && !(caps.DevCaps & D3DDEVCAPS_HWRASTERIZATION))
    return D3DERR_NOTAVAILABLE;
  return D3D_OK;
}

// The presentation intervals a full-screen swap chain may ask for; any other value (a mix of
// the bits, say) is refused.
bool KnownPresentInterval(UINT interval) {
  switch (interval) {
    case D3DPRESENT_INTERVAL_DEFAULT:
    case D3DPRESENT_INTERVAL_ONE:
    case D3DPRESENT_INTERVAL_TWO:
    case D3DPRESENT_INTERVAL_THREE:
    case D3DPRESENT_INTERVAL_FOUR:
    case D3DPRESENT_INTERVAL_IMMEDIATE: return true;
    default: return false;
  }
}

}  // namespace

Surface* AsSurface(IDirect3DSurface8* surface) { return static_cast<Surface*>(surface); }

Texture* AsTexture(IDirect3DBaseTexture8* texture) {
  // Textures are the only base textures this device creates.
  return static_cast<Texture*>(static_cast<IDirect3DTexture8*>(texture));
}

// Checks that need no object come first. The caller's parameters and `out` are written only on
// success, so a failed creation leaves both as they were.
HRESULT Device::Create(Direct3D* direct3d, D3DDEVTYPE type, HWND focusWindow, DWORD behavior,
                       D3DPRESENT_PARAMETERS* parameters, Device** out) {
  const D3DCAPS8* caps = CapsFor(type);
  if (!caps) return D3DERR_INVALIDCALL;
  const HRESULT behaviorResult = CheckBehavior(*caps, type, behavior);
  if (FAILED(behaviorResult)) return behaviorResult;
  if (!parameters->Windowed && !focusWindow) return D3DERR_INVALIDCALL;
  auto* device = new Device(direct3d, type, focusWindow, behavior);
  D3DPRESENT_PARAMETERS completed = *parameters;
  D3DDISPLAYMODE mode{};
  const HRESULT hr = device->CompleteParameters(&completed, &mode);
  if (FAILED(hr)) {
    // Drops the only reference; with no resources registered yet, this deletes the device and
    // gives back its reference on direct3d.
    device->Release();
    return hr;
  }
  *parameters = completed;
  device->BuildSwapChain(completed, mode);
  *out = device;
  return D3D_OK;
}

// Dereferences CapsFor without a check, as Create has already refused a type that has no caps. The
// 1 by 1 draw state is a placeholder until BuildSwapChain knows the real size.
Device::Device(Direct3D* direct3d, D3DDEVTYPE type, HWND focusWindow, DWORD behavior)
    : direct3d_(direct3d), type_(type), focusWindow_(focusWindow), behavior_(behavior) {
  direct3d_->AddRef();
  caps_ = *CapsFor(type);
  Adapter().devices.push_back(this);
  EnsureWindowHook();
  d3d8raster::DefaultDrawState(&state_, 1, 1, false);
  StateChanged();
}

Device::~Device() {
  auto& devices = Adapter().devices;
  devices.erase(std::remove(devices.begin(), devices.end(), this), devices.end());
  direct3d_->Release();
}

ULONG Device::AddRef() {
  Guard lock(D3D8Lock());
  return ++refs_;
}

ULONG Device::Release() {
  Guard lock(D3D8Lock());
  // The object can outlive its last reference while resources remain, so an extra Release must not
  // wrap the count.
  if (refs_ == 0) return 0;
  const ULONG left = --refs_;
  if (left == 0) {
    // Dropping the swap chain can unregister surfaces, and Unregister ends in DestroyIfUnused. The
    // flag stops that from deleting the device in the middle of this function; the call after it
    // is cleared makes the real decision.
    releasing_ = true;
    DropSwapChain();
    if (fullscreenShown_) SetFullscreenDisplay(false, D3DDISPLAYMODE{});
    auto& devices = Adapter().devices;
    devices.erase(std::remove(devices.begin(), devices.end(), this), devices.end());
    releasing_ = false;
    DestroyIfUnused();
  }
  return left;
}

void Device::DestroyIfUnused() {
  // Resources the program still holds keep the device's memory alive, not the device itself.
  if (refs_ == 0 && !releasing_ && surfaces_.empty() && textures_.empty() && buffers_.empty())
    delete this;
}

void Device::Register(Surface* surface) { surfaces_.insert(surface); }
void Device::Register(Texture* texture) { textures_.insert(texture); }

// May delete the device when this was the last resource of a released one, so the caller must not
// touch the device afterwards.
void Device::Unregister(Surface* surface) {
  surfaces_.erase(surface);
  DestroyIfUnused();
}

void Device::Unregister(Texture* texture) {
  textures_.erase(texture);
  DestroyIfUnused();
}

// Counts default-pool surfaces and textures, leaving out the swap chain's own two surfaces.
// Buffers are not counted.
UINT Device::TextureMemoryUsed() const {
  UINT used = 0;
  for (const Surface* surface : surfaces_)
    if (surface->Pool() == D3DPOOL_DEFAULT && surface != backBuffer_ && surface != autoDepth_)
      used += surface->StorageBytes();
  for (const Texture* texture : textures_)
    if (texture->Pool() == D3DPOOL_DEFAULT) used += texture->StorageBytes();
  return used;
}

UINT Device::GetAvailableTextureMem() {
  Guard lock(D3D8Lock());
  const UINT budget = Adapter().textureMemory;
  const UINT used = TextureMemoryUsed();
  // The values are unsigned, so usage above the budget must be caught before subtracting: 70 MB
  // used of 64 MB reports 0, not a huge number.
  return used >= budget ? 0u : budget - used;
}

// The byte count is ignored: every managed texture is marked for a full reload.
HRESULT Device::ResourceManagerDiscardBytes(DWORD) {
  Guard lock(D3D8Lock());
  ReloadManaged();
  return D3D_OK;
}

void Device::ReloadManaged() {
  // The drawn copies of managed textures are let go: each is taken whole from its texture again.
  for (Texture* texture : textures_)
    if (texture->Pool() == D3DPOOL_MANAGED) texture->MarkAllDirty();
}

HRESULT Device::GetDirect3D(IDirect3D8** direct3d) {
  Guard lock(D3D8Lock());
  if (!direct3d) return D3DERR_INVALIDCALL;
  direct3d_->AddRef();
  *direct3d = direct3d_;
  return D3D_OK;
}

HRESULT Device::GetDeviceCaps(D3DCAPS8* caps) {
  Guard lock(D3D8Lock());
  if (!caps) return D3DERR_INVALIDCALL;
  *caps = caps_;
  return D3D_OK;
}

HRESULT Device::GetDisplayMode(D3DDISPLAYMODE* mode) {
  Guard lock(D3D8Lock());
  if (!mode) return D3DERR_INVALIDCALL;
  return direct3d_->GetAdapterDisplayMode(0, mode);
}

// Fills in `p` as it goes, even on paths that fail later, so both callers pass a copy.
// `fullscreenMode` is written only for a full-screen request that succeeds.
HRESULT Device::CompleteParameters(D3DPRESENT_PARAMETERS* p, D3DDISPLAYMODE* fullscreenMode) const {
  if (p->SwapEffect < D3DSWAPEFFECT_DISCARD || p->SwapEffect > D3DSWAPEFFECT_COPY_VSYNC)
    return D3DERR_INVALIDCALL;
  if (p->BackBufferCount == 0) p->BackBufferCount = 1;
  const bool copy =
      p->SwapEffect == D3DSWAPEFFECT_COPY || p->SwapEffect == D3DSWAPEFFECT_COPY_VSYNC;
  // A count of 0 has become 1 by now, so it passes for the copy effects too, which allow a single
  // back buffer.
  if (p->BackBufferCount > 3 || (copy && p->BackBufferCount > 1)) return D3DERR_INVALIDCALL;
  if (p->MultiSampleType != D3DMULTISAMPLE_NONE) return D3DERR_INVALIDCALL;
  if (p->EnableAutoDepthStencil && !IsDepthFormat(p->AutoDepthStencilFormat))
    return D3DERR_INVALIDCALL;
  HWND window = p->hDeviceWindow ? p->hDeviceWindow : focusWindow_;
  if (p->Windowed) {
    if (!window) return D3DERR_INVALIDCALL;
    if (p->BackBufferFormat == D3DFMT_UNKNOWN) p->BackBufferFormat = DesktopMode().Format;
    // Each dimension is filled separately: 0 by 480 in an 800 by 600 client area becomes 800 by
    // 480.
    if (p->BackBufferWidth == 0 || p->BackBufferHeight == 0) {
      // A zero size takes the window's client size.
      int w = 0, h = 0;
      if (platform::GetWindowClientSize(window, &w, &h)) {
        if (p->BackBufferWidth == 0) p->BackBufferWidth = static_cast<UINT>(std::max(w, 0));
        if (p->BackBufferHeight == 0) p->BackBufferHeight = static_cast<UINT>(std::max(h, 0));
      }
    }
    // Still zero when the client size could not be read or is empty; no surface is made for such a
    // window.
    if (p->BackBufferWidth == 0 || p->BackBufferHeight == 0) return D3DERR_INVALIDCALL;
    if (!IsColorFormat(p->BackBufferFormat)) return D3DERR_INVALIDCALL;
    return D3D_OK;
  }
  if (!IsColorFormat(p->BackBufferFormat)) return D3DERR_INVALIDCALL;
  if (!KnownPresentInterval(p->FullScreen_PresentationInterval)) return D3DERR_INVALIDCALL;
  // Zero sizes are not filled in for full screen; the request has to match a listed mode.
  const auto mode = FindFullscreenMode(p->BackBufferWidth, p->BackBufferHeight, p->BackBufferFormat,
                                       p->FullScreen_RefreshRateInHz);
  if (!mode) return D3DERR_INVALIDCALL;
  *fullscreenMode = *mode;
  return D3D_OK;
}

// Overwrites the surface pointers without releasing them, so a previous swap chain must have gone
// through DropSwapChain. It has no way to report failure, hence the validation beforehand.
void Device::BuildSwapChain(const D3DPRESENT_PARAMETERS& p, const D3DDISPLAYMODE& fullscreenMode) {
  params_ = p;
  window_ = p.hDeviceWindow ? p.hDeviceWindow : focusWindow_;
  backBuffer_ = new Surface(this, SurfaceKind::BackBuffer, p.BackBufferWidth, p.BackBufferHeight,
                            p.BackBufferFormat, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET,
                            (p.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0, nullptr);
  // Device ownership is set before the creation reference is given up, so the surface stays alive.
  // Keeping that reference would make DefaultPoolInUse count the back buffer as held by the
  // program and block every Reset.
  backBuffer_->SetDeviceOwned(true);
  backBuffer_->Release();
  if (p.EnableAutoDepthStencil) {
    autoDepth_ = new Surface(this, SurfaceKind::DepthStencil, p.BackBufferWidth, p.BackBufferHeight,
                             p.AutoDepthStencilFormat, D3DPOOL_DEFAULT, D3DUSAGE_DEPTHSTENCIL,
                             false, nullptr);
    autoDepth_->SetDeviceOwned(true);
    autoDepth_->Release();
  }
  // Reads the size and depth setting from params_, so it has to follow the assignment above.
  SetDefaultStates();
  SetTarget(backBuffer_);
  SetDepth(autoDepth_);
  if (!p.Windowed) {
    SetFullscreenDisplay(true, fullscreenMode);
  } else if (fullscreenShown_) {
    SetFullscreenDisplay(false, fullscreenMode);
  }
  inScene_ = false;
}

// Unbinds everything before giving up ownership of the two surfaces. One the program still
// references can live on, but the device forgets it. Works equally on a device whose swap chain
// was never built.
void Device::DropSwapChain() {
  for (DWORD stage = 0; stage < kStageCount; ++stage) BindTexture(stage, nullptr);
  BindStream(nullptr);
  BindIndices(nullptr);
  streamStride_ = 0;
  baseVertex_ = 0;
  SetTarget(nullptr);
  SetDepth(nullptr);
  if (backBuffer_) backBuffer_->SetDeviceOwned(false);
  if (autoDepth_) autoDepth_->SetDeviceOwned(false);
  backBuffer_ = nullptr;
  autoDepth_ = nullptr;
}

void Device::SetDefaultStates() {
  d3d8raster::DefaultDrawState(&state_, static_cast<int>(params_.BackBufferWidth),
                               static_cast<int>(params_.BackBufferHeight),
                               params_.EnableAutoDepthStencil != FALSE);
  // Mixed processing starts with this state at FALSE, like hardware.
  state_.render[D3DRS_SOFTWAREVERTEXPROCESSING] =
      (behavior_ & D3DCREATE_SOFTWARE_VERTEXPROCESSING) ? TRUE : FALSE;
  StateChanged();
  vertexShader_ = 0;
  pixelShader_ = 0;
  std::memcpy(state_.pixelConstants, pixelConstants_, sizeof pixelConstants_);
  // Every transform starts as the identity matrix.
  for (auto& matrix : transforms_) {
    matrix = D3DMATRIX{};
    matrix._11 = matrix._22 = matrix._33 = matrix._44 = 1.0f;
  }
}

// The new surface is bound before the old one is let go; setting the same surface again would
// otherwise take its bindings to zero and could free it.
void Device::SetTarget(Surface* renderTarget) {
  if (renderTarget) renderTarget->Bind();
  Surface* old = renderTarget_;
  renderTarget_ = renderTarget;
  if (old) old->Unbind();
}

void Device::SetDepth(Surface* depth) {
  if (depth) depth->Bind();
  Surface* old = depth_;
  depth_ = depth;
  if (old) old->Unbind();
}

void Device::BindTexture(DWORD stage, Texture* texture) {
  if (texture) texture->Bind();
  Texture* old = stageTextures_[stage];
  stageTextures_[stage] = texture;
  if (old) old->Unbind();
}

void Device::SetFullscreenDisplay(bool fullscreen, const D3DDISPLAYMODE& mode) {
  fullscreenShown_ = fullscreen;
  if (fullscreen) {
    Adapter().fullscreenMode = mode;
  } else {
    Adapter().fullscreenMode.reset();
  }
  if (window_) platform::SetWindowFullscreen(window_, fullscreen);
}

// Looks at program references only: objects that are merely bound do not block a Reset, since
// DropSwapChain unbinds them.
bool Device::DefaultPoolInUse() const {
  for (const Surface* surface : surfaces_)
    if (surface->Pool() == D3DPOOL_DEFAULT && surface->ProgramRefs() > 0) return true;
  for (const Texture* texture : textures_)
    if (texture->Pool() == D3DPOOL_DEFAULT && texture->ProgramRefs() > 0) return true;
  for (const BufferCore* buffer : buffers_)
    if (buffer->Pool() == D3DPOOL_DEFAULT && buffer->ProgramRefs() > 0) return true;
  return false;
}

HRESULT Device::TestCooperativeLevel() {
  Guard lock(D3D8Lock());
  if (cooperative_ == Cooperative::Usable) return D3D_OK;
  // A lost device reports DEVICELOST while something holds it, and DEVICENOTRESET once the holds
  // are gone and a Reset may be tried.
  return (heldByTest_ || heldByWindow_) ? D3DERR_DEVICELOST : D3DERR_DEVICENOTRESET;
}

// Holds accumulate: passing false leaves an existing hold in place, so Lose(false, false) marks
// the device lost but ready for another Reset.
void Device::Lose(bool heldByTest, bool heldByWindow) {
  cooperative_ = Cooperative::Lost;
  heldByTest_ = heldByTest_ || heldByTest;
  heldByWindow_ = heldByWindow_ || heldByWindow;
}

// A reset makes again about what the loss released, in the same sizes: reusing that memory spares
// mapping, faulting in and unmapping it all at every loss. Bounded, as a program may release more
// than it makes again.
constexpr size_t kKeptStorageLimit = size_t{256} << 20;

std::vector<uint8_t> Device::TakeStorage(size_t bytes) {
  for (auto it = keptStorage_.begin(); it != keptStorage_.end(); ++it) {
    // Only an exact size is reused, so the vector needs no resizing.
    if (it->size() != bytes) continue;
    std::vector<uint8_t> storage = std::move(*it);
    *it = std::move(keptStorage_.back());
    keptStorage_.pop_back();
    keptBytes_ -= bytes;
    std::fill(storage.begin(), storage.end(), uint8_t{0});
    return storage;
  }
  return std::vector<uint8_t>(bytes);
}

// When it declines, the vector is not moved from and stays with the caller. With 200 MB kept,
// another 100 MB would pass the 256 MB limit and is turned down.
void Device::KeepStorage(std::vector<uint8_t>&& storage) {
  if (cooperative_ != Cooperative::Lost || storage.empty() ||
      keptBytes_ + storage.size() > kKeptStorageLimit)
    return;
  keptBytes_ += storage.size();
  keptStorage_.push_back(std::move(storage));
}

void Device::WindowStateChanged(HWND hwnd) {
  if (hwnd != window_ || Windowed()) return;
  const bool away = !platform::IsWindowFocused(hwnd) || platform::IsWindowMinimized(hwnd);
  if (away) {
    Lose(false, true);
  } else {
    // Regaining focus lifts the hold but not the loss: the program still has to call Reset.
    heldByWindow_ = false;
  }
}

HRESULT Device::Reset(D3DPRESENT_PARAMETERS* parameters) {
  Guard lock(D3D8Lock());
  AdapterState& adapter = Adapter();
  ++adapter.resetCalls;
  if (!parameters) return D3DERR_INVALIDCALL;
  // This refusal and the null check above leave the device state untouched. A lost device with no
  // hold goes on.
  if (cooperative_ == Cooperative::Lost && (heldByTest_ || heldByWindow_)) return D3DERR_DEVICELOST;
  // Whatever fails from here leaves the device lost, to be reset again. Default-pool objects the
  // program still holds make it wait like a loss: once they are released the reset goes through.
  if (DefaultPoolInUse()) {
    Lose(false, false);
    return D3DERR_DEVICELOST;
  }
  D3DPRESENT_PARAMETERS completed = *parameters;
  D3DDISPLAYMODE mode{};
  if (!completed.Windowed && !focusWindow_) {
    Lose(false, false);
    return D3DERR_INVALIDCALL;
  }
  const HRESULT hr = CompleteParameters(&completed, &mode);
  if (FAILED(hr)) {
    Lose(false, false);
    return hr;
  }
  // Comes after validation, so only requests that would otherwise succeed use up an injected
  // failure, and the old swap chain is still intact.
  if (adapter.resetFailures > 0) {
    --adapter.resetFailures;
    Lose(false, false);
    return adapter.resetFailureResult;
  }
  // Nothing below can return an error, so the old swap chain is given up only once the new one is
  // certain to be built.
  DropSwapChain();
  // A windowed size of 0 takes the client size for the device, but the caller's zero stays.
  const UINT askedWidth = parameters->BackBufferWidth, askedHeight = parameters->BackBufferHeight;
  *parameters = completed;
  if (completed.Windowed) {
    if (askedWidth == 0) parameters->BackBufferWidth = 0;
    if (askedHeight == 0) parameters->BackBufferHeight = 0;
  }
  BuildSwapChain(completed, mode);
  // Managed textures survive the reset, but their drawn copies have to be taken again.
  ReloadManaged();
  // Set after the old swap chain is dropped, because KeepStorage accepts memory only while the
  // device is lost.
  cooperative_ = Cooperative::Usable;
  heldByTest_ = false;
  heldByWindow_ = false;
  return D3D_OK;
}

}  // namespace d3d8dev
