// The texture module: its list, the creators, the backup and upload, device loss and release.
#include "engine/graphics/texture.h"

#include <algorithm>
#include <new>

#include "engine/core/app.h"
#include "engine/graphics/effect.h"
#include "engine/graphics/image.h"
#include "platform/d3dx8.h"

namespace {

// Builds each picture as a pair, a default-pool video texture and a system-memory backup, and
// carries the pair across device loss. A creator takes an object from NewTexture, records the
// picture size, creates the video texture with Fit or CreateOnce, then the backup, and sets valid_
// only in Complete; one that stops earlier returns the object invalid. Decoded pixels go through a
// temporary surface into the backup and reach the video texture through Update. The backup must
// come second because it takes its size and format from what the device created.
VornObjectList textureList;

constexpr double kMB = 1048576.0;

// The argument is 0 at each step, so the callback learns that work has moved on but not how far. A
// null callback is allowed.
void Progress(VornProgressCallback callback) {
  if (callback) callback(0);
}

// Only a label for the log: on a 64-bit build the cast keeps the low 32 bits of the address, so
// the value must not be turned back into a pointer.
uint32_t Id(const void* object) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object));
}

D3DFORMAT PictureFormat(uint32_t alpha) {
  return alpha ? VornGraphics::GetAlphaTextureFormat() : VornGraphics::GetNormalTextureFormat();
}

// Releases a Direct3D object and nulls the pointer.
template <class T>
void Drop(T*& object) {
  if (object) object->Release();
  // The null matters beyond this call: OnResetDevice takes a null texture_ in a valid texture as
  // the sign to rebuild it, and the destructor can drop again what OnLostDevice already dropped.
  object = nullptr;
}

}  // namespace

// The steps the creators share. Each returns false after logging its failure; the creator then
// returns the texture as it is (invalid).
struct VornTextureBuilder {
  VornTexture* t;

  // Creates the video texture at the requested size and halves it while the free texture
  // memory (measured with the new texture in place) would not keep it with a 10 % margin.
  bool Fit(int32_t width, int32_t height, D3DFORMAT format, VornProgressCallback callback) {
    IDirect3DDevice8* device = VornGraphics::GetDevice();
    // A negative size becomes 0 here instead of wrapping to a huge unsigned value. With either
    // side 0 the loop is skipped and the call ends in the out-of-memory message below.
    uint32_t w = width > 0 ? static_cast<uint32_t>(width) : 0;
    uint32_t h = height > 0 ? static_cast<uint32_t>(height) : 0;
    while (w != 0 && h != 0) {
      IDirect3DTexture8* created = nullptr;
      const HRESULT hr =
          device ? D3DXCreateTexture(device, w, h, 1, 0, format, D3DPOOL_DEFAULT, &created)
                 : D3DERR_INVALIDCALL;
      if (FAILED(hr)) {
        VornApp::Log("エラー : テクスチャ生成に失敗 [%s]\n", VornGraphics::GetErrorString(hr));
        return false;
      }
      Progress(callback);
      // Stored before the size is read because TakeLevelSize works on t->texture_. If that step
      // fails the texture stays in the object and the destructor releases it.
      t->texture_ = created;
      if (!TakeLevelSize()) return false;
      // Computed in 64 bits from the size the device gave, not the size asked for. With 4 bytes a
      // pixel, 1024 x 1024 gives 4,194,304 x 11 / 10 = 4,613,734 bytes: 4 MB available (4,194,304)
      // is too little and 5 MB (5,242,880) is enough.
      const uint64_t need = static_cast<uint64_t>(t->width_) * static_cast<uint64_t>(t->height_) *
                            vorn_pixels::RgbBytes(t->format_) * 11 / 10;
      const uint64_t available =
          static_cast<uint64_t>(VornGraphics::GetAvailableTextureMem()) * 1048576u;
      if (need < available) return true;
      // Both sides halve together, so the proportions stay until one side reaches 0 and ends the
      // loop: 256 x 2 is tried as 256 x 2, then 128 x 1, then given up. The image size set by
      // SetImageSize is not touched and still describes the full picture.
      w >>= 1;
      h >>= 1;
      // The rejected texture must go before the next attempt; otherwise it would still occupy
      // memory when the smaller one is measured, and its pointer would be overwritten.
      Drop(t->texture_);
      Progress(callback);
    }
    VornApp::Log("エラー : ビデオメモリが足りないようです\n");
    return false;
  }

