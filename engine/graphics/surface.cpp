// The surface module: its list, the creators, locking, clipped copies, device loss and release.
#include "engine/graphics/surface.h"

#include <new>

#include "engine/core/app.h"
#include "engine/core/call_record.h"
#include "engine/graphics/copy_clip.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/image.h"
#include "platform/d3dx8.h"

namespace {

// The constructor puts new surfaces at the top, so walks meet the newest first. The device-loss
// passes reach surfaces through this list.
VornObjectList surfaceList;

constexpr double kMB = 1048576.0;

void Progress(VornProgressCallback callback) {
  if (callback) callback(0);
}

// Keeps the low 32 bits of the address, enough to match the create and release lines of the log;
// on a 64-bit build two objects could share a value.
uint32_t Id(const void* object) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object));
}

// Starts the log line that the creators and the builder then continue piece by piece. Null means
// that the object itself could not be allocated; later failures leave an object whose valid_ is
// still 0.
VornSurface* NewSurface() {
  VornSurface* surface = new (std::nothrow) VornSurface;
  if (surface) VornApp::Log("○ CreateSurface / ID [0x%08X] / ", Id(surface));
  return surface;
}

void Drop(IDirect3DSurface8* surface) {
  if (surface) surface->Release();
}

}  // namespace

// The steps the creators share; each logs its own failure.
struct VornSurfaceBuilder {
  // Borrowed: the builder neither owns nor releases the surface, so a temporary one can be made
  // for a single call.
  VornSurface* s;

  // Makes the image surface and records its size and format, but leaves valid_ alone: the caller
  // sets it through Complete once the surface is ready for use.
  bool Image(int32_t width, int32_t height, D3DFORMAT format) {
    IDirect3DDevice8* device = VornGraphics::GetDevice();
    if (!device || width <= 0 || height <= 0 ||
        FAILED(device->CreateImageSurface(static_cast<UINT>(width), static_cast<UINT>(height),
                                          format, &s->surface_))) {
      s->surface_ = nullptr;
      VornApp::Log("Error Can't CreateSurface\n");
      return false;
    }
    s->width_ = width;
    s->height_ = height;
    s->format_ = format;
    return true;
  }

  // Writes a decoded picture into the new image surface and completes it.
  void FromImage(VornImage* image, uint32_t kind, VornProgressCallback callback) {
    // The image decides the size, and kind decides the pixel format. Each early return leaves
    // valid_ at 0; if only the lock failed, surface_ stays set and the destructor releases it.
    int32_t w = 0, h = 0;
    image->GetSize(&w, &h);
    VornApp::Log("(%d x %d) / ", w, h);
    Progress(callback);
    if (!Image(w, h, VornSurface::FormatOfKind(kind))) return;
    Progress(callback);
    D3DLOCKED_RECT locked{};
    if (FAILED(s->surface_->LockRect(&locked, nullptr, 0))) {
      VornApp::Log("Can't lock surface\n");
      return;
    }
    image->WriteToSurface(locked.pBits, locked.Pitch, s->format_, callback);
    // Unlocked before Complete, so that a surface is not declared valid while this lock is still
    // held.
    s->surface_->UnlockRect();
    Progress(callback);
    Complete();
  }

  // The byte count logged here is the size of the VornSurface object. Image surfaces live in
  // system memory, so nothing is added to the video memory total and countedBytes_ is not touched.
  void Complete() {
    s->valid_ = 1;
    VornApp::Log("[%dx%d] / [%s] / %u ByteUse / Complete!\n", s->width_, s->height_,
                 VornGraphics::GetFormatName(s->format_),
                 static_cast<uint32_t>(sizeof(VornSurface)));
  }

