// Construction of a font sprite from a ZFD file and its ZAG archive.
//
// Layout (little-endian): "ZFD\0", u32 font size, u32 sheet count (at most 256), u32 sheet
// width and height (only logged), a 32-byte zero-terminated archive entry name per sheet, then
// the 10,530 glyph records of indices 223 to 10,752. Every read is checked: what a short file
// does not supply stays empty.
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/app.h"
#include "engine/graphics/texture.h"
#include "engine/sprite/font_sprite.h"
#include "platform/win32_file.h"

namespace {

uint32_t ReadU32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

}  // namespace

VornFontSprite* CreateFontSprite(const char* zfdFile, const char* archive, BOOL alphaFormat, uint32_t maxSprites,
                                 VornProgressCallback callback) {
  auto* font = new VornFontSprite();
  VornApp::SetCurrentDirectoryToExe();
  std::FILE* f = zfdFile ? PlatformFopen(zfdFile, "rb") : nullptr;
  if (f) {
    uint8_t header[20] = {};
    const size_t got = std::fread(header, 1, sizeof header, f);
    const uint32_t sheets = ReadU32(header + 8);
    if (got != sizeof header || std::memcmp(header, "ZFD", 4) != 0 ||
        sheets > static_cast<uint32_t>(VornFontSprite::kMaxSheets)) {
      VornApp::Log("Error : ZFDファイルではありません\n");
      std::fclose(f);
      return font;
    }
    font->fontSize_ = static_cast<int32_t>(ReadU32(header + 4));
    font->sheetCount_ = static_cast<int32_t>(sheets);
    VornApp::Log("シートサイズ [%dx%d] {\n", static_cast<int32_t>(ReadU32(header + 12)),
                 static_cast<int32_t>(ReadU32(header + 16)));
    bool whole = true;
    for (int32_t i = 0; i < font->sheetCount_; ++i) {
      // A name that fills all 32 bytes still ends at the 33rd.
      char name[33] = {};
      if (whole && std::fread(name, 1, 32, f) != 32) {
        whole = false;
        std::memset(name, 0, sizeof name);
      }
      VornApp::Log("\t");
      font->sheets_[i] = CreateTexture(archive, name, alphaFormat ? 1 : 0, callback);
      if (callback) callback(0);
    }
    if (whole) {
      std::vector<VornFontGlyph> records(VornFontSprite::kZfdRecordCount);
      const size_t n = std::fread(records.data(), sizeof(VornFontGlyph), records.size(), f);
      std::memcpy(&font->glyphs_[VornFontSprite::kZfdFirstRecord], records.data(), n * sizeof(VornFontGlyph));
    }
    std::fclose(f);
  }
  font->FinishSheets(maxSprites, callback);
  font->LogComplete(font->ReleaseSheets(callback));
  return font;
}
