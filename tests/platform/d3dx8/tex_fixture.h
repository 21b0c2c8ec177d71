// Shared set-up of the D3DX texture and image tests: a software device on a hidden window,
// a unique temporary folder, and writers of tiny BMP, PNG and JPEG files.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/d3d8.h"
#include "platform/d3dx8.h"

namespace d3dx8test {

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string File(const std::string& name) const { return folder_ + "/" + name; }
  // Replaces the device with a new one (which sees adapter settings made since).
  void RecreateDevice();
  // An image surface; released by TearDown.
  IDirect3DSurface8* Surface(UINT width, UINT height, D3DFORMAT format);
  // The pixel at (x, y) of a surface with `bytes` bytes a pixel, little-endian.
  uint32_t Pixel(IDirect3DSurface8* surface, int x, int y, int bytes);

  HWND window_ = nullptr;
  HMODULE module_ = nullptr;
  IDirect3D8* d3d_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
  std::vector<IDirect3DSurface8*> surfaces_;
  std::string folder_;
};

// 32-bit ARGB pixels, rows top first.
struct Argb {
  uint32_t width, height;
  std::vector<uint32_t> pixels;
};

// A BMP file with a 40-byte header. bits 1/4/8 use the palette (indices given by
// `indices`); 16 writes 5-5-5 words from the pixels; 24 and 32 write the pixels.
// topDown stores the rows top first with a negative height.
std::vector<uint8_t> MakeBmp(const Argb& picture, int bits, bool topDown = false,
                             const std::vector<uint32_t>& palette = {},
                             const std::vector<uint8_t>& indices = {});
std::vector<uint8_t> MakePng(const Argb& picture, bool alpha);
std::vector<uint8_t> MakeJpeg(const Argb& picture);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace d3dx8test
