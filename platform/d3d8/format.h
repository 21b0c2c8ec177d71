// Pixel formats the software device stores: their sizes and what each may be used for.
// (Colour conversion is the rasterizer's: d3d8raster::PackColor / UnpackColor.)
// Inline: the rasterizer's general path asks for sizes per texel.
#pragma once

#include <cstdint>

#include "platform/d3d8types.h"

namespace d3d8dev {

// Bytes per pixel of every format the platform knows how to lay out in memory; 0 for others.
// The device, the image loader and the movie player each accept a subset of it.
inline UINT PixelBytes(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: return 4;
    case D3DFMT_R8G8B8: return 3;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_D16: return 2;
    case D3DFMT_A8:
    case D3DFMT_L8: return 1;
    default: return 0;
  }
}

// Bytes per pixel of a format the device can store (no 8-bit formats); 0 for every other format.
inline UINT FormatBytes(D3DFORMAT format) {
  return (format == D3DFMT_A8 || format == D3DFMT_L8) ? 0 : PixelBytes(format);
}

// The seven colour formats: textures, render targets, back buffers.
inline bool IsColorFormat(D3DFORMAT format) {
  return format != D3DFMT_R8G8B8 && format != D3DFMT_D16 && FormatBytes(format) != 0;
}

// Colour formats plus R8G8B8 (image surfaces only).
inline bool IsImageFormat(D3DFORMAT format) {
  return IsColorFormat(format) || format == D3DFMT_R8G8B8;
}

inline bool IsDepthFormat(D3DFORMAT format) { return format == D3DFMT_D16; }

}  // namespace d3d8dev
