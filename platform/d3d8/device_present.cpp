// Present: the back buffer shown in the window when there is a display, and otherwise converted
// to a 32-bit picture kept for read-back. The COPY swap effect leaves the back buffer as it was.
#include <emmintrin.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "adapter.h"
#include "device.h"
#include "surface.h"
#include "platform/win32/window_internal.h"

namespace d3d8dev {
namespace {

// Eight R5G6B5 pixels as opaque 0xAARRGGBB, each field widened by repeating its top bits
// (the widening every read of the format uses).
inline void Widen565(__m128i v, uint32_t* out) {
  const __m128i five = _mm_set1_epi16(0x1F);
  const __m128i r5 = _mm_srli_epi16(v, 11);
  const __m128i g6 = _mm_and_si128(_mm_srli_epi16(v, 5), _mm_set1_epi16(0x3F));
  const __m128i b5 = _mm_and_si128(v, five);
  const __m128i r8 = _mm_or_si128(_mm_slli_epi16(r5, 3), _mm_srli_epi16(r5, 2));
  const __m128i g8 = _mm_or_si128(_mm_slli_epi16(g6, 2), _mm_srli_epi16(g6, 4));
  const __m128i b8 = _mm_or_si128(_mm_slli_epi16(b5, 3), _mm_srli_epi16(b5, 2));
  const __m128i gb = _mm_or_si128(b8, _mm_slli_epi16(g8, 8));
  const __m128i ar = _mm_or_si128(r8, _mm_set1_epi16(static_cast<short>(0xFF00)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(gb, ar));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi16(gb, ar));
}

// One row of the back buffer as opaque 0xAARRGGBB; 32-bit formats four pixels a step, R5G6B5
// eight.
void PresentRow(D3DFORMAT format, const BYTE* row, int width, uint32_t* out) {
  int x = 0;
  if (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8) {
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; x + 4 <= width; x += 4)
      _mm_storeu_si128(
          reinterpret_cast<__m128i*>(out + x),
          _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * x)), opaque));
  } else if (format == D3DFMT_R5G6B5) {
    for (; x + 8 <= width; x += 8)
      Widen565(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 2 * x)), out + x);
  }
  const int bytes = d3d8raster::BytesPerPixel(format);
  for (; x < width; ++x) out[x] = d3d8raster::UnpackColor(format, row + x * bytes) | 0xFF000000u;
}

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
    PresentRow(format, first + static_cast<ptrdiff_t>(y) * backBuffer_->Pitch(), frame.width,
               frame.pixels.data() + static_cast<size_t>(y) * frame.width);
  if (shown)
    platform::ShowWindowPicture(window, frame.pixels.data(), frame.width, frame.height,
                                frame.width);
  NoteFirstFrame(adapter);
  return D3D_OK;
}

}  // namespace d3d8dev
