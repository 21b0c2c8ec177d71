/*
 * Keeps the state of the one Direct3D 8 adapter and answers from it which caps, display modes and
 * texture formats are on offer. All functions share a single AdapterState, filled with defaults on
 * first use and refilled by ResetAdapter. A desktop mode or mode list stored there takes
 * precedence; otherwise DesktopMode asks the system, AdapterModes builds its list around that
 * answer, and FindFullscreenMode searches the list. D3D8Lock hands out the lock, but nothing here
 * takes it.
 */
#include "adapter.h"

#include <SDL.h>

#include <algorithm>

#include "device.h"
#include "format.h"
#include "platform/win32_window.h"

namespace d3d8dev {

namespace {

constexpr UINT kDefaultTextureMemory = 64u * 1024 * 1024;
// Stands in when the display reports no rate, and is the rate of every mode AdapterModes derives.
constexpr UINT kRefreshRate = 60;

// Fields not set here stay zero, which reports the capability as absent. The two device types
// differ only in DeviceType and the two hardware bits added for HAL.
D3DCAPS8 DefaultCaps(D3DDEVTYPE type) {
  D3DCAPS8 c{};
  c.DeviceType = type;
  c.AdapterOrdinal = 0;
  c.Caps2 = D3DCAPS2_CANRENDERWINDOWED | D3DCAPS2_DYNAMICTEXTURES;
  c.PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
  c.DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY |
              D3DDEVCAPS_TEXTURESYSTEMMEMORY | D3DDEVCAPS_DRAWPRIMTLVERTEX |
              D3DDEVCAPS_CANRENDERAFTERFLIP | D3DDEVCAPS_DRAWPRIMITIVES2 |
              D3DDEVCAPS_DRAWPRIMITIVES2EX | D3DDEVCAPS_HWTRANSFORMANDLIGHT;
  if (type == D3DDEVTYPE_HAL) c.DevCaps |= D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_PUREDEVICE;
  c.PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW |
                        D3DPMISCCAPS_CULLCCW | D3DPMISCCAPS_COLORWRITEENABLE | D3DPMISCCAPS_BLENDOP;
  c.RasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST;
  // One bit for each of the eight comparison functions, from never to always.
  const DWORD allCmp = 0xFF;
  c.ZCmpCaps = allCmp;
  c.AlphaCmpCaps = allCmp;
  c.SrcBlendCaps = 0x1FFF;
  c.DestBlendCaps = 0x1FFF;
  c.ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_ALPHAGOURAUDBLEND;
  c.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP;
  c.TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR |
                        D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR |
                        D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
  c.TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP;
  c.MaxTextureWidth = 4096;
  c.MaxTextureHeight = 4096;
  c.MaxTextureRepeat = 8192;
  c.MaxTextureAspectRatio = 4096;
  c.MaxAnisotropy = 1;
  c.MaxVertexW = 1.0e10f;
  c.GuardBandLeft = -8192.0f;
  c.GuardBandTop = -8192.0f;
  c.GuardBandRight = 8192.0f;
  c.GuardBandBottom = 8192.0f;
  c.FVFCaps = 8;
  // Operation n has bit n - 1, so D3DTOP_LERP, number 26, is bit 25, the highest one set.
  c.TextureOpCaps = (1u << 26) - 1;  // every D3DTEXTUREOP up to D3DTOP_LERP
  c.MaxTextureBlendStages = kStageCount;
  c.MaxSimultaneousTextures = 4;
  c.MaxActiveLights = 0;  // no light interface: lighting sees no active light
  c.MaxUserClipPlanes = 6;
  c.MaxVertexBlendMatrices = 4;
  c.MaxVertexBlendMatrixIndex = 0;
  c.MaxPointSize = 64.0f;
  c.MaxPrimitiveCount = 0xFFFFF;
  c.MaxVertexIndex = 0xFFFFFF;
  c.MaxStreams = 16;
  c.MaxStreamStride = 255;
  c.VertexShaderVersion = D3DVS_VERSION(1, 1);
  c.MaxVertexShaderConst = 96;
  // ps.1.1 pixel shaders run in place of the stages; registers hold -1..1.
  c.PixelShaderVersion = D3DPS_VERSION(1, 1);
  c.MaxPixelShaderValue = 1.0f;
  return c;
}

// Serves both the first use and ResetAdapter. A field not assigned here would keep its old value
// across a reset.
void SetDefaults(AdapterState& s) {
  // Empty means that the modes and the desktop are worked out from the system at each call.
  s.modes.reset();
  s.desktop.reset();
  s.textureFormats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,  D3DFMT_X1R5G5B5,
                      D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_X4R4G4B4};
  s.halCaps = DefaultCaps(D3DDEVTYPE_HAL);
  s.refCaps = DefaultCaps(D3DDEVTYPE_REF);
  s.textureMemory = kDefaultTextureMemory;
  s.failCreate = false;
  s.createFailures.clear();
  s.createCalls = 0;
  s.lastCreateFlags = 0;
  s.resetFailures = 0;
  s.resetFailureResult = D3D_OK;
  s.resetCalls = 0;
  s.beginSceneFailures = 0;
  s.poisonBuffers = false;
  s.vertexBufferFailures = 0;
  s.indexBufferFailures = 0;
  s.bufferLockFailures = 0;
  s.lastFrame = {};
  s.presentCount = 0;
  s.recordDraws = false;
  s.skipRasterizing = false;
  s.draws.clear();
}

// Pairs a format that has alpha with the one of the same bit layout without it; any other format
// is its own twin.
D3DFORMAT OpaqueTwin(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8: return D3DFMT_X8R8G8B8;
    case D3DFMT_A1R5G5B5: return D3DFMT_X1R5G5B5;
    case D3DFMT_A4R4G4B4: return D3DFMT_X4R4G4B4;
    default: return format;
  }
}

}  // namespace

