// Pixel operations on a texture: filling the backup, rectangle copies between the texture and
// the render target, back buffer or a surface, and saving the backup as a BMP file.
#include <cstring>
#include <vector>

#include "engine/graphics/bmp_file.h"
#include "engine/graphics/copy_clip.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"
#include "platform/win32_file.h"

namespace {

// The colour as one pixel of the format; 0 for formats it cannot pack.
uint32_t PackFill(D3DFORMAT format, uint32_t argb) {
  // The top bits of each channel are kept and alpha is forced to full, whatever argb holds. Grey
  // 0xFF808080 in R5G6B5 gives 16 << 11 | 32 << 5 | 16 = 0x8410; in A4R4G4B4 it gives 0xF888.
  const uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: return argb | 0xFF000000u;
    case D3DFMT_R5G6B5: return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: return 0x8000u | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4: return 0xF000u | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4;
    default: return 0;
  }
}

// GetSurfaceLevel adds a reference, so each non-null result must go to Drop once. A null texture
// or a failed call gives null.
IDirect3DSurface8* LevelOf(IDirect3DTexture8* texture) {
  IDirect3DSurface8* level = nullptr;
  if (texture && FAILED(texture->GetSurfaceLevel(0, &level))) level = nullptr;
  return level;
}

// The device also hands out the render target with an added reference, which the caller must give
// back through Drop.
IDirect3DSurface8* RenderTarget() {
  IDirect3DSurface8* target = nullptr;
  IDirect3DDevice8* device = VornGraphics::GetDevice();
  if (!device || FAILED(device->GetRenderTarget(&target))) target = nullptr;
  return target;
}

template <class T>
void Drop(T* object) {
  if (object) object->Release();
}

}  // namespace

// Only transparent black and opaque white are byte fills; every other colour, greys
// included, is packed into the format (a byte fill of 0x80 would make R5G6B5 dark red). Each
// row is filled over the texture's width, whatever its pitch.
void VornTexture::Fill(uint32_t argb) {
  void* bits = nullptr;
  int32_t pitch = 0;
  if (!Lock(&bits, &pitch)) return;
  const int32_t bpp = static_cast<int32_t>(VornGraphics::GetFormatBytes(format_));
  // Width times pixel size leaves the padding at the end of a row untouched. When the pixel size
  // is unknown the whole pitch is taken instead, or nothing if the pitch is not positive.
  const size_t rowBytes =
      bpp ? static_cast<size_t>(width_) * bpp : static_cast<size_t>(pitch > 0 ? pitch : 0);
  uint8_t* row = static_cast<uint8_t*>(bits);
  if (argb == 0 || argb == 0xFFFFFFFFu || bpp == 0) {
    // An unknown pixel size is cleared to zero whatever colour was asked for. As PackFill forces
    // alpha to full, an argb of exactly 0 is the one colour that fills these alpha formats as
    // transparent.
    const int value = argb == 0xFFFFFFFFu && bpp != 0 ? 0xFF : 0;
    for (int32_t y = 0; y < height_; ++y, row += pitch) std::memset(row, value, rowBytes);
  } else {
    const uint32_t pixel = PackFill(format_, argb);
    for (int32_t y = 0; y < height_; ++y, row += pitch) {
      for (int32_t x = 0; x < width_; ++x) {
        uint8_t* p = row + static_cast<size_t>(x) * bpp;
        switch (bpp) {
          case 4: vorn_bmp::Put32(p, pixel); break;
          case 2: vorn_bmp::Put16(p, pixel); break;
          // PackFill has 16 and 32 bit layouts only, so pixels of any other size are zeroed.
          default: std::memset(p, 0, static_cast<size_t>(bpp)); break;
        }
      }
    }
  }
  Unlock();
}

// x and y are the place in the target; left, top, right and bottom select the part of the texture.
// Both surfaces are borrowed for the copy and their references dropped afterwards.
void VornTexture::CopyToTarget(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right,
                               int32_t bottom) {
  if (!valid_) return;
  IDirect3DSurface8* level = LevelOf(texture_);
  IDirect3DSurface8* target = RenderTarget();
  vorn_copy::CopySurfaceRect(level, target, x, y, left, top, right, bottom);
  Drop(level);
  Drop(target);
}

