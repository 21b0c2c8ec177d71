#include <cstring>

#include "engine/core/app.h"
#include "engine/graphics/image.h"

namespace {

char g_zagError[256];

const char* ZagError(const char* text) {
  std::strncpy(g_zagError, text, sizeof g_zagError - 1);
  g_zagError[sizeof g_zagError - 1] = '\0';
  return g_zagError;
}

inline void Progress(VornProgressCallback callback) {
  if (callback) callback(0);
}

const char kCantLoad[] = "Can't Load ZAG File";
const char kNoMemory[] = "メモリ確保に失敗 空きメモリが不足している可能性があります";

}  // namespace

uint32_t VornImage::ReadZagEntry(const char* archivePath, const char* name, uint32_t* width,
                                 uint32_t* height, uint8_t** data, uint32_t* format,
                                 VornProgressCallback callback) {
  return vorn_zag::ReadEntry(archivePath, name, width, height, data, format, callback);
}

const char* VornImage::LoadZag(const char* archivePath, const char* name,
                               VornProgressCallback callback) {
  char wanted[256] = {};
  if (name != nullptr) {
    for (size_t i = 0; i + 1 < sizeof wanted && name[i] != '\0'; ++i) {
      char c = name[i];
      wanted[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
  }
  VornApp::SetCurrentDirectoryToExe();

  uint32_t width = 0, height = 0, format = 0;
  uint32_t size = ReadZagEntry(archivePath, wanted, &width, &height, nullptr, &format, callback);
  if (size == 0) return ZagError(kCantLoad);

  // Every byte of both buffers is written below (the entry decoded to its full size, every
  // pixel converted), so neither is zeroed first.
  uint8_t* stored = vorn_image::AllocatePages(size, false);
  if (stored == nullptr) return ZagError(kNoMemory);
  Progress(callback);

  // The data pass must see the very entry that the size pass measured.
  uint32_t width2 = 0, height2 = 0, format2 = 0;
  uint32_t read = ReadZagEntry(archivePath, wanted, &width2, &height2, &stored, &format2, nullptr);
  if (read != size || width2 != width || height2 != height || format2 != format) {
    vorn_image::FreePages(stored);
    return ZagError(kCantLoad);
  }
  Progress(callback);

  const int32_t w = static_cast<int32_t>(width);
  const int32_t h = static_cast<int32_t>(height);
  if ((format & 3) == (ZAG_B8G8R8A8 & 3)) {
    // Stored in the pixel layout itself: the decoded entry becomes the pixels as it is.
    vorn_image::FreePages(pixels_);
    pixels_ = stored;
    width_ = w;
    height_ = h;
    pitch_ = w * 4;
    Progress(callback);
    Progress(callback);
    return nullptr;
  }
  if (!AllocatePixels(w, h, w * 4, false)) {
    vorn_image::FreePages(stored);
    return ZagError(kNoMemory);
  }
  Progress(callback);
  Convert(w, h, format, stored, ZAG_B8G8R8A8, &pixels_, nullptr);
  Progress(callback);
  vorn_image::FreePages(stored);
  return nullptr;
}
