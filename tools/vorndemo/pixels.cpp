// Reading the back buffer for the demos' checks, and where world points land on it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/graphics/graphics.h"
#include "engine/scene/camera.h"
#include "tools/vorndemo/demo.h"

namespace vorndemo {

namespace {

// Repeats the value's top bits in the vacated low ones, so zero stays 0 and a full channel becomes
// 255: five bits of 31 give 248 | 7, and 16 gives 128 | 4 = 132. The second shift needs bits to be
// at least 4.
uint32_t Widen(uint32_t value, int bits) {
  return (value << (8 - bits)) | (value >> (2 * bits - 8));
}

}  // namespace

uint32_t BackBufferPixel(int32_t x, int32_t y) {
  void* bits = nullptr;
  int32_t pitch = 0;
  // A pixel outside the buffer reads as 0, as do a failed lock and an unlisted format, so callers
  // see black.
  if (x < 0 || y < 0 || x >= static_cast<int32_t>(VornGraphics::GetBackBufferWidth()) ||
      y >= static_cast<int32_t>(VornGraphics::GetBackBufferHeight()))
    return 0;
  if (!VornGraphics::LockBackBuffer(&bits, &pitch)) return 0;
  const uint8_t* row = static_cast<const uint8_t*>(bits) + y * pitch;
  uint32_t out = 0;
  switch (VornGraphics::GetBackBufferFormat()) {
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8R8G8B8:
      std::memcpy(&out, row + x * 4, 4);
      // The top byte is alpha or unused; dropping it lets both formats compare as plain RGB.
      out &= 0xFFFFFFu;
      break;
    case D3DFMT_R5G6B5: {
      uint16_t p;
      std::memcpy(&p, row + x * 2, 2);
      out = Widen(p >> 11, 5) << 16 | Widen((p >> 5) & 63, 6) << 8 | Widen(p & 31, 5);
      break;
    }
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: {
      uint16_t p;
      std::memcpy(&p, row + x * 2, 2);
      out = Widen((p >> 10) & 31, 5) << 16 | Widen((p >> 5) & 31, 5) << 8 | Widen(p & 31, 5);
      break;
    }
    default: break;
  }
  VornGraphics::UnlockBackBuffer();
  return out;
}

int ChannelTolerance() {
  const D3DFORMAT f = VornGraphics::GetBackBufferFormat();
  // Cutting a channel to five bits loses up to 7 steps (7 widens back to 0), so 16-bit buffers get
  // 8.
  return f == D3DFMT_X8R8G8B8 || f == D3DFMT_A8R8G8B8 ? 0 : 8;
}

void ExpectPixel(Problems* problems, const char* name, int32_t x, int32_t y, uint32_t expected) {
  const uint32_t got = BackBufferPixel(x, y);
  const int tolerance = ChannelTolerance();
  for (int shift = 0; shift <= 16; shift += 8) {
    const int a = static_cast<int>((got >> shift) & 0xFF),
              b = static_cast<int>((expected >> shift) & 0xFF);
    if (std::abs(a - b) > tolerance) {
      char line[160];
      std::snprintf(line, sizeof line, "%s (%d, %d): 0x%06X, expected 0x%06X", name, x, y, got,
                    expected);
      problems->push_back(line);
      // One line per pixel is enough, since it prints all channels.
      return;
    }
  }
}

// Depends on its arguments alone, so every run draws the same picture. Keeping 24 bits makes the
// float exact and the result stay below 1.
float Hash(uint32_t i, uint32_t salt) {
  uint32_t h = i * 2654435761u ^ salt * 40503u;
  h ^= h >> 15;
  h *= 2246822519u;
  h ^= h >> 13;
  return static_cast<float>(h & 0xFFFFFF) / 16777216.0f;
}

// Row vector times matrix, then division by w, so the point must lie in front of the camera. For a
// 640 x 480 picture: x / w = -0.25 gives column 240.
void Project(float x, float y, float z, int32_t* px, int32_t* py) {
  VornMatrix vp;
  VornCamera::GetViewProjection(&vp);
  const float cx = x * vp.Get(1, 1) + y * vp.Get(2, 1) + z * vp.Get(3, 1) + vp.Get(4, 1);
  const float cy = x * vp.Get(1, 2) + y * vp.Get(2, 2) + z * vp.Get(3, 2) + vp.Get(4, 2);
  const float cw = x * vp.Get(1, 4) + y * vp.Get(2, 4) + z * vp.Get(3, 4) + vp.Get(4, 4);
  *px = static_cast<int32_t>(std::floor((cx / cw + 1.0f) * 320.0f));
  *py = static_cast<int32_t>(std::floor((1.0f - cy / cw) * 240.0f));
}

}  // namespace vorndemo
