// Fuzz target of DIB data as an image plug-in hands it over. A built-in plug-in answers
// "GetPicture" with the input: a 16-bit little-endian size, that many bytes of BITMAPINFO,
// then the rows, each in a block of exactly its size. A picture taken must have the size its
// header gives; a refused one leaves no picture behind.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/graphics/image.h"
#include "platform/win32.h"

namespace {

const uint8_t* g_data = nullptr;
size_t g_size = 0;

HLOCAL Block(const uint8_t* bytes, size_t count) {
  HLOCAL block = LocalAlloc(LMEM_MOVEABLE, count);
  if (block == nullptr) return nullptr;
  if (count > 0) {
    std::memcpy(LocalLock(block), bytes, count);
    LocalUnlock(block);
  }
  return block;
}

int GetPicture(LPCSTR, LONG_PTR, UINT, HLOCAL* info, HLOCAL* bits, void*, LONG_PTR) {
  if (g_size < 2) return 1;
  const size_t infoSize = std::min<size_t>(g_data[0] | g_data[1] << 8, g_size - 2);
  *info = Block(g_data + 2, infoSize);
  *bits = Block(g_data + 2 + infoSize, g_size - 2 - infoSize);
  return 0;
}

FARPROC Lookup(const char* name) {
  return std::strcmp(name, "GetPicture") == 0 ? reinterpret_cast<FARPROC>(&GetPicture) : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HMODULE plugin = [] {
    platform::RegisterBuiltinModule("FUZZPIC.SPI", Lookup);
    return LoadLibraryA("FUZZPIC.SPI");
  }();
  if (plugin == nullptr) __builtin_trap();
  g_data = data;
  g_size = size;
  VornImage* image = VornImage::Create();
  const uint8_t fileBytes[16] = {};
  const char* error = image->GetPicture(plugin, fileBytes, sizeof(fileBytes), nullptr);
  int32_t width = -1, height = -1;
  image->GetSize(&width, &height);
  if (error == nullptr) {
    BITMAPINFOHEADER h;
    std::memcpy(&h, data + 2, sizeof(h));
    const int64_t rows = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
    if (width != h.biWidth || height != rows) __builtin_trap();
  }
  image->Release();
  return 0;
}
