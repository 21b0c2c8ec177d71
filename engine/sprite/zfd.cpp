#include "engine/sprite/zfd.h"

#include <cstring>
#include <vector>

#include "engine/sprite/font_sprite.h"

namespace vornzfd {

namespace {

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
  return header->sheetCount <= kMaxSheets;
}

bool ReadSheetName(std::FILE* f, char (&name)[kNameSize + 1]) {
  std::memset(name, 0, sizeof name);
  if (std::fread(name, 1, kNameSize, f) == kNameSize) return true;
  std::memset(name, 0, sizeof name);
  return false;
}

uint32_t ReadGlyphs(std::FILE* f, VornFontGlyph* out, uint32_t count) {
  std::vector<uint8_t> bytes(static_cast<size_t>(count) * sizeof(VornFontGlyph));
  const size_t whole = std::fread(bytes.data(), 1, bytes.size(), f) / sizeof(VornFontGlyph);
  for (size_t i = 0; i < whole; ++i) {
    const uint8_t* p = &bytes[i * sizeof(VornFontGlyph)];
    out[i] = VornFontGlyph{static_cast<int32_t>(U32(p)),
                           static_cast<int32_t>(U32(p + 4)),
                           static_cast<int32_t>(U32(p + 8)),
                           static_cast<int32_t>(U32(p + 12)),
                           static_cast<int32_t>(U32(p + 16)),
                           static_cast<int32_t>(U32(p + 20)),
                           U32(p + 24),
                           static_cast<int32_t>(U32(p + 28))};
  }
  return static_cast<uint32_t>(whole);
}

}  // namespace vornzfd