  // Render targets and depth buffers: counted in video memory.
  void CompleteVideo() {
    s->valid_ = 1;
    // A 640 x 480 target at 2 bytes a pixel counts 614,400 bytes, logged as 0.586 MB if it is the
    // first.
    const int32_t bytes =
        static_cast<int32_t>(VornGraphics::GetFormatBytes(s->format_)) * s->width_ * s->height_;
    VornGraphics::AddVideoMemoryUse(bytes);
    // Remembered so that release or a failed reset takes back exactly the amount added here.
    s->countedBytes_ = bytes;
    VornApp::Log("[%dx%d] / [%s] / %u ByteUse / Complete! [VRAM %.3lfMB]\n", s->width_, s->height_,
                 VornGraphics::GetFormatName(s->format_), static_cast<uint32_t>(bytes),
                 VornGraphics::GetVideoMemoryUse() / kMB);
  }

  // Used both for the first creation and after a device reset, so it touches nothing but surface_.
  // A render target takes its format from s->format_, which must be set beforehand; a depth buffer
  // is made as D16 regardless. The TRUE makes the render target lockable.
  HRESULT CreateVideo(uint32_t depth, int32_t width, int32_t height) {
    IDirect3DDevice8* device = VornGraphics::GetDevice();
    if (!device || width <= 0 || height <= 0) return D3DERR_INVALIDCALL;
    const UINT w = static_cast<UINT>(width), h = static_cast<UINT>(height);
    return depth ? device->CreateDepthStencilSurface(w, h, D3DFMT_D16, D3DMULTISAMPLE_NONE,
                                                     &s->surface_)
                 : device->CreateRenderTarget(w, h, s->format_, D3DMULTISAMPLE_NONE, TRUE,
                                              &s->surface_);
  }

  void Video(uint32_t depth, int32_t width, int32_t height, VornProgressCallback callback) {
    VornApp::Log("(%d x %d) / ", width, height);
    // Set before CreateVideo, which reads it for render targets.
    s->format_ = depth ? D3DFMT_D16 : VornGraphics::GetBackBufferFormat();
    if (FAILED(CreateVideo(depth, width, height))) {
      // The depth_ and renderTarget_ flags are still 0 here, so the device-loss passes skip a
      // surface that was not created.
      s->surface_ = nullptr;
      VornApp::Log(depth ? "Error Can't Create DepthBuffer\n"
                         : "Error Can't Create RenderTarget\n");
      return;
    }
    Progress(callback);
    s->width_ = width;
    s->height_ = height;
    (depth ? s->depth_ : s->renderTarget_) = 1;
    CompleteVideo();
  }
};

// ---- Module.

VornObjectList& VornSurface::List() { return surfaceList; }

// Comes before the first creator, because each new surface links itself into this list.
uint32_t VornSurface::Initialize() {
  surfaceList.Init();
  return 1;
}

// Destructors that run from here still call VornGraphics and write to the log, so both must be
// usable at this point.
void VornSurface::Finalize() {
  VornApp::Log("\n============================================== Destroy Surface\n");
  surfaceList.ReleaseAll();
}

// Run before the device is reset: Direct3D 8 refuses a Reset while render targets or depth buffers
// created by the application still exist.
void VornSurface::OnLostDeviceAll() {
  for (VornObject* o = surfaceList.GetTop(); o; o = o->GetNext())
    static_cast<VornSurface*>(o)->OnLostDevice();
}

// Run after a successful reset, when the device can create surfaces again. The walk reads GetNext
// after the call, so OnResetDevice must not delete the object, even when it fails.
void VornSurface::OnResetDeviceAll() {
  for (VornObject* o = surfaceList.GetTop(); o; o = o->GetNext())
    static_cast<VornSurface*>(o)->OnResetDevice();
}

// The first three kinds ask VornGraphics at the time of the call, so the same kind can give
// another format if those settings change. An unknown kind yields D3DFMT_UNKNOWN instead of
// falling back to a usable format.
D3DFORMAT VornSurface::FormatOfKind(uint32_t kind) {
  switch (kind) {
    case kVornSurfaceBackBuffer: return VornGraphics::GetBackBufferFormat();
    case kVornSurfaceNormal: return VornGraphics::GetNormalTextureFormat();
    case kVornSurfaceAlpha: return VornGraphics::GetAlphaTextureFormat();
    case kVornSurfaceA8R8G8B8: return D3DFMT_A8R8G8B8;
    default: return D3DFMT_UNKNOWN;
  }
}

// ---- Object.

VornSurface::VornSurface() { surfaceList.InsertTop(this); }

