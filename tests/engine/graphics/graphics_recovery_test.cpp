// Device loss and recovery: resets only once the device can be reset, the cached states on the
// device again afterwards, ten failed resets end the program.
#include <string>
#include <vector>

#include "graphics_fixture.h"

namespace {

// States are set through the engine's cache but read back from the device itself. A Direct3D 8
// reset puts device states back to their defaults, so the expectations hold afterwards only if the
// cache was written out again.
class RecoveryTest : public GraphicsTest {
 protected:
  // A few states away from their defaults, through the cache.
  void SetSomeStates() {
    VornGraphics::SetBlendingType(kVornBlendAdd);
    VornGraphics::SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    VornGraphics::SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  }
  void ExpectSomeStatesOnTheDevice() {
    // One blending type covers two render states, source alpha and one for additive blending, and
    // both have to come back.
    EXPECT_EQ(DeviceRenderState(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_SRCALPHA));
    EXPECT_EQ(DeviceRenderState(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_ONE));
    EXPECT_EQ(DeviceRenderState(D3DRS_ALPHATESTENABLE), static_cast<DWORD>(TRUE));
    // Culling and the linear filter on stage 0 are not touched by SetSomeStates. They check that
    // states set up by the engine itself return too, not just those changed later.
    EXPECT_EQ(DeviceRenderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_NONE));
    EXPECT_EQ(DeviceStageState(1, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_SELECTARG1));
    EXPECT_EQ(DeviceStageState(0, D3DTSS_MAGFILTER), static_cast<DWORD>(D3DTEXF_LINEAR));
  }
  // This also runs while the device is lost, so each of the four calls has to cope with that. The
  // clear colour is what the tests look for at pixel (5, 5) once frames appear again.
  void Frame() {
    VornGraphics::BeginScene();
    VornGraphics::Clear(0xFF102030u);
    VornGraphics::EndScene();
    VornGraphics::Present();
  }
};

TEST_F(RecoveryTest, ADeviceThatCanBeResetAtOnceIsBackAfterOnePresent) {
  Start();
  SetSomeStates();
  // With false the device is lost but may be reset straight away; with true it stays lost until
  // ReleaseDeviceLoss.
  platform::testing::LoseDevices(false);
  Frame();
  EXPECT_EQ(platform::testing::ResetCalls(), 1u);
  EXPECT_EQ(VornGraphics::GetDevice()->TestCooperativeLevel(), D3D_OK);
  ExpectSomeStatesOnTheDevice();
  // The modules' video-memory objects were let go before the reset and rebuilt after it, each
  // module once, in the fixed order.
  std::vector<std::string> walks;
  // The trace holds other steps as well, so only the device walks are kept, in the order they ran.
  for (const std::string& step : vorn_trace::Steps())
    if (step.find("DeviceAll") != std::string::npos) walks.push_back(step);
  // Nine modules let go and ten rebuild: the camera comes last and appears only in the second
  // half. A module added to either walk has to be added here at its place.
  const std::vector<std::string> expected = {
      "VornSurface::OnLostDeviceAll",      "VornTexture::OnLostDeviceAll",
      "VornSprite::OnLostDeviceAll",       "VornListSprite::OnLostDeviceAll",
      "VornPrimitive::OnLostDeviceAll",    "VornPrimitive3D::OnLostDeviceAll",
      "VornPerticle::OnLostDeviceAll",     "VornModel::OnLostDeviceAll",
      "VornScene::OnLostDeviceAll",        "VornSurface::OnResetDeviceAll",
      "VornTexture::OnResetDeviceAll",     "VornSprite::OnResetDeviceAll",
      "VornListSprite::OnResetDeviceAll",  "VornPrimitive::OnResetDeviceAll",
      "VornPrimitive3D::OnResetDeviceAll", "VornPerticle::OnResetDeviceAll",
      "VornModel::OnResetDeviceAll",       "VornScene::OnResetDeviceAll",
      "VornCamera::OnResetDeviceAll"};
  EXPECT_EQ(walks, expected);

  Frame();
  // A second frame must not reset again, and its pixel shows that drawing really reaches the
  // screen.
  EXPECT_EQ(platform::testing::ResetCalls(), 1u);
  EXPECT_EQ(platform::testing::LastPresentedFrame().At(5, 5), 0xFF102030u);
  EXPECT_FALSE(VornApp::IsQuitRequested());
}

TEST_F(RecoveryTest, ADeviceHeldLostIsLeftAloneUntilItCanBeReset) {
  Start();
  SetSomeStates();
  platform::testing::LoseDevices(true);
  // Across 120 lost frames there is no reset and no sleep, so the program keeps running at full
  // pace. The modules' objects are released on the first of them only, not once per frame.
  for (int i = 0; i < 120; ++i) Frame();
  EXPECT_EQ(platform::testing::ResetCalls(), 0u);
  EXPECT_EQ(platform::testing::SleptMilliseconds(), 0u);
  EXPECT_FALSE(VornApp::IsQuitRequested());
  EXPECT_EQ(vorn_trace::Count("VornTexture::OnLostDeviceAll"), 1);

  platform::testing::ReleaseDeviceLoss();
  Frame();
  EXPECT_EQ(platform::testing::ResetCalls(), 1u);
  // The release done when the loss was first noticed still serves for this reset; a second walk
  // would raise the count to 2.
  EXPECT_EQ(vorn_trace::Count("VornTexture::OnLostDeviceAll"), 1);
  EXPECT_EQ(vorn_trace::Count("VornTexture::OnResetDeviceAll"), 1);
  ExpectSomeStatesOnTheDevice();
  EXPECT_FALSE(VornApp::IsQuitRequested());
}

