// Surfaces of the software device: pixels in system memory, in the format's own layout.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d8.h"

namespace d3d8dev {

class Device;
class Texture;

enum class SurfaceKind { Image, RenderTarget, DepthStencil, BackBuffer, TextureLevel };

// Lifetime: a surface goes away when the program holds no reference, the device has it bound
// to no slot (render target, depth buffer) and the device does not own it (its back buffer and
// automatic depth buffer). A texture level lives and counts with its texture.
class Surface final : public IDirect3DSurface8 {
 public:
  Surface(Device* device, SurfaceKind kind, UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
          DWORD usage, bool lockable, Texture* container);
  ~Surface() override;

  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect() override;

  Device* Owner() const { return device_; }
  Texture* Container() const { return container_; }
  SurfaceKind Kind() const { return kind_; }
  UINT Width() const { return width_; }
  UINT Height() const { return height_; }
  D3DFORMAT Format() const { return format_; }
  D3DPOOL Pool() const { return pool_; }
  DWORD Usage() const { return usage_; }
  bool Locked() const { return locked_; }
  // Whoever takes the pixels to write counts a change (texel_blocks.h: by two; a lock by one
  // when taken and one when given back, so that the count is odd while it is held).
  uint8_t* Bits() {
    changes_ += 2;
    return pixels_.data();
  }
  const uint8_t* Bits() const { return pixels_.data(); }
  const uint64_t* Changes() const { return &changes_; }
  int Pitch() const { return pitch_; }
  UINT StorageBytes() const { return static_cast<UINT>(pixels_.size()); }

  // The device's own references (bound render target or depth buffer) and ownership.
  void Bind();
  void Unbind();
  void SetDeviceOwned(bool owned);
  // References the program holds (for a level: its texture's).
  ULONG ProgramRefs() const;

 private:
  void DestroyIfUnused();

  Device* device_;
  SurfaceKind kind_;
  UINT width_, height_;
  D3DFORMAT format_;
  D3DPOOL pool_;
  DWORD usage_;
  bool lockable_;
  Texture* container_;
  int pitch_ = 0;
  std::vector<uint8_t> pixels_;
  ULONG refs_ = 1;
  ULONG binds_ = 0;
  bool owned_ = false;
  bool locked_ = false;
  uint64_t changes_ = 0;
};

// Row pitch of a surface: whole pixels rounded up to four bytes.
int PitchFor(UINT width, D3DFORMAT format);
// True when the rectangle lies inside a width x height area and is not empty.
bool RectInside(const RECT& rect, UINT width, UINT height);

}  // namespace d3d8dev
