// Device creation: behaviour flags against the caps, injected failures, present parameters,
// windowed and full screen (headless).
#include "d3d8_fixture.h"
#include "platform/win32/window_internal.h"

namespace d3d8test {
namespace {

using platform::testing::FailCreateDevice;
using platform::testing::GetAdapterCaps;
using platform::testing::SetAdapterCaps;

using CreateTest = D3D8Test;

// The pure bit is only accepted together with hardware vertex processing; combined with software
// processing it is refused, as a test below checks.
constexpr DWORD kPure = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE;  // 0x50
constexpr DWORD kHardware = D3DCREATE_HARDWARE_VERTEXPROCESSING;                     // 0x40
// Needs neither the transform nor the pure caps bit, so this mode still works when those are
// removed.
constexpr DWORD kSoftware = D3DCREATE_SOFTWARE_VERTEXPROCESSING;                     // 0x20

// Builds new present parameters for each call, because CreateDevice writes completed values back
// into the struct it is given.
HRESULT Create(IDirect3D8* d3d, HWND window, D3DDEVTYPE type, DWORD behavior,
               IDirect3DDevice8** device) {
  D3DPRESENT_PARAMETERS p = WindowedParams(window);
  return d3d->CreateDevice(0, type, window, behavior, &p, device);
}

TEST_F(CreateTest, EveryBehaviourOfTheEngineCreatesOnAFullDevice) {
  struct Case {
    D3DDEVTYPE type;
    DWORD behavior;
  };
  // The last entry adds the multithreaded flag to a valid mode. On its own that flag does not make
  // a mode.
  const Case cases[] = {{D3DDEVTYPE_HAL, kPure},
                        {D3DDEVTYPE_HAL, kHardware},
                        {D3DDEVTYPE_HAL, kSoftware},
                        {D3DDEVTYPE_REF, kSoftware},
                        {D3DDEVTYPE_HAL, kPure | D3DCREATE_MULTITHREADED}};
  for (const Case& c : cases) {
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(Create(d3d_, window_, c.type, c.behavior, &device), D3D_OK) << std::hex << c.behavior;
    D3DCAPS8 caps{};
    EXPECT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
    // The device reports the caps of the type it was created with, so the reference entry must not
    // come back as HAL.
    EXPECT_EQ(caps.DeviceType, c.type);
    // The flags are kept exactly as passed, with the multithreaded bit included.
    EXPECT_EQ(platform::testing::LastCreateDeviceFlags(), c.behavior);
    // A count of 0 means that nothing else holds the device, so it is gone before the next case
    // creates one on the same window.
    EXPECT_EQ(device->Release(), 0u);
  }
  // One call for each case, so this number has to change along with the table.
  EXPECT_EQ(platform::testing::CreateDeviceCalls(), 5u);
}

TEST_F(CreateTest, BehaviourFlagsNeedTheMatchingCaps) {
  // Bits are removed from this one copy step by step, so each stage keeps the earlier removals:
  // first pure, then transform, then rasterization.
  D3DCAPS8 caps = GetAdapterCaps(D3DDEVTYPE_HAL);
  caps.DevCaps &= ~D3DDEVCAPS_PUREDEVICE;
  SetAdapterCaps(D3DDEVTYPE_HAL, caps);
  IDirect3DDevice8* device = nullptr;
  EXPECT_EQ(Create(d3d_, window_, D3DDEVTYPE_HAL, kPure, &device), D3DERR_INVALIDCALL);
  EXPECT_EQ(device, nullptr);
  // Losing the pure bit rules out only the pure mode; plain hardware processing has its own caps
  // bit.
  ASSERT_EQ(Create(d3d_, window_, D3DDEVTYPE_HAL, kHardware, &device), D3D_OK);
  EXPECT_EQ(device->Release(), 0u);

  caps.DevCaps &= ~D3DDEVCAPS_HWTRANSFORMANDLIGHT;
  SetAdapterCaps(D3DDEVTYPE_HAL, caps);
  EXPECT_EQ(Create(d3d_, window_, D3DDEVTYPE_HAL, kHardware, &device), D3DERR_INVALIDCALL);
  ASSERT_EQ(Create(d3d_, window_, D3DDEVTYPE_HAL, kSoftware, &device), D3D_OK);
  EXPECT_EQ(device->Release(), 0u);

  // Without hardware rasterization only the reference device remains.
  caps.DevCaps &= ~D3DDEVCAPS_HWRASTERIZATION;
  SetAdapterCaps(D3DDEVTYPE_HAL, caps);
  // The code differs from the earlier refusals: the flags are fine but the device type is missing,
  // so it is not an invalid call. The reference device still works because only the HAL caps were
  // replaced.
  EXPECT_EQ(Create(d3d_, window_, D3DDEVTYPE_HAL, kSoftware, &device), D3DERR_NOTAVAILABLE);
  ASSERT_EQ(Create(d3d_, window_, D3DDEVTYPE_REF, kSoftware, &device), D3D_OK);
  EXPECT_EQ(device->Release(), 0u);
}

TEST_F(CreateTest, MalformedBehaviourFlagsAreRefused) {
  IDirect3DDevice8* device = nullptr;
  // Exactly one kind of vertex processing must be named. These give none, two at once, the pure
  // bit with software processing, and the multithreaded flag without any kind.
  for (DWORD behavior :
       {0u, kSoftware | kHardware, D3DCREATE_PUREDEVICE | kSoftware, D3DCREATE_MULTITHREADED})
    EXPECT_EQ(Create(d3d_, window_, D3DDEVTYPE_HAL, behavior, &device), D3DERR_INVALIDCALL)
        << behavior;
  // The flags are valid here, so it is the device type that is refused.
  EXPECT_EQ(Create(d3d_, window_, D3DDEVTYPE_SW, kSoftware, &device), D3DERR_INVALIDCALL);
  EXPECT_EQ(device, nullptr);
}

TEST_F(CreateTest, InjectedFailureHitsOnlyItsMode) {
  // Each failure is tied to a device type and a mode and has its own result code. Two different
  // codes show that both can be set together and are not mixed up.
  FailCreateDevice(D3DDEVTYPE_HAL, kPure, D3DERR_NOTAVAILABLE);
  FailCreateDevice(D3DDEVTYPE_HAL, kHardware, E_OUTOFMEMORY);
  IDirect3DDevice8* device = nullptr;
  // The multithreaded flag does not change the mode.
  EXPECT_EQ(Create(d3d_, window_, D3DDEVTYPE_HAL, kPure | D3DCREATE_MULTITHREADED, &device),
            D3DERR_NOTAVAILABLE);
  EXPECT_EQ(Create(d3d_, window_, D3DDEVTYPE_HAL, kHardware, &device), E_OUTOFMEMORY);
  // No failure was set for this mode, so it succeeds while the other two are still in force.
  ASSERT_EQ(Create(d3d_, window_, D3DDEVTYPE_HAL, kSoftware, &device), D3D_OK);
  EXPECT_EQ(device->Release(), 0u);
  // Clears the injected failures; the existing d3d_ object stays usable and the pure mode works
  // again.
  platform::testing::ResetD3D8();
  ASSERT_EQ(Create(d3d_, window_, D3DDEVTYPE_HAL, kPure, &device), D3D_OK);
  EXPECT_EQ(device->Release(), 0u);
}

TEST_F(CreateTest, PresentParametersAreCheckedAndCompleted) {
  struct Case {
    const char* what;
    // Each change spoils one aspect of parameters that are otherwise valid, so the refusal can be
    // traced to it. The struct is rebuilt for every case, so no change carries over.
    void (*change)(D3DPRESENT_PARAMETERS&);
  };
  // clang-format off
  const Case bad[] = {
      {"two copy back buffers", [](D3DPRESENT_PARAMETERS& p) { p.BackBufferCount = 2; }},
      {"swap effect 0", [](D3DPRESENT_PARAMETERS& p) { p.SwapEffect = static_cast<D3DSWAPEFFECT>(0); }},
      {"multisampling", [](D3DPRESENT_PARAMETERS& p) { p.MultiSampleType = D3DMULTISAMPLE_2_SAMPLES; }},
      {"24-bit back buffer", [](D3DPRESENT_PARAMETERS& p) { p.BackBufferFormat = D3DFMT_R8G8B8; }},
      {"auto depth not D16",
       [](D3DPRESENT_PARAMETERS& p) {
         p.EnableAutoDepthStencil = TRUE;
         p.AutoDepthStencilFormat = D3DFMT_D24S8;
       }},
      {"full screen size not a mode",
       [](D3DPRESENT_PARAMETERS& p) {
         // 641x480 misses a listed mode by one pixel, so a full-screen size has to match exactly
         // and is not rounded to the nearest mode.
         p.Windowed = FALSE;
         p.BackBufferWidth = 641;
         p.BackBufferHeight = 480;
       }},
  };
  // clang-format on
  for (const Case& c : bad) {
    D3DPRESENT_PARAMETERS p = WindowedParams(window_);
    c.change(p);
    IDirect3DDevice8* device = nullptr;
    EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, kSoftware, &p, &device),
              D3DERR_INVALIDCALL)
        << c.what;
    EXPECT_EQ(device, nullptr) << c.what;
  }

