/*
 * Implements a block of pixels in system memory that a program locks, writes and unlocks, either
 * standing alone or as one level of a texture. A stand-alone surface counts its own references and
 * binds and deletes itself once both are gone and the device does not own it, while a level passes
 * its counts on to its container. LockRect and UnlockRect share one lock flag and a change
 * counter, and a writing lock on a level also reports its rectangle to the texture. The texture
 * calls in here with D3D8Lock already held, so that lock has to allow re-entry.
 */
#include "surface.h"

#include "adapter.h"
#include "device.h"
#include "format.h"
#include "texture.h"

namespace d3d8dev {

int PitchFor(UINT width, D3DFORMAT format) {
  // Adding 3 and clearing the low two bits rounds up to a multiple of four: 5 pixels of 3 bytes
  // take 15 bytes, and 18 & ~3 gives 16.
  return static_cast<int>((width * FormatBytes(format) + 3u) & ~3u);
}

bool RectInside(const RECT& rect, UINT width, UINT height) {
  // The signed tests come first: once 0 <= left < right holds, right is positive and its cast to
  // UINT cannot turn a negative value into a huge one.
  return rect.left >= 0 && rect.top >= 0 && rect.left < rect.right && rect.top < rect.bottom &&
         static_cast<UINT>(rect.right) <= width && static_cast<UINT>(rect.bottom) <= height;
}

Surface::Surface(Device* device, SurfaceKind kind, UINT width, UINT height, D3DFORMAT format,
                 D3DPOOL pool, DWORD usage, bool lockable, Texture* container)
    : device_(device),
      kind_(kind),
      width_(width),
      height_(height),
      format_(format),
      pool_(pool),
      usage_(usage),
      lockable_(lockable),
      container_(container),
      pitch_(PitchFor(width, format)),
      pixels_(device->TakeStorage(static_cast<size_t>(pitch_) * height)) {
  // A level is neither registered nor counted by itself; its texture does both once for the whole
  // chain.
  if (!container_) {
    device_->Register(this);
    ++Adapter().liveResources;
  }
}

Surface::~Surface() {
  device_->KeepStorage(std::move(pixels_));
  if (!container_) {
    --Adapter().liveResources;
    device_->Unregister(this);
  }
}

ULONG Surface::AddRef() {
  Guard lock(D3D8Lock());
  if (container_) return container_->AddRef();
  return ++refs_;
}

ULONG Surface::Release() {
  Guard lock(D3D8Lock());
  if (container_) return container_->Release();
  if (refs_ == 0) return 0;
  // Copied out first, because DestroyIfUnused may delete this object and refs_ with it.
  const ULONG left = --refs_;
  DestroyIfUnused();
  return left;
}

ULONG Surface::ProgramRefs() const { return container_ ? container_->ProgramRefs() : refs_; }

void Surface::Bind() {
  if (container_) {
    container_->Bind();
    return;
  }
  ++binds_;
}

void Surface::Unbind() {
  if (container_) {
    container_->Unbind();
    return;
  }
  if (binds_ > 0) --binds_;
  DestroyIfUnused();
}

void Surface::SetDeviceOwned(bool owned) {
  // Giving up ownership can delete the surface at once, so a caller must not touch it after
  // passing false.
  owned_ = owned;
  DestroyIfUnused();
}

void Surface::DestroyIfUnused() {
  if (refs_ == 0 && binds_ == 0 && !owned_) delete this;
}

HRESULT Surface::GetDevice(IDirect3DDevice8** device) {
  Guard lock(D3D8Lock());
  if (!device) return D3DERR_INVALIDCALL;
  device_->AddRef();
  *device = device_;
  return D3D_OK;
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) {
  Guard lock(D3D8Lock());
  if (!desc) return D3DERR_INVALIDCALL;
  desc->Format = format_;
  desc->Type = D3DRTYPE_SURFACE;
  desc->Usage = usage_;
  desc->Pool = pool_;
  desc->Size = StorageBytes();
  desc->MultiSampleType = D3DMULTISAMPLE_NONE;
  desc->Width = width_;
  desc->Height = height_;
  return D3D_OK;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  Guard lock(D3D8Lock());
  if (!locked) return D3DERR_INVALIDCALL;
  // A second lock of a managed or system-memory texture level is refused without touching the
  // caller's pointer and pitch; every other refusal hands back null and 0.
  if (locked_ && container_ && (pool_ == D3DPOOL_MANAGED || pool_ == D3DPOOL_SYSTEMMEM))
    return D3DERR_INVALIDCALL;
  // A texture level takes the rectangle as given; other surfaces check it.
  const bool badRect = rect && !container_ && !RectInside(*rect, width_, height_);
  if (!lockable_ || locked_ || badRect) {
    locked->pBits = nullptr;
    locked->Pitch = 0;
    return D3DERR_INVALIDCALL;
  }
  const RECT area =
      rect ? *rect : RECT{0, 0, static_cast<LONG>(width_), static_cast<LONG>(height_)};
  locked_ = true;
  // Counted for a read-only lock too: 4 becomes 5 here and 6 in UnlockRect, whatever the flags.
  ++changes_;
  locked->Pitch = pitch_;
  // Worked out on the address: a level's rectangle may point outside its pixels.
  const intptr_t offset =
      static_cast<intptr_t>(area.top) * pitch_ +
      static_cast<intptr_t>(area.left) * static_cast<intptr_t>(FormatBytes(format_));
  // With a pitch of 64 and 4-byte pixels, a rectangle at left 3, top 2 starts 2 * 64 + 3 * 4 = 140
  // bytes in.
  locked->pBits = reinterpret_cast<void*>(reinterpret_cast<intptr_t>(pixels_.data()) + offset);
  if (container_ && !(flags & (D3DLOCK_READONLY | D3DLOCK_NO_DIRTY_UPDATE)))
    container_->MarkDirty(area, container_->LevelOf(this));
  return D3D_OK;
}

HRESULT Surface::UnlockRect() {
  Guard lock(D3D8Lock());
  // Unlocking a texture level that is not locked is harmless.
  if (!locked_) return container_ ? D3D_OK : D3DERR_INVALIDCALL;
  locked_ = false;
  ++changes_;
  return D3D_OK;
}

}  // namespace d3d8dev
