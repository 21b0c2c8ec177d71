// Test controls of the software Direct3D 8 device: the adapter it pretends to be, injected
// failures, device loss, and read-back of presented pictures and recorded draw calls.
// Production code never calls these.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d8.h"

namespace platform::testing {

// Forgets every setting below: the adapter is again built from the real desktop (its modes in
// 16- and 32-bit variants, 640x480 always among them), the default caps and formats apply,
// no failure is injected and the presented picture and recorded draws are emptied.
// Devices that still exist keep working.
void ResetD3D8();

// Adapter 0. SetAdapterModes replaces the mode list EnumAdapterModes reports (full-screen
// devices may only use these); SetDesktopMode replaces the desktop (GetAdapterDisplayMode
// outside full screen, the format of windowed back buffers). R8G8B8 is allowed here, so that
// programs can be shown a 24-bit desktop.
void SetAdapterModes(const std::vector<D3DDISPLAYMODE>& modes);
std::vector<D3DDISPLAYMODE> GetAdapterModes();
void SetDesktopMode(const D3DDISPLAYMODE& mode);
D3DDISPLAYMODE GetDesktopMode();

// Formats CheckDeviceFormat accepts for textures and that CreateTexture creates (default: the
// seven colour formats the device implements). Formats the device does not implement are
// refused even when listed.
void SetAcceptedTextureFormats(const std::vector<D3DFORMAT>& formats);

// The caps GetDeviceCaps reports for a device type (HAL or REF) and that CreateDevice checks
// the behaviour flags and texture sizes against. Change a copy of GetAdapterCaps and set it.
D3DCAPS8 GetAdapterCaps(D3DDEVTYPE type);
void SetAdapterCaps(D3DDEVTYPE type, const D3DCAPS8& caps);

// The texture-memory budget (default 64 MB): GetAvailableTextureMem reports what is left of it
// after the live default-pool resources. Applies to devices created afterwards and, at once, to
// live ones.
void SetTextureMemory(UINT bytes);

// Direct3DCreate8 returns null while set.
void FailDirect3DCreate8(bool fail);
// CreateDevice with this device type and these behaviour flags (D3DCREATE_MULTITHREADED and
// D3DCREATE_FPU_PRESERVE ignored) returns `result` until ResetD3D8.
void FailCreateDevice(D3DDEVTYPE type, DWORD behaviorFlags, HRESULT result);
// The number of CreateDevice calls so far, and the behaviour flags of the last one.
unsigned CreateDeviceCalls();
DWORD LastCreateDeviceFlags();

// Loses every live device. While `held`, it stays lost (TestCooperativeLevel and Reset answer
// D3DERR_DEVICELOST) until ReleaseDeviceLoss; otherwise it can be reset at once
// (D3DERR_DEVICENOTRESET). A full-screen device is also lost when its window loses the focus
// or is minimised, and held so until the window has the focus again and is not minimised.
void LoseDevices(bool held);
void ReleaseDeviceLoss();
// The next `count` Reset calls fail with `result` (after their own checks pass).
void FailResets(unsigned count, HRESULT result);
unsigned ResetCalls();
// The next `count` BeginScene calls of any device fail with D3DERR_INVALIDCALL.
void FailBeginScenes(unsigned count);

// The last picture Present showed, as 0xAARRGGBB pixels with alpha 0xFF, rows `width` apart
// (the presented source rectangle of the back buffer, converted from its format). Empty before
// the first Present. Where a display shows a 32-bit back buffer (never under the tests' dummy
// video driver) the window reads the back buffer itself and only the size is kept here.
struct PresentedFrame {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
PresentedFrame LastPresentedFrame();
unsigned PresentCount();

// Draw calls in the order they were made while recording was on (off by default and after
// ResetD3D8; turning it on empties the record). Draws of a lost device are not made. DrawPrimitive
// and DrawIndexedPrimitive are recorded like DrawPrimitiveUP: `vertices` holds the vertices the
// primitives consume, in that order (an indexed draw's vertices gathered through its indices).
void RecordDraws(bool on);
struct RecordedDraw {
  D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
  UINT primitiveCount = 0;
  UINT stride = 0;
  DWORD fvf = 0;                  // the vertex shader: an FVF, or an (odd) shader handle
  DWORD pixelShader = 0;          // the pixel shader handle (0: the texture stages)
  std::vector<uint8_t> vertices;  // primitive vertices, `stride` bytes each
  IDirect3DBaseTexture8* texture0 = nullptr;  // bound to stage 0 at the time; not referenced
  IDirect3DBaseTexture8* textures[4] = {};    // stages 0 to 3 likewise
  bool buffered = false;                      // from stream 0 (DrawPrimitive, DrawIndexedPrimitive)
  DWORD srcBlend = 0;
  DWORD destBlend = 0;
  DWORD alphaBlendEnable = 0;
  DWORD colorOp[4] = {};  // D3DTSS_COLOROP of stages 0 to 3
  // A draw through a vertex shader: what the shader left in its outputs for each vertex, in
  // the order of `vertices` (oPos; oD0 and oD1 clamped to 0..1; oT0-oT7; oFog.x; oPts.x).
  struct ShaderOutput {
    float position[4];
    float diffuse[4];
    float specular[4];
    float tex[8][4];
    float fog;
    float pointSize;
  };
  std::vector<ShaderOutput> shaderOutputs;
};
std::vector<RecordedDraw> RecordedDraws();
void ClearRecordedDraws();

// Calls of CreateVertexShader, DeleteVertexShader, CreatePixelShader and DeletePixelShader on
// any device so far (whatever their result).
unsigned ShaderCalls();

// While on, draws are taken (and recorded) as usual but write no pixel: for timing the work in
// front of the rasterizer.
void SkipRasterizing(bool on);

// Buffers: while poisoning is on, new default-pool buffers and dynamic ones locked with
// D3DLOCK_DISCARD are filled with the byte 0xCD instead of keeping (or zeroing) their bytes.
void PoisonBuffers(bool on);
// The next CreateVertexBuffer / CreateIndexBuffer fails with D3DERR_OUTOFVIDEOMEMORY; the next
// Lock of any buffer fails with D3DERR_INVALIDCALL.
void FailNextVertexBufferCreation();
void FailNextIndexBufferCreation();
void FailNextBufferLock();

// The number of live textures, surfaces and buffers of all devices (the back buffer and the
// depth buffer the device made itself included), for leak checks.
unsigned LiveD3D8Resources();

}  // namespace platform::testing
