// Construction of a font sprite from a ZFD file and its ZAG archive.
//
// Layout (little-endian): "ZFD\0", u32 font size, u32 sheet count (at most 256), u32 sheet
// width and height (only logged), a 32-byte zero-terminated archive entry name per sheet, then
// the 10,530 glyph records of indices 223 to 10,752. Every read is checked: what a short file
// does not supply stays empty.
#include <cstdio>

#include "engine/core/app.h"
#include "engine/graphics/texture.h"
#include "engine/sprite/font_sprite.h"
#include "engine/sprite/zfd.h"
#include "platform/win32_file.h"

VornFontSprite* CreateFontSprite(const char* zfdFile, const char* archive, BOOL alphaFormat,
                                 uint32_t maxSprites, VornProgressCallback callback) {
  auto* font = new VornFontSprite();
  VornApp::SetCurrentDirectoryToExe();
  std::FILE* f = zfdFile ? PlatformFopen(zfdFile, "rb") : nullptr;
  if (f) {
    vornzfd::Header header;
    if (!vornzfd::ReadHeader(f, &header)) {
      VornApp::Log("Error : ZFDファイルではありません\n");
      std::fclose(f);
      return font;
    }
    font->fontSize_ = static_cast<int32_t>(header.fontSize);
    font->sheetCount_ = static_cast<int32_t>(header.sheetCount);
    VornApp::Log("シートサイズ [%dx%d] {\n", static_cast<int32_t>(header.sheetWidth),
                 static_cast<int32_t>(header.sheetHeight));
    bool whole = true;
    for (int32_t i = 0; i < font->sheetCount_; ++i) {
      char name[vornzfd::kNameSize + 1] = {};
      if (whole) whole = vornzfd::ReadSheetName(f, name);
      VornApp::Log("\t");
      font->sheets_[i] = CreateTexture(archive, name, alphaFormat ? 1 : 0, callback);
      if (callback) callback(0);
    }
    if (whole)
      vornzfd::ReadGlyphs(f, &font->glyphs_[VornFontSprite::kZfdFirstRecord],
                          VornFontSprite::kZfdRecordCount);
    std::fclose(f);
  }
  font->FinishSheets(maxSprites, callback);
  font->LogComplete(font->ReleaseSheets(callback));
  return font;
}
