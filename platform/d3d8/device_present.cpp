// Present: the back buffer converted to a 32-bit picture, kept for read-back and shown in the
// window when there is a display. The COPY swap effect leaves the back buffer as it was.
#include "adapter.h"
#include "device.h"
#include "present.h"
#include "surface.h"
#include "platform/win32/window_internal.h"

namespace d3d8dev {

HRESULT Device::Present(const RECT* source, const RECT*, HWND destWindowOverride, const void*) {
  Guard lock(D3D8Lock());
  if (cooperative_ == Cooperative::Lost) return D3DERR_DEVICELOST;
  if (!backBuffer_) return D3DERR_INVALIDCALL;
  RECT rect{0, 0, static_cast<LONG>(backBuffer_->Width()),
            static_cast<LONG>(backBuffer_->Height())};
  if (source) {
    if (!RectInside(*source, backBuffer_->Width(), backBuffer_->Height()))
      return D3DERR_INVALIDCALL;
    rect = *source;
  }

  AdapterState& adapter = Adapter();
  platform::testing::PresentedFrame& frame = adapter.lastFrame;
  frame.width = rect.right - rect.left;
  frame.height = rect.bottom - rect.top;
  frame.pixels.resize(static_cast<size_t>(frame.width) * frame.height);
  const int bytes = d3d8raster::BytesPerPixel(backBuffer_->Format());
  const D3DFORMAT format = backBuffer_->Format();
  for (int y = 0; y < frame.height; ++y) {
    const BYTE* row = backBuffer_->Bits() +
                      static_cast<ptrdiff_t>(rect.top + y) * backBuffer_->Pitch() +
                      static_cast<ptrdiff_t>(rect.left) * bytes;
    uint32_t* out = frame.pixels.data() + static_cast<size_t>(y) * frame.width;
    for (int x = 0; x < frame.width; ++x)
      out[x] = d3d8raster::UnpackColor(format, row + x * bytes) | 0xFF000000u;
  }
  ++adapter.presentCount;

  const HWND window = destWindowOverride ? destWindowOverride : window_;
  if (window && platform::HasDisplay()) {
    if (!presenter_) presenter_ = std::make_unique<Presenter>();
    presenter_->Show(window, frame.pixels.data(), frame.width, frame.height);
  }
  return D3D_OK;
}

}  // namespace d3d8dev
