// Image-file decoders behind the D3DX image loaders: BMP (our own reader), PNG (libpng) and
// JPEG (libjpeg), each from bytes in memory into 32-bit ARGB pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/d3dx8tex.h"

namespace d3dx8image {

// Larger pictures are refused as damage: 8192 x 8192 pixels.
constexpr uint64_t kMaxPixels = 8192ull * 8192ull;

struct Picture {
  uint32_t width = 0;
  uint32_t height = 0;
  D3DFORMAT format = D3DFMT_UNKNOWN;  // the format closest to the file's pixels
  D3DXIMAGE_FILEFORMAT fileFormat = D3DXIFF_BMP;
  std::vector<uint32_t> argb;  // rows top first; left empty when only the header was asked
};

// Each returns false for data it cannot read in full; with pixels false only the size and
// format are filled in.
bool DecodeBmp(const uint8_t* data, size_t size, Picture* picture, bool pixels);
bool DecodePng(const uint8_t* data, size_t size, Picture* picture, bool pixels);
bool DecodeJpeg(const uint8_t* data, size_t size, Picture* picture, bool pixels);

// Picks the decoder by the file's signature.
bool DecodeImage(const uint8_t* data, size_t size, Picture* picture, bool pixels);
// Reads a whole file (the engine's path form) and decodes it.
bool ReadImageFile(const char* path, Picture* picture, bool pixels);
// True when the program has a resource of that name that images are read from (RT_RCDATA).
bool FindImageResource(HMODULE module, const char* name);
// Decodes that resource.
bool ReadImageResource(HMODULE module, const char* name, Picture* picture, bool pixels);

}  // namespace d3dx8image
