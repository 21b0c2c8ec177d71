// The D3DX 8 texture and image-file subset: texture creation fitted to the device's caps, and
// BMP, PNG and JPEG files loaded into surfaces. There are no executable resources on this
// system: the resource variants always report D3DERR_NOTFOUND.
#pragma once

#include "platform/d3d8.h"
#include "platform/win32_types.h"

#define D3DX_DEFAULT 0xFFFFFFFFu

// Filters of the surface loaders.
#define D3DX_FILTER_NONE 0x00000001u
#define D3DX_FILTER_POINT 0x00000002u
#define D3DX_FILTER_LINEAR 0x00000003u
#define D3DX_FILTER_TRIANGLE 0x00000004u
#define D3DX_FILTER_BOX 0x00000005u
#define D3DX_FILTER_MIRROR_U 0x00010000u
#define D3DX_FILTER_MIRROR_V 0x00020000u
#define D3DX_FILTER_MIRROR_W 0x00040000u
#define D3DX_FILTER_MIRROR 0x00070000u
#define D3DX_FILTER_DITHER 0x00080000u

// D3DX results.
#define _FACDD 0x876
#define MAKE_DDHRESULT(code) MAKE_HRESULT(1, _FACDD, code)
#define D3DXERR_CANNOTMODIFYINDEXBUFFER MAKE_DDHRESULT(2900)
#define D3DXERR_INVALIDMESH MAKE_DDHRESULT(2901)
#define D3DXERR_CANNOTATTRSORT MAKE_DDHRESULT(2902)
#define D3DXERR_SKINNINGNOTSUPPORTED MAKE_DDHRESULT(2903)
#define D3DXERR_TOOMANYINFLUENCES MAKE_DDHRESULT(2904)
#define D3DXERR_INVALIDDATA MAKE_DDHRESULT(2905)

typedef enum _D3DXIMAGE_FILEFORMAT {
  D3DXIFF_BMP = 0,
  D3DXIFF_JPG = 1,
  D3DXIFF_TGA = 2,
  D3DXIFF_PNG = 3,
  D3DXIFF_DDS = 4,
  D3DXIFF_PPM = 5,
  D3DXIFF_DIB = 6,
  D3DXIFF_FORCE_DWORD = 0x7fffffff
} D3DXIMAGE_FILEFORMAT;

// What an image file holds: its size and the format closest to its pixels (P8 for paletted
// BMP files, R8G8B8 for 24-bit ones and JPEG, A8R8G8B8 for PNG with alpha, ...).
typedef struct _D3DXIMAGE_INFO {
  UINT Width;
  UINT Height;
  UINT Depth;
  UINT MipLevels;
  D3DFORMAT Format;
  D3DRESOURCETYPE ResourceType;
  D3DXIMAGE_FILEFORMAT ImageFileFormat;
} D3DXIMAGE_INFO;

// Creates a texture of at least width x height in the given pool, rounded up to powers of two
// when the device's TextureCaps ask for POW2 and made square for SQUAREONLY, and clamped to
// its largest texture size. Zero sides become 1; mipLevels 0 (or D3DX_DEFAULT) means a full
// chain down to 1 x 1. The device's results pass through.
HRESULT D3DXCreateTexture(IDirect3DDevice8* device, UINT width, UINT height, UINT mipLevels,
                          DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** texture);

// Reads the header of a BMP, PNG or JPEG file. D3DXERR_INVALIDDATA for a missing, unreadable
// or damaged file; D3DERR_INVALIDCALL for null arguments.
HRESULT D3DXGetImageInfoFromFileA(LPCSTR srcFile, D3DXIMAGE_INFO* srcInfo);

// Loads an image file into a rectangle of a surface (null: the whole surface) from a
// rectangle of the picture (null: all of it). With D3DX_FILTER_NONE nothing is scaled: the
// picture is clipped to the rectangle and the rest of the rectangle becomes transparent
// black; other filters stretch it by point sampling. D3DX_FILTER_DITHER dithers into 16-bit
// formats. A non-zero colorKey (ARGB, opaque pictures have alpha 0xFF) turns matching pixels
// into transparent black. Writes A8R8G8B8, X8R8G8B8, R8G8B8, R5G6B5, X1R5G5B5, A1R5G5B5,
// A4R4G4B4, X4R4G4B4, A8 and L8 surfaces; D3DERR_INVALIDCALL for other formats or a
// rectangle outside the surface, D3DXERR_INVALIDDATA when the file cannot be read.
// destPalette is not used (no paletted surfaces).
HRESULT D3DXLoadSurfaceFromFileA(IDirect3DSurface8* destSurface, const PALETTEENTRY* destPalette,
                                 const RECT* destRect, LPCSTR srcFile, const RECT* srcRect,
                                 DWORD filter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo);

HRESULT D3DXGetImageInfoFromResourceA(HMODULE srcModule, LPCSTR srcResource,
                                      D3DXIMAGE_INFO* srcInfo);
HRESULT D3DXLoadSurfaceFromResourceA(IDirect3DSurface8* destSurface,
                                     const PALETTEENTRY* destPalette, const RECT* destRect,
                                     HMODULE srcModule, LPCSTR srcResource, const RECT* srcRect,
                                     DWORD filter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo);
