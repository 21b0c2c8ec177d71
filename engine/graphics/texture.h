// VornTexture: the engine's picture resource. A default-pool Direct3D texture (the video
// texture) paired with a system-memory copy of the same size and format (the backup). Pictures
// are written into the backup and uploaded with Update; at device loss the video texture is
// dropped and rebuilt from the backup, so programs never reload their images.
//
// Every creator links the new texture at the head of the module's list and returns it; a
// creation that fails is logged and leaves the texture invalid (drawing, locking and filling it
// do nothing). Only when the object itself cannot be allocated does a creator return null.
//
// Main thread only. Files: texture.cpp (module, creators, lifecycle), texture_draw.cpp (quads),
// texture_pixels.cpp (fill, copies, saving).
#pragma once

#include <cstdint>

#include "engine/core/object.h"
#include "engine/core/system.h"
#include "engine/graphics/float_rect.h"
#include "engine/graphics/graphics.h"
#include "platform/d3d8.h"

class VornSurface;

// A pre-transformed, lit, textured vertex (D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1).
struct VornTextureVertex {
  float x, y, z, rhw;
  uint32_t diffuse;  // ARGB
  float u, v;
};
static_assert(sizeof(VornTextureVertex) == 28, "VornTextureVertex is 28 bytes");

class VornTexture : public VornObject {
 public:
  static constexpr uint32_t kFvf = 0x144;

  // Module start and stop (with the graphics device). Finalize releases every listed texture
  // once.
  static uint32_t Initialize();
  static void Finalize();
  static VornObjectList& List();
  // Device loss: every texture from the head of the list drops / rebuilds its video texture.
  static void OnLostDeviceAll();
  static void OnResetDeviceAll();

  // Texel offset (moves each source edge inward, 0 until the device's defaults set 0.5) and
  // screen offset (added to every destination coordinate, -0.5) of 2D drawing.
  static void SetTexelOffset(float offset);
  static void SetScreenOffset(float offset);
  static float GetTexelOffset();
  static float GetScreenOffset();
  // Both offsets back to program start.
  static void ResetOffsets();

  // An empty, invalid texture linked at the head of the list. The creators build on it.
  VornTexture();
  // ReleaseTexture: drops both textures, takes back the counted video memory, unbinds itself
  // from the state cache and unlinks.
  ~VornTexture() override;

  virtual void OnLostDevice();
  virtual void OnResetDevice();
  // (Re)creates the system-memory backup of the texture's size and format: 1, or 0 (no backup).
  virtual uint32_t CreateBackup();
  // Copies the picture of the surface (image size) into the backup, stretched over the whole
  // texture, then updates. Null, or an error text.
  virtual const char* LoadFromSurface(IDirect3DSurface8* surface);

  virtual int32_t GetWidth();
  virtual int32_t GetHeight();
  virtual int32_t GetImageWidth();
  virtual int32_t GetImageHeight();
  virtual float GetInvWidth();
  virtual float GetInvHeight();
  virtual D3DFORMAT GetFormat();
  // The video texture (null while the device is lost or when invalid).
  virtual IDirect3DTexture8* GetTexture();
  // Render-target textures: level 0 becomes the render target (no depth buffer). 1 on success.
  virtual uint32_t SetRenderTarget();

  // Locks the whole backup: 1 with bits and pitch. An invalid texture (or a failed lock) gives
  // 0 and a null pointer.
  virtual uint32_t Lock(void** bits, int32_t* pitch);
  virtual void Unlock();
  // Uploads the backup into the video texture.
  virtual void Update();

  // Pixel copies, each clipped against both rectangles; an empty result copies nothing.
  // CopyToTarget: the source rectangle of the video texture to (x, y) of the render target.
  virtual void CopyToTarget(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right,
                            int32_t bottom);
  // The rectangle of the render target / back buffer to (x, y) of the video texture.
  virtual void CopyFromTarget(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right,
                              int32_t bottom);
  virtual void CopyFromBackBuffer(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right,
                                  int32_t bottom);
  // The rectangle of the surface (same format) into the backup at (x, y), then Update.
  virtual void CopyFromSurface(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right,
                               int32_t bottom, VornSurface* surface);