  // Creates the video texture once, without fitting.
  bool CreateOnce(int32_t width, int32_t height, DWORD usage, D3DFORMAT format) {
    IDirect3DDevice8* device = VornGraphics::GetDevice();
    // The sizes are checked while still signed, so a zero or negative value fails as an invalid
    // call and never reaches the cast to UINT. Unlike Fit, a failure is final and no smaller size
    // is tried.
    const HRESULT hr =
        device && width > 0 && height > 0
            ? D3DXCreateTexture(device, static_cast<UINT>(width), static_cast<UINT>(height), 1,
                                usage, format, D3DPOOL_DEFAULT, &t->texture_)
            : D3DERR_INVALIDCALL;
    if (FAILED(hr)) {
      VornApp::Log("エラー : テクスチャ生成に失敗 [%s]\n", VornGraphics::GetErrorString(hr));
      return false;
    }
    return TakeLevelSize();
  }

  // Size and format of the created level 0 (the device may round the size up).
  bool TakeLevelSize() {
    D3DSURFACE_DESC desc{};
    // Needs a non-null texture_; Fit and CreateOnce call this only after D3DXCreateTexture has
    // succeeded.
    if (FAILED(t->texture_->GetLevelDesc(0, &desc))) {
      VornApp::Log("エラー : テクスチャ生成に失敗 [%s]\n",
                   VornGraphics::GetErrorString(D3DERR_INVALIDCALL));
      return false;
    }
    t->width_ = static_cast<int32_t>(desc.Width);
    t->height_ = static_cast<int32_t>(desc.Height);
    t->format_ = desc.Format;
    return true;
  }

  // Call only after Fit or CreateOnce has succeeded, since CreateBackup reads the width, height
  // and format they recorded.
  bool Backup() {
    if (t->CreateBackup()) return true;
    VornApp::Log("エラー : バックアップ用テクスチャの生成に失敗\n");
    return false;
  }

  void MarkRenderTarget() { t->renderTarget_ = 1; }

  // Records the picture's own size, which can differ from the texture's after halving or rounding
  // up. It must be set before LoadFromSurface, which limits its source rectangle by it. The
  // inverses are 0 for a zero side to avoid dividing by zero; a width of 640 gives 0.0015625.
  void SetImageSize(int32_t width, int32_t height) {
    t->imageWidth_ = width;
    t->imageHeight_ = height;
    t->invWidth_ = width != 0 ? 1.0f / static_cast<float>(width) : 0.0f;
    t->invHeight_ = height != 0 ? 1.0f / static_cast<float>(height) : 0.0f;
  }

  // Last step of a successful creation. Until valid_ is set, Lock refuses the texture and
  // OnResetDevice does not rebuild it.
  void Complete(VornProgressCallback callback) {
    t->valid_ = 1;
    const int32_t bytes =
        static_cast<int32_t>(VornGraphics::GetFormatBytes(t->format_)) * t->width_ * t->height_;
    VornGraphics::AddVideoMemoryUse(bytes);
    // The exact amount added is remembered so that UncountVideoMemory takes back the same number
    // later. It covers the video texture only, whereas the size in the log line counts the backup
    // and the object as well.
    t->countedBytes_ = bytes;
    VornApp::Log("[%s] / [%dx%d] / %u KByteUse / Complete! [VRAM %.3lfMB]\n",
                 VornGraphics::GetFormatName(t->format_), t->width_, t->height_,
                 static_cast<uint32_t>((t->GetByteSize() + sizeof(VornTexture)) / 1024),
                 VornGraphics::GetVideoMemoryUse() / kMB);
    Progress(callback);
  }

