/*
 * Brings up a windowed Direct3D 8 device for each test and builds small image files in memory from
 * ARGB pixels. SetUp goes from window to library, Direct3D object, device and temporary folder,
 * and TearDown gives them back with the objects released before the library is unloaded. The
 * encoders return the bytes of a whole file, which a test can pass on directly or store with
 * WriteBytes under the temporary folder. Surface and Pixel serve the other end, making a target
 * and reading single pixels back from it.
 */
#include "tex_fixture.h"

#include <png.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include <jpeglib.h>

#include "platform/testing.h"
#include "platform/win32.h"

namespace d3dx8test {
namespace {

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Low byte first, as BMP fields need: 0x1234 becomes 34 12. Bits above the sixteenth are dropped.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

void DeviceTest::SetUp() {
  platform::testing::ResetWindowSystem();
  platform::testing::ResetD3D8();
  WNDCLASSA wc{};
  wc.lpfnWndProc = &WindowProc;
  wc.lpszClassName = "d3dx8test";
  RegisterClassA(&wc);
  window_ = CreateWindowExA(0, "d3dx8test", "d3dx8test", WS_OVERLAPPEDWINDOW, 0, 0, 64, 48, nullptr,
                            nullptr, nullptr, nullptr);
  ASSERT_NE(window_, nullptr);
  module_ = LoadLibraryA("D3D8.DLL");
  ASSERT_NE(module_, nullptr);
  auto create = reinterpret_cast<LPDIRECT3DCREATE8>(
      reinterpret_cast<void (*)()>(GetProcAddress(module_, "Direct3DCreate8")));
  ASSERT_NE(create, nullptr);
  d3d_ = create(D3D_SDK_VERSION);
  ASSERT_NE(d3d_, nullptr);
  // An assertion failing inside this call ends only that function, so set-up continues with
  // device_ null.
  RecreateDevice();
  std::string pattern =
      (std::filesystem::temp_directory_path() / "halvorinth-d3dx8-XXXXXX").string();
  // mkdtemp overwrites the six X characters in place, so the pattern must be writable. The folder
  // is remembered only after success, so TearDown never removes a path that was not created.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  folder_ = pattern;
}

void DeviceTest::RecreateDevice() {
  if (device_) device_->Release();
  // Cleared before the new device is made, so that if creation fails TearDown does not release the
  // old one twice.
  device_ = nullptr;
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = 64;
  p.BackBufferHeight = 48;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  // The copy swap effect allows exactly one back buffer.
  p.BackBufferCount = 1;
  p.SwapEffect = D3DSWAPEFFECT_COPY;
  p.hDeviceWindow = window_;
  p.Windowed = TRUE;
  ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p,
                               &device_),
            D3D_OK);
}

