/*
 * Implements a texture as a chain of level surfaces that share one reference count, one bind count
 * and one dirty rectangle in level-0 coordinates. Locks go to the level's surface, which reports
 * the area back through MarkDirty. DrawBits then gives draws the level-0 pixels, for a managed
 * texture from a separate copy that is refreshed only inside the dirty rectangle. The texture
 * deletes itself, levels included, once its references and binds are both gone.
 */
#include "texture.h"

#include <algorithm>
#include <cstring>

#include "adapter.h"
#include "device.h"
#include "format.h"
#include "surface.h"

namespace d3d8dev {

Texture::Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage,
                 D3DFORMAT format, D3DPOOL pool)
    : device_(device),
      usage_(usage),
      format_(format),
      pool_(pool),
      blocks_(pool == D3DPOOL_MANAGED ? &drawnChanges_ : nullptr) {
  const SurfaceKind kind = SurfaceKind::TextureLevel;
  // Default-pool textures are locked only when created dynamic.
  const bool lockable = pool != D3DPOOL_DEFAULT || (usage & D3DUSAGE_DYNAMIC) != 0;
  // Each side halves but stops at 1, so 8x2 is followed by 4x1, 2x1 and 1x1. At least one level is
  // required, since levels_[0] is read right after the loop.
  for (UINT i = 0; i < levels; ++i) {
    levels_.push_back(std::make_unique<Surface>(device, kind, width, height, format, pool, usage,
                                                lockable, this));
    width = std::max(1u, width / 2);
    height = std::max(1u, height / 2);
  }
  dirtyRect_ =
      RECT{0, 0, static_cast<LONG>(levels_[0]->Width()), static_cast<LONG>(levels_[0]->Height())};
  // Only a managed texture has a copy with a change count of its own. Otherwise the blocks follow
  // level 0's count, which did not exist yet when the initializer list ran.
  if (pool_ == D3DPOOL_MANAGED)
    drawn_.reset(new uint8_t[levels_[0]->StorageBytes()]);
  else
    blocks_.Follow(levels_[0]->Changes());
  device_->Register(this);
  ++Adapter().liveResources;
}

Texture::~Texture() {
  --Adapter().liveResources;
  // Cleared by hand so that the levels give their storage back to the device before the texture is
  // unregistered.
  levels_.clear();
  device_->Unregister(this);
}

UINT Texture::StorageBytes() const {
  UINT bytes = 0;
  for (const auto& level : levels_) bytes += level->StorageBytes();
  return bytes;
}

ULONG Texture::AddRef() {
  Guard lock(D3D8Lock());
  return ++refs_;
}

ULONG Texture::Release() {
  Guard lock(D3D8Lock());
  if (refs_ == 0) return 0;
  const ULONG left = --refs_;
  DestroyIfUnused();
  return left;
}

void Texture::Bind() { ++binds_; }

void Texture::Unbind() {
  if (binds_ > 0) --binds_;
  DestroyIfUnused();
}

void Texture::DestroyIfUnused() {
  // References taken through a level land in refs_ too, so a program that keeps just one level
  // surface keeps the whole chain alive.
  if (refs_ == 0 && binds_ == 0) delete this;
}

bool Texture::AnyLevelLocked() const {
  return std::any_of(levels_.begin(), levels_.end(),
                     [](const auto& level) { return level->Locked(); });
}

HRESULT Texture::GetDevice(IDirect3DDevice8** device) {
  Guard lock(D3D8Lock());
  if (!device) return D3DERR_INVALIDCALL;
  device_->AddRef();
  *device = device_;
  return D3D_OK;
}

DWORD Texture::SetPriority(DWORD priority) {
  Guard lock(D3D8Lock());
  const DWORD old = priority_;
  // Other pools ignore the new value and go on reporting 0.
  if (pool_ == D3DPOOL_MANAGED) priority_ = priority;
  return old;
}

DWORD Texture::GetPriority() {
  Guard lock(D3D8Lock());
  return priority_;
}

DWORD Texture::GetLevelCount() {
  Guard lock(D3D8Lock());
  return LevelCount();
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  Guard lock(D3D8Lock());
  if (level >= LevelCount()) return D3DERR_INVALIDCALL;
  return levels_[level]->GetDesc(desc);
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) {
  Guard lock(D3D8Lock());
  if (!surface || level >= LevelCount()) return D3DERR_INVALIDCALL;
  // A level has no count of its own, so the reference handed out is the texture's, and releasing
  // the surface gives it back.
  ++refs_;
  *surface = levels_[level].get();
  return D3D_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  Guard lock(D3D8Lock());
  if (level < LevelCount()) return levels_[level]->LockRect(locked, rect, flags);
  if (locked) *locked = D3DLOCKED_RECT{0, nullptr};
  return D3DERR_INVALIDCALL;
}

