/*
 * Chooses a decoder for image bytes in memory and fetches those bytes from a file or from a
 * program resource. Both readers end in the same signature test, so a file's name or extension
 * plays no part in the choice. File contents go through a local buffer that lasts until decoding
 * is over, while resource bytes are decoded where they lie.
 */
#include <cstdio>
#include <cstring>

#include "platform/d3dx8/image_decode.h"
#include "platform/win32_file.h"
#include "platform/win32_resource.h"

namespace d3dx8image {

bool DecodeImage(const uint8_t* data, size_t size, Picture* picture, bool pixels) {
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Four bytes cover the two-byte signatures; the PNG test checks for its own eight.
  if (data == nullptr || picture == nullptr || size < 4) return false;
  if (data[0] == 'B' && data[1] == 'M') return DecodeBmp(data, size, picture, pixels);
  if (size >= 8 && std::memcmp(data, kPng, 8) == 0) return DecodePng(data, size, picture, pixels);
  if (data[0] == 0xFF && data[1] == 0xD8) return DecodeJpeg(data, size, picture, pixels);
  return false;
}

bool ReadImageFile(const char* path, Picture* picture, bool pixels) {
  if (path == nullptr) return false;
  std::FILE* f = PlatformFopen(path, "rb");
  if (f == nullptr) return false;
  int64_t length = PlatformFileLength(f);
  std::vector<uint8_t> bytes;
  // Empty files, a failed length query that gives a negative value and files of 2 GB or more are
  // refused before any buffer is sized. The file is closed on these paths too.
  bool ok = length > 0 && length < (int64_t{1} << 31);
  if (ok) {
    bytes.resize(static_cast<size_t>(length));
    ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
  }
  std::fclose(f);
  return ok && DecodeImage(bytes.data(), bytes.size(), picture, pixels);
}

bool FindImageResource(HMODULE module, const char* name) {
  return name != nullptr && FindResourceA(module, name, RT_RCDATA) != nullptr;
}

bool ReadImageResource(HMODULE module, const char* name, Picture* picture, bool pixels) {
  if (name == nullptr) return false;
  HRSRC found = FindResourceA(module, name, RT_RCDATA);
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (bytes == nullptr) return false;
  return DecodeImage(static_cast<const uint8_t*>(bytes), SizeofResource(module, found), picture,
                     pixels);
}

}  // namespace d3dx8image
