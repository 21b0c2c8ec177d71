// Shared set-up of the device tests: a window, the Direct3D object reached the way a program
// reaches it (LoadLibraryA("D3D8.DLL") + GetProcAddress), and small helpers.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/d3d8.h"
#include "platform/testing.h"
#include "platform/win32.h"

namespace d3d8test {

D3DPRESENT_PARAMETERS WindowedParams(HWND window, UINT width = 64, UINT height = 48,
                                     D3DFORMAT format = D3DFMT_X8R8G8B8);
D3DPRESENT_PARAMETERS FullscreenParams(HWND window, UINT width, UINT height, D3DFORMAT format);

class D3D8Test : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A device in software vertex processing, windowed unless the parameters say otherwise.
  IDirect3DDevice8* MakeDevice(D3DPRESENT_PARAMETERS params,
                               DWORD behavior = D3DCREATE_SOFTWARE_VERTEXPROCESSING);
  IDirect3DDevice8* MakeWindowedDevice(UINT width = 64, UINT height = 48,
                                       D3DFORMAT format = D3DFMT_X8R8G8B8);

  // The back buffer's pixels (32-bit formats), row by row, as 0x00RRGGBB.
  std::vector<DWORD> BackBufferRgb(int width = 64, int height = 48);

  HWND window_ = nullptr;
  HMODULE module_ = nullptr;
  IDirect3D8* d3d_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;  // released by TearDown when set
};

// Reads pixel (x, y) of a locked surface as raw bytes of `bytes` size (little endian).
uint32_t RawPixel(const D3DLOCKED_RECT& locked, int x, int y, int bytes);

// Sets every pixel of a texture level to the low bytes of `value` through a lock with `flags`;
// reads one back (a lock the texture refuses fails the test and reads 0xDEADBEEF).
void FillLevel(IDirect3DTexture8* texture, UINT level, uint32_t value, DWORD flags = 0);
uint32_t LevelPixel(IDirect3DTexture8* texture, UINT level, int x, int y);

// The engine's 2D state: no culling or lighting, source alpha over inverse source alpha, stage 0
// modulating texture and diffuse, both filters linear.
void SetEngineSpriteState(IDirect3DDevice8* device);

}  // namespace d3d8test
