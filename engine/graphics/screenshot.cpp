// Screenshots: the back buffer as a 24-bit bottom-up BMP file.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/app_trace.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/graphics_internal.h"
#include "platform/win32_file.h"

namespace {

void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}

// Writes one row of the back buffer as B, G, R bytes; false for a format it cannot read.
bool ConvertRow(D3DFORMAT format, const uint8_t* src, int32_t w, uint8_t* out) {
  for (int32_t x = 0; x < w; ++x, out += 3) {
    uint32_t p = 0;
    switch (format) {
      case D3DFMT_A8R8G8B8:
      case D3DFMT_X8R8G8B8:
        std::memcpy(out, src + x * 4, 3);
        break;
      case D3DFMT_R8G8B8:
        std::memcpy(out, src + x * 3, 3);
        break;
      case D3DFMT_R5G6B5:
        p = static_cast<uint32_t>(src[x * 2] | (src[x * 2 + 1] << 8));
        out[0] = static_cast<uint8_t>((p & 31) * 255 / 31);
        out[1] = static_cast<uint8_t>(((p >> 5) & 63) * 255 / 63);
        out[2] = static_cast<uint8_t>((p >> 11) * 255 / 31);
        break;
      case D3DFMT_X1R5G5B5:
      case D3DFMT_A1R5G5B5:
        p = static_cast<uint32_t>(src[x * 2] | (src[x * 2 + 1] << 8));
        out[0] = static_cast<uint8_t>((p & 31) * 255 / 31);
        out[1] = static_cast<uint8_t>(((p >> 5) & 31) * 255 / 31);
        out[2] = static_cast<uint8_t>(((p >> 10) & 31) * 255 / 31);
        break;
      case D3DFMT_X4R4G4B4:
      case D3DFMT_A4R4G4B4:
        p = static_cast<uint32_t>(src[x * 2] | (src[x * 2 + 1] << 8));
        out[0] = static_cast<uint8_t>((p & 15) * 255 / 15);
        out[1] = static_cast<uint8_t>(((p >> 4) & 15) * 255 / 15);
        out[2] = static_cast<uint8_t>(((p >> 8) & 15) * 255 / 15);
        break;
      default:
        return false;
    }
  }
  return true;
}

}  // namespace

// The whole file is built in memory and saved in one piece, so that a failed write leaves no
// partial file. A back buffer the caller has already locked is read under that lock, which
// stays the caller's to release.
void VornGraphics::SaveScreenShot(const char* fileName) {
  VornTrace::Hit("VornGraphics::SaveScreenShot");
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

  const uint32_t rowBytes = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
  const uint32_t fileSize = 54 + rowBytes * static_cast<uint32_t>(h);
  std::vector<uint8_t> file(fileSize, 0);
  uint8_t* hd = file.data();
  hd[0] = 'B';
  hd[1] = 'M';
  Put32(hd + 2, fileSize);
  Put32(hd + 10, 54);
  Put32(hd + 14, 40);
  Put32(hd + 18, static_cast<uint32_t>(w));
  Put32(hd + 22, static_cast<uint32_t>(h));
  Put16(hd + 26, 1);
  Put16(hd + 28, 24);

  bool ok = true;
  const D3DFORMAT format = GetBackBufferFormat();
  for (int32_t row = h - 1, out = 0; row >= 0 && ok; --row, ++out) {
    const uint8_t* src = static_cast<const uint8_t*>(bits) + static_cast<int64_t>(row) * pitch;
    ok = ConvertRow(format, src, w, file.data() + 54 + static_cast<size_t>(out) * rowBytes);
  }
  if (!wasLocked) UnlockBackBuffer();
  if (ok) platform::SaveFileWhole(fileName, file.data(), file.size());
}
