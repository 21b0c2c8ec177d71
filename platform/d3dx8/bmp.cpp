// BMP files: core (12-byte) and Windows (40-byte and longer) headers; 1, 4, 8, 16, 24 and 32
// bits a pixel, uncompressed or with bit-field masks; bottom-up or top-down rows. Every size
// is checked against the file's length; palette indices past the palette take its last entry
// (black when the file has none).
#include <cstring>

#include "platform/d3dx8/image_decode.h"

namespace d3dx8image {
namespace {

uint32_t U16(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8);
}
uint32_t U32(const uint8_t* p) { return U16(p) | (U16(p + 2) << 16); }

// Extracts the field selected by a mask and scales it to 8 bits.
struct Field {
  uint32_t mask = 0;
  uint32_t shift = 0;
  uint32_t max = 0;

  // The shift is the number of zero bits below the mask and max the largest field value: 0x07E0
  // gives shift 5 and max 63. A zero mask must leave early because the search for its lowest set
  // bit would find none.
  explicit Field(uint32_t m) : mask(m) {
    if (m == 0) return;
    while (((m >> shift) & 1) == 0) ++shift;
    max = m >> shift;
  }
  // Adding max / 2 rounds to nearest: with mask 0x07E0, the value 0x0400 holds 32, and (32 * 255 +
  // 31) / 63 gives 130. The product is 64 bits wide because a wide mask would overflow 32.
  uint32_t Read(uint32_t v) const {
    if (max == 0) return 0;
    return static_cast<uint32_t>((static_cast<uint64_t>((v & mask) >> shift) * 255 + max / 2) /
                                 max);
  }
};

}  // namespace