VornSurface::~VornSurface() {
  if (locked_ && surface_) surface_->UnlockRect();
  Drop(surface_);
  surface_ = nullptr;
  // Done before the log line below, so the total printed there no longer includes this surface.
  if (countedBytes_ != 0) VornGraphics::AddVideoMemoryUse(-countedBytes_);
  countedBytes_ = 0;
  VornApp::Log("● ReleaseSurface / ID [0x%08X] / [VRAM %.3lfMB]\n", Id(this),
               VornGraphics::GetVideoMemoryUse() / kMB);
  // SetDepthBuffer registered this pointer with VornGraphics, which must not keep it once the
  // object is gone.
  VornGraphics::ForgetDepthSurface(this);
}

// Image surfaces survive a device reset and keep their pixels, so they are left alone. For the
// others, size, format, flags and countedBytes_ stay, which is what OnResetDevice rebuilds from;
// valid_ also stays 1, so surface_ can be null on a valid object until then.
void VornSurface::OnLostDevice() {
  if (!renderTarget_ && !depth_) return;
  Drop(surface_);
  surface_ = nullptr;
}

// Recreates the surface at its old size and format. The pixels are not restored, so a render
// target has to be drawn again.
void VornSurface::OnResetDevice() {
  if ((!renderTarget_ && !depth_) || surface_) return;
  if (FAILED(VornSurfaceBuilder{this}.CreateVideo(depth_, width_, height_))) {
    Drop(surface_);
    surface_ = nullptr;
    // A failed rebuild turns the object into an invalid one that later resets skip. Clearing
    // countedBytes_ after subtracting it keeps the destructor from subtracting it a second time.
    valid_ = 0;
    renderTarget_ = 0;
    depth_ = 0;
    if (countedBytes_ != 0) VornGraphics::AddVideoMemoryUse(-countedBytes_);
    countedBytes_ = 0;
  }
}

int32_t VornSurface::GetWidth() { return width_; }
int32_t VornSurface::GetHeight() { return height_; }
D3DFORMAT VornSurface::GetFormat() { return format_; }
uint32_t VornSurface::IsValid() { return valid_; }

uint32_t VornSurface::SetRenderTarget() {
  IDirect3DDevice8* device = VornGraphics::GetDevice();
  if (!renderTarget_ || !surface_ || !device) return 0;
  // In Direct3D 8 a null depth argument detaches the current depth buffer, so a caller that wants
  // both calls SetDepthBuffer after this, not before.
  const HRESULT hr = device->SetRenderTarget(surface_, nullptr);
  if (FAILED(hr)) {
    VornApp::Log("  ERROR Can't set RenderTarget [%s]\n", VornGraphics::GetErrorString(hr));
    return 0;
  }
  return 1;
}

uint32_t VornSurface::SetDepthBuffer() {
  IDirect3DDevice8* device = VornGraphics::GetDevice();
  if (!depth_ || !surface_ || !device) return 0;
  // A null colour argument keeps the current render target, so just the depth buffer changes.
  if (FAILED(device->SetRenderTarget(nullptr, surface_))) return 0;
  // Registered after the device has accepted it, so a failure leaves the earlier registration in
  // place.
  VornGraphics::SetDepthSurface(this);
  return 1;
}

uint32_t VornSurface::Lock(void** bits, int32_t* pitch) {
  // Cleared first, so a caller that ignores a 0 result finds a null pointer and a zero pitch, not
  // stale values. Either pointer may be null.
  if (bits) *bits = nullptr;
  if (pitch) *pitch = 0;
  if (!valid_ || !surface_) return 0;
  D3DLOCKED_RECT locked{};
  locked_ = SUCCEEDED(surface_->LockRect(&locked, nullptr, 0)) ? 1 : 0;
  if (locked_) {
    if (bits) *bits = locked.pBits;
    if (pitch) *pitch = locked.Pitch;
  }
  return locked_;
}

void VornSurface::Unlock() {
  if (locked_ && surface_) surface_->UnlockRect();
}