// Only returns the lock; callers hold it themselves. Being recursive, it can be taken again by a
// thread that already has it.
std::recursive_mutex& D3D8Lock() {
  // Never destroyed: objects may be released from static destructors of the program.
  static auto* lock = new std::recursive_mutex;
  return *lock;
}

// The state is created once and never freed or moved, so references to it, and the pointers
// CapsFor returns, stay valid. ResetAdapter overwrites the contents in place.
AdapterState& Adapter() {
  static AdapterState* state = [] {
    auto* s = new AdapterState;
    SetDefaults(*s);
    return s;
  }();
  return *state;
}

void ResetAdapter() { SetDefaults(Adapter()); }

D3DDISPLAYMODE DesktopMode() {
  const AdapterState& s = Adapter();
  if (s.desktop) return *s.desktop;
  D3DDISPLAYMODE mode{};
  // Never below 640x480, even if the system reports a smaller size or zero.
  mode.Width = static_cast<UINT>(std::max(GetSystemMetrics(SM_CXSCREEN), 640));
  mode.Height = static_cast<UINT>(std::max(GetSystemMetrics(SM_CYSCREEN), 480));
  mode.RefreshRate = kRefreshRate;
  mode.Format = D3DFMT_X8R8G8B8;
  // A display's depth and rate when one is up; 24-bit displays are driven as 32-bit ones.
  SDL_DisplayMode display{};
  // Asks SDL only when video is already running; otherwise the 32-bit format and the default rate
  // stand. SDL reports a rate of 0 when it does not know it, which also keeps the default.
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &display) == 0) {
    if (SDL_BITSPERPIXEL(display.format) == 16) mode.Format = D3DFMT_R5G6B5;
    if (SDL_BITSPERPIXEL(display.format) == 15) mode.Format = D3DFMT_X1R5G5B5;
    if (display.refresh_rate > 0) mode.RefreshRate = static_cast<UINT>(display.refresh_rate);
  }
  return mode;
}

std::vector<D3DDISPLAYMODE> AdapterModes() {
  const AdapterState& s = Adapter();
  // A stored list is returned as it is, without being fitted to the desktop.
  if (s.modes) return *s.modes;
  // The usual sizes that fit the desktop, the desktop's own size and 640x480, each in a 16-bit
  // and a 32-bit variant.
  const D3DDISPLAYMODE desktop = DesktopMode();
  static const UINT kSizes[][2] = {{640, 480},   {800, 600},  {1024, 768},  {1152, 864},
                                   {1280, 720},  {1280, 960}, {1280, 1024}, {1600, 1200},
                                   {1920, 1080}, {2560, 1440}};
  // On a 1366x768 desktop the fitting sizes are 640x480, 800x600, 1024x768 and 1280x720; with the
  // desktop's own that makes five sizes and ten modes.
  std::vector<std::pair<UINT, UINT>> sizes;
  for (const auto& size : kSizes)
    if ((size[0] <= desktop.Width && size[1] <= desktop.Height) || size[0] == 640)
      sizes.emplace_back(size[0], size[1]);
  sizes.emplace_back(desktop.Width, desktop.Height);
  // unique removes only neighbouring duplicates, so the sort has to come first. A duplicate arises
  // when the desktop has one of the usual sizes, such as 1920x1080.
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  std::vector<D3DDISPLAYMODE> modes;
  // All 16-bit modes come before the 32-bit ones, each group ordered by width and then height.
  for (D3DFORMAT format : {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8})
    for (const auto& [w, h] : sizes) modes.push_back(D3DDISPLAYMODE{w, h, kRefreshRate, format});
  return modes;
}

// Points into the live state, not at a copy. Device types other than HAL and REF give null, which
// the caller must check.
const D3DCAPS8* CapsFor(D3DDEVTYPE type) {
  if (type == D3DDEVTYPE_HAL) return &Adapter().halCaps;
  if (type == D3DDEVTYPE_REF) return &Adapter().refCaps;
  return nullptr;
}

bool TextureFormatAccepted(D3DFORMAT format) {
  const auto& list = Adapter().textureFormats;
  // Being listed is not enough: a format that IsColorFormat rejects is refused even if the list
  // names it.
  return IsColorFormat(format) && std::find(list.begin(), list.end(), format) != list.end();
}

std::optional<D3DDISPLAYMODE> FindFullscreenMode(UINT width, UINT height, D3DFORMAT format,
                                                 UINT refresh) {
  // The first match in list order wins.
  for (const D3DDISPLAYMODE& mode : AdapterModes()) {
    if (mode.Width != width || mode.Height != height) continue;
    // Alpha is ignored: a request for A8R8G8B8 finds an X8R8G8B8 mode, while R5G6B5 does not match
    // X1R5G5B5. The mode returned carries the list's format, not the requested one.
    if (OpaqueTwin(mode.Format) != OpaqueTwin(format)) continue;
    // A refresh of 0 accepts any rate.
    if (refresh != 0 && mode.RefreshRate != refresh) continue;
    return mode;
  }
  return std::nullopt;
}

}  // namespace d3d8dev
