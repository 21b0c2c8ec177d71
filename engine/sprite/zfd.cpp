/*
 * Decodes a font file from an open stream, building its numbers from little-endian bytes so that
 * the host's byte order does not matter. No function seeks, so calls must follow the file's order,
 * starting with the header at the stream's start.
 */
#include "engine/sprite/zfd.h"

#include <algorithm>
#include <cstring>

#include "engine/sprite/font_sprite.h"

namespace vornzfd {

namespace {

// Bytes 2C 01 00 00 give 0x2C + 0x100 = 300. The top byte is widened to unsigned first, since 128
// or more shifted by 24 would not fit an int.
uint32_t U32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

bool ReadHeader(std::FILE* f, Header* header) {
  uint8_t bytes[20] = {};
  if (std::fread(bytes, 1, sizeof bytes, f) != sizeof bytes || std::memcmp(bytes, "ZFD", 4) != 0)
    return false;
  header->fontSize = U32(bytes + 4);
  header->sheetCount = U32(bytes + 8);
  header->sheetWidth = U32(bytes + 12);
  header->sheetHeight = U32(bytes + 16);
  // The fields are already filled in when too many sheets make this false.
  return header->sheetCount <= kMaxSheets;
}

bool ReadSheetName(std::FILE* f, char (&name)[kNameSize + 1]) {
  std::memset(name, 0, sizeof name);
  if (std::fread(name, 1, kNameSize, f) == kNameSize) return true;
  // A short read may have left part of a name behind.
  std::memset(name, 0, sizeof name);
  return false;
}

uint32_t ReadGlyphs(std::FILE* f, VornFontGlyph* out, uint32_t count) {
  // A block at a time, so that a short file costs no buffer of the whole table.
  constexpr uint32_t kBlock = 128;
  uint8_t bytes[kBlock * sizeof(VornFontGlyph)];
  uint32_t stored = 0;
  while (stored < count) {
    const uint32_t want = std::min(kBlock, count - stored);
    const size_t got = std::fread(bytes, 1, size_t{want} * sizeof(VornFontGlyph), f);
    const size_t whole = got / sizeof(VornFontGlyph);
    for (size_t i = 0; i < whole; ++i, ++stored) {
      const uint8_t* p = &bytes[i * sizeof(VornFontGlyph)];
      out[stored] = VornFontGlyph{static_cast<int32_t>(U32(p)),
                                  static_cast<int32_t>(U32(p + 4)),
                                  static_cast<int32_t>(U32(p + 8)),
                                  static_cast<int32_t>(U32(p + 12)),
                                  static_cast<int32_t>(U32(p + 16)),
                                  static_cast<int32_t>(U32(p + 20)),
                                  U32(p + 24),
                                  static_cast<int32_t>(U32(p + 28))};
    }
    // If 300 records are wanted and the file ends halfway through the 131st, the passes store 128
    // and 2, and 130 is returned.
    if (whole < want) break;
  }
  return stored;
}

}  // namespace vornzfd
