/*
 * Keeps a movie picture in plain memory behind the IDirectDrawSurface interface and picks the
 * pixel format for new surfaces. Lock and GetSurfaceDesc share Describe, but only Lock adds the
 * pointer to the pixels. One lock may be held at a time, tracked by locked_ under a mutex, and
 * Unlock must follow before the next Lock succeeds.
 */
#include "platform/dshow/movie_surface.h"

#include "platform/d3d8/adapter.h"
#include "platform/dshow/movie_controls.h"
#include "platform/dshow/movie_picture.h"

namespace platform::dshow {
namespace {

// Channel masks of the movie formats, red, green, blue.
void Masks(D3DFORMAT format, DDPIXELFORMAT* pf) {
  switch (format) {
    case D3DFMT_R5G6B5:
      pf->dwRBitMask = 0xF800, pf->dwGBitMask = 0x07E0, pf->dwBBitMask = 0x001F;
      break;
    case D3DFMT_X1R5G5B5:
      pf->dwRBitMask = 0x7C00, pf->dwGBitMask = 0x03E0, pf->dwBBitMask = 0x001F;
      break;
    default: pf->dwRBitMask = 0xFF0000, pf->dwGBitMask = 0x00FF00, pf->dwBBitMask = 0x0000FF; break;
  }
}

}  // namespace

// Rows are padded to a multiple of 4 bytes: 5 pixels of 2 bytes take 10, giving a pitch of 12. The
// format must be one MovieFormatBytes knows, otherwise the pitch is 0 and the buffer empty.
MemorySurface::MemorySurface(int width, int height, D3DFORMAT format)
    : width_(width),
      height_(height),
      format_(format),
      pitch_((width * MovieFormatBytes(format) + 3) & ~3),
      bits_(static_cast<std::size_t>(pitch_) * height) {
  Controls().liveSurfaces.fetch_add(1);
}

MemorySurface::~MemorySurface() { Controls().liveSurfaces.fetch_sub(1); }

void* MemorySurface::FindInterface(REFIID iid) {
  return iid == IID_IDirectDrawSurface ? static_cast<IDirectDrawSurface*>(this) : nullptr;
}

void MemorySurface::Describe(DDSURFACEDESC* desc) {
  desc->dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
  desc->dwWidth = static_cast<DWORD>(width_);
  desc->dwHeight = static_cast<DWORD>(height_);
  desc->lPitch = pitch_;
  desc->lpSurface = nullptr;
  desc->ddpfPixelFormat = {};
  desc->ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
  desc->ddpfPixelFormat.dwFlags = DDPF_RGB;
  desc->ddpfPixelFormat.dwRGBBitCount = static_cast<DWORD>(MovieFormatBytes(format_) * 8);
  Masks(format_, &desc->ddpfPixelFormat);
}

HRESULT MemorySurface::Lock(LPRECT rect, LPDDSURFACEDESC desc, DWORD, HANDLE) {
  if (rect) return DDERR_INVALIDPARAMS;
  if (!desc || desc->dwSize != sizeof(DDSURFACEDESC)) return DDERR_INVALIDPARAMS;
  std::lock_guard<std::mutex> hold(lock_);
  // A second Lock fails at once rather than waiting for Unlock; the mutex is held only during this
  // call, not while the caller writes.
  if (locked_ || Controls().failSurfaceLock.load()) return DDERR_SURFACEBUSY;
  locked_ = true;
  Describe(desc);
  desc->dwFlags |= DDSD_LPSURFACE;
  desc->lpSurface = bits_.data();
  return S_OK;
}

HRESULT MemorySurface::Unlock(LPVOID) {
  std::lock_guard<std::mutex> hold(lock_);
  if (!locked_) return DDERR_NOTLOCKED;
  locked_ = false;
  return S_OK;
}

HRESULT MemorySurface::GetSurfaceDesc(LPDDSURFACEDESC desc) {
  if (!desc || desc->dwSize != sizeof(DDSURFACEDESC)) return DDERR_INVALIDPARAMS;
  Describe(desc);
  return S_OK;
}

D3DFORMAT CurrentMovieFormat() {
  const D3DFORMAT chosen = Controls().surfaceFormat.load();
  // An unset control holds D3DFMT_UNKNOWN, which has no movie pixel size, so the display decides.
  if (MovieFormatBytes(chosen) != 0) return chosen;
  D3DFORMAT display = D3DFMT_UNKNOWN;
  {
    d3d8dev::Guard hold(d3d8dev::D3D8Lock());
    const auto& full = d3d8dev::Adapter().fullscreenMode;
    display = full ? full->Format : d3d8dev::DesktopMode().Format;
  }
  if (display == D3DFMT_R5G6B5 || display == D3DFMT_X1R5G5B5) return display;
  // The alpha format has its colour bits in the same places, so its X twin suits it.
  if (display == D3DFMT_A1R5G5B5) return D3DFMT_X1R5G5B5;
  return D3DFMT_X8R8G8B8;
}

}  // namespace platform::dshow
