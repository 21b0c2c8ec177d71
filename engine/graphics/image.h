// VornImage: the short-lived decoded picture through which textures and surfaces get their
// pixels. Pictures come from ZAG archive entries or from image plug-ins ("*.SPI") and are
// held as 32-bit pixels (bytes blue, green, red, alpha), rows top first.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/object.h"
#include "engine/graphics/lzss.h"
#include "engine/graphics/zag.h"
#include "platform/d3d8types.h"
#include "platform/win32_types.h"

class VornImage : public VornObject {
 public:
  // A new empty image (count 1, appended to the image list), or null when memory runs out.
  static VornImage* Create();
  // The list of every live image.
  static VornObjectList& List();
  // Clears the image list; nothing calls it (the list is built before main).
  static void Initialize();

  ~VornImage() override;

  // Ordered dither of an 8-bit channel towards 5-, 6- or 4-bit precision; the result stays
  // within 0-255 and is narrowed by the caller's shift.
  virtual uint32_t DitherTo5(uint32_t value, int32_t x, int32_t y);
  virtual uint32_t DitherTo4(uint32_t value, int32_t x, int32_t y);

  // Converts width x height pixels between ZagPixelFormat layouts (a packed format means its
  // raw twin here) into the buffer *destination points to. Float channels are clamped to
  // 0.0-1.0 before they are narrowed.
  virtual void Convert(int32_t width, int32_t height, uint32_t sourceFormat, const uint8_t* source,
                       uint32_t destinationFormat, uint8_t** destination,
                       VornProgressCallback callback);

  // Loads a picture file through the first plug-in of the folder that accepts and decodes
  // it. Null on success, else an error text valid until the next call.
  virtual const char* LoadSusie(const char* path, const char* folder,
                                VornProgressCallback callback);
  // Runs one plug-in's "GetPicture" on the file bytes and takes its DIB. Null on success,
  // else an error text valid until the next call.
  virtual const char* GetPicture(HMODULE module, const uint8_t* bytes, uint32_t count,
                                 VornProgressCallback callback);

  // DIB rows of 1, 2, 4, 8, 16, 24 and 32 bits a pixel into the pixel buffer: bottom-up
  // rows for a positive height, top-down for a negative one. Palette indices past the
  // palette take its last entry. 1 on success; 0 for a zero or oversized picture, or when
  // the buffer cannot be allocated.
  virtual uint32_t ReadDib1(const BITMAPINFO* info, const uint8_t* bits,
                            VornProgressCallback callback);
  virtual uint32_t ReadDib2(const BITMAPINFO* info, const uint8_t* bits,
                            VornProgressCallback callback);
  virtual uint32_t ReadDib4(const BITMAPINFO* info, const uint8_t* bits,
                            VornProgressCallback callback);
  virtual uint32_t ReadDib8(const BITMAPINFO* info, const uint8_t* bits,
                            VornProgressCallback callback);
  virtual uint32_t ReadDib16(const BITMAPINFO* info, const uint8_t* bits,
                             VornProgressCallback callback);
  virtual uint32_t ReadDib24(const BITMAPINFO* info, const uint8_t* bits,
                             VornProgressCallback callback);
  virtual uint32_t ReadDib32(const BITMAPINFO* info, const uint8_t* bits,
                             VornProgressCallback callback);

  // Loads one entry of a ZAG archive (the name is looked up in lower case). Null on
  // success, else an error text valid until the next call.
  virtual const char* LoadZag(const char* archivePath, const char* name,
                              VornProgressCallback callback);
  // The archive's entry reader: see vorn_zag::ReadEntry.
  virtual uint32_t ReadZagEntry(const char* archivePath, const char* name, uint32_t* width,
                                uint32_t* height, uint8_t** data, uint32_t* format,
                                VornProgressCallback callback);
  virtual uint32_t GetBufferSize(uint32_t width, uint32_t height, uint32_t format);
  virtual uint32_t IsCompressedFormat(uint32_t format);

  // Null out pointers are skipped.
  virtual void GetPixels(uint8_t** pixels, int32_t* pitch);
  virtual void GetSize(int32_t* width, int32_t* height);

  // Writes the picture into locked memory of the given format: 32-bit formats unchanged,
  // 16-bit formats with ordered dithering. 1, or 0 for a format it cannot write (nothing
  // written) or an empty image.
  virtual uint32_t WriteToSurface(void* bits, int32_t pitch, D3DFORMAT format,
                                  VornProgressCallback callback);

 private:
  VornImage();
  // Replaces the pixel buffer with one of pitch x height bytes in whole pages, zeroed unless the
  // caller writes every byte itself.
  bool AllocatePixels(int32_t width, int32_t height, int32_t pitch, bool zeroed = true);
  // Shared body of the DIB readers; bits is the bits a pixel of the source.
  uint32_t ReadDib(const BITMAPINFO* info, const uint8_t* rows, uint32_t bits, int32_t pitchAlign,
                   VornProgressCallback callback);

  uint8_t* pixels_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t pitch_ = 0;
};

struct IDirect3DSurface8;

namespace vorn_image {
// A page-granular allocation (bytes rounded up to 4096) freed with FreePages, zeroed unless the
// caller writes every byte itself; null when memory runs out or bytes is 0.
uint8_t* AllocatePages(uint64_t bytes, bool zeroed = true);
void FreePages(uint8_t* pages);

// The start the surface and texture creators share: makes the executable's folder current,
// makes an image and fills it by `load`, which returns an error text or null. On failure logs
// the error through `errorLine` (a format with one %s) and returns null; else the caller
// releases the image.
VornImage* LoadForCreator(const char* errorLine,
                          const std::function<const char*(VornImage*)>& load);

// How far a picture file got into its surface.
enum class PictureFile { kLoaded, kNotFound, kNoSurface, kNotLoaded };

// The start the surface and texture file creators share: makes the executable's folder
// current, finds the picture as a resource of the program or else as a file, asks `target` for
// the surface to fill at the picture's size (null stops) and loads the picture into it with
// the filter and colour key. The surface stays the caller's.
PictureFile LoadPictureFile(const char* fileName, DWORD filter, D3DCOLOR colourKey,
                            const std::function<IDirect3DSurface8*(UINT, UINT)>& target);
}  // namespace vorn_image
