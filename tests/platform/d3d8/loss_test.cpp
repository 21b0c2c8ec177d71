// Device loss: lost -> not reset -> usable, Reset's refusal while default-pool resources live,
// what survives a Reset, and loss through the window of a full-screen device.
#include <cstring>
#include <functional>

#include "d3d8_fixture.h"
#include "platform/d3d8/device.h"

namespace d3d8test {
namespace {

using platform::testing::LoseDevices;
using platform::testing::ReleaseDeviceLoss;

using LossTest = D3D8Test;

// Expects a 4 by 4 texture with 32-bit pixels. The plain lock means that a default-pool texture
// must be dynamic to be filled this way.
void FillTexture(IDirect3DTexture8* t, uint32_t value) {
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, &value, 4);
  t->UnlockRect(0);
}

// Reads one 32-bit pixel of level 0. A refused lock is recorded as a failure, but the read still
// goes on, so the texture must be lockable.
uint32_t TexturePixel(IDirect3DTexture8* t, int x, int y) {
  D3DLOCKED_RECT locked{};
  EXPECT_EQ(t->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  const uint32_t v = RawPixel(locked, x, y, 4);
  t->UnlockRect(0);
  return v;
}

// Walks one device through the three answers of TestCooperativeLevel: lost while the loss is held,
// not reset once it is released, and usable after a Reset that nothing blocks.
TEST_F(LossTest, LostThenNotResetThenUsable) {
  device_ = MakeWindowedDevice();
  D3DPRESENT_PARAMETERS p = WindowedParams(window_);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);

  // Lost in the middle of a frame: the frame still ends normally, drawing does nothing.
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  // Passing true holds the loss until ReleaseDeviceLoss, and Reset is refused for as long. Passing
  // false, as other tests do, allows a Reset at once.
  LoseDevices(true);
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 0.0f, 0), D3D_OK);
  EXPECT_EQ(device_->EndScene(), D3D_OK);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  EXPECT_EQ(device_->Reset(&p), D3DERR_DEVICELOST);

  ReleaseDeviceLoss();
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  // Present keeps reporting the device as lost in this state too; only TestCooperativeLevel tells
  // that a Reset may now be tried.
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);

  // Reset waits like a loss while the program holds a default-pool resource of any kind.
  IDirect3DTexture8* video = nullptr;
  IDirect3DSurface8* target = nullptr;
  IDirect3DSurface8* back = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &video), D3D_OK);
  ASSERT_EQ(device_->CreateRenderTarget(4, 4, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, TRUE, &target),
            D3D_OK);
  ASSERT_EQ(device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  // The three references are dropped one at a time with a Reset tried in between. After the
  // texture goes, the render target and back buffer still block it, and after the render target
  // goes, the back buffer does so alone.
  EXPECT_EQ(device_->Reset(&p), D3DERR_DEVICELOST);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  video->Release();
  EXPECT_EQ(device_->Reset(&p), D3DERR_DEVICELOST);
  target->Release();
  EXPECT_EQ(device_->Reset(&p), D3DERR_DEVICELOST);
  back->Release();
  // Dropping the last reference does not bring the device back by itself; it still needs the Reset
  // below.
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);

  EXPECT_EQ(device_->Reset(&p), D3D_OK);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

// Takes a reference of the program and returns what lets it go.
using Hold = std::function<std::function<void()>(IDirect3DDevice8*)>;

// Makes a Hold for a texture of the given pool. The lambdas capture by value because both run
// after this function has returned.
Hold HoldTexture(D3DPOOL pool, bool bound) {
  return [pool, bound](IDirect3DDevice8* d) -> std::function<void()> {
    IDirect3DTexture8* t = nullptr;
    EXPECT_EQ(d->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, pool, &t), D3D_OK);
    if (bound) {
      // The stage takes a reference of its own, separate from the one the returned function
      // releases.
      EXPECT_EQ(d->SetTexture(0, t), D3D_OK);
    }
    return [t] { t->Release(); };  // a bound texture stays bound
  };
}

