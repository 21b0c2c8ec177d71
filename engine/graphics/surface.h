// VornSurface: a Direct3D surface of one of three kinds. Image surfaces (lockable, in system
// memory, kept across device loss) hold pictures copied unscaled onto the render target with
// Blit; render targets and depth buffers live in video memory and are recreated (without their
// contents) after a device reset.
//
// Every creator links the new surface at the head of the module's list and returns it; a
// failed creation is logged and leaves the surface invalid (Blit, Lock and the copies do nothing
// on it). Only when the object itself cannot be allocated does a creator return null.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/core/object.h"
#include "engine/core/system.h"
#include "platform/d3d8.h"

// Format kinds of the image creators.
enum : uint32_t {
  kVornSurfaceBackBuffer = 1,
  kVornSurfaceNormal = 2,
  kVornSurfaceAlpha = 3,
  kVornSurfaceA8R8G8B8 = 4,
};

class VornSurface : public VornObject {
 public:
  // Module start and stop (with the graphics device). Finalize releases every listed surface
  // once.
  static uint32_t Initialize();
  static void Finalize();
  static VornObjectList& List();
  static void OnLostDeviceAll();
  static void OnResetDeviceAll();
  // The D3DFORMAT of a format kind; D3DFMT_UNKNOWN for other values.
  static D3DFORMAT FormatOfKind(uint32_t kind);

  // An empty, invalid surface linked at the head of the list. The creators build on it.
  VornSurface();
  // ReleaseSurface: drops the Direct3D surface, takes back counted video memory and unlinks.
  ~VornSurface() override;

  virtual void OnLostDevice();
  virtual void OnResetDevice();
  virtual int32_t GetWidth();
  virtual int32_t GetHeight();
  virtual D3DFORMAT GetFormat();
  // Render targets: becomes the render target, without a depth buffer. 1 on success.
  virtual uint32_t SetRenderTarget();
  // Depth buffers: becomes the depth buffer of the current render target and is recorded for
  // device recovery. 1 on success.
  virtual uint32_t SetDepthBuffer();
  // Locks the whole surface: 1 with bits and pitch; 0 and a null pointer when invalid or when
  // the lock fails.
  virtual uint32_t Lock(void** bits, int32_t* pitch);
  virtual void Unlock();
  // Copies the rectangle (left, top, right, bottom) of this surface to (x, y) of the current
  // render target, unscaled; clipped against both surfaces, an empty result copies nothing.
  virtual void Blit(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom);
  // True when Blit with these arguments copies the whole rectangle, unclipped, onto the current
  // render target (both valid and of one format, neither locked), so that it overwrites every
  // pixel of (x, y, x + right - left, y + bottom - top). An empty rectangle is copied whole.
  // The render target's size is given back through the pointers that are not null.
  bool BlitsWhole(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom,
                  int32_t* targetWidth, int32_t* targetHeight);
  // The rectangle of the render target / back buffer to (x, y) of this surface, clipped.
  virtual void CopyFromTarget(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right,
                              int32_t bottom);
  virtual void CopyFromBackBuffer(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right,
                                  int32_t bottom);
  virtual uint32_t IsValid();

  uint32_t IsRenderTarget() const { return renderTarget_; }
  uint32_t IsDepthBuffer() const { return depth_; }
  // The Direct3D surface (null when invalid or while a render target or depth buffer is lost).
  IDirect3DSurface8* GetSurface() const { return surface_; }

 private:
  friend struct VornSurfaceBuilder;

  uint32_t renderTarget_ = 0;
  uint32_t depth_ = 0;
  uint32_t locked_ = 0;
  uint32_t valid_ = 0;
  IDirect3DSurface8* surface_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
  D3DFORMAT format_ = D3DFMT_UNKNOWN;
  // Bytes this surface added to the video-memory use and has not yet taken back.
  int32_t countedBytes_ = 0;
};

// Creators (all log as "CreateSurface"). Each returns the surface, valid or not; null only when
// the object cannot be allocated.
// An entry of a ZAG archive in the format of the kind (the game passes 1, the back-buffer
// format, so that Blit can copy it to the back buffer).
VornSurface* CreateSurface(const char* archive, const char* entry, uint32_t kind,
                           VornProgressCallback callback);
// An image file (BMP, PNG, JPEG) with an optional ARGB colour key (0: none).
VornSurface* CreateSurface(const char* fileName, uint32_t kind, uint32_t colourKey,
                           VornProgressCallback callback);
// A picture decoded by the image plug-ins of the folder (null: the executable's).
VornSurface* CreateSurfaceFromPlugin(const char* folder, const char* fileName, uint32_t kind,
                                     VornProgressCallback callback);
// An empty image surface.
VornSurface* CreateSurface(int32_t width, int32_t height, uint32_t kind,
                           VornProgressCallback callback);
// A D16 depth buffer.
VornSurface* CreateDepthBuffer(int32_t width, int32_t height, VornProgressCallback callback);
// A lockable render target of the back-buffer format.
VornSurface* CreateRenderTarget(int32_t width, int32_t height, VornProgressCallback callback);
