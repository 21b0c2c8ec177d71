// The device's pixel shaders: creation from ps.1.x tokens, selection, deletion and the
// constant registers c0-c7 that the rasterizer's interpreter reads.
#include <atomic>
#include <cstring>
#include <map>

#include "adapter.h"
#include "device.h"
#include "platform/d3d8/pshader.h"

namespace d3d8dev {

// Decodes pixel shader tokens into programs stored by handle, and points the draw state at the
// selected one. The table is made on first use. Constants are written to the device's own array,
// then copied whole into the draw state; changes to the selection or constants are followed by
// StateChanged.
extern std::atomic<unsigned> shaderCalls;

struct PixelShaders {
  // The draw state holds a pointer to a program in this map. Adding entries to a std::map does not
  // move the others, so the pointer holds until its own entry is erased.
  std::map<DWORD, d3d8ps::Program> byHandle;
  // Starts at 1 because handle 0 means no pixel shader.
  DWORD nextHandle = 1;
};

namespace {

PixelShaders& Shaders(std::shared_ptr<PixelShaders>& slot) {
  if (!slot) slot = std::make_shared<PixelShaders>();
  return *slot;
}

}  // namespace

HRESULT Device::CreatePixelShader(const DWORD* function, DWORD* handle) {
  Guard lock(D3D8Lock());
  ++shaderCalls;
  if (!handle) return D3DERR_INVALIDCALL;
  *handle = 0;
  d3d8ps::Program program;
  // The first token is the shader version, so it is compared with the caps before decoding.
  if (!function || function[0] > caps_.PixelShaderVersion ||
      !d3d8ps::DecodeProgram(function, &program))
    return D3DERR_INVALIDCALL;
  PixelShaders& all = Shaders(pixelShaders_);
  const DWORD h = all.nextHandle++;
  all.byHandle.emplace(h, std::move(program));
  *handle = h;
  return D3D_OK;
}

HRESULT Device::DeletePixelShader(DWORD handle) {
  Guard lock(D3D8Lock());
  ++shaderCalls;
  PixelShaders& all = Shaders(pixelShaders_);
  if (all.byHandle.find(handle) == all.byHandle.end()) return D3DERR_INVALIDCALL;
  if (pixelShader_ == handle) {  // no draw may read the freed program
    pixelShader_ = 0;
    state_.pixelShader = nullptr;
    StateChanged();
  }
  all.byHandle.erase(handle);
  return D3D_OK;
}

HRESULT Device::SetPixelShader(DWORD handle) {
  Guard lock(D3D8Lock());
  const d3d8ps::Program* program = nullptr;
  if (handle != 0) {
    PixelShaders& all = Shaders(pixelShaders_);
    const auto found = all.byHandle.find(handle);
    if (found == all.byHandle.end()) return D3DERR_INVALIDCALL;
    program = &found->second;
  }
  if (pixelShader_ != handle || state_.pixelShader != program) {
    pixelShader_ = handle;
    state_.pixelShader = program;
    StateChanged();
  }
  return D3D_OK;
}

HRESULT Device::SetPixelShaderConstant(DWORD reg, const void* data, DWORD count) {
  Guard lock(D3D8Lock());
  // Register 6 with count 2 fits; register 7 with count 2 does not.
  if (!data || uint64_t{reg} + count > 8) return D3DERR_INVALIDCALL;
  std::memcpy(&pixelConstants_[reg][0], data, size_t{count} * 4 * sizeof(float));
  std::memcpy(state_.pixelConstants, pixelConstants_, sizeof pixelConstants_);
  StateChanged();
  return D3D_OK;
}

}  // namespace d3d8dev