void DeviceTest::TearDown() {
  // Surfaces go before the device, and the device before the Direct3D object. The library goes
  // last because their code lives in it. The null checks cover a set-up that stopped half-way.
  for (auto* s : surfaces_) s->Release();
  if (device_) device_->Release();
  if (d3d_) d3d_->Release();
  if (module_) FreeLibrary(module_);
  platform::testing::ResetD3D8();
  platform::testing::ResetWindowSystem();
  std::error_code ignored;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

IDirect3DSurface8* DeviceTest::Surface(UINT width, UINT height, D3DFORMAT format) {
  IDirect3DSurface8* s = nullptr;
  EXPECT_EQ(device_->CreateImageSurface(width, height, format, &s), D3D_OK);
  // The fixture keeps the only reference, so callers must not release the surface. On failure the
  // test is marked failed and null is returned.
  if (s) surfaces_.push_back(s);
  return s;
}

uint32_t DeviceTest::Pixel(IDirect3DSurface8* surface, int x, int y, int bytes) {
  D3DLOCKED_RECT locked;
  // For pixels of up to three bytes this marker cannot be mistaken for a real value, as the upper
  // byte of those is zero.
  if (surface->LockRect(&locked, nullptr, 0) != D3D_OK) return 0xDEADBEEF;
  uint32_t v = 0;
  // Rows are Pitch bytes apart, which may be more than the width needs. At most four bytes fit in
  // v.
  std::memcpy(&v, static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * bytes, bytes);
  surface->UnlockRect();
  return v;
}

std::vector<uint8_t> MakeBmp(const Argb& picture, int bits, bool topDown,
                             const std::vector<uint32_t>& palette,
                             const std::vector<uint8_t>& indices) {
  // Rows are padded to whole 32-bit words: 2 pixels of 24 bits are 48 bits, which gives (48 + 31)
  // / 32 = 2 words, or 8 bytes.
  const uint32_t stride = (picture.width * bits + 31) / 32 * 4;
  const uint32_t paletteBytes = bits <= 8 ? static_cast<uint32_t>(palette.size()) * 4 : 0;
  // The pixels follow the 14-byte file header, the 40-byte info header and the palette, if there
  // is one.
  const uint32_t offBits = 14 + 40 + paletteBytes;
  std::vector<uint8_t> out = {'B', 'M'};
  Put32(out, offBits + stride * picture.height);
  Put32(out, 0);
  Put32(out, offBits);
  Put32(out, 40);
  Put32(out, picture.width);
  // Two's complement marks top-down rows: a height of 48 is stored as 0xFFFFFFD0.
  Put32(out,
        topDown ? static_cast<uint32_t>(-static_cast<int32_t>(picture.height)) : picture.height);
  Put16(out, 1);
  Put16(out, bits);
  Put32(out, 0);
  Put32(out, stride * picture.height);
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, bits <= 8 ? static_cast<uint32_t>(palette.size()) : 0);
  Put32(out, 0);
  if (bits <= 8)
    for (uint32_t c : palette) Put32(out, c & 0xFFFFFF);
  for (uint32_t row = 0; row < picture.height; ++row) {
    const uint32_t y = topDown ? row : picture.height - 1 - row;
    std::vector<uint8_t> line(stride, 0);
    for (uint32_t x = 0; x < picture.width; ++x) {
      // Read at every depth, so pixels must hold width times height entries even when only the
      // indices are drawn.
      const uint32_t v = picture.pixels[y * picture.width + x];
      const uint32_t i = y * picture.width + x;
      switch (bits) {
        // The leftmost pixel takes the highest bit: x = 9 goes to bit 6 of byte 1. The OR relies
        // on the line starting as zeros.
        case 1: line[x / 8] |= static_cast<uint8_t>((indices[i] & 1) << (7 - x % 8)); break;
        case 4: line[x / 2] |= static_cast<uint8_t>((indices[i] & 15) << (x % 2 ? 0 : 4)); break;
        case 8: line[x] = indices[i]; break;
        case 16: {
          // Keeps the top five bits of each channel, so 0xFFFF0000 becomes 0x7C00; the highest bit
          // stays zero.
          uint32_t w = ((v >> 19) & 31) << 10 | ((v >> 11) & 31) << 5 | ((v >> 3) & 31);
          line[2 * x] = static_cast<uint8_t>(w);
          line[2 * x + 1] = static_cast<uint8_t>(w >> 8);
          break;
        }
        case 24:
          line[3 * x] = static_cast<uint8_t>(v);
          line[3 * x + 1] = static_cast<uint8_t>(v >> 8);
          line[3 * x + 2] = static_cast<uint8_t>(v >> 16);
          break;
        default: std::memcpy(&line[4 * x], &v, 4); break;
      }
    }
    out.insert(out.end(), line.begin(), line.end());
  }
  return out;
}

std::vector<uint8_t> MakePng(const Argb& picture, bool alpha) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = picture.width;
  image.height = picture.height;
  image.format = alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
  std::vector<uint8_t> pixels;
  for (uint32_t v : picture.pixels) {
    pixels.push_back(static_cast<uint8_t>(v));
    pixels.push_back(static_cast<uint8_t>(v >> 8));
    pixels.push_back(static_cast<uint8_t>(v >> 16));
    if (alpha) pixels.push_back(static_cast<uint8_t>(v >> 24));
  }
  png_alloc_size_t size = 0;
  // With no buffer this call only works out the size needed. The second call writes the file, and
  // size then holds the bytes really used.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr)) return {};
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr))
    return {};
  out.resize(size);
  return out;
}

// JPEG is lossy even at quality 100, so decoded pixels may differ slightly from the picture.
std::vector<uint8_t> MakeJpeg(const Argb& picture) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = picture.width;
  info.image_height = picture.height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that has to be set first.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(picture.width * 3);
  while (info.next_scanline < info.image_height) {
    for (uint32_t x = 0; x < picture.width; ++x) {
      uint32_t v = picture.pixels[info.next_scanline * picture.width + x];
      row[3 * x] = static_cast<uint8_t>(v >> 16);
      row[3 * x + 1] = static_cast<uint8_t>(v >> 8);
      row[3 * x + 2] = static_cast<uint8_t>(v);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // The library allocates the buffer and may replace it while growing, so buffer and size are
  // final only after jpeg_finish_compress. The caller then has to free it.
  std::vector<uint8_t> out(buffer, buffer + size);
  free(buffer);
  return out;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  // A failed open ends only this function; the calling test goes on with a failure recorded.
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

}  // namespace d3dx8test
