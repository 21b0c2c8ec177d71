// Internal: the system-memory surface a video sample delivers its frames into.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/d3d8types.h"
#include "platform/ddraw.h"

namespace platform::dshow {

class MemorySurface final : public ComObject<IDirectDrawSurface> {
 public:
  // format: one of the movie formats (platform/dshow/movie_picture.h).
  MemorySurface(int width, int height, D3DFORMAT format);

  HRESULT STDMETHODCALLTYPE Lock(LPRECT rect, LPDDSURFACEDESC desc, DWORD flags,
                                 HANDLE event) override;
  HRESULT STDMETHODCALLTYPE Unlock(LPVOID bits) override;
  HRESULT STDMETHODCALLTYPE GetSurfaceDesc(LPDDSURFACEDESC desc) override;

  int width() const { return width_; }
  int height() const { return height_; }
  int pitch() const { return pitch_; }
  D3DFORMAT format() const { return format_; }
  // The pixels, for the sample that owns the surface (main thread, between the caller's locks).
  std::uint8_t* bits() { return bits_.data(); }

 protected:
  ~MemorySurface() override;
  void* FindInterface(REFIID iid) override;

 private:
  void Describe(DDSURFACEDESC* desc);

  const int width_;
  const int height_;
  const D3DFORMAT format_;
  const int pitch_;
  std::vector<std::uint8_t> bits_;
  std::mutex lock_;
  bool locked_ = false;
};

// The format surfaces are made in now: the test's choice, else the display's.
D3DFORMAT CurrentMovieFormat();

}  // namespace platform::dshow