HRESULT Texture::UnlockRect(UINT level) {
  Guard lock(D3D8Lock());
  if (level >= LevelCount()) return D3DERR_INVALIDCALL;
  return levels_[level]->UnlockRect();
}

HRESULT Texture::AddDirtyRect(const RECT* rect) {
  Guard lock(D3D8Lock());
  const Surface& top = *levels_[0];
  RECT area{0, 0, static_cast<LONG>(top.Width()), static_cast<LONG>(top.Height())};
  if (rect) {
    if (!RectInside(*rect, top.Width(), top.Height())) return D3DERR_INVALIDCALL;
    area = *rect;
  }
  MarkDirty(area, 0);
  return D3D_OK;
}

UINT Texture::LevelOf(const Surface* level) const {
  // Ends at LevelCount() when the surface is not one of this texture's levels, which is not a
  // valid index.
  UINT i = 0;
  while (i < LevelCount() && levels_[i].get() != level) ++i;
  return i;
}

void Texture::MarkDirty(const RECT& levelRect, UINT level) {
  // A rectangle of a lower level covers 2^level times as much of level 0.
  const Surface& top = *levels_[0];
  // At level 2 of a 64-wide texture, 3 becomes 12, while 20 becomes 80 and is held to 64. The
  // product is taken in 64 bits so that it cannot overflow before the clamp.
  const auto scaled = [level](LONG v, UINT limit) {
    return static_cast<LONG>(
        std::clamp<int64_t>(static_cast<int64_t>(v) * (int64_t{1} << level), 0, limit));
  };
  const RECT r{scaled(levelRect.left, top.Width()), scaled(levelRect.top, top.Height()),
               scaled(levelRect.right, top.Width()), scaled(levelRect.bottom, top.Height())};
  // A rectangle wholly outside its level clamps to nothing and must not stretch the region.
  if (r.left >= r.right || r.top >= r.bottom) return;
  // Cleaning resets only the flag, so the rectangle of a clean texture is stale and is replaced,
  // not merged.
  if (!dirty_) {
    dirtyRect_ = r;
    dirty_ = true;
    return;
  }
  // The region is one bounding box: (0,0)-(2,2) and (6,6)-(8,8) become (0,0)-(8,8), and the pixels
  // between them are copied too.
  dirtyRect_.left = std::min(dirtyRect_.left, r.left);
  dirtyRect_.top = std::min(dirtyRect_.top, r.top);
  dirtyRect_.right = std::max(dirtyRect_.right, r.right);
  dirtyRect_.bottom = std::max(dirtyRect_.bottom, r.bottom);
}

void Texture::MarkAllDirty() {
  const Surface& top = *levels_[0];
  MarkDirty(RECT{0, 0, static_cast<LONG>(top.Width()), static_cast<LONG>(top.Height())}, 0);
}

const uint8_t* Texture::DrawBits() {
  // The const reference selects the Bits() that counts no change; the other overload would add 2
  // on each draw and make the texel blocks look out of date every time.
  const Surface& top = *levels_[0];
  if (pool_ != D3DPOOL_MANAGED) return top.Bits();
  if (dirty_) {
    const size_t bytes = FormatBytes(format_);
    const size_t rowBytes = static_cast<size_t>(dirtyRect_.right - dirtyRect_.left) * bytes;
    for (LONG y = dirtyRect_.top; y < dirtyRect_.bottom; ++y) {
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(top.Pitch()) +
                        static_cast<size_t>(dirtyRect_.left) * bytes;
      std::memcpy(drawn_.get() + at, top.Bits() + at, rowBytes);
    }
    if (!drawnMade_) {
      // The first copy took every row whole; what pads a row to its pitch reads as zero.
      const size_t used = static_cast<size_t>(top.Width()) * bytes;
      const size_t pitch = static_cast<size_t>(top.Pitch());
      // A row of 5 two-byte pixels fills 10 of its 12 bytes, so 2 are cleared. The row copies
      // never reach them, and the copy was allocated without a fill.
      if (pitch > used)
        for (UINT y = 0; y < top.Height(); ++y)
          std::memset(drawn_.get() + y * pitch + used, 0, pitch - used);
      drawnMade_ = true;
    }
    dirty_ = false;
    // Two keeps the count even, as an odd one means a lock is held. Locks on level 0 do not move
    // this count; only a refresh of the copy does.
    drawnChanges_ += 2;
  }
  return drawn_.get();
}

}  // namespace d3d8dev