  // Count 0 means one; a zero size takes the window's client size.
  D3DPRESENT_PARAMETERS p = WindowedParams(window_, 0, 0);
  p.BackBufferCount = 0;
  p.EnableAutoDepthStencil = TRUE;
  ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, kSoftware, &p, &device_), D3D_OK);
  // The completed values are written into the caller's struct, which is how a program learns the
  // size and count it was given.
  EXPECT_EQ(p.BackBufferCount, 1u);
  RECT client{};
  GetClientRect(window_, &client);
  // A client rectangle starts at (0, 0), so its right and bottom edges are the width and height.
  EXPECT_EQ(p.BackBufferWidth, static_cast<UINT>(client.right));
  EXPECT_EQ(p.BackBufferHeight, static_cast<UINT>(client.bottom));
  IDirect3DSurface8* depth = nullptr;
  ASSERT_EQ(device_->GetDepthStencilSurface(&depth), D3D_OK);
  D3DSURFACE_DESC desc{};
  depth->GetDesc(&desc);
  EXPECT_EQ(desc.Format, D3DFMT_D16);
  // The automatic depth buffer takes the completed size, not the zero that was passed in.
  EXPECT_EQ(desc.Width, p.BackBufferWidth);
  depth->Release();
  // The test sets no render state, so this is the initial value: a device created with an
  // automatic depth buffer starts with the depth test on.
  DWORD zEnable = 0;
  device_->GetRenderState(D3DRS_ZENABLE, &zEnable);
  EXPECT_EQ(zEnable, static_cast<DWORD>(D3DZB_TRUE));
}