  // Steps 3-11 of a creation from a decoded picture: fit, convert through a temporary surface,
  // back up, upload.
  void FromImage(VornImage* image, uint32_t alpha, VornProgressCallback callback) {
    int32_t w = 0, h = 0;
    image->GetSize(&w, &h);
    VornApp::Log("(%d x %d) / ", w, h);
    Progress(callback);
    const D3DFORMAT format = PictureFormat(alpha);
    SetImageSize(w, h);
    // On failure the texture simply stays invalid; the image still belongs to the creator, which
    // releases it in either case.
    if (!Fit(w, h, format, callback)) return;

    // The temporary surface has the full picture size but the format the texture really got,
    // because LoadFromSurface refuses a surface of another format. The device needs no check here:
    // Fit cannot succeed without one.
    IDirect3DSurface8* surface = nullptr;
    const HRESULT hr = VornGraphics::GetDevice()->CreateImageSurface(
        static_cast<UINT>(w), static_cast<UINT>(h), t->format_, &surface);
    if (FAILED(hr)) {
      VornApp::Log("エラー : テンポラリサーフェイスの生成に失敗 [%s]\n",
                   VornGraphics::GetErrorString(hr));
      return;
    }
    Progress(callback);
    FromSurface(surface, image, callback);
    surface->Release();
  }

  // With an image, its pixels are first written into the surface; a null image means that the
  // surface already holds the picture, as in the file creator. The surface remains the caller's to
  // release on every path.
  void FromSurface(IDirect3DSurface8* surface, VornImage* image, VornProgressCallback callback) {
    if (image) {
      D3DLOCKED_RECT locked{};
      if (FAILED(surface->LockRect(&locked, nullptr, 0))) {
        VornApp::Log("エラー : サーフェイスのロックに失敗\n");
        return;
      }
      Progress(callback);
      const uint32_t written =
          image->WriteToSurface(locked.pBits, locked.Pitch, t->format_, callback);
      // Unlocked before the result is tested, so the failure path leaves no lock behind and
      // LoadFromSurface can lock the surface again.
      surface->UnlockRect();
      if (!written) {
        VornApp::Log("エラー : サーフェイスへのデータ展開に失敗\n");
        return;
      }
      Progress(callback);
    }
    if (!Backup()) return;
    Progress(callback);
    if (const char* error = t->LoadFromSurface(surface)) {
      VornApp::Log("エラー : %s\n", error);
      return;
    }
    Complete(callback);
  }
};

namespace {

// The log line is left open on purpose: the creator adds the name or size, and Complete or an
// error message ends it. The constructor has already linked the object, so a texture whose
// creation fails later is also in the list and is released by Finalize.
VornTexture* NewTexture() {
  VornTexture* texture = new (std::nothrow) VornTexture;
  if (texture) VornApp::Log("○ CreateTexture / ID [0x%08X] / ", Id(texture));
  return texture;
}

}  // namespace

// ---- Module.

VornObjectList& VornTexture::List() { return textureList; }

uint32_t VornTexture::Initialize() {
  textureList.Init();
  // The blend passes need the device's size: it exists now.
  VornEffect::Initialize();
  return 1;
}

void VornTexture::Finalize() {
  VornApp::Log("\n============================================== Destroy Texture\n");
  // Destroying a texture calls AddVideoMemoryUse and ForgetTexture, so the graphics module's state
  // must still be usable at this point.
  textureList.ReleaseAll();
  VornEffect::Finalize();
}

void VornTexture::OnLostDeviceAll() {
  // The cast relies on the list holding nothing but VornTexture objects, which the constructor
  // links in.
  for (VornObject* o = textureList.GetTop(); o; o = o->GetNext())
    static_cast<VornTexture*>(o)->OnLostDevice();
}

void VornTexture::OnResetDeviceAll() {
  for (VornObject* o = textureList.GetTop(); o; o = o->GetNext())
    static_cast<VornTexture*>(o)->OnResetDevice();
}

// ---- Object.

VornTexture::VornTexture() { textureList.InsertTop(this); }

VornTexture::~VornTexture() {
  if (locked_ && backup_) backup_->UnlockRect(0);
  Drop(texture_);
  Drop(backup_);
  // Taken back before the log line, so the printed total no longer includes this texture.
  UncountVideoMemory();
  VornApp::Log("● ReleaseTexture / ID [0x%08X] / [VRAM %.3lfMB]\n", Id(this),
               VornGraphics::GetVideoMemoryUse() / kMB);
  VornGraphics::ForgetTexture(this);
}

void VornTexture::UncountVideoMemory() {
  if (countedBytes_ != 0) VornGraphics::AddVideoMemoryUse(-countedBytes_);
  // Zeroing makes a second call harmless: after a failed reset the destructor calls this again and
  // subtracts nothing.
  countedBytes_ = 0;
}

