// 24-bit BMP files: the header, the rows and the pixel conversion.
#include "engine/graphics/bmp_file.h"

#include <cstring>

void vorn_bmp::Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// The low half goes first and Put16 drops the bits above 16, so no mask is needed: 0x11223344 is
// stored as 44 33 22 11.
void vorn_bmp::Put32(uint8_t* p, uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}

// Adding 3 and clearing the two low bits rounds up: 5 pixels take 15 bytes and give 16, 4 pixels
// take 12 and stay at 12.
uint32_t vorn_bmp::RowBytes(uint32_t width) { return (width * 3 + 3) & ~3u; }

std::vector<uint8_t> vorn_bmp::NewFile(uint32_t width, uint32_t height) {
  // The product is formed in size_t. A 2 x 2 picture has rows of 8 bytes and a file of 54 + 16 =
  // 70.
  const size_t fileSize = kHeaderBytes + static_cast<size_t>(RowBytes(width)) * height;
  std::vector<uint8_t> file(fileSize, 0);
  uint8_t* hd = file.data();
  hd[0] = 'B';
  hd[1] = 'M';
  Put32(hd + 2, static_cast<uint32_t>(fileSize));
  Put32(hd + 10, kHeaderBytes);
  Put32(hd + 14, 40);
  Put32(hd + 18, width);
  // A positive height marks the rows as bottom-up. Header fields not written here keep the zero of
  // the fill, which for the compression field means uncompressed.
  Put32(hd + 22, height);
  Put16(hd + 26, 1);
  Put16(hd + 28, 24);
  return file;
}

bool vorn_bmp::ToBgr(D3DFORMAT format, const uint8_t* pixel, uint8_t* out) {
  const auto p16 = [pixel] { return static_cast<uint32_t>(pixel[0] | (pixel[1] << 8)); };
  uint32_t p = 0;
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    // These formats already lie in memory as B, G, R, so three bytes are copied and a fourth, if
    // present, is ignored.
    case D3DFMT_R8G8B8: std::memcpy(out, pixel, 3); return true;
    case D3DFMT_R5G6B5:
      p = p16();
      // Scaling by 255 / 31 maps the full channel to 255 where a plain shift would stop at 248; 16
      // becomes 131.
      out[0] = static_cast<uint8_t>((p & 31) * 255 / 31);
      out[1] = static_cast<uint8_t>(((p >> 5) & 63) * 255 / 63);
      out[2] = static_cast<uint8_t>((p >> 11) * 255 / 31);
      return true;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
      p = p16();
      out[0] = static_cast<uint8_t>((p & 31) * 255 / 31);
      out[1] = static_cast<uint8_t>(((p >> 5) & 31) * 255 / 31);
      // The mask drops the top bit, which is alpha or unused.
      out[2] = static_cast<uint8_t>(((p >> 10) & 31) * 255 / 31);
      return true;
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A4R4G4B4:
      p = p16();
      // 255 / 15 is 17, so each 4-bit value is repeated in both halves of the byte: 8 becomes 136,
      // or 0x88.
      out[0] = static_cast<uint8_t>((p & 15) * 255 / 15);
      out[1] = static_cast<uint8_t>(((p >> 4) & 15) * 255 / 15);
      out[2] = static_cast<uint8_t>(((p >> 8) & 15) * 255 / 15);
      return true;
    default: return false;
  }
}