// Copies the rectangle from this surface to x, y on whatever render target is current. The right
// and bottom edges are exclusive. A recorded call is noted before the checks, so it appears even
// if nothing is copied.
void VornSurface::Blit(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right,
                       int32_t bottom) {
  if (vorn_record::On())
    vorn_record::Note({"VornSurface::Blit", this, {x, y, left, top, right, bottom}, {}});
  IDirect3DDevice8* device = VornGraphics::GetDevice();
  if (!valid_ || !device) return;
  IDirect3DSurface8* target = nullptr;
  if (FAILED(device->GetRenderTarget(&target))) return;
  vorn_copy::CopySurfaceRect(surface_, target, x, y, left, top, right, bottom);
  // GetRenderTarget adds a reference, which has to be given back on each call or the target could
  // not be freed before a device reset.
  Drop(target);
}

// Tells whether Blit with the same arguments would copy the full rectangle without clipping, with
// the back buffer as the current target. It copies nothing itself.
bool VornSurface::BlitsWhole(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right,
                             int32_t bottom, int32_t* targetWidth, int32_t* targetHeight) {
  IDirect3DDevice8* device = VornGraphics::GetDevice();
  if (!valid_ || !surface_ || locked_ || !device) return false;
  // Only the back buffer, whose lock the engine keeps track of, is answered for: a locked
  // target refuses copies.
  if (VornGraphics::IsBackBufferLocked()) return false;
  IDirect3DSurface8* target = nullptr;
  if (FAILED(device->GetRenderTarget(&target))) return false;
  IDirect3DSurface8* back = nullptr;
  // Compares interface pointers while both references are held; the result is kept in onBack
  // because back is dropped next.
  const bool onBack = VornGraphics::GetBackBuffer(&back) && back == target;
  Drop(back);
  D3DSURFACE_DESC from{}, to{};
  const bool described =
      onBack && SUCCEEDED(surface_->GetDesc(&from)) && SUCCEEDED(target->GetDesc(&to));
  Drop(target);
  if (!described || from.Format != to.Format) return false;
  // The target's size is reported as soon as the formats match, so it is filled in even when the
  // rectangle then proves not to fit. On the earlier returns both outputs are left untouched.
  if (targetWidth) *targetWidth = static_cast<int32_t>(to.Width);
  if (targetHeight) *targetHeight = static_cast<int32_t>(to.Height);
  // An empty rectangle has nothing to clip, wherever it lies.
  if (right <= left || bottom <= top) return true;
  // Taken in 64 bits so that extreme coordinates cannot wrap. With a source 100 pixels wide and a
  // 640-pixel target, x = 540 ends at 640 and fits, while x = 541 ends at 641 and does not.
  const int64_t w = int64_t{right} - left, h = int64_t{bottom} - top;
  return left >= 0 && top >= 0 && right <= static_cast<int64_t>(from.Width) &&
         bottom <= static_cast<int64_t>(from.Height) && x >= 0 && y >= 0 &&
         x + w <= static_cast<int64_t>(to.Width) && y + h <= static_cast<int64_t>(to.Height);
}

// The reverse of Blit: the rectangle is measured on the current render target, and x, y is the
// place on this surface.
void VornSurface::CopyFromTarget(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right,
                                 int32_t bottom) {
  IDirect3DDevice8* device = VornGraphics::GetDevice();
  if (!valid_ || !device) return;
  IDirect3DSurface8* target = nullptr;
  if (FAILED(device->GetRenderTarget(&target))) return;
  vorn_copy::CopySurfaceRect(target, surface_, x, y, left, top, right, bottom);
  Drop(target);
}

// Reads the back buffer even while another render target is set, which is where it differs from
// CopyFromTarget.
void VornSurface::CopyFromBackBuffer(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right,
                                     int32_t bottom) {
  if (!valid_) return;
  IDirect3DSurface8* back = nullptr;
  if (!VornGraphics::GetBackBuffer(&back)) return;
  vorn_copy::CopySurfaceRect(back, surface_, x, y, left, top, right, bottom);
  Drop(back);
}

// ---- Creators.

