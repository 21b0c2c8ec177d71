// Pixel formats the software device stores: their sizes and what each may be used for.
// (Colour conversion is the rasterizer's: d3d8raster::PackColor / UnpackColor.)
#pragma once

#include <cstdint>

#include "platform/d3d8types.h"

namespace d3d8dev {

// Bytes per pixel of a format the device can store; 0 for every other format.
UINT FormatBytes(D3DFORMAT format);

// The seven colour formats: textures, render targets, back buffers.
bool IsColorFormat(D3DFORMAT format);
// Colour formats plus R8G8B8 (image surfaces only).
bool IsImageFormat(D3DFORMAT format);
bool IsDepthFormat(D3DFORMAT format);

}  // namespace d3d8dev
