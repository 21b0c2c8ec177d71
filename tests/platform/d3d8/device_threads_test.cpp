// A device created multithreaded serves several threads at once: resources, states and
// reference counts stay consistent.
#include <thread>
#include <vector>

#include "d3d8_fixture.h"

namespace d3d8test {
namespace {

using DeviceThreadsTest = D3D8Test;

TEST_F(DeviceThreadsTest, ThreadsShareOneDevice) {
  // The multithreaded flag makes the device serialise its calls; without it Direct3D does not
  // allow the sharing below.
  device_ = MakeDevice(WindowedParams(window_, 32, 32),
                       D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED);
  ASSERT_NE(device_, nullptr);
  IDirect3DTexture8* shared = nullptr;
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &shared), D3D_OK);
  // Taken after the shared texture exists, so the count at the end must match while that texture
  // is still alive.
  const unsigned base = platform::testing::LiveD3D8Resources();

  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([this, shared, t] {
      for (int i = 0; i < 200; ++i) {
        shared->AddRef();
        IDirect3DTexture8* own = nullptr;
        if (device_->CreateTexture(16, 16, 1, 0, D3DFMT_R5G6B5, D3DPOOL_DEFAULT, &own) == D3D_OK) {
          D3DLOCKED_RECT locked{};
          if (own->LockRect(0, &locked, nullptr, 0) == D3D_OK) {
            static_cast<uint8_t*>(locked.pBits)[0] = static_cast<uint8_t>(i);
            own->UnlockRect(0);
          }
          // Each thread binds to its own stage, 0 to 3. The stage holds a reference, so own
          // survives the Release and goes away when the stage is set to null.
          device_->SetTexture(static_cast<DWORD>(t), own);
          own->Release();
          device_->SetTexture(static_cast<DWORD>(t), nullptr);
        }
        device_->SetRenderState(D3DRS_TEXTUREFACTOR, static_cast<DWORD>(i));
        // Gives each thread a strip 8 pixels wide: thread 3 clears x from 24 to 32, the right edge
        // of the 32-pixel back buffer.
        const D3DRECT rect{t * 8, 0, t * 8 + 8, 8};
        device_->Clear(1, &rect, D3DCLEAR_TARGET, 0xFF000000u | static_cast<DWORD>(i), 0.0f, 0);
        device_->GetAvailableTextureMem();
        shared->Release();
      }
    });
  }
  // The threads use shared and the device, so both must outlive them, and the count is steady only
  // after the last one ends.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(platform::testing::LiveD3D8Resources(), base);
  // Zero shows that the 800 AddRef and Release pairs balanced across the threads.
  EXPECT_EQ(shared->Release(), 0u);
}

}  // namespace
}  // namespace d3d8test
