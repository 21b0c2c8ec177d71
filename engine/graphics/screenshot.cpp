// Screenshots: the back buffer as a 24-bit bottom-up BMP file.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/app_trace.h"
#include "engine/graphics/bmp_file.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/graphics_internal.h"
#include "platform/win32_file.h"

// The whole file is built in memory and saved in one piece, so that a failed write leaves no
// partial file. A back buffer the caller has already locked is read under that lock, which
// stays the caller's to release.
void VornGraphics::SaveScreenShot(const char* fileName) {
  vorn_trace::Hit("VornGraphics::SaveScreenShot");
  if (!fileName) return;
  int32_t w = 0, h = 0;
  VornApp::GetScreenSize(&w, &h);
  w = std::min<int32_t>(w, static_cast<int32_t>(GetBackBufferWidth()));
  h = std::min<int32_t>(h, static_cast<int32_t>(GetBackBufferHeight()));
  if (w <= 0 || h <= 0) return;

  const bool wasLocked = IsBackBufferLocked() != 0;
  void* bits = nullptr;
  int32_t pitch = 0;
  if (!LockBackBuffer(&bits, &pitch)) return;

  const uint32_t rowBytes = vorn_bmp::RowBytes(static_cast<uint32_t>(w));
  std::vector<uint8_t> file = vorn_bmp::NewFile(static_cast<uint32_t>(w), static_cast<uint32_t>(h));

  bool ok = true;
  const D3DFORMAT format = GetBackBufferFormat();
  const size_t bpp = GetFormatBytes(format);
  for (int32_t row = h - 1, out = 0; row >= 0 && ok; --row, ++out) {
    const uint8_t* src = static_cast<const uint8_t*>(bits) + static_cast<int64_t>(row) * pitch;
    uint8_t* dst = file.data() + vorn_bmp::kHeaderBytes + static_cast<size_t>(out) * rowBytes;
    for (int32_t x = 0; x < w && ok; ++x)
      ok = vorn_bmp::ToBgr(format, src + static_cast<size_t>(x) * bpp, dst + x * 3);
  }
  if (!wasLocked) UnlockBackBuffer();
  if (ok && !platform::SaveFileWhole(fileName, file.data(), file.size())) {
    const int error = errno;
    std::fprintf(stderr, "screenshot: cannot write %s: %s\n", fileName, std::strerror(error));
    std::fflush(stderr);
  }
}
