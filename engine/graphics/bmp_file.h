// The 24-bit bottom-up BMP files the engine writes (screenshots, saved textures): the header,
// the padded rows, and the conversion of one pixel of a device format to B, G, R.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d8.h"

namespace vorn_bmp {

constexpr uint32_t kHeaderBytes = 54;

// Little-endian stores, as the file's numbers and the 16- and 32-bit pixels are held.
void Put16(uint8_t* p, uint32_t v);
void Put32(uint8_t* p, uint32_t v);

// Bytes of one row of the picture, padded to a multiple of 4.
uint32_t RowBytes(uint32_t width);
// The whole file of a width x height picture: the header written, every pixel black. Row 0 of
// the picture goes last (at kHeaderBytes + (height - 1) * RowBytes(width)).
std::vector<uint8_t> NewFile(uint32_t width, uint32_t height);
// One pixel of the format as B, G, R; false, with out untouched, for a format it cannot read.
bool ToBgr(D3DFORMAT format, const uint8_t* pixel, uint8_t* out);

}  // namespace vorn_bmp
