// The Direct3D object: adapter 0 of the software device.
#pragma once

#include "platform/d3d8.h"

namespace d3d8dev {

// Lives on the heap and is managed by reference count alone: the private destructor keeps other
// code from deleting it or placing it on the stack, which leaves Release as the one way out.
class Direct3D final : public IDirect3D8 {
 public:
  Direct3D() = default;

  ULONG AddRef() override;
  ULONG Release() override;
  // With a count of 1, index 0 is the sole adapter the other methods accept.
  UINT GetAdapterCount() override { return 1; }
  HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags,
                               D3DADAPTER_IDENTIFIER8* identifier) override;
  UINT GetAdapterModeCount(UINT adapter) override;
  HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode) override;
  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) override;
  HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                            DWORD usage, D3DRESOURCETYPE resourceType,
                            D3DFORMAT checkFormat) override;
  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS8* caps) override;
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                       D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) override;

 private:
  ~Direct3D() override = default;
  // Starts at 1 for the creator, so Direct3DCreate8 returns a new object without calling AddRef.
  ULONG refs_ = 1;
};

}  // namespace d3d8dev