// Tells the program's references from the device's own: only the program's references to
// default-pool resources hold up a Reset.
TEST_F(LossTest, ResetWaitsForEveryDefaultPoolReference) {
  device_ = MakeWindowedDevice();
  D3DPRESENT_PARAMETERS p = WindowedParams(window_);
  struct Case {
    const char* what;
    // True if Reset must be refused until the reference is released, false if it must succeed
    // while it is still held.
    bool waits;
    Hold hold;
  };
  // clang-format off
  const Case cases[] = {
      {"a default-pool texture", true, HoldTexture(D3DPOOL_DEFAULT, false)},
      {"a default-pool texture bound to a stage", true, HoldTexture(D3DPOOL_DEFAULT, true)},
      {"the back buffer", true,
       [](IDirect3DDevice8* d) -> std::function<void()> {
         IDirect3DSurface8* s = nullptr;
         EXPECT_EQ(d->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &s), D3D_OK);
         return [s] { s->Release(); };
       }},
      {"a depth buffer", true,
       [](IDirect3DDevice8* d) -> std::function<void()> {
         IDirect3DSurface8* s = nullptr;
         EXPECT_EQ(d->CreateDepthStencilSurface(4, 4, D3DFMT_D16, D3DMULTISAMPLE_NONE, &s), D3D_OK);
         return [s] { s->Release(); };
       }},
      {"a managed texture bound to a stage", false, HoldTexture(D3DPOOL_MANAGED, true)},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with a fresh loss, which works because the previous one ended with a usable
    // device.
    LoseDevices(false);
    const std::function<void()> release = c.hold(device_);
    if (c.waits) {
      EXPECT_EQ(device_->Reset(&p), D3DERR_DEVICELOST);
      EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
      EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
      release();
      // In the bound case the texture is still set on stage 0 here, so the device must let go of
      // its own reference for this to succeed.
      EXPECT_EQ(device_->Reset(&p), D3D_OK);
    } else {
      EXPECT_EQ(device_->Reset(&p), D3D_OK);
      release();
    }
    EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
  }
}

