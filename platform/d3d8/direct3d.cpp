/*
 * Answers adapter, mode, format and capability queries for one software adapter, numbered 0, and
 * creates devices on it. Direct3DCreate8 hands out an object holding one reference, and Release
 * deletes it when the last one goes. Modes, injected failures and call counters live in adapter
 * state shared by all Direct3D objects, so the methods that use it take D3D8Lock first. A static
 * registration makes the entry point available by name under D3D8.DLL.
 */
#include "direct3d.h"

#include <cstring>

#include "adapter.h"
#include "device.h"
#include "format.h"
#include "platform/win32_module.h"

namespace d3d8dev {

ULONG Direct3D::AddRef() {
  Guard lock(D3D8Lock());
  return ++refs_;
}

ULONG Direct3D::Release() {
  Guard lock(D3D8Lock());
  if (refs_ == 0) return 0;
  const ULONG left = --refs_;
  // The guard's lock isn't a member, so it can still be released after the object is gone; the
  // count is returned from a local for the same reason.
  if (left == 0) delete this;
  return left;
}

HRESULT Direct3D::GetAdapterIdentifier(UINT adapter, DWORD flags,
                                       D3DADAPTER_IDENTIFIER8* identifier) {
  if (adapter != 0 || !identifier) return D3DERR_INVALIDCALL;
  *identifier = D3DADAPTER_IDENTIFIER8{};
  std::strcpy(identifier->Driver, "d3d8soft.so");
  std::strcpy(identifier->Description, "Software Direct3D 8 device");
  // Product 4, version 8, sub-version 1, build 1.
  identifier->DriverVersion.u.HighPart = static_cast<LONG>((4u << 16) | 8u);
  // Each half packs two 16-bit numbers, so this one is 0x00010001 and HighPart is 0x00040008.
  identifier->DriverVersion.u.LowPart = (1u << 16) | 1u;
  identifier->DeviceIdentifier = GUID{0x5d3d8000u, 0x0001, 0x0001, {0x80, 0, 0, 0, 0, 0, 0, 1}};
  identifier->WHQLLevel = (flags & D3DENUM_NO_WHQL_LEVEL) ? 0u : 1u;
  return D3D_OK;
}

UINT Direct3D::GetAdapterModeCount(UINT adapter) {
  Guard lock(D3D8Lock());
  return adapter == 0 ? static_cast<UINT>(AdapterModes().size()) : 0u;
}

HRESULT Direct3D::EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode) {
  Guard lock(D3D8Lock());
  if (adapter != 0 || !displayMode) return D3DERR_INVALIDCALL;
  const auto modes = AdapterModes();
  // Valid indices run from 0 to GetAdapterModeCount() - 1.
  if (mode >= modes.size()) return D3DERR_INVALIDCALL;
  *displayMode = modes[mode];
  return D3D_OK;
}

HRESULT Direct3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) {
  Guard lock(D3D8Lock());
  if (adapter != 0 || !displayMode) return D3DERR_INVALIDCALL;
  const auto& fullscreen = Adapter().fullscreenMode;
  *displayMode = fullscreen ? *fullscreen : DesktopMode();
  return D3D_OK;
}

HRESULT Direct3D::CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                                    DWORD usage, D3DRESOURCETYPE resourceType,
                                    D3DFORMAT checkFormat) {
  Guard lock(D3D8Lock());
  // Malformed questions get D3DERR_INVALIDCALL; well-formed ones whose answer is no get
  // D3DERR_NOTAVAILABLE further down.
  if (adapter != 0 || !CapsFor(deviceType) || adapterFormat == D3DFMT_UNKNOWN)
    return D3DERR_INVALIDCALL;
  // The display formats the device can draw for; a format with alpha is never a display format.
  if (adapterFormat != D3DFMT_X8R8G8B8 && adapterFormat != D3DFMT_R5G6B5 &&
      adapterFormat != D3DFMT_X1R5G5B5)
    return D3DERR_NOTAVAILABLE;
  // Depth usage is settled first, so D16 is accepted only as a surface asked for with this flag.
  // Without it, D16 fails IsImageFormat.
  if (usage & D3DUSAGE_DEPTHSTENCIL) {
    return resourceType == D3DRTYPE_SURFACE && IsDepthFormat(checkFormat) ? D3D_OK
                                                                          : D3DERR_NOTAVAILABLE;
  }
  if (resourceType == D3DRTYPE_TEXTURE)
    return TextureFormatAccepted(checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
  if (resourceType == D3DRTYPE_SURFACE) {
    // R8G8B8 passes as a plain surface but not as a render target.
    const bool ok =
        (usage & D3DUSAGE_RENDERTARGET) ? IsColorFormat(checkFormat) : IsImageFormat(checkFormat);
    return ok ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  return D3DERR_NOTAVAILABLE;
}

HRESULT Direct3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS8* caps) {
  Guard lock(D3D8Lock());
  const D3DCAPS8* source = CapsFor(deviceType);
  if (adapter != 0 || !caps || !source) return D3DERR_INVALIDCALL;
  *caps = *source;
  return D3D_OK;
}

HRESULT Direct3D::CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow,
                               DWORD behaviorFlags, D3DPRESENT_PARAMETERS* parameters,
                               IDirect3DDevice8** device) {
  Guard lock(D3D8Lock());
  AdapterState& state = Adapter();
  // Counts every attempt, including those refused below.
  ++state.createCalls;
  state.lastCreateFlags = behaviorFlags;
  if (!device) return D3DERR_INVALIDCALL;
  *device = nullptr;
  if (adapter != 0 || !parameters || !CapsFor(deviceType)) return D3DERR_INVALIDCALL;
  // These two flags don't take part in the match, so a failure listed for hardware vertex
  // processing also hits a request that adds D3DCREATE_MULTITHREADED. The first matching entry
  // decides.
  const DWORD significant = behaviorFlags & ~(D3DCREATE_MULTITHREADED | D3DCREATE_FPU_PRESERVE);
  for (const CreateDeviceFailure& failure : state.createFailures)
    if (failure.type == deviceType && failure.behavior == significant) return failure.result;
  // A local takes the result, so the caller's pointer stays null unless creation succeeds.
  Device* created = nullptr;
  const HRESULT hr =
      Device::Create(this, deviceType, focusWindow, behaviorFlags, parameters, &created);
  if (FAILED(hr)) return hr;
  *device = created;
  return D3D_OK;
}

}  // namespace d3d8dev

extern "C" IDirect3D8* WINAPI Direct3DCreate8(UINT sdkVersion) {
  using namespace d3d8dev;
  Guard lock(D3D8Lock());
  if (sdkVersion != D3D_SDK_VERSION || Adapter().failCreate) return nullptr;
  return new Direct3D;
}

namespace {

FARPROC LookupD3D8Export(const char* name) {
  if (name && std::strcmp(name, "Direct3DCreate8") == 0)
    return reinterpret_cast<FARPROC>(&Direct3DCreate8);
  return nullptr;
}

// Exists for its initializer, which registers the module during static initialization; nothing
// reads the value.
[[maybe_unused]] const bool kRegistered =
    platform::RegisterBuiltinModule("D3D8.DLL", &LookupD3D8Export);

}  // namespace