// Direct3D 8 cannot reset a device while default-pool resources exist, so the video texture has to
// go. The backup, valid_ and the counted bytes stay, because the texture is expected back at the
// same size.
void VornTexture::OnLostDevice() { Drop(texture_); }

void VornTexture::OnResetDevice() {
  // Skips textures that were never completed and those that still have their video texture, so a
  // repeated call does not create a second one over the first.
  if (!valid_ || texture_) return;
  IDirect3DDevice8* device = VornGraphics::GetDevice();
  const DWORD usage = renderTarget_ ? D3DUSAGE_RENDERTARGET : 0;
  const HRESULT hr =
      device ? D3DXCreateTexture(device, static_cast<UINT>(width_), static_cast<UINT>(height_), 1,
                                 usage, format_, D3DPOOL_DEFAULT, &texture_)
             : D3DERR_INVALIDCALL;
  // A texture that cannot be rebuilt becomes invalid for good, since later resets skip it. Its
  // video memory is uncounted now rather than at destruction; the backup is kept until the
  // destructor.
  if (FAILED(hr)) {
    Drop(texture_);
    valid_ = 0;
    renderTarget_ = 0;
    UncountVideoMemory();
    VornApp::Log("テクスチャの復帰に失敗 [%s]\n", VornGraphics::GetErrorString(hr));
    return;
  }
  // A render target's picture was drawn on the device and is not in the backup, so it comes back
  // with undefined contents and has to be drawn again.
  if (!renderTarget_) Update();
}

uint32_t VornTexture::CreateBackup() {
  // An existing backup is released first, so its contents are lost even when the new one cannot be
  // created.
  Drop(backup_);
  IDirect3DDevice8* device = VornGraphics::GetDevice();
  if (!device || width_ <= 0 || height_ <= 0) return 0;
  if (FAILED(D3DXCreateTexture(device, static_cast<UINT>(width_), static_cast<UINT>(height_), 1, 0,
                               format_, D3DPOOL_SYSTEMMEM, &backup_))) {
    backup_ = nullptr;
    return 0;
  }
  return 1;
}

// The source is read over the picture's size, but never beyond the surface itself, and only
// when it holds pixels of the texture's format (the copy does not convert).
const char* VornTexture::LoadFromSurface(IDirect3DSurface8* surface) {
  const char* error = nullptr;
  D3DLOCKED_RECT to{}, from{};
  D3DSURFACE_DESC desc{};
  if (!backup_) {
    error = "テクスチャが不正です";
  } else if (!surface || FAILED(surface->GetDesc(&desc))) {
    error = "サーフェイスが不正です";
  } else if (FAILED(backup_->LockRect(0, &to, nullptr, 0))) {
    error = "テクスチャサーフェイスのロックに失敗";
  } else {
    if (FAILED(surface->LockRect(&from, nullptr, D3DLOCK_READONLY))) {
      error = "サーフェイスのロックに失敗";
    } else {
      // The destination is the whole texture and the source only the picture. A 640 x 480 picture
      // in a texture fitted down to 320 x 240 therefore fills all of it, and texture coordinates
      // from 0 to 1 span the picture.
      VornPixelBuffer dest{to.pBits, to.Pitch, width_, height_};
      VornPixelBuffer source{from.pBits, from.Pitch,
                             std::min(imageWidth_, static_cast<int32_t>(desc.Width)),
                             std::min(imageHeight_, static_cast<int32_t>(desc.Height))};
      if (desc.Format != format_ || !VornGraphics::CopyPixelRect(&dest, &source, format_, nullptr))
        error = "サーフェイスの転送に失敗";
      surface->UnlockRect();
    }
    backup_->UnlockRect(0);
  }
  // Comes after both locks are released, because the backup must not be locked while it is
  // uploaded. It is reached on the error paths too.
  Update();
  return error;
}

int32_t VornTexture::GetWidth() { return width_; }
int32_t VornTexture::GetHeight() { return height_; }
int32_t VornTexture::GetImageWidth() { return imageWidth_; }
int32_t VornTexture::GetImageHeight() { return imageHeight_; }
float VornTexture::GetInvWidth() { return invWidth_; }
float VornTexture::GetInvHeight() { return invHeight_; }
D3DFORMAT VornTexture::GetFormat() { return format_; }
IDirect3DTexture8* VornTexture::GetTexture() { return texture_; }
uint32_t VornTexture::IsValid() { return valid_; }

