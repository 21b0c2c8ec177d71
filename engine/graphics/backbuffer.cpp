// Direct access to the lockable back buffer.
#include "engine/graphics/graphics.h"
#include "engine/graphics/graphics_internal.h"

using vorn_graphics::S;

// On success the caller owns a reference to the surface and must release it. On failure the
// pointer is left for the caller to test against the returned 0.
uint32_t VornGraphics::GetBackBuffer(IDirect3DSurface8** surface) {
  if (!surface) return 0;
  *surface = nullptr;
  IDirect3DDevice8* device = S().device;
  return device && SUCCEEDED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, surface)) ? 1 : 0;
}

// The lock outlives the interface: the surface belongs to the device, which keeps it alive.
uint32_t VornGraphics::LockBackBuffer(void** bits, int32_t* pitch) {
  vorn_graphics::State& st = S();
  // A repeated call hands out the stored address and pitch without locking again. Locks are not
  // counted: one UnlockBackBuffer ends them however many calls came before.
  if (!st.backBufferLocked) {
    IDirect3DSurface8* surface = nullptr;
    if (!GetBackBuffer(&surface)) return 0;
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(surface->LockRect(&locked, nullptr, 0))) {
      st.backBufferLocked = 1;
      st.backBufferBits = locked.pBits;
      st.backBufferPitch = locked.Pitch;
    }
    surface->Release();
    // A failed lock returns here with bits and pitch untouched.
    if (!st.backBufferLocked) return 0;
  }
  if (bits) *bits = st.backBufferBits;
  if (pitch) *pitch = st.backBufferPitch;
  return 1;
}

// Fetches the surface afresh, since LockBackBuffer kept no reference. The stored state is cleared
// even if that fetch fails, so the next LockBackBuffer locks anew instead of returning an old
// address.
void VornGraphics::UnlockBackBuffer() {
  vorn_graphics::State& st = S();
  if (!st.backBufferLocked) return;
  IDirect3DSurface8* surface = nullptr;
  if (GetBackBuffer(&surface)) {
    surface->UnlockRect();
    surface->Release();
  }
  st.backBufferLocked = 0;
  st.backBufferBits = nullptr;
  st.backBufferPitch = 0;
}

uint32_t VornGraphics::IsBackBufferLocked() { return S().backBufferLocked; }
