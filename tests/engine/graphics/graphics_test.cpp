// The device module's start: formats, creation modes, start-up failures, full-screen display.
#include <string>
#include <vector>

#include "graphics_fixture.h"

namespace {

// Three of the four start failures share this text and differ only in their caption.
const char kInstallText[] = "DirectX8.1が正しくインストールされていない可能性があります";

// When all three are offered, each use gets its own format: normal A1R5G5B5, alpha A4R4G4B4, full
// colour A8R8G8B8. The other rows take formats away to show what each use falls back to, down to
// the forced A8R8G8B8 when only R5G6B5 is offered.
TEST_F(GraphicsTest, TextureFormatsFollowWhatTheAdapterOffers) {
  struct Case {
    std::vector<D3DFORMAT> offered;
    D3DFORMAT normal, alpha, full;
  } cases[] = {
      {{D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5},
       D3DFMT_A1R5G5B5,
       D3DFMT_A4R4G4B4,
       D3DFMT_A8R8G8B8},
      {{D3DFMT_A8R8G8B8}, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8},
      {{D3DFMT_A4R4G4B4}, D3DFMT_A4R4G4B4, D3DFMT_A4R4G4B4, D3DFMT_A4R4G4B4},
      // Normal without alpha: alpha takes the full-colour format, else the normal one.
      {{D3DFMT_A1R5G5B5}, D3DFMT_A1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A1R5G5B5},
      // Nothing usable: the common 32-bit format is forced.
      {{D3DFMT_R5G6B5}, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8},
  };
  for (const Case& c : cases) {
    VornGraphics::ResetState();
    platform::testing::SetAcceptedTextureFormats(c.offered);
    // ResetState clears the graphics module but not the window, so one window serves all cases.
    // Making another each time would overwrite window_, and TearDown destroys only the last one.
    if (!window_) MakeWindow();
    ASSERT_EQ(VornGraphics::Initialize(), 1u);
    EXPECT_EQ(VornGraphics::GetNormalTextureFormat(), c.normal) << c.offered.size();
    EXPECT_EQ(VornGraphics::GetAlphaTextureFormat(), c.alpha) << c.offered.size();
    EXPECT_EQ(VornGraphics::GetFullColorTextureFormat(), c.full) << c.offered.size();
  }
  // The 32-bit texture request takes effect at once, device or not.
  VornGraphics::SetUse32BitTexture();
  EXPECT_EQ(VornGraphics::GetNormalTextureFormat(), D3DFMT_A8R8G8B8);
  EXPECT_EQ(VornGraphics::GetAlphaTextureFormat(), D3DFMT_A8R8G8B8);
}

// The flags are the Direct3D 8 creation bits: 0x40 hardware vertex processing, 0x10 pure device,
// 0x20 software vertex processing. Pure is thus 0x40 + 0x10 = 0x50. Hardware vertex processing
// needs both the transform-and-light bit and vertex shader 1.1; without hardware rasterization
// only the reference device is left.
TEST_F(GraphicsTest, TheDeviceIsMadeInTheBestModeTheCapsAllow) {
  struct Case {
    const char* name;
    DWORD removeDevCaps;
    DWORD vertexShader;
    bool softwareEmulation;
    uint32_t mode;
    D3DDEVTYPE type;  // what was asked of the adapter last
    DWORD flags;
  } cases[] = {
      {"pure", 0, D3DVS_VERSION(1, 1), false, kVornDevicePure, D3DDEVTYPE_HAL, 0x50},
      {"no pure", D3DDEVCAPS_PUREDEVICE, D3DVS_VERSION(1, 1), false, kVornDeviceHardwareTnL,
       D3DDEVTYPE_HAL, 0x40},
      {"no TnL", D3DDEVCAPS_HWTRANSFORMANDLIGHT, D3DVS_VERSION(1, 1), false, kVornDeviceSoftwareTnL,
       D3DDEVTYPE_HAL, 0x20},
      {"no vs 1.1", 0, D3DVS_VERSION(1, 0), false, kVornDeviceSoftwareTnL, D3DDEVTYPE_HAL, 0x20},
      {"no raster", D3DDEVCAPS_HWRASTERIZATION, D3DVS_VERSION(1, 1), false, kVornDeviceReference,
       D3DDEVTYPE_REF, 0x20},
      {"emulation", 0, D3DVS_VERSION(1, 1), true, kVornDeviceReference, D3DDEVTYPE_REF, 0x20},
  };
  MakeWindow();
  for (const Case& c : cases) {
    VornGraphics::ResetState();
    // Each case starts from fresh adapter caps, otherwise a bit removed for one case would still
    // be missing in the next.
    platform::testing::ResetD3D8();
    platform::testing::SetDesktopMode({1024, 768, 60, D3DFMT_X8R8G8B8});
    D3DCAPS8 caps = platform::testing::GetAdapterCaps(D3DDEVTYPE_HAL);
    // Only the named bit is cleared and the shader version replaced; the other caps stay as the
    // adapter reports them, so the mode that results can be put down to that one change.
    caps.DevCaps &= ~c.removeDevCaps;
    caps.VertexShaderVersion = c.vertexShader;
    platform::testing::SetAdapterCaps(D3DDEVTYPE_HAL, caps);
    if (c.softwareEmulation) VornGraphics::SetSoftwareEmulation();
    ASSERT_EQ(VornGraphics::Initialize(), 1u) << c.name;
    EXPECT_EQ(VornGraphics::GetDeviceMode(), c.mode) << c.name;
    // The comparison relies on the software and reference modes being numbered above the pure and
    // hardware ones. Renumbering the modes would break this line as well as the code under test.
    EXPECT_EQ(VornGraphics::GetCapsValue(), c.mode >= kVornDeviceSoftwareTnL ? 1u : 0u) << c.name;
    // A single call shows that the mode is worked out from the caps beforehand, not found by
    // trying and failing.
    EXPECT_EQ(platform::testing::CreateDeviceCalls(), 1u) << c.name;
    EXPECT_EQ(platform::testing::LastCreateDeviceFlags(), c.flags) << c.name;
  }
}

TEST_F(GraphicsTest, AFailedCreationFallsBackAndKeepsTheModeItGot) {
  MakeWindow();
  // The caps still allow a pure device, so creation is tried with 0x50, then 0x40, and succeeds
  // with 0x20 at the third call. The reported mode must be the one obtained, not the one first
  // chosen.
  platform::testing::FailCreateDevice(D3DDEVTYPE_HAL, 0x50, E_FAIL);
  platform::testing::FailCreateDevice(D3DDEVTYPE_HAL, 0x40, E_FAIL);
  ASSERT_EQ(VornGraphics::Initialize(), 1u);
  EXPECT_EQ(platform::testing::CreateDeviceCalls(), 3u);
  EXPECT_EQ(VornGraphics::GetDeviceMode(), kVornDeviceSoftwareTnL);
  EXPECT_EQ(VornGraphics::GetCapsValue(), 1u);

  // Every mode failing ends the start without a message box.
  VornGraphics::ResetState();
  // The failures set for 0x50 and 0x40 above are still in force, since only the graphics module
  // was reset. These two close the remaining ways, software processing and the reference device.
  platform::testing::FailCreateDevice(D3DDEVTYPE_HAL, 0x20, E_FAIL);
  platform::testing::FailCreateDevice(D3DDEVTYPE_REF, 0x20, E_OUTOFMEMORY);
  EXPECT_EQ(VornGraphics::Initialize(), 0u);
  EXPECT_EQ(VornGraphics::GetDevice(), nullptr);
  EXPECT_TRUE(boxes_->Boxes().empty());
}

TEST_F(GraphicsTest, ThreadModeAsksForAMultithreadedDevice) {
  // The option has to be set before Start, as it is read when the device is created. It adds its
  // bit to the usual flags and does not change the chosen mode.
  vorn_app::S().settings.options |= kVornOptionThreadMode;
  Start();
  EXPECT_EQ(platform::testing::LastCreateDeviceFlags(), 0x50u | D3DCREATE_MULTITHREADED);
}

TEST_F(GraphicsTest, StartFailuresShowTheirMessageBoxes) {
  struct Case {
    const char* caption;
    const char* text;
    // Each case carries its own way of breaking the start. The lambdas capture nothing, which is
    // what lets them convert to a plain function pointer.
    void (*inject)();
  } cases[] = {
      {"ERROR Can't Find \"D3D8.DLL\"", kInstallText,
       [] { platform::testing::FailLoadLibrary("D3D8.DLL"); }},
      {"ERROR Can't Find Function", kInstallText,
       [] { platform::testing::FailGetProcAddress("Direct3DCreate8"); }},
      {"ERROR Can't Create Direct3DObject", kInstallText,
       [] { platform::testing::FailDirect3DCreate8(true); }},
      {"ERROR Can't Support 24Bit ScreenMode",
       "24Bitの画面モードはDirectX8.1ではサポートされていません",
       [] {
         platform::testing::SetDesktopMode({1024, 768, 60, D3DFMT_R8G8B8});
       }},
  };
  MakeWindow();
  for (const Case& c : cases) {
    VornGraphics::ResetState();
    platform::testing::ResetD3D8();
    platform::testing::ClearModuleFailures();
    platform::testing::SetDesktopMode({1024, 768, 60, D3DFMT_X8R8G8B8});
    // A new capture for each case keeps the count at one box; a shared one would still hold the
    // boxes of earlier cases.
    boxes_ = std::make_unique<platform::testing::MessageBoxCapture>();
    // The failure goes in after all the resets, which would otherwise wipe it out again.
    c.inject();
    EXPECT_EQ(VornGraphics::Initialize(), 0u) << c.caption;
    EXPECT_EQ(VornGraphics::GetDevice(), nullptr);
    const auto boxes = boxes_->Boxes();
    ASSERT_EQ(boxes.size(), 1u) << c.caption;
    EXPECT_EQ(boxes[0].caption, c.caption);
    EXPECT_EQ(boxes[0].text, c.text);
    // The mask keeps only the icon bits, so the choice of buttons is not tested.
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, MB_ICONERROR);
  }
}

