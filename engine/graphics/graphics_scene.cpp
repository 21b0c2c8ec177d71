// Viewport, shaders, scene calls and presenting.
#include "engine/core/app.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/graphics_internal.h"
#include "platform/win32.h"

using vorn_graphics::S;

namespace {

// A lost device is brought back at the present that notices it; every present is a frame.
void AfterPresent(HRESULT hr) {
  // Only a reported loss starts the recovery. The E_FAIL that the callers pass when there is no
  // device just counts the frame.
  if (hr == D3DERR_DEVICELOST) VornGraphics::RestoreDevice(0);
  VornApp::AddFrameCount(1);
}

}  // namespace

HRESULT VornGraphics::SetViewport(const RECT* rect) {
  vorn_graphics::State& st = S();
  if (!rect) return E_INVALIDARG;
  // Kept before the device is checked, so GetViewport can answer without one and ResendCache can
  // send it after a reset. Right and bottom are exclusive: (10, 20, 650, 500) becomes 640 x 480 at
  // 10, 20.
  st.viewport.X = static_cast<DWORD>(rect->left);
  st.viewport.Y = static_cast<DWORD>(rect->top);
  st.viewport.Width = static_cast<DWORD>(rect->right - rect->left);
  st.viewport.Height = static_cast<DWORD>(rect->bottom - rect->top);
  if (!st.device) return E_FAIL;
  return st.device->SetViewport(&st.viewport);
}

void VornGraphics::GetViewport(RECT* rect) {
  if (!rect) return;
  const D3DVIEWPORT8& v = S().viewport;
  rect->left = static_cast<LONG>(v.X);
  rect->top = static_cast<LONG>(v.Y);
  rect->right = static_cast<LONG>(v.X + v.Width);
  rect->bottom = static_cast<LONG>(v.Y + v.Height);
}

// Gives the four edges, not a width and height.
void VornGraphics::GetViewport(int32_t rect[4]) {
  RECT r;
  GetViewport(&r);
  rect[0] = r.left;
  rect[1] = r.top;
  rect[2] = r.right;
  rect[3] = r.bottom;
}

// Shader handles bypass the state cache: each call reaches the device, and ResendCache does not
// send them again.
uint32_t VornGraphics::SetVertexShaderHandle(DWORD handle) {
  return S().device && SUCCEEDED(S().device->SetVertexShader(handle)) ? 1 : 0;
}

uint32_t VornGraphics::SetPixelShaderHandle(DWORD handle) {
  return S().device && SUCCEEDED(S().device->SetPixelShader(handle)) ? 1 : 0;
}

// A register is four floats, so data must hold 16 * count bytes.
HRESULT VornGraphics::SetPixelShaderConstant(uint32_t reg, const void* data, uint32_t count) {
  if (!S().device) return E_FAIL;
  return S().device->SetPixelShaderConstant(reg, data, count);
}

uint32_t VornGraphics::BeginScene() {
  vorn_graphics::State& st = S();
  // Makes the first non-zero format of the scene count as new in CheckVertexFormat.
  st.lastVertexFormat = 0;
  return st.device && SUCCEEDED(st.device->BeginScene()) ? 1 : 0;
}

HRESULT VornGraphics::EndScene() { return S().device ? S().device->EndScene() : E_FAIL; }

HRESULT VornGraphics::Clear(uint32_t argb) {
  if (!S().device) return E_FAIL;
  // No rectangle means the whole viewport, not the whole target. Depth is left alone.
  return S().device->Clear(0, nullptr, D3DCLEAR_TARGET, argb, 0.0f, 0);
}

HRESULT VornGraphics::ClearRect(const RECT* rect, uint32_t argb) {
  // A null rectangle is refused here; Clear is the call for the full area.
  if (!S().device || !rect) return E_FAIL;
  D3DRECT r{rect->left, rect->top, rect->right, rect->bottom};
  return S().device->Clear(1, &r, D3DCLEAR_TARGET, argb, 0.0f, 0);
}

HRESULT VornGraphics::ClearDepth(float z) {
  if (!S().device) return E_FAIL;
  // Fails while no depth buffer is bound, as after ResetRenderTarget.
  return S().device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, z, 0);
}

HRESULT VornGraphics::ClearDepthRect(const RECT* rect, float z) {
  if (!S().device || !rect) return E_FAIL;
  D3DRECT r{rect->left, rect->top, rect->right, rect->bottom};
  return S().device->Clear(1, &r, D3DCLEAR_ZBUFFER, 0, z, 0);
}

void VornGraphics::Present() {
  IDirect3DDevice8* device = S().device;
  AfterPresent(device ? device->Present(nullptr, nullptr, VornApp::GetWindowHandle(), nullptr)
                      : E_FAIL);
}

void VornGraphics::PresentToWindow(HWND window) {
  IDirect3DDevice8* device = S().device;
  RECT client{};
  GetClientRect(window, &client);
  // The same rectangle on both sides copies pixels one to one, without stretching.
  AfterPresent(device ? device->Present(&client, &client, window, nullptr) : E_FAIL);
}

void VornGraphics::PresentRect(const RECT* dest, const RECT* source) {
  IDirect3DDevice8* device = S().device;
  // Direct3D takes the source first, the reverse of this method's order, and accepts rectangles
  // only with a copy swap effect.
  AfterPresent(device ? device->Present(source, dest, VornApp::GetWindowHandle(), nullptr)
                      : E_FAIL);
}

void VornGraphics::PresentRectToWindow(HWND window, const RECT* dest, const RECT* source) {
  IDirect3DDevice8* device = S().device;
  AfterPresent(device ? device->Present(source, dest, window, nullptr) : E_FAIL);
}

void VornGraphics::ResetRenderTarget() {
  IDirect3DSurface8* backBuffer = nullptr;
  if (!GetBackBuffer(&backBuffer)) return;
  // Direct3D also sets the viewport to the whole target here, so a smaller one must be set again
  // afterwards.
  S().device->SetRenderTarget(backBuffer, nullptr);
  // Gives back the reference from GetBackBuffer; a back buffer still held would make a later Reset
  // fail.
  backBuffer->Release();
}