TEST_F(CreateTest, FullScreenTakesOnlyTheNamedPresentationIntervals) {
  struct Case {
    UINT interval;
    HRESULT result;
  };
  // The named intervals are 0 or a single bit: 1, 2, 4, 8 and 0x80000000. The refused values
  // combine bits, such as 3 = 1 | 2 or 9 = 1 | 8, so a test of the bits alone would wrongly let
  // them through.
  const Case cases[] = {{D3DPRESENT_INTERVAL_DEFAULT, D3D_OK},
                        {D3DPRESENT_INTERVAL_ONE, D3D_OK},
                        {D3DPRESENT_INTERVAL_TWO, D3D_OK},
                        {D3DPRESENT_INTERVAL_THREE, D3D_OK},
                        {D3DPRESENT_INTERVAL_FOUR, D3D_OK},
                        {D3DPRESENT_INTERVAL_IMMEDIATE, D3D_OK},
                        {3, D3DERR_INVALIDCALL},
                        {5, D3DERR_INVALIDCALL},
                        {6, D3DERR_INVALIDCALL},
                        {7, D3DERR_INVALIDCALL},
                        {9, D3DERR_INVALIDCALL},
                        {0x80000001u, D3DERR_INVALIDCALL}};
  for (const Case& c : cases) {
    D3DPRESENT_PARAMETERS p = FullscreenParams(window_, 640, 480, D3DFMT_R5G6B5);
    p.FullScreen_PresentationInterval = c.interval;
    IDirect3DDevice8* device = nullptr;
    EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, kSoftware, &p, &device), c.result)
        << std::hex << c.interval;
    EXPECT_EQ(device != nullptr, c.result == D3D_OK) << std::hex << c.interval;
    // Each accepted device is released before the next creation, so the full-screen cases do not
    // overlap on the one window.
    if (device) {
      EXPECT_EQ(device->Release(), 0u);
    }
  }
}

