// Where a font draws: the back buffer, a texture or a surface, with their formats, sizes and
// locks.
#include <algorithm>

#include "engine/core/app.h"
#include "engine/graphics/font.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"

namespace {

// The back buffer's drawable size: the screen, never more than the buffer the device made.
void BackBufferSize(int32_t* width, int32_t* height) {
  int32_t w = 0, h = 0;
  VornApp::GetScreenSize(&w, &h);
  *width =
      std::max(0, std::min<int32_t>(w, static_cast<int32_t>(VornGraphics::GetBackBufferWidth())));
  *height =
      std::max(0, std::min<int32_t>(h, static_cast<int32_t>(VornGraphics::GetBackBufferHeight())));
}

bool AlphaCapable(D3DFORMAT format) {
  return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 || format == D3DFMT_A4R4G4B4 ||
         format == D3DFMT_X4R4G4B4;
}

}  // namespace

// Kind and object must agree. A null object or one of another type makes the dynamic_cast yield
// null, next stays null, and the font falls back to the back buffer with kind rewritten to match.
// LockTarget and UnlockTarget depend on that pairing, since they static_cast destination_ by kind_
// alone.
void VornFont::SetDestination(uint32_t kind, VornObject* object) {
  VornObject* next = nullptr;
  D3DFORMAT format = D3DFMT_UNKNOWN;
  int32_t width = 0, height = 0;
  if (kind == kVornFontTexture) {
    if (auto* texture = dynamic_cast<VornTexture*>(object)) {
      next = texture;
      format = texture->GetFormat();
      width = texture->GetWidth();
      height = texture->GetHeight();
    }
  } else if (kind == kVornFontSurface) {
    if (auto* surface = dynamic_cast<VornSurface*>(object)) {
      next = surface;
      format = surface->GetFormat();
      width = surface->GetWidth();
      height = surface->GetHeight();
    }
  }
  if (!next) {
    kind = kVornFontBackBuffer;
    format = VornGraphics::GetBackBufferFormat();
    BackBufferSize(&width, &height);
  }
  // The new reference is taken before the old one goes: the two may be the same object.
  if (next) next->AddRef();
  if (destination_) destination_->Release();
  destination_ = next;
  kind_ = kind;
  format_ = format;
  width_ = width;
  height_ = height;
  // Stays 0 for the back buffer whatever its format, because next is null there.
  alpha_ = next && AlphaCapable(format) ? 1 : 0;
}

// A return of 1 means the target is locked and must be paired with UnlockTarget; after 0 the
// caller has nothing to unlock. Either output pointer may be null.
uint32_t VornFont::LockTarget(void** bits, int32_t* pitch) {
  void* locked = nullptr;
  int32_t lockedPitch = 0;
  if (kind_ == kVornFontTexture) {
    if (!static_cast<VornTexture*>(destination_)->Lock(&locked, &lockedPitch)) return 0;
  } else if (kind_ == kVornFontSurface) {
    if (!static_cast<VornSurface*>(destination_)->Lock(&locked, &lockedPitch)) return 0;
  } else {
    // The back buffer's size is taken afresh at each lock, as the screen size may have changed
    // since SetDestination; a texture or surface keeps the size recorded there.
    BackBufferSize(&width_, &height_);
    if (!VornGraphics::LockBackBuffer(&locked, &lockedPitch)) return 0;
  }
  // A lock that succeeds but hands back no pointer is undone here, so that a 0 return never leaves
  // the target locked.
  if (!locked) {
    UnlockTarget();
    return 0;
  }
  if (bits) *bits = locked;
  if (pitch) *pitch = lockedPitch;
  return 1;
}

void VornFont::UnlockTarget() {
  if (kind_ == kVornFontTexture) {
    static_cast<VornTexture*>(destination_)->Unlock();
  } else if (kind_ == kVornFontSurface) {
    static_cast<VornSurface*>(destination_)->Unlock();
  } else {
    VornGraphics::UnlockBackBuffer();
  }
}