// A zero width or height stands for that side of the window's client area. The device uses the
// real size, but the caller's structure must keep its zero, even though Reset gets a pointer it
// could write through.
TEST_F(LossTest, AWindowedResetOfSizeZeroLeavesTheCallersZero) {
  device_ = MakeWindowedDevice();
  // Read from the window and not assumed, because the 320 by 240 given at its creation includes
  // the frame and title bar.
  RECT client{};
  GetClientRect(window_, &client);
  struct Case {
    UINT width, height;
    // The size the back buffer must really have. For a request of 0 by 20 that is the client width
    // by 20.
    UINT deviceWidth, deviceHeight;
  };
  const Case cases[] = {{0, 0, static_cast<UINT>(client.right), static_cast<UINT>(client.bottom)},
                        {0, 20, static_cast<UINT>(client.right), 20},
                        {30, 0, 30, static_cast<UINT>(client.bottom)},
                        {30, 20, 30, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    D3DPRESENT_PARAMETERS p = WindowedParams(window_, c.width, c.height);
    ASSERT_EQ(device_->Reset(&p), D3D_OK);
    EXPECT_EQ(p.BackBufferWidth, c.width);
    EXPECT_EQ(p.BackBufferHeight, c.height);
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DSURFACE_DESC desc{};
    back->GetDesc(&desc);
    // Must be released before the next pass, since a held back buffer makes Reset fail.
    back->Release();
    EXPECT_EQ(desc.Width, c.deviceWidth);
    EXPECT_EQ(desc.Height, c.deviceHeight);
  }
}

// With no hold on the loss, the device skips the lost answer, asks for a Reset at once and accepts
// the first one.
TEST_F(LossTest, LossWithoutHoldCanBeResetAtOnce) {
  device_ = MakeWindowedDevice();
  LoseDevices(false);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  D3DPRESENT_PARAMETERS p = WindowedParams(window_);
  EXPECT_EQ(device_->Reset(&p), D3D_OK);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
}

// What a loss released is made again from the same memory, which must not show what it held.
TEST_F(LossTest, SurfacesMadeAgainAfterAResetStartZeroedAndKeptMemoryGoesAtThePresent) {
  device_ = MakeWindowedDevice();
  // The kept storage is not part of the Direct3D interface, so the test reaches for the concrete
  // device class behind the pointer.
  const auto* software = static_cast<d3d8dev::Device*>(device_);
  // Dynamic usage is what lets these default-pool textures be locked for filling and reading.
  auto makeTexture = [this] {
    IDirect3DTexture8* t = nullptr;
    EXPECT_EQ(
        device_->CreateTexture(4, 4, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t),
        D3D_OK);
    return t;
  };
  IDirect3DTexture8* video = makeTexture();
  ASSERT_NE(video, nullptr);
  FillTexture(video, 0xDEADBEEF);
  video->Release();
  // This texture was released before any loss, which sets the contrast with the one below.
  EXPECT_EQ(software->KeptStorageBytes(), 0u) << "nothing is kept while the device is usable";

  video = makeTexture();
  ASSERT_NE(video, nullptr);
  FillTexture(video, 0xDEADBEEF);
  LoseDevices(false);
  // Released after the loss, so its memory is kept for reuse: 4 * 4 pixels of 4 bytes make the 64
  // bytes expected next.
  video->Release();
  EXPECT_EQ(software->KeptStorageBytes(), 64u);
  D3DPRESENT_PARAMETERS p = WindowedParams(window_);
  ASSERT_EQ(device_->Reset(&p), D3D_OK);
  EXPECT_EQ(software->KeptStorageBytes(), 64u) << "the new swap chain took the old one's memory";

  video = makeTexture();
  ASSERT_NE(video, nullptr);
  // The texture has the size and format of the one filled with 0xDEADBEEF, so it can be given that
  // very memory and must still read as zero.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(TexturePixel(video, x, y), 0u) << x << "," << y;
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  // The first successful Present after the Reset is the point where leftover kept memory is
  // dropped.
  EXPECT_EQ(software->KeptStorageBytes(), 0u);
  video->Release();
}

// Fills one resource of each lasting kind, changes some states from their defaults and resets to
// another size and format. Contents must survive, while states, stage bindings and the viewport
// must start afresh.
TEST_F(LossTest, ResetKeepsManagedAndSystemMemoryAndRestoresDefaults) {
  device_ = MakeWindowedDevice();
  IDirect3DTexture8* managed = nullptr;
  IDirect3DTexture8* backup = nullptr;
  IDirect3DSurface8* image = nullptr;
  IDirect3DTexture8* bound = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed), D3D_OK);
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &backup),
            D3D_OK);
  ASSERT_EQ(device_->CreateImageSurface(4, 4, D3DFMT_A8R8G8B8, &image), D3D_OK);
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &bound), D3D_OK);
  FillTexture(managed, 0x12345678);
  FillTexture(backup, 0x9ABCDEF0);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(image->LockRect(&locked, nullptr, 0), D3D_OK);
  // Fills all four rows including any padding at their ends, hence pitch times height and not
  // width.
  std::memset(locked.pBits, 0x5A, static_cast<size_t>(locked.Pitch) * 4);
  image->UnlockRect();

  // State the program set, a texture only the device still refers to, a render-target texture.
  ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE), D3D_OK);
  // This and the blending above are deliberately not the defaults, so the values read after the
  // Reset show that they were put back.
  ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2), D3D_OK);
  ASSERT_EQ(device_->SetTexture(0, bound), D3D_OK);
  ASSERT_EQ(device_->SetTexture(1, managed), D3D_OK);
  // Stage 0 now holds the only reference. Were the program to keep its own, the Reset below would
  // be refused.
  bound->Release();
  // Counted with the bound texture still alive, so its disappearance shows as exactly one less
  // after the Reset.
  const unsigned before = platform::testing::LiveD3D8Resources();

  LoseDevices(false);
  // Differs from the 64 by 48 X8R8G8B8 device made above in size and format, so a back buffer left
  // from before would be noticed.
  D3DPRESENT_PARAMETERS p = WindowedParams(window_, 80, 60, D3DFMT_R5G6B5);
  ASSERT_EQ(device_->Reset(&p), D3D_OK);

  EXPECT_EQ(TexturePixel(managed, 3, 3), 0x12345678u);
  EXPECT_EQ(TexturePixel(backup, 0, 0), 0x9ABCDEF0u);
  ASSERT_EQ(image->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  // Row 3, byte 15 is the last byte of the last pixel: 3 * 4 + 3.
  EXPECT_EQ(static_cast<const uint8_t*>(locked.pBits)[3 * locked.Pitch + 15], 0x5A);
  image->UnlockRect();

  DWORD value = 0;
  device_->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
  EXPECT_EQ(value, static_cast<DWORD>(FALSE));
  device_->GetTextureStageState(0, D3DTSS_COLOROP, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_MODULATE));
  IDirect3DBaseTexture8* stage = nullptr;
  // The managed texture was bound here. Reset cleared the stage, yet the texture lives on through
  // the program's reference.
  ASSERT_EQ(device_->GetTexture(1, &stage), D3D_OK);
  EXPECT_EQ(stage, nullptr);
  // The unbound default-pool texture went away with its last reference.
  EXPECT_EQ(platform::testing::LiveD3D8Resources(), before - 1);

  // The new back buffer is the render target, with the new size and format.
  IDirect3DSurface8* target = nullptr;
  ASSERT_EQ(device_->GetRenderTarget(&target), D3D_OK);
  D3DSURFACE_DESC desc{};
  target->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 80u);
  EXPECT_EQ(desc.Format, D3DFMT_R5G6B5);
  target->Release();
  D3DVIEWPORT8 vp{};
  device_->GetViewport(&vp);
  EXPECT_EQ(vp.Width, 80u);
  EXPECT_EQ(vp.Height, 60u);

  managed->Release();
  backup->Release();
  image->Release();
}

