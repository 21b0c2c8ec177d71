// Textures of the software device: a chain of level surfaces and the region that UpdateTexture
// still has to send.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d8.h"
#include "platform/d3d8/texel_blocks.h"

namespace d3d8dev {

class Device;
class Surface;

class Texture final : public IDirect3DTexture8 {
 public:
  Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
          D3DPOOL pool);
  ~Texture() override;

  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD SetPriority(DWORD priority) override;
  DWORD GetPriority() override;
  void PreLoad() override {}
  DWORD GetLevelCount() override;
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) override;
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect(UINT level) override;
  HRESULT AddDirtyRect(const RECT* rect) override;

  Device* Owner() const { return device_; }
  D3DFORMAT Format() const { return format_; }
  D3DPOOL Pool() const { return pool_; }
  DWORD Usage() const { return usage_; }
  Surface* Level(UINT level) const { return levels_[level].get(); }
  UINT LevelCount() const { return static_cast<UINT>(levels_.size()); }
  UINT StorageBytes() const;

  UINT LevelOf(const Surface* level) const;

  // The region of level 0 changed since it was last sent (empty when clean): by UpdateTexture
  // from a system-memory texture, into the drawn copy of a managed one. Lower levels are sent
  // whole whenever anything is dirty. A rectangle is clipped to its level.
  bool Dirty() const { return dirty_; }
  const RECT& DirtyRect() const { return dirtyRect_; }
  void MarkDirty(const RECT& levelRect, UINT level);
  void MarkAllDirty();
  void ClearDirty() { dirty_ = false; }

  // The level-0 pixels a draw reads (rows Level(0)->Pitch() apart). A managed texture draws
  // from its own copy, which takes the dirty region first: a lock with D3DLOCK_NO_DIRTY_UPDATE
  // stays unseen until AddDirtyRect or a reload (MarkAllDirty).
  const uint8_t* DrawBits();
  // The texel blocks of the level-0 pixels draws read, made by the rasterizer where it wants
  // them: they follow the changes of the level (of the drawn copy, managed).
  d3d8raster::TexelBlocks* Blocks() { return &blocks_; }

  void Bind();
  void Unbind();
  ULONG ProgramRefs() const { return refs_; }
  bool AnyLevelLocked() const;

 private:
  void DestroyIfUnused();

  Device* device_;
  DWORD usage_;
  D3DFORMAT format_;
  D3DPOOL pool_;
  std::vector<std::unique_ptr<Surface>> levels_;
  ULONG refs_ = 1;
  ULONG binds_ = 0;
  DWORD priority_ = 0;
  bool dirty_ = true;
  RECT dirtyRect_{};
  // Managed only: the copy draws read. Made at the first draw, which copies every row (the whole
  // texture starts dirty); a device reset makes every texture again, so it is not zero-filled
  // first.
  std::unique_ptr<uint8_t[]> drawn_;
  bool drawnMade_ = false;
  uint64_t drawnChanges_ = 0;  // of the drawn copy, as Surface counts them
  d3d8raster::TexelBlocks blocks_;
};

}  // namespace d3d8dev
