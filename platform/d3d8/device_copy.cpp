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
  // Rows are staged so that a copy within one surface reads what was there before.
  std::vector<uint8_t> rows(rowBytes * static_cast<size_t>(rect.bottom - rect.top));
  for (LONG y = rect.top; y < rect.bottom; ++y)
    std::memcpy(rows.data() + rowBytes * static_cast<size_t>(y - rect.top),
                source.Bits() + static_cast<ptrdiff_t>(y) * source.Pitch() + static_cast<ptrdiff_t>(rect.left) * bytes,
                rowBytes);
  for (LONG y = 0; y < rect.bottom - rect.top; ++y)
    std::memcpy(dest.Bits() + static_cast<ptrdiff_t>(at.y + y) * dest.Pitch() + static_cast<ptrdiff_t>(at.x) * bytes,
                rows.data() + rowBytes * static_cast<size_t>(y), rowBytes);
}

}  // namespace

HRESULT Device::CopyRects(IDirect3DSurface8* sourceSurface, const RECT* sourceRects, UINT count,
                          IDirect3DSurface8* destSurface, const POINT* destPoints) {
  Guard lock(D3D8Lock());
  Surface* source = AsSurface(sourceSurface);
  Surface* dest = AsSurface(destSurface);
  if (!source || !dest || source->Owner() != this || dest->Owner() != this) return D3DERR_INVALIDCALL;
  if (source->Format() != dest->Format() || IsDepthFormat(source->Format())) return D3DERR_INVALIDCALL;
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
      UINT level = 0;
      while (container->Level(level) != dest) ++level;
      const RECT placed{op.dest.x, op.dest.y, op.dest.x + (op.source.right - op.source.left),
                        op.dest.y + (op.source.bottom - op.source.top)};
      container->MarkDirty(placed, level);
    }
  }
  return D3D_OK;
}

HRESULT Device::UpdateTexture(IDirect3DBaseTexture8* sourceTexture, IDirect3DBaseTexture8* destTexture) {
  Guard lock(D3D8Lock());
  Texture* source = AsTexture(sourceTexture);
  Texture* dest = AsTexture(destTexture);
  if (!source || !dest || source->Owner() != this || dest->Owner() != this) return D3DERR_INVALIDCALL;
  if (source->Pool() != D3DPOOL_SYSTEMMEM || dest->Pool() != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
  if (source->Format() != dest->Format() || source->LevelCount() < dest->LevelCount()) return D3DERR_INVALIDCALL;
  // The source may carry more levels than the destination: the top levels that match are sent.
  UINT first = 0;
  while (first < source->LevelCount() && source->Level(first)->Width() != dest->Level(0)->Width()) ++first;
  if (first + dest->LevelCount() > source->LevelCount()) return D3DERR_INVALIDCALL;
  for (UINT i = 0; i < dest->LevelCount(); ++i) {
    const Surface* s = source->Level(first + i);
    const Surface* d = dest->Level(i);
    if (s->Width() != d->Width() || s->Height() != d->Height()) return D3DERR_INVALIDCALL;
  }
  if (source->AnyLevelLocked() || dest->AnyLevelLocked()) return D3DERR_INVALIDCALL;
  if (!source->Dirty()) return D3D_OK;

  for (UINT i = 0; i < dest->LevelCount(); ++i) {
    Surface& s = *source->Level(first + i);
    Surface& d = *dest->Level(i);
    RECT rect{0, 0, static_cast<LONG>(s.Width()), static_cast<LONG>(s.Height())};
    if (first + i == 0) rect = source->DirtyRect();
    if (RectInside(rect, s.Width(), s.Height())) CopyBlock(s, rect, d, POINT{rect.left, rect.top});
  }
  source->ClearDirty();
  return D3D_OK;
}

}  // namespace d3d8dev
