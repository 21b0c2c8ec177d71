// Texture creation fitted to the device's caps and image information from files and from the
// program's resources.
#include "platform/d3dx8/image_decode.h"

namespace {

// Finds the smallest power of two not below v by doubling from 1: 300 gives 512, 256 stays 256,
// and 0 gives 1. The bound at 0x80000000 ends the loop for larger values, where one more shift
// would turn p into 0 and the loop would not end.
UINT NextPowerOfTwo(UINT v) {
  UINT p = 1;
  while (p < v && p < 0x80000000u) p <<= 1;
  return p;
}

}  // namespace

HRESULT D3DXCreateTexture(IDirect3DDevice8* device, UINT width, UINT height, UINT mipLevels,
                          DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture8** texture) {
  if (device == nullptr || texture == nullptr) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  D3DCAPS8 caps = {};
  HRESULT hr = device->GetDeviceCaps(&caps);
  if (FAILED(hr)) return hr;
  // The special sizes are resolved before the caps are applied, so the fitting below works on real
  // lengths: 0 becomes 1 and D3DX_DEFAULT becomes 256.
  if (width == 0 || width == D3DX_DEFAULT) width = width == 0 ? 1 : 256;
  if (height == 0 || height == D3DX_DEFAULT) height = height == 0 ? 1 : 256;
  if (caps.TextureCaps & D3DPTEXTURECAPS_POW2) {
    width = NextPowerOfTwo(width);
    height = NextPowerOfTwo(height);
  }
  // Squaring here grows the shorter side to the longer one, so no requested detail is lost yet.
  if (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY)
    width = height = width > height ? width : height;
  if (caps.MaxTextureWidth != 0 && width > caps.MaxTextureWidth) width = caps.MaxTextureWidth;
  if (caps.MaxTextureHeight != 0 && height > caps.MaxTextureHeight) height = caps.MaxTextureHeight;
  // The two limits can cut the sides unequally, so the square is restored by shrinking, which
  // keeps both sides within their limits: 1024 x 1024 under limits of 1024 and 512 ends as 512 x
  // 512.
  if (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY)
    width = height = width < height ? width : height;

  UINT fullChain = 1;
  // Counts the halvings of the longer side down to 1: 256 x 64 gives 9 levels. Requests for more
  // are cut to this chain.
  for (UINT side = width > height ? width : height; side > 1; side >>= 1) ++fullChain;
  if (mipLevels == 0 || mipLevels == D3DX_DEFAULT || mipLevels > fullChain) mipLevels = fullChain;
  return device->CreateTexture(width, height, mipLevels, usage, format, pool, texture);
}

namespace {

HRESULT InfoOf(const d3dx8image::Picture& picture, D3DXIMAGE_INFO* srcInfo) {
  srcInfo->Width = picture.width;
  srcInfo->Height = picture.height;
  srcInfo->Depth = 1;
  srcInfo->MipLevels = 1;
  srcInfo->Format = picture.format;
  srcInfo->ResourceType = D3DRTYPE_TEXTURE;
  srcInfo->ImageFileFormat = picture.fileFormat;
  return D3D_OK;
}

}  // namespace

HRESULT D3DXGetImageInfoFromFileA(LPCSTR srcFile, D3DXIMAGE_INFO* srcInfo) {
  if (srcFile == nullptr || srcInfo == nullptr) return D3DERR_INVALIDCALL;
  d3dx8image::Picture picture;
  if (!d3dx8image::ReadImageFile(srcFile, &picture, false)) return D3DXERR_INVALIDDATA;
  return InfoOf(picture, srcInfo);
}

HRESULT D3DXGetImageInfoFromResourceA(HMODULE srcModule, LPCSTR srcResource,
                                      D3DXIMAGE_INFO* srcInfo) {
  if (srcResource == nullptr || srcInfo == nullptr) return D3DERR_INVALIDCALL;
  d3dx8image::Picture picture;
  // Looked up separately so that a missing resource and one that cannot be decoded return
  // different errors.
  if (!d3dx8image::FindImageResource(srcModule, srcResource)) return D3DERR_NOTFOUND;
  if (!d3dx8image::ReadImageResource(srcModule, srcResource, &picture, false))
    return D3DXERR_INVALIDDATA;
  return InfoOf(picture, srcInfo);
}