// Headers, palette bounds and the extent of the pixel data are checked before any pixel is read,
// so the pixel loop itself needs no bounds tests.
bool DecodeBmp(const uint8_t* data, size_t size, Picture* picture, bool pixels) {
  if (data == nullptr || size < 14 + 12 || data[0] != 'B' || data[1] != 'M') return false;
  const uint32_t offBits = U32(data + 10);
  const uint8_t* info = data + 14;
  const uint32_t infoSize = U32(info);
  // The size test above keeps size - 14 from wrapping. Past this line the whole info header is
  // known to lie inside the file.
  if (infoSize < 12 || infoSize > size - 14) return false;

  int64_t width, height;
  uint32_t bits, compression = 0, colorsUsed = 0, paletteEntrySize;
  if (infoSize == 12) {
    width = U16(info + 4);
    height = static_cast<int16_t>(U16(info + 6));
    bits = U16(info + 10);
    paletteEntrySize = 3;
  } else {
    if (infoSize < 40) return false;
    width = static_cast<int32_t>(U32(info + 4));
    height = static_cast<int32_t>(U32(info + 8));
    bits = U16(info + 14);
    compression = U32(info + 16);
    colorsUsed = U32(info + 32);
    paletteEntrySize = 4;
  }
  const bool topDown = height < 0;
  // Height is held in 64 bits, so even the lowest 32-bit value, -2147483648, can be negated.
  if (topDown) height = -height;
  if (width <= 0 || height <= 0 ||
      static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxPixels)
    return false;

  // Masks: bit fields follow a 40-byte header, or sit inside a longer one.
  uint32_t masks[4] = {0, 0, 0, 0};
  // The palette follows the header directly, unless three masks stand between them, which move it
  // on by 12 bytes.
  size_t paletteStart = 14 + infoSize;
  if (compression == BI_BITFIELDS) {
    if (bits != 16 && bits != 32) return false;
    if (infoSize == 40) {
      if (size < paletteStart + 12) return false;
      for (int k = 0; k < 3; ++k) masks[k] = U32(data + paletteStart + 4 * k);
      paletteStart += 12;
    } else {
      if (infoSize < 52) return false;
      for (int k = 0; k < 3; ++k) masks[k] = U32(info + 40 + 4 * k);
      // Only a header of 56 bytes or more reaches as far as the alpha mask; otherwise it stays 0
      // and the pixels come out opaque.
      if (infoSize >= 56) masks[3] = U32(info + 52);
    }
  } else if (compression != BI_RGB) {
    return false;
  } else if (bits == 16) {
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  } else if (bits == 32 || bits == 24) {
    masks[0] = 0xFF0000;
    masks[1] = 0x00FF00;
    masks[2] = 0x0000FF;
  }

  uint32_t paletteSize = 0;
  switch (bits) {
    case 1:
    case 4:
    case 8:
      // A count of zero or one too large for the depth means a full table: 8 bits with 0 gives 256
      // entries. This also keeps the count within the 256-entry array below.
      paletteSize = colorsUsed != 0 && colorsUsed < (1u << bits) ? colorsUsed : (1u << bits);
      picture->format = D3DFMT_P8;
      break;
    // The green mask alone picks the reported format. The pixels are still converted through the
    // actual masks.
    case 16: picture->format = masks[1] == 0x07E0 ? D3DFMT_R5G6B5 : D3DFMT_X1R5G5B5; break;
    case 24: picture->format = D3DFMT_R8G8B8; break;
    case 32: picture->format = masks[3] != 0 ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8; break;
    default: return false;
  }
  // A palette cut short by the pixel data or the end of the file keeps what is there.
  const size_t paletteEnd = offBits > paletteStart && offBits <= size ? offBits : size;
  if (paletteStart < paletteEnd) {
    // With the palette at 54, pixels at 86 and 4-byte entries, (86 - 54) / 4 leaves 8 entries
    // whatever the header claims.
    size_t available = (paletteEnd - paletteStart) / paletteEntrySize;
    if (available < paletteSize) paletteSize = static_cast<uint32_t>(available);
  } else {
    paletteSize = 0;
  }

  // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 is 4,
  // so the row takes 16 bytes.
  const uint64_t stride = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
  // The offset is compared first so that size - offBits cannot wrap. A header-only call also fails
  // when the pixel data is cut short.
  if (offBits > size || stride * static_cast<uint64_t>(height) > size - offBits) return false;

  picture->width = static_cast<uint32_t>(width);
  picture->height = static_cast<uint32_t>(height);
  picture->fileFormat = D3DXIFF_BMP;
  if (!pixels) return true;

  uint32_t palette[256] = {};
  for (uint32_t k = 0; k < paletteSize; ++k) {
    const uint8_t* e = data + paletteStart + k * paletteEntrySize;
    // Entries are stored blue, green, red. The fourth byte of a 4-byte entry is ignored and every
    // colour is made opaque.
    palette[k] = 0xFF000000u | (static_cast<uint32_t>(e[2]) << 16) |
                 (static_cast<uint32_t>(e[1]) << 8) | e[0];
  }
  for (uint32_t k = paletteSize; k < 256; ++k)
    palette[k] = paletteSize ? palette[paletteSize - 1] : 0xFF000000u;
  const Field red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);

  picture->argb.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  for (int64_t y = 0; y < height; ++y) {
    // Output rows run top first: in a bottom-up picture 3 rows high, output row 0 reads stored row
    // 2.
    const uint8_t* row =
        data + offBits + stride * static_cast<uint64_t>(topDown ? y : height - 1 - y);
    uint32_t* out = picture->argb.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int64_t x = 0; x < width; ++x) {
      uint32_t v;
      switch (bits) {
        // The leftmost pixel is in the highest bit: x = 10 reads byte 1 shifted right by 5. With 4
        // bits, even x takes the high half.
        case 1: v = palette[(row[x >> 3] >> (7 - (x & 7))) & 1]; break;
        case 4: v = palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15]; break;
        case 8: v = palette[row[x]]; break;
        case 24:
          v = 0xFF000000u | (static_cast<uint32_t>(row[3 * x + 2]) << 16) |
              (static_cast<uint32_t>(row[3 * x + 1]) << 8) | row[3 * x];
          break;
        default: {
          uint32_t raw = bits == 16 ? U16(row + 2 * x) : U32(row + 4 * x);
          uint32_t a = masks[3] ? alpha.Read(raw) : 255;
          v = (a << 24) | (red.Read(raw) << 16) | (green.Read(raw) << 8) | blue.Read(raw);
          break;
        }
      }
      out[x] = v;
    }
  }
  return true;
}

}  // namespace d3dx8image