TEST_F(GraphicsTest, AWindowedDeviceUsesTheDesktopFormatAndTheScreenSize) {
  // The fixture's desktop is 32-bit. Changing it to 16-bit before Start shows that the back buffer
  // follows the desktop and not a fixed format.
  platform::testing::SetDesktopMode({1024, 768, 60, D3DFMT_R5G6B5});
  Start();
  EXPECT_EQ(VornGraphics::GetBackBufferFormat(), D3DFMT_R5G6B5);
  EXPECT_EQ(VornGraphics::GetBackBufferWidth(), 640u);
  EXPECT_EQ(VornGraphics::GetBackBufferHeight(), 480u);
  const D3DPRESENT_PARAMETERS& p = VornGraphics::GetPresentParameters();
  EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_COPY);
  EXPECT_EQ(p.Flags, D3DPRESENTFLAG_LOCKABLE_BACKBUFFER);
  EXPECT_TRUE(p.Windowed);
  // Back buffer plus the desktop as front buffer, 2 bytes a pixel.
  EXPECT_EQ(VornGraphics::GetVideoMemoryUse(), 2 * 640 * 480 + 2 * 1024 * 768);
  EXPECT_EQ(VornGraphics::GetMaxShaderMatrices(), (96u - 27u) / 3u);
}

