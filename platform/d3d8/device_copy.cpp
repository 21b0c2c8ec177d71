// Pixel copies between resources: CopyRects and UpdateTexture.
#include <algorithm>
#include <cstring>
#include <vector>

#include "adapter.h"
#include "device.h"
#include "format.h"
#include "surface.h"
#include "texture.h"

namespace d3d8dev {

namespace {

struct CopyOp {
  RECT source;
  POINT dest;
};

void CopyBlock(const Surface& source, const RECT& rect, Surface& dest, POINT at) {
  const UINT bytes = FormatBytes(source.Format());
  const size_t rowBytes = static_cast<size_t>(rect.right - rect.left) * bytes;
  if (&source != &dest) {
    for (LONG y = rect.top; y < rect.bottom; ++y)
      std::memcpy(dest.Bits() + static_cast<ptrdiff_t>(at.y + (y - rect.top)) * dest.Pitch() +
                      static_cast<ptrdiff_t>(at.x) * bytes,
                  source.Bits() + static_cast<ptrdiff_t>(y) * source.Pitch() +
                      static_cast<ptrdiff_t>(rect.left) * bytes,
                  rowBytes);
    return;
  }
  // Rows are staged so that a copy within one surface reads what was there before.
  std::vector<uint8_t> rows(rowBytes * static_cast<size_t>(rect.bottom - rect.top));
  for (LONG y = rect.top; y < rect.bottom; ++y)
    std::memcpy(rows.data() + rowBytes * static_cast<size_t>(y - rect.top),
                source.Bits() + static_cast<ptrdiff_t>(y) * source.Pitch() +
                    static_cast<ptrdiff_t>(rect.left) * bytes,
                rowBytes);
  for (LONG y = 0; y < rect.bottom - rect.top; ++y)
    std::memcpy(dest.Bits() + static_cast<ptrdiff_t>(at.y + y) * dest.Pitch() +
                    static_cast<ptrdiff_t>(at.x) * bytes,
                rows.data() + rowBytes * static_cast<size_t>(y), rowBytes);
}

// Writes the rectangle of the source at `at` in a destination of another format, pixel by pixel
// through 0xAARRGGBB: each channel truncated to the destination's width, alpha dropped where the
// destination has none.
void ConvertBlock(const Surface& source, const RECT& rect, Surface& dest, POINT at) {
  const UINT from = FormatBytes(source.Format()), to = FormatBytes(dest.Format());
  for (LONG y = rect.top; y < rect.bottom; ++y) {
    const uint8_t* in = source.Bits() + static_cast<ptrdiff_t>(y) * source.Pitch() +
                        static_cast<ptrdiff_t>(rect.left) * from;
    uint8_t* out = dest.Bits() + static_cast<ptrdiff_t>(at.y + (y - rect.top)) * dest.Pitch() +
                   static_cast<ptrdiff_t>(at.x) * to;
    for (LONG x = rect.left; x < rect.right; ++x, in += from, out += to)
      d3d8raster::PackColor(dest.Format(), d3d8raster::UnpackColor(source.Format(), in), out);
  }
}

using PixelCopy = void (*)(const Surface&, const RECT&, Surface&, POINT);

// How UpdateTexture sends pixels between two formats, or null when it cannot. The two 32-bit
// formats share their layout and are copied byte for byte (the alpha byte travels as it is).
PixelCopy PixelCopyBetween(D3DFORMAT from, D3DFORMAT to) {
  const auto is32 = [](D3DFORMAT f) { return f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8; };
  if (from == to || (is32(from) && is32(to))) return &CopyBlock;
  if (from == D3DFMT_A8R8G8B8 && to == D3DFMT_R5G6B5) return &ConvertBlock;
  return nullptr;
}

}  // namespace

HRESULT Device::CopyRects(IDirect3DSurface8* sourceSurface, const RECT* sourceRects, UINT count,
                          IDirect3DSurface8* destSurface, const POINT* destPoints) {
  Guard lock(D3D8Lock());
  Surface* source = AsSurface(sourceSurface);
  Surface* dest = AsSurface(destSurface);
  if (!source || !dest || source->Owner() != this || dest->Owner() != this)
    return D3DERR_INVALIDCALL;
  if (source->Format() != dest->Format() || IsDepthFormat(source->Format()))
    return D3DERR_INVALIDCALL;
  if (source->Locked() || dest->Locked()) return D3DERR_INVALIDCALL;
  if (sourceRects && count == 0) return D3DERR_INVALIDCALL;

  // Every rectangle is checked before anything is written: a bad one fails the whole call.
  std::vector<CopyOp> ops;
  const RECT whole{0, 0, static_cast<LONG>(source->Width()), static_cast<LONG>(source->Height())};
  const UINT n = sourceRects ? count : 1;
  for (UINT i = 0; i < n; ++i) {
    const RECT rect = sourceRects ? sourceRects[i] : whole;
    if (!RectInside(rect, source->Width(), source->Height())) return D3DERR_INVALIDCALL;
    const POINT at = destPoints ? destPoints[i] : POINT{rect.left, rect.top};
    // Placed in 64 bits: a destination point near the largest coordinate must fail, not wrap.
    const int64_t right = static_cast<int64_t>(at.x) + (rect.right - rect.left);
    const int64_t bottom = static_cast<int64_t>(at.y) + (rect.bottom - rect.top);
    if (at.x < 0 || at.y < 0 || right > static_cast<int64_t>(dest->Width()) ||
        bottom > static_cast<int64_t>(dest->Height()))
      return D3DERR_INVALIDCALL;
    ops.push_back(CopyOp{rect, at});
  }
  for (const CopyOp& op : ops) {
    CopyBlock(*source, op.source, *dest, op.dest);
    if (Texture* container = dest->Container()) {
      const RECT placed{op.dest.x, op.dest.y, op.dest.x + (op.source.right - op.source.left),
                        op.dest.y + (op.source.bottom - op.source.top)};
      container->MarkDirty(placed, container->LevelOf(dest));
    }
  }
  return D3D_OK;
}

HRESULT Device::UpdateTexture(IDirect3DBaseTexture8* sourceTexture,
                              IDirect3DBaseTexture8* destTexture) {
  Guard lock(D3D8Lock());
  Texture* source = AsTexture(sourceTexture);
  Texture* dest = AsTexture(destTexture);
  if (!source || !dest || source->Owner() != this || dest->Owner() != this)
    return D3DERR_INVALIDCALL;
  if (source->Pool() != D3DPOOL_SYSTEMMEM || dest->Pool() != D3DPOOL_DEFAULT)
    return D3DERR_INVALIDCALL;
  const PixelCopy copy = PixelCopyBetween(source->Format(), dest->Format());
  if (!copy) return D3DERR_INVALIDCALL;
  // Levels pair up from the source level of the destination's top size (a larger source sends
  // its lower levels), else from the top (a smaller source lands in the top-left corner of each
  // level). Levels only one side has are left alone.
  const Surface& destTop = *dest->Level(0);
  UINT first = 0;
  while (first < source->LevelCount() && (source->Level(first)->Width() != destTop.Width() ||
                                          source->Level(first)->Height() != destTop.Height()))
    ++first;
  if (first == source->LevelCount()) {
    first = 0;
    if (source->Level(0)->Width() > destTop.Width() ||
        source->Level(0)->Height() > destTop.Height())
      return D3DERR_INVALIDCALL;
  }
  if (dest->AnyLevelLocked()) return D3DERR_INVALIDCALL;
  if (!source->Dirty()) return D3D_OK;

  const UINT levels = std::min(dest->LevelCount(), source->LevelCount() - first);
  for (UINT i = 0; i < levels; ++i) {
    const Surface& s = *source->Level(first + i);
    Surface& d = *dest->Level(i);
    RECT rect{0, 0, static_cast<LONG>(std::min(s.Width(), d.Width())),
              static_cast<LONG>(std::min(s.Height(), d.Height()))};
    if (first + i == 0) {
      const RECT& dirty = source->DirtyRect();
      rect = RECT{dirty.left, dirty.top, std::min(dirty.right, rect.right),
                  std::min(dirty.bottom, rect.bottom)};
    }
    if (rect.left < rect.right && rect.top < rect.bottom)
      copy(s, rect, d, POINT{rect.left, rect.top});
  }
  source->ClearDirty();
  return D3D_OK;
}

}  // namespace d3d8dev
