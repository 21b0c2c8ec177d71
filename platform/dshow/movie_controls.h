// Internal: the state the movie test controls set (platform/testing/media.h).
#pragma once

#include <atomic>

#include "platform/d3d8types.h"
#include "platform/win32_types.h"

namespace platform::dshow {

// Each field is atomic by itself, so a test may change one while movie code reads it.
struct MovieControls {
  std::atomic<D3DFORMAT> surfaceFormat{D3DFMT_UNKNOWN};
  std::atomic<HRESULT> openFile{S_OK};
  std::atomic<HRESULT> createSample{S_OK};
  std::atomic<bool> failSurfaceLock{false};
  std::atomic<HRESULT> ddrawCreate{S_OK};
  std::atomic<HRESULT> ddrawInitialize{S_OK};
  std::atomic<HRESULT> ddrawCooperative{S_OK};
  // MemorySurface counts itself in when constructed and out when destroyed.
  std::atomic<int> liveSurfaces{0};
};

MovieControls& Controls();

}  // namespace platform::dshow