VornSurface* CreateSurface(const char* archive, const char* entry, uint32_t kind,
                           VornProgressCallback callback) {
  // The object is returned even if the picture could not be loaded, so callers check IsValid as
  // well as null.
  VornSurface* surface = NewSurface();
  if (!surface) return nullptr;
  VornApp::Log("\"%s\" ( \"%s\" ) / ", entry ? entry : "", archive ? archive : "");
  if (VornImage* image = vorn_image::LoadForCreator(
          "Error %s\n", [&](VornImage* i) { return i->LoadZag(archive, entry, callback); })) {
    VornSurfaceBuilder{surface}.FromImage(image, kind, callback);
    // The pixels have been copied into the surface by now, so the decoded image is no longer
    // needed.
    image->Release();
  }
  return surface;
}

VornSurface* CreateSurfaceFromPlugin(const char* folder, const char* fileName, uint32_t kind,
                                     VornProgressCallback callback) {
  VornSurface* surface = NewSurface();
  if (!surface) return nullptr;
  VornApp::Log("%s / ", fileName ? fileName : "");
  if (VornImage* image = vorn_image::LoadForCreator("Error %s\n", [&](VornImage* i) {
        // A null folder becomes the program's own directory here; passed on as null, LoadSusie
        // would search the current directory instead.
        const char* where = folder ? folder : VornApp::GetExeDirectory();
        return i->LoadSusie(fileName, where, callback);
      })) {
    VornSurfaceBuilder{surface}.FromImage(image, kind, callback);
    image->Release();
  }
  return surface;
}

VornSurface* CreateSurface(const char* fileName, uint32_t kind, uint32_t colourKey,
                           VornProgressCallback callback) {
  VornSurface* surface = NewSurface();
  if (!surface) return nullptr;
  VornApp::Log("%s / ", fileName ? fileName : "");
  VornSurfaceBuilder build{surface};
  using vorn_image::PictureFile;
  // The lambda is handed the picture's size and creates the surface to match, so the surface
  // cannot be made before the file's dimensions are known.
  const PictureFile result = vorn_image::LoadPictureFile(
      fileName, D3DX_FILTER_NONE, colourKey, [&](UINT width, UINT height) -> IDirect3DSurface8* {
        Progress(callback);
        if (!build.Image(static_cast<int32_t>(width), static_cast<int32_t>(height),
                         VornSurface::FormatOfKind(kind)))
          return nullptr;  // logged by Image
        Progress(callback);
        return surface->GetSurface();
      });
  switch (result) {
    case PictureFile::kNotFound: VornApp::Log("Error Can't FoundFile\n"); break;
    // Image has already logged this failure and ended the log line.
    case PictureFile::kNoSurface: break;
    case PictureFile::kNotLoaded: VornApp::Log("Error Not LoadFile\n"); break;
    case PictureFile::kLoaded:
      Progress(callback);
      build.Complete();
      break;
  }
  return surface;
}

// Makes a blank surface. Nothing here writes its pixels, so their content must not be relied on
// until the caller has filled them.
VornSurface* CreateSurface(int32_t width, int32_t height, uint32_t kind,
                           VornProgressCallback callback) {
  VornSurface* surface = NewSurface();
  if (!surface) return nullptr;
  VornApp::Log("(%d x %d) / ", width, height);
  VornSurfaceBuilder build{surface};
  if (build.Image(width, height, VornSurface::FormatOfKind(kind))) {
    Progress(callback);
    build.Complete();
  }
  return surface;
}

// The format is fixed at D16, so unlike the image creators it takes no kind. The result takes
// effect when SetDepthBuffer is called on it.
VornSurface* CreateDepthBuffer(int32_t width, int32_t height, VornProgressCallback callback) {
  VornSurface* surface = NewSurface();
  if (surface) VornSurfaceBuilder{surface}.Video(1, width, height, callback);
  return surface;
}

// Uses the back buffer's format at the time of creation, which is also the format a rebuild after
// device loss will use.
VornSurface* CreateRenderTarget(int32_t width, int32_t height, VornProgressCallback callback) {
  VornSurface* surface = NewSurface();
  if (surface) VornSurfaceBuilder{surface}.Video(0, width, height, callback);
  return surface;
}
