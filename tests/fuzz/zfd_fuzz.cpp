// Fuzz target of the ZFD font file reader: the header, as many sheet names as it claims and
// the glyph records, read from the input as a file. Names must come back terminated within
// their 33 bytes; the record count must never exceed what the input holds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/sprite/font_sprite.h"
#include "engine/sprite/zfd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (f == nullptr) return 0;
  vornzfd::Header header;
  if (vornzfd::ReadHeader(f, &header)) {
    if (header.sheetCount > vornzfd::kMaxSheets) __builtin_trap();
    bool whole = true;
    for (uint32_t i = 0; i < header.sheetCount && whole; ++i) {
      char name[vornzfd::kNameSize + 1];
      whole = vornzfd::ReadSheetName(f, name);
      if (std::memchr(name, 0, sizeof name) == nullptr) __builtin_trap();
    }
    if (whole) {
      // The whole table, as the font loads it (kept between runs: it is large).
      static VornFontGlyph glyphs[VornFontSprite::kZfdRecordCount];
      const uint32_t n = vornzfd::ReadGlyphs(f, glyphs, VornFontSprite::kZfdRecordCount);
      if (static_cast<size_t>(n) * sizeof(VornFontGlyph) > size) __builtin_trap();
    }
  }
  std::fclose(f);
  return 0;
}
