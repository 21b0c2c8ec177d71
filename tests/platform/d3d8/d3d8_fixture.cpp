/*
 * Builds the surroundings a device test runs in and offers helpers that write and read pixels
 * through locks. SetUp resets the simulated window system and Direct3D, makes a window, loads the
 * library and creates the Direct3D object, so MakeDevice works only after it. A test keeps its
 * device in device_, and TearDown lets go in the opposite order: device, Direct3D object, library.
 * FillLevel and LevelPixel get the pixel size from LevelBytes, and reads go through RawPixel for
 * the address.
 */
#include "d3d8_fixture.h"

#include <cstring>

namespace d3d8test {

namespace {

LRESULT CALLBACK TestWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

HWND MakeWindow() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = &TestWindowProc;
  wc.lpszClassName = "d3d8test";
  // The result is not checked here: without a registered class the window comes back null, and
  // SetUp asserts on that.
  RegisterClassA(&wc);
  return CreateWindowExA(0, "d3d8test", "d3d8test", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, nullptr,
                         nullptr, nullptr, nullptr);
}

}  // namespace

D3DPRESENT_PARAMETERS WindowedParams(HWND window, UINT width, UINT height, D3DFORMAT format) {
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = width;
  p.BackBufferHeight = height;
  p.BackBufferFormat = format;
  p.BackBufferCount = 1;
  p.MultiSampleType = D3DMULTISAMPLE_NONE;
  p.SwapEffect = D3DSWAPEFFECT_COPY;
  p.hDeviceWindow = window;
  p.Windowed = TRUE;
  p.AutoDepthStencilFormat = D3DFMT_D16;
  // BackBufferRgb locks the back buffer, which Direct3D allows only with this flag.
  p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  return p;
}

D3DPRESENT_PARAMETERS FullscreenParams(HWND window, UINT width, UINT height, D3DFORMAT format) {
  D3DPRESENT_PARAMETERS p = WindowedParams(window, width, height, format);
  p.Windowed = FALSE;
  return p;
}

void D3D8Test::SetUp() {
  platform::testing::ResetWindowSystem();
  platform::testing::ResetD3D8();
  window_ = MakeWindow();
  ASSERT_NE(window_, nullptr);
  module_ = LoadLibraryA("D3D8.DLL");
  ASSERT_NE(module_, nullptr);
  auto create = reinterpret_cast<LPDIRECT3DCREATE8>(GetProcAddress(module_, "Direct3DCreate8"));
  ASSERT_NE(create, nullptr);
  d3d_ = create(D3D_SDK_VERSION);
  ASSERT_NE(d3d_, nullptr);
}

void D3D8Test::TearDown() {
  if (device_) {
    EXPECT_EQ(device_->Release(), 0u);
  }
  if (d3d_) {
    EXPECT_EQ(d3d_->Release(), 0u);
  }
  if (module_) FreeLibrary(module_);
  // Counted once the device is gone, so a texture that only a device stage still referred to is
  // not taken for a leak.
  EXPECT_EQ(platform::testing::LiveD3D8Resources(), 0u);
  platform::testing::ResetD3D8();
  platform::testing::ResetWindowSystem();
}

IDirect3DDevice8* D3D8Test::MakeDevice(D3DPRESENT_PARAMETERS params, DWORD behavior) {
  IDirect3DDevice8* device = nullptr;
  // params is a copy, so anything CreateDevice writes into it stays hidden from the caller. A
  // failure is recorded without ending the test, so callers must check for null.
  const HRESULT hr = d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, behavior, &params, &device);
  EXPECT_EQ(hr, D3D_OK);
  return device;
}

IDirect3DDevice8* D3D8Test::MakeWindowedDevice(UINT width, UINT height, D3DFORMAT format) {
  return MakeDevice(WindowedParams(window_, width, height, format));
}

std::vector<DWORD> D3D8Test::BackBufferRgb(int width, int height) {
  std::vector<DWORD> out;
  IDirect3DSurface8* back = nullptr;
  EXPECT_EQ(device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), S_OK);
  if (back == nullptr) return out;
  D3DLOCKED_RECT locked{};
  EXPECT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), S_OK);
  // The mask drops the undefined top byte of X8R8G8B8: 0xFF102030 becomes 0x102030.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) out.push_back(RawPixel(locked, x, y, 4) & 0xFFFFFF);
  back->UnlockRect();
  back->Release();
  return out;
}

uint32_t RawPixel(const D3DLOCKED_RECT& locked, int x, int y, int bytes) {
  // Starts at zero so that a 2-byte pixel leaves the upper half clear; bytes must not exceed 4.
  // With a pitch of 16, pixel (3, 2) of 2 bytes is read at 2 * 16 + 3 * 2 = 38.
  uint32_t value = 0;
  std::memcpy(&value, static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch + x * bytes,
              static_cast<size_t>(bytes));
  return value;
}

namespace {

int LevelBytes(IDirect3DTexture8* texture, UINT level, D3DSURFACE_DESC* desc) {
  if (texture->GetLevelDesc(level, desc) != D3D_OK) return 0;
  // Any format other than these two counts as 2 bytes, so callers must keep to 32-bit and 16-bit
  // formats.
  return desc->Format == D3DFMT_A8R8G8B8 || desc->Format == D3DFMT_X8R8G8B8 ? 4 : 2;
}

}  // namespace

void FillLevel(IDirect3DTexture8* texture, UINT level, uint32_t value, DWORD flags) {
  D3DSURFACE_DESC desc{};
  // Must come before the loops, since it also fills desc, which gives them their bounds.
  const int bytes = LevelBytes(texture, level, &desc);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(texture->LockRect(level, &locked, nullptr, flags), D3D_OK);
  for (UINT y = 0; y < desc.Height; ++y)
    for (UINT x = 0; x < desc.Width; ++x)
      std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * bytes, &value,
                  static_cast<size_t>(bytes));
  texture->UnlockRect(level);
}

uint32_t LevelPixel(IDirect3DTexture8* texture, UINT level, int x, int y) {
  D3DSURFACE_DESC desc{};
  const int bytes = LevelBytes(texture, level, &desc);
  D3DLOCKED_RECT locked{};
  if (texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY) != D3D_OK) {
    // ASSERT macros need a void function, so the failure is added by hand and a marker value
    // returned.
    ADD_FAILURE() << "level " << level << " cannot be read";
    return 0xDEADBEEF;
  }
  const uint32_t v = RawPixel(locked, x, y, bytes);
  texture->UnlockRect(level);
  return v;
}

void SetEngineSpriteState(IDirect3DDevice8* device) {
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // The arguments are not set, so this relies on the defaults: texture and current, which on stage
  // 0 is the diffuse colour.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
}

}  // namespace d3d8test