TEST_F(RecoveryTest, AFullScreenDeviceSurvivesItsWindowGoingAway) {
  // Full screen needs a mode of exactly the window's size. Without one, Initialize falls back to a
  // window and the assertion after Start would fail.
  platform::testing::SetAdapterModes({{640, 480, 60, D3DFMT_R5G6B5}});
  VornApp::SetWindowMode(0);
  Start();
  ASSERT_FALSE(VornGraphics::GetPresentParameters().Windowed);
  SetSomeStates();
  // Losing the focus is what takes a full-screen device away here; LoseDevices is not called.
  platform::testing::SimulateFocus(false);
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_EQ(platform::testing::ResetCalls(), 0u);
  EXPECT_FALSE(VornApp::IsQuitRequested());

  platform::testing::SimulateFocus(true);
  // Recovery is given two frames after the focus returns, and still only one reset may happen in
  // them.
  Frame();
  Frame();
  EXPECT_EQ(platform::testing::ResetCalls(), 1u);
  EXPECT_EQ(VornGraphics::GetDevice()->TestCooperativeLevel(), D3D_OK);
  ExpectSomeStatesOnTheDevice();
  EXPECT_FALSE(VornApp::IsQuitRequested());
}

TEST_F(RecoveryTest, TenFailedResetsEndTheProgram) {
  Start();
  platform::testing::LoseDevices(false);
  // Nine failures and a success make ten calls, all within one Frame. Each failure is followed by
  // a 100 ms wait, so the sleep is 9 * 100 = 900 ms.
  platform::testing::FailResets(9, E_FAIL);
  Frame();
  EXPECT_EQ(platform::testing::ResetCalls(), 10u);
  EXPECT_EQ(platform::testing::SleptMilliseconds(), 900u);
  EXPECT_FALSE(VornApp::IsQuitRequested());

  platform::testing::LoseDevices(false);
  // The count of tries starts afresh with each loss. Here all ten fail, which adds 1000 ms to the
  // 900 and ten calls to the earlier ten, and only then is quitting requested.
  platform::testing::FailResets(10, E_FAIL);
  Frame();
  EXPECT_EQ(platform::testing::ResetCalls(), 20u);
  EXPECT_EQ(platform::testing::SleptMilliseconds(), 1900u);
  EXPECT_TRUE(VornApp::IsQuitRequested());
  // On its way out the program makes no further tries.
  Frame();
  EXPECT_EQ(platform::testing::ResetCalls(), 20u);
}

TEST_F(RecoveryTest, ADefaultPoolObjectReleasedLateDelaysTheResetWithoutCountingAsAFailure) {
  Start();
  SetSomeStates();
  // A video-memory texture the device walk does not know of, held on past the loss.
  IDirect3DTexture8* late = nullptr;
  // Direct3D 8 refuses a reset while a default-pool resource is still alive. Created directly on
  // the device, this texture is unknown to the modules and is not released by their walks.
  ASSERT_EQ(
      VornGraphics::GetDevice()->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &late),
      D3D_OK);
  platform::testing::LoseDevices(false);
  // More refused resets than the ten tries allow: each waits for the next present.
  for (int i = 0; i < 12; ++i) Frame();
  // Twelve frames make twelve calls, so a reset refused for this reason is tried once per present,
  // without sleeping and without using up the ten tries.
  EXPECT_EQ(platform::testing::ResetCalls(), 12u);
  EXPECT_EQ(platform::testing::SleptMilliseconds(), 0u);
  EXPECT_FALSE(VornApp::IsQuitRequested());
  EXPECT_EQ(vorn_trace::Count("VornTexture::OnLostDeviceAll"), 1);

  late->Release();
  Frame();
  EXPECT_EQ(platform::testing::ResetCalls(), 13u);
  EXPECT_EQ(VornGraphics::GetDevice()->TestCooperativeLevel(), D3D_OK);
  // The rebuild walk runs only after the reset that succeeds, the thirteenth, and not after the
  // twelve refused ones.
  EXPECT_EQ(vorn_trace::Count("VornTexture::OnResetDeviceAll"), 1);
  ExpectSomeStatesOnTheDevice();
  Frame();
  EXPECT_EQ(platform::testing::LastPresentedFrame().At(5, 5), 0xFF102030u);
  EXPECT_FALSE(VornApp::IsQuitRequested());
}

TEST_F(RecoveryTest, ASwitchOfDisplayModeAlwaysResets) {
  platform::testing::SetAdapterModes(
      {{640, 480, 60, D3DFMT_R5G6B5}, {640, 480, 60, D3DFMT_X8R8G8B8}});
  Start();
  SetSomeStates();
  vorn_app::S().settings.windowed = 0;
  // The device is not lost here; the argument 1 forces the reset. The windowed setting has to be
  // changed first, because the new present parameters are taken from it.
  VornGraphics::RestoreDevice(1);
  EXPECT_EQ(platform::testing::ResetCalls(), 1u);
  EXPECT_FALSE(VornGraphics::GetPresentParameters().Windowed);
  // Started windowed: full screen keeps the desktop's format.
  EXPECT_EQ(VornGraphics::GetBackBufferFormat(), D3DFMT_X8R8G8B8);
  ExpectSomeStatesOnTheDevice();

  vorn_app::S().settings.windowed = 1;
  VornGraphics::RestoreDevice(1);
  EXPECT_EQ(platform::testing::ResetCalls(), 2u);
  EXPECT_TRUE(VornGraphics::GetPresentParameters().Windowed);
}

}  // namespace
