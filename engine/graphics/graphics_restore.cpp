// Device recovery after a loss or a switch between windowed and full-screen display.
//
// A device is reset only once it can be: while TestCooperativeLevel answers D3DERR_DEVICELOST
// (a full-screen window that is away) nothing happens and the next present asks again, so the
// program keeps running until the player comes back. A reset answered with D3DERR_DEVICELOST
// (lost again, or a video-memory object still held somewhere) waits for the next present the
// same way. A reset that fails for any other reason is tried ten times, 100 ms apart, and then
// the program quits.
#include "engine/core/app.h"
#include "engine/core/app_trace.h"
#include "engine/graphics/effect.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/graphics_internal.h"
#include "platform/win32.h"

using vorn_graphics::S;

namespace {

// Sends every known state again: the reset put the device back at its defaults and unbound
// its textures.
void ResendCache() {
  vorn_graphics::State& st = S();
  vorn_graphics::RenderStateBlock& c = st.cache;
  for (VornTexture*& texture : c.textures) texture = nullptr;
  for (uint32_t state = 0; state < VornGraphics::kStateCount; ++state)
    if (c.renderStates[state] != VornGraphics::kUnset)
      st.device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), c.renderStates[state]);
  for (uint32_t type = 0; type < VornGraphics::kStateCount; ++type)
    for (uint32_t stage = 0; stage < VornGraphics::kStageCount; ++stage)
      if (c.stageStates[stage][type] != VornGraphics::kUnset)
        st.device->SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(type),
                                        c.stageStates[stage][type]);
  st.device->SetViewport(&st.viewport);
  if (c.depthSurface) vorn_graphics::RestoreDepthBuffer(c.depthSurface);
}

}  // namespace

void VornGraphics::RestoreDevice(uint32_t modeChange) {
  vorn_trace::Hit("VornGraphics::RestoreDevice");
  vorn_graphics::State& st = S();
  // After a failed recovery the program is on its way out: no further ten tries.
  if (!st.device || VornApp::IsQuitRequested()) return;
  HRESULT level = D3DERR_DEVICENOTRESET;
  if (!modeChange) {
    level = st.device->TestCooperativeLevel();
    if (level == D3D_OK) return;
  }
  SetupPresentParameters(VornApp::IsWindowMode(), VornApp::IsEventMode());
  if (st.backBufferLocked) UnlockBackBuffer();
  // The default-pool objects go as soon as the loss is seen, once; they come back with the reset.
  if (!st.objectsReleased) {
    vorn_graphics::ReleaseDeviceObjects();
    st.objectsReleased = true;
  }
  if (level == D3DERR_DEVICELOST) return;

  for (int tries = 0;;) {
    const HRESULT hr = st.device->Reset(&st.present);
    if (SUCCEEDED(hr)) break;
    // Lost again (or still, after a mode switch): not a failure, wait for the next present.
    if (hr == D3DERR_DEVICELOST) return;
    Sleep(100);
    if (++tries == kResetTries) {
      VornApp::Log("--------------------------------------------------\n");
      VornApp::Log("         デバイスの復旧が出来ませんでした         \n");
      VornApp::Log("--------------------------------------------------\n");
      VornApp::Exit();
      return;
    }
  }

  st.device->ResourceManagerDiscardBytes(0);
  st.objectsReleased = false;
  // A reset after a display-mode change may have changed the back buffer's size.
  VornEffect::Initialize();
  vorn_graphics::RebuildDeviceObjects();
  ResendCache();
}