// Only modes of exactly the screen size count. Among those the 16-bit format wins unless 32-bit
// was asked for, and a 32-bit mode is taken unasked when it is the only one; the 800x600 entry in
// that case must be passed over.
TEST_F(GraphicsTest, FullScreenPicksTheModeFormatOfTheScreenSize) {
  struct Case {
    const char* name;
    std::vector<D3DDISPLAYMODE> modes;
    bool request32;
    uint32_t windowed;
    D3DFORMAT backBuffer;
  } cases[] = {
      {"16",
       {{640, 480, 60, D3DFMT_R5G6B5}, {640, 480, 60, D3DFMT_X8R8G8B8}},
       false,
       0,
       D3DFMT_R5G6B5},
      {"32 asked",
       {{640, 480, 60, D3DFMT_R5G6B5}, {640, 480, 60, D3DFMT_X8R8G8B8}},
       true,
       0,
       D3DFMT_X8R8G8B8},
      {"32 only",
       {{640, 480, 60, D3DFMT_X8R8G8B8}, {800, 600, 60, D3DFMT_R5G6B5}},
       false,
       0,
       D3DFMT_X8R8G8B8},
      // No mode of the size: windowed on the desktop instead.
      {"none", {{800, 600, 60, D3DFMT_R5G6B5}}, false, 1, D3DFMT_X8R8G8B8},
  };
  MakeWindow();
  for (const Case& c : cases) {
    VornGraphics::ResetState();
    platform::testing::SetAdapterModes(c.modes);
    // Initialize itself switches to windowed mode when no mode fits, so full screen is asked for
    // anew in each case and does not depend on the order of the table.
    VornApp::SetWindowMode(0);
    // The request goes between ResetState and Initialize: it belongs to the state being reset, and
    // the format is chosen during the start.
    if (c.request32) VornGraphics::SetUse32BitScreen();
    ASSERT_EQ(VornGraphics::Initialize(), 1u) << c.name;
    // The fallback has to show in the application's own setting as well as in the present
    // parameters, so that both agree on what was started.
    EXPECT_EQ(VornApp::IsWindowMode(), c.windowed) << c.name;
    EXPECT_EQ(VornGraphics::GetBackBufferFormat(), c.backBuffer) << c.name;
    EXPECT_EQ(VornGraphics::GetPresentParameters().Windowed, c.windowed ? TRUE : FALSE) << c.name;
  }
}

TEST_F(GraphicsTest, FinalizeReleasesEverythingAndKeepsThePeak) {
  Start();
  const int32_t peak = VornGraphics::GetVideoMemoryPeak();
  VornGraphics::AddVideoMemoryUse(1000);
  VornGraphics::AddVideoMemoryUse(-1000);
  // The extra 1000 bytes lift the peak and giving them back does not lower it. The sum comes out
  // exactly only because use stands at its peak when Start returns.
  EXPECT_EQ(VornGraphics::GetVideoMemoryPeak(), peak + 1000);
  VornGraphics::Finalize();
  EXPECT_EQ(VornGraphics::GetDevice(), nullptr);
  EXPECT_EQ(VornGraphics::GetDirect3D(), nullptr);
  // Clearing the pointers is not enough: the live count shows that each Direct3D object was really
  // released, including those the module made for itself.
  EXPECT_EQ(platform::testing::LiveD3D8Resources(), 0u);
  VornGraphics::Finalize();  // nothing left to release
}

}  // namespace