  // One quad of the source rectangle (picture pixels) into the destination (screen pixels).
  // z is in units of 1/65,536; colour modulates the picture; blend is a VornBlendType.
  virtual void DrawF(const VornRectF& dest, float z, const VornRectF& source, uint32_t colour,
                     VornBlendType blend);
  virtual void Draw(const RECT* dest, float z, const RECT* source, uint32_t colour,
                    VornBlendType blend);
  // The same quad turned about the destination's centre by an engine angle.
  virtual void DrawRotateF(const VornRectF& dest, float z, const VornRectF& source, uint32_t angle,
                           uint32_t colour, VornBlendType blend);
  virtual void DrawRotate(const RECT* dest, float z, const RECT* source, uint32_t angle,
                          uint32_t colour, VornBlendType blend);
  // Onto four free corners, clockwise from the source's top-left.
  virtual void DrawQuadF(const VornPointF corners[4], float z, const VornRectF& source,
                         uint32_t colour, VornBlendType blend);
  virtual void DrawQuad(const int32_t corners[4][2], float z, const RECT* source, uint32_t colour,
                        VornBlendType blend);

  // Texture width x height x 2 (video texture and backup) x bytes a pixel.
  virtual uint32_t GetByteSize();
  virtual uint32_t IsValid();
  // The backup as a 24-bit bottom-up BMP file, written whole: 1, or 0.
  virtual uint32_t SaveFile(const char* fileName);
  // Fills the backup with one colour (no Update).
  virtual void Fill(uint32_t argb);

  uint32_t IsRenderTarget() const { return renderTarget_; }

 private:
  friend struct VornTextureBuilder;

  // Shared end of the quad operations: binds, blends and draws the four vertices.
  void DrawVertices(VornTextureVertex vertices[4], VornBlendType blend);
  // The texture coordinates and depth of a source rectangle.
  void SourceCoordinates(float left, float top, float right, float bottom, float z,
                         VornTextureVertex vertices[4]);
  void DrawRectangle(float l, float t, float r, float b, float z, float sl, float st, float sr,
                     float sb, uint32_t colour, VornBlendType blend, bool rotate, uint32_t angle);
  void DrawCorners(const float xy[4][2], float z, float sl, float st, float sr, float sb,
                   uint32_t colour, VornBlendType blend);
  // Releases what creation counted in video memory; once.
  void UncountVideoMemory();

  uint32_t renderTarget_ = 0;
  uint32_t locked_ = 0;
  uint32_t valid_ = 0;
  IDirect3DTexture8* texture_ = nullptr;
  IDirect3DTexture8* backup_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
  D3DFORMAT format_ = D3DFMT_UNKNOWN;
  int32_t imageWidth_ = 0;
  int32_t imageHeight_ = 0;
  float invWidth_ = 0.0f;
  float invHeight_ = 0.0f;
  // Bytes this texture added to the video-memory use and has not yet taken back.
  int32_t countedBytes_ = 0;
};

// Creators (all log as "CreateTexture"). Each returns the texture, valid or not; null only when
// the object cannot be allocated.
// An entry of a ZAG archive; alpha 1: the alpha texture format, 0: the normal one. Fitted to
// the free texture memory.
VornTexture* CreateTexture(const char* archive, const char* entry, uint32_t alpha,
                           VornProgressCallback callback);
// An image file (BMP, PNG, JPEG) with an optional ARGB colour key (0: none). Fitted.
VornTexture* CreateTexture(const char* fileName, uint32_t colourKey, uint32_t alpha,
                           VornProgressCallback callback);
// A picture decoded by the image plug-ins of the folder (null: the executable's). Fitted.
VornTexture* CreateTextureFromPlugin(const char* folder, const char* fileName, uint32_t alpha,
                                     VornProgressCallback callback);
// Empty, of the alpha or normal format; contents undefined until filled. Fitted.
VornTexture* CreateTexture(int32_t width, int32_t height, uint32_t alpha,
                           VornProgressCallback callback);
// Empty, of the back-buffer format (movie frames). Not fitted.
VornTexture* CreateTexture(int32_t width, int32_t height, VornProgressCallback callback);
// Empty render target, A8R8G8B8 when fullColour is set, else the back-buffer format. Not fitted.
VornTexture* CreateRenderTargetTexture(int32_t width, int32_t height, uint32_t fullColour,
                                       VornProgressCallback callback);