TEST_F(CreateTest, FullScreenHeadlessTakesTheModeAndGivesItBack) {
  // The desktop differs from the full-screen mode in both size and format, so the checks can tell
  // which of the two is being reported.
  platform::testing::SetDesktopMode(D3DDISPLAYMODE{1024, 768, 60, D3DFMT_X8R8G8B8});
  D3DPRESENT_PARAMETERS p = FullscreenParams(window_, 640, 480, D3DFMT_R5G6B5);
  ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, kSoftware, &p, &device_), D3D_OK);
  D3DDISPLAYMODE mode{};
  // While the device is full screen, the adapter reports that device's mode in place of the
  // desktop's.
  ASSERT_EQ(d3d_->GetAdapterDisplayMode(0, &mode), D3D_OK);
  EXPECT_EQ(mode.Width, 640u);
  EXPECT_EQ(mode.Format, D3DFMT_R5G6B5);
  EXPECT_TRUE(platform::IsWindowFullscreen(window_));
  // A failed second creation leaves the display alone.
  D3DPRESENT_PARAMETERS bad = FullscreenParams(window_, 641, 480, D3DFMT_R5G6B5);
  IDirect3DDevice8* second = nullptr;
  // The refusal must come before any change to the display, so the first device's mode and the
  // window's state are checked again afterwards.
  EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, kSoftware, &bad, &second),
            D3DERR_INVALIDCALL);
  ASSERT_EQ(d3d_->GetAdapterDisplayMode(0, &mode), D3D_OK);
  EXPECT_EQ(mode.Width, 640u);
  EXPECT_TRUE(platform::IsWindowFullscreen(window_));
  IDirect3DSurface8* back = nullptr;
  ASSERT_EQ(device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  D3DSURFACE_DESC desc{};
  back->GetDesc(&desc);
  EXPECT_EQ(desc.Format, D3DFMT_R5G6B5);
  EXPECT_EQ(desc.Width, 640u);
  // Reset needs references to the back buffer to be gone, so this one is dropped before the calls
  // below.
  back->Release();

  // Back to a window with Reset: the desktop mode returns.
  D3DPRESENT_PARAMETERS windowed = WindowedParams(window_, 640, 480, D3DFMT_X8R8G8B8);
  // Windowed parameters of the same 640x480 size are used, so the 1024 read next comes from the
  // restored desktop and not from the back buffer.
  ASSERT_EQ(device_->Reset(&windowed), D3D_OK);
  ASSERT_EQ(d3d_->GetAdapterDisplayMode(0, &mode), D3D_OK);
  EXPECT_EQ(mode.Width, 1024u);
  EXPECT_FALSE(platform::IsWindowFullscreen(window_));

  // And full screen again in the other depth; releasing the device leaves full screen.
  D3DPRESENT_PARAMETERS full32 = FullscreenParams(window_, 640, 480, D3DFMT_X8R8G8B8);
  ASSERT_EQ(device_->Reset(&full32), D3D_OK);
  EXPECT_TRUE(platform::IsWindowFullscreen(window_));
  EXPECT_EQ(device_->Release(), 0u);
  // The last reference is gone, so the member is cleared to keep the fixture from touching a
  // released device.
  device_ = nullptr;
  EXPECT_FALSE(platform::IsWindowFullscreen(window_));
  ASSERT_EQ(d3d_->GetAdapterDisplayMode(0, &mode), D3D_OK);
  EXPECT_EQ(mode.Width, 1024u);
}

TEST_F(CreateTest, DeviceAndDirect3DCountTheirReferences) {
  device_ = MakeWindowedDevice();
  ASSERT_NE(device_, nullptr);
  IDirect3D8* parent = nullptr;
  ASSERT_EQ(device_->GetDirect3D(&parent), D3D_OK);
  // The same pointer comes back and not a new wrapper, so the count below covers all holders of
  // the object.
  EXPECT_EQ(parent, d3d_);
  // The program's reference, the device's and the one just returned.
  EXPECT_EQ(parent->Release(), 2u);
  // The device's own count starts at one, and asking it for its parent did not change that.
  EXPECT_EQ(device_->AddRef(), 2u);
  EXPECT_EQ(device_->Release(), 1u);
}

}  // namespace
}  // namespace d3d8test