uint32_t VornTexture::SetRenderTarget() {
  // A lost render target fails here as well, since texture_ is null until the reset rebuilds it.
  if (!renderTarget_ || !texture_) return 0;
  IDirect3DSurface8* level = nullptr;
  HRESULT hr = texture_->GetSurfaceLevel(0, &level);
  if (SUCCEEDED(hr)) {
    hr = VornGraphics::GetDevice()->SetRenderTarget(level, nullptr);
    // GetSurfaceLevel added a reference and the device holds its own to the current target, so
    // ours is given back whether or not the call succeeded.
    level->Release();
  }
  if (FAILED(hr)) {
    VornApp::Log("  エラー : レンダリングターゲットに設定できませんでした [%s]\n",
                 VornGraphics::GetErrorString(hr));
    return 0;
  }
  return 1;
}

uint32_t VornTexture::Lock(void** bits, int32_t* pitch) {
  // The outputs are cleared first so that every failure path leaves a null pointer and a zero
  // pitch. Either pointer may be null.
  if (bits) *bits = nullptr;
  if (pitch) *pitch = 0;
  // Only the backup is needed, so locking does not depend on the video texture being present. What
  // is written shows on screen only after Unlock and Update.
  if (!valid_ || !backup_) return 0;
  D3DLOCKED_RECT locked{};
  locked_ = SUCCEEDED(backup_->LockRect(0, &locked, nullptr, 0)) ? 1 : 0;
  if (locked_) {
    if (bits) *bits = locked.pBits;
    if (pitch) *pitch = locked.Pitch;
  }
  return locked_;
}

void VornTexture::Unlock() {
  if (locked_ && backup_) backup_->UnlockRect(0);
}

void VornTexture::Update() {
  // While the device is lost this does nothing; OnResetDevice uploads the backup once the video
  // texture exists again.
  if (!texture_ || !backup_) return;
  // UpdateTexture copies only regions marked dirty since the last upload. Marking everything
  // forces a full copy, which a freshly rebuilt video texture needs even though the backup has not
  // changed.
  backup_->AddDirtyRect(nullptr);
  texture_->AddDirtyRect(nullptr);
  const HRESULT hr = VornGraphics::GetDevice()->UpdateTexture(backup_, texture_);
  if (FAILED(hr)) VornApp::Log("テクスチャの更新に失敗 [%s]\n", VornGraphics::GetErrorString(hr));
}

uint32_t VornTexture::GetByteSize() {
  // Formats not listed below count as one byte a pixel. A 256 x 256 R5G6B5 texture gives 65,536 x
  // 2 copies x 2 bytes = 262,144.
  uint32_t bytes = 1;
  switch (format_) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: bytes = 4; break;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4: bytes = 2; break;
    default: break;
  }
  return static_cast<uint32_t>(width_) * static_cast<uint32_t>(height_) * 2 * bytes;
}

// ---- Creators.

VornTexture* CreateTexture(const char* archive, const char* entry, uint32_t alpha,
                           VornProgressCallback callback) {
  VornTexture* texture = NewTexture();
  if (!texture) return nullptr;
  VornApp::Log("\"%s\" ( \"%s\" ) / ", entry ? entry : "", archive ? archive : "");
  // The image is owned here and released once FromImage returns, whether or not the texture was
  // completed. A null result skips the build and leaves the texture invalid.
  if (VornImage* image = vorn_image::LoadForCreator(
          "エラー : %s\n", [&](VornImage* i) { return i->LoadZag(archive, entry, callback); })) {
    VornTextureBuilder{texture}.FromImage(image, alpha, callback);
    image->Release();
  }
  return texture;
}

VornTexture* CreateTextureFromPlugin(const char* folder, const char* fileName, uint32_t alpha,
                                     VornProgressCallback callback) {
  VornTexture* texture = NewTexture();
  if (!texture) return nullptr;
  VornApp::Log("%s / ", fileName ? fileName : "");
  if (VornImage* image = vorn_image::LoadForCreator("エラー : %s\n", [&](VornImage* i) {
        const char* where = folder ? folder : VornApp::GetExeDirectory();
        return i->LoadSusie(fileName, where, callback);
      })) {
    VornTextureBuilder{texture}.FromImage(image, alpha, callback);
    image->Release();
  }
  return texture;
}