void VornTexture::CopyFromTarget(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right,
                                 int32_t bottom) {
  if (!valid_) return;
  IDirect3DSurface8* level = LevelOf(texture_);
  IDirect3DSurface8* target = RenderTarget();
  // Same call as CopyToTarget with the surfaces swapped: the rectangle now selects from the render
  // target, and x, y is the place in the texture.
  vorn_copy::CopySurfaceRect(target, level, x, y, left, top, right, bottom);
  Drop(level);
  Drop(target);
}

void VornTexture::CopyFromBackBuffer(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right,
                                     int32_t bottom) {
  if (!valid_) return;
  IDirect3DSurface8* level = LevelOf(texture_);
  IDirect3DSurface8* back = nullptr;
  // Resetting the pointer after a failure keeps Drop from releasing whatever the failed call may
  // have left in it.
  if (!VornGraphics::GetBackBuffer(&back)) back = nullptr;
  vorn_copy::CopySurfaceRect(back, level, x, y, left, top, right, bottom);
  Drop(level);
  Drop(back);
}

void VornTexture::CopyFromSurface(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right,
                                  int32_t bottom, VornSurface* surface) {
  // CopyPixelRectAt is given a single format for both buffers, so a surface in another format is
  // refused before anything is locked.
  if (!valid_ || !surface || !surface->IsValid() || surface->GetFormat() != format_) return;
  void* to = nullptr;
  int32_t toPitch = 0;
  if (!Lock(&to, &toPitch)) return;
  void* from = nullptr;
  int32_t fromPitch = 0;
  if (surface->Lock(&from, &fromPitch)) {
    vorn_copy::Clipped c;
    // The rectangle is clipped against both the surface and the texture, because the pixel copy
    // works on raw locked memory. When nothing is left the copy is skipped, but both locks are
    // still undone.
    if (vorn_copy::ClipCopy(x, y, left, top, right, bottom, surface->GetWidth(),
                            surface->GetHeight(), width_, height_, &c)) {
      VornPixelBuffer dest{to, toPitch, width_, height_};
      VornPixelBuffer source{from, fromPitch, surface->GetWidth(), surface->GetHeight()};
      VornGraphics::CopyPixelRectAt(&dest, c.at.x, c.at.y, &source, &c.source, format_, nullptr);
    }
    surface->Unlock();
  }
  Unlock();
  // Runs after Unlock, once the new pixels are in place, and also when the surface could not be
  // locked or nothing was copied.
  Update();
}

// The file is built in memory and written whole; a failed write is reported as 0.
uint32_t VornTexture::SaveFile(const char* fileName) {
  if (!fileName) return 0;
  void* bits = nullptr;
  int32_t pitch = 0;
  if (!Lock(&bits, &pitch)) return 0;
  const uint32_t w = static_cast<uint32_t>(width_), h = static_cast<uint32_t>(height_);
  const uint32_t rowBytes = vorn_bmp::RowBytes(w);
  std::vector<uint8_t> file = vorn_bmp::NewFile(w, h);
  const size_t bpp = VornGraphics::GetFormatBytes(format_);
  for (uint32_t out = 0; out < h; ++out) {
    const uint8_t* src =
        static_cast<const uint8_t*>(bits) + static_cast<int64_t>(h - 1 - out) * pitch;
    uint8_t* dst = file.data() + vorn_bmp::kHeaderBytes + static_cast<size_t>(out) * rowBytes;
    // With an unknown pixel size the rows stay as NewFile made them, and the file is still written
    // at full size.
    if (bpp == 0) continue;
    for (uint32_t x = 0; x < w; ++x) vorn_bmp::ToBgr(format_, src + x * bpp, dst + x * 3);
  }
  // The pixels are now copied into file, so the lock is not held during the disk write.
  Unlock();
  return platform::SaveFileWhole(fileName, file.data(), file.size()) ? 1 : 0;
}
