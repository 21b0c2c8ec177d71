// Present: the back buffer shown in the window when there is a display, and otherwise converted
// to a 32-bit picture kept for read-back. The COPY swap effect leaves the back buffer as it was.
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "adapter.h"
#include "device.h"
#include "surface.h"
#include "platform/d3d8/span.h"
#include "platform/win32/window_internal.h"

namespace d3d8dev {
namespace {

// With PLATFORM_TEST_FIRST_FRAME_CLOCK set, the wall-clock time at which the process's first
// frame has been shown goes to the error output (start-up measurements read it).
void NoteFirstFrame(const AdapterState& adapter) {
  if (adapter.presentCount != 1 || !std::getenv("PLATFORM_TEST_FIRST_FRAME_CLOCK")) return;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::fprintf(stderr, "first frame shown at %lld.%09ld\n", static_cast<long long>(now.tv_sec),
               now.tv_nsec);
}

}  // namespace

HRESULT Device::Present(const RECT* source, const RECT*, HWND destWindowOverride, const void*) {
  Guard lock(D3D8Lock());
  if (cooperative_ == Cooperative::Lost) return D3DERR_DEVICELOST;
  if (!backBuffer_) return D3DERR_INVALIDCALL;
  if (!keptStorage_.empty()) {
    keptStorage_ = {};
    keptBytes_ = 0;
  }
  RECT rect{0, 0, static_cast<LONG>(backBuffer_->Width()),
            static_cast<LONG>(backBuffer_->Height())};
  if (source) {
    if (!RectInside(*source, backBuffer_->Width(), backBuffer_->Height()))
      return D3DERR_INVALIDCALL;
    rect = *source;
  }

  AdapterState& adapter = Adapter();
  ++adapter.presentCount;
  platform::testing::PresentedFrame& frame = adapter.lastFrame;
  frame.width = rect.right - rect.left;
  frame.height = rect.bottom - rect.top;
  const D3DFORMAT format = backBuffer_->Format();
  const int bytes = d3d8raster::BytesPerPixel(format);
  const BYTE* first = backBuffer_->Bits() +
                      static_cast<ptrdiff_t>(rect.top) * backBuffer_->Pitch() +
                      static_cast<ptrdiff_t>(rect.left) * bytes;
  const HWND window = destWindowOverride ? destWindowOverride : window_;
  const bool shown = window && platform::HasDisplay();
  if (shown && (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8)) {
    // The window reads 32-bit rows as they are (their top byte is not looked at): no picture
    // of its own is made for it.
    frame.pixels.clear();
    platform::ShowWindowPicture(window, reinterpret_cast<const uint32_t*>(first), frame.width,
                                frame.height, backBuffer_->Pitch() / 4);
    NoteFirstFrame(adapter);
    return D3D_OK;
  }

  frame.pixels.resize(static_cast<size_t>(frame.width) * frame.height);
  for (int y = 0; y < frame.height; ++y)
    d3d8raster::detail::PresentRow(format, first + static_cast<ptrdiff_t>(y) * backBuffer_->Pitch(),
                                   frame.width,
                                   frame.pixels.data() + static_cast<size_t>(y) * frame.width);
  if (shown)
    platform::ShowWindowPicture(window, frame.pixels.data(), frame.width, frame.height,
                                frame.width);
  NoteFirstFrame(adapter);
  return D3D_OK;
}

}  // namespace d3d8dev