// Makes the next two Resets fail with a chosen error, to show that a failed Reset passes the error
// on, leaves the device waiting and does not spoil a later one.
TEST_F(LossTest, InjectedResetFailuresLeaveTheDeviceLost) {
  device_ = MakeWindowedDevice();
  LoseDevices(false);
  platform::testing::FailResets(2, E_FAIL);
  // Only the difference is checked, so earlier calls do not matter. Failed calls count as well:
  // two refused and one accepted make three.
  const unsigned calls = platform::testing::ResetCalls();
  D3DPRESENT_PARAMETERS p = WindowedParams(window_);
  EXPECT_EQ(device_->Reset(&p), E_FAIL);
  EXPECT_EQ(device_->Reset(&p), E_FAIL);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  EXPECT_EQ(device_->Reset(&p), D3D_OK);
  EXPECT_EQ(platform::testing::ResetCalls(), calls + 3);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
}

// A full-screen device is lost when its window loses focus or is minimised. Coming back does not
// make it usable, only ready for a Reset.
TEST_F(LossTest, FullScreenDeviceIsLostWhileItsWindowIsAway) {
  D3DPRESENT_PARAMETERS p = FullscreenParams(window_, 640, 480, D3DFMT_R5G6B5);
  device_ = MakeDevice(p);
  ASSERT_NE(device_, nullptr);
  struct Away {
    const char* what;
    // Plain function pointers are enough because the lambdas below capture nothing.
    void (*leave)();
    void (*back)();
  };
  const Away ways[] = {
      {"focus", [] { platform::testing::SimulateFocus(false); },
       [] { platform::testing::SimulateFocus(true); }},
      {"minimise", [] { platform::testing::SimulateMinimize(true); },
       [] { platform::testing::SimulateMinimize(false); }},
  };
  for (const Away& way : ways) {
    SCOPED_TRACE(way.what);
    way.leave();
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
    // Refused while the window is away, even though the program holds no resource that could block
    // it.
    EXPECT_EQ(device_->Reset(&p), D3DERR_DEVICELOST);
    way.back();
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device_->Reset(&p), D3D_OK);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
  }

  // A windowed device does not care.
  D3DPRESENT_PARAMETERS windowed = WindowedParams(window_);
  // Reset also switches a usable device from full screen to windowed, so the same device serves
  // for the last check.
  ASSERT_EQ(device_->Reset(&windowed), D3D_OK);
  platform::testing::SimulateFocus(false);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
  // Gives the focus back so that the simulated window is in its normal state for the clean-up.
  platform::testing::SimulateFocus(true);
}

}  // namespace
}  // namespace d3d8test
