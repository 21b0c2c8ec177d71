// The ZFD font file reader: the header, the sheets' archive entry names and the glyph records,
// with every read checked. It touches no device, so it can be tested and fuzzed alone.
#pragma once

#include <cstdint>
#include <cstdio>

struct VornFontGlyph;

namespace vornzfd {

constexpr uint32_t kMaxSheets = 256;
constexpr uint32_t kNameSize = 32;

struct Header {
  uint32_t fontSize = 0;
  uint32_t sheetCount = 0;
  uint32_t sheetWidth = 0;
  uint32_t sheetHeight = 0;
};

// Reads the 20-byte header. False when it is short, its magic is not "ZFD\0" or it names more
// than 256 sheets.
bool ReadHeader(std::FILE* f, Header* header);
// Reads one sheet name into 33 bytes, always terminated; false (name empty) on a short read.
bool ReadSheetName(std::FILE* f, char (&name)[kNameSize + 1]);
// Reads up to count whole records into out; a record cut short is not stored. Returns the
// records stored.
uint32_t ReadGlyphs(std::FILE* f, VornFontGlyph* out, uint32_t count);

}  // namespace vornzfd