VornTexture* CreateTexture(const char* fileName, uint32_t colourKey, uint32_t alpha,
                           VornProgressCallback callback) {
  VornTexture* texture = NewTexture();
  if (!texture) return nullptr;
  VornApp::Log("%s / ", fileName ? fileName : "");
  IDirect3DDevice8* device = VornGraphics::GetDevice();
  const D3DFORMAT format = PictureFormat(alpha);
  IDirect3DSurface8* surface = nullptr;
  int32_t w = 0, h = 0;
  using vorn_image::PictureFile;
  // The surface can be created only once the file's size is known, so the loader asks for it
  // through the lambda, which also hands w and h back to this function. The filter keeps the
  // picture unscaled and dithers it when colours are reduced. Without a device the file is not
  // opened.
  const PictureFile result =
      !device ? PictureFile::kNotFound
              : vorn_image::LoadPictureFile(
                    fileName, D3DX_FILTER_NONE | D3DX_FILTER_DITHER, colourKey,
                    [&](UINT width, UINT height) -> IDirect3DSurface8* {
                      w = static_cast<int32_t>(width), h = static_cast<int32_t>(height);
                      VornApp::Log("(%d x %d) / ", w, h);
                      Progress(callback);
                      if (FAILED(device->CreateImageSurface(width, height, format, &surface)))
                        surface = nullptr;
                      return surface;
                    });
  switch (result) {
    case PictureFile::kNotFound: VornApp::Log("エラー : ファイルが見つかりません\n"); break;
    case PictureFile::kNoSurface:
      VornApp::Log("エラー : テンポラリサーフェイスの生成に失敗\n");
      break;
    case PictureFile::kNotLoaded: VornApp::Log("エラー : ファイル読み込みに失敗\n"); break;
    case PictureFile::kLoaded: {
      Progress(callback);
      VornTextureBuilder build{texture};
      build.SetImageSize(w, h);
      // The image argument is null because the loader has already filled the surface. The surface
      // was made in the requested format, so LoadFromSurface reports an error if the device gave
      // the texture another one.
      if (build.Fit(w, h, format, callback)) build.FromSurface(surface, nullptr, callback);
      break;
    }
  }
  // Released only now because FromSurface copies its pixels into the backup. This covers every
  // result, including a surface that was created but could not be filled.
  if (surface) surface->Release();
  return texture;
}

VornTexture* CreateTexture(int32_t width, int32_t height, uint32_t alpha,
                           VornProgressCallback callback) {
  VornTexture* texture = NewTexture();
  if (!texture) return nullptr;
  VornApp::Log("(%d x %d) / ", width, height);
  VornTextureBuilder build{texture};
  build.SetImageSize(width, height);
  // Nothing is uploaded: both textures hold undefined pixels until the caller fills the backup and
  // calls Update.
  if (build.Fit(width, height, PictureFormat(alpha), callback) && build.Backup())
    build.Complete(callback);
  return texture;
}

VornTexture* CreateTexture(int32_t width, int32_t height, VornProgressCallback callback) {
  VornTexture* texture = NewTexture();
  if (!texture) return nullptr;
  VornApp::Log("(%d x %d) / ", width, height);
  VornTextureBuilder build{texture};
  build.SetImageSize(width, height);
  if (build.CreateOnce(width, height, 0, VornGraphics::GetBackBufferFormat()) && build.Backup())
    build.Complete(callback);
  return texture;
}

VornTexture* CreateRenderTargetTexture(int32_t width, int32_t height, uint32_t fullColour,
                                       VornProgressCallback callback) {
  VornTexture* texture = NewTexture();
  if (!texture) return nullptr;
  VornApp::Log("RenderTarget (%d x %d) / ", width, height);
  VornTextureBuilder build{texture};
  build.SetImageSize(width, height);
  const D3DFORMAT format = fullColour ? D3DFMT_A8R8G8B8 : VornGraphics::GetBackBufferFormat();
  if (build.CreateOnce(width, height, D3DUSAGE_RENDERTARGET, format) && build.Backup()) {
    // Marked only when both textures exist, so a failed creation does not report itself as a
    // render target. The mark also makes OnResetDevice recreate the texture with render-target
    // usage.
    build.MarkRenderTarget();
    build.Complete(callback);
  }
  return texture;
}
