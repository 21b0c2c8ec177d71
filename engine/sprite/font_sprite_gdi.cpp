// Construction of a font sprite by rendering the characters of a font buffer with a GDI font.
//
// Sheets are square-ish textures no larger than 1,024 pixels a side, cut into rows of cells
// size + 2 pixels high. Glyphs fill the rows of the newest sheet left to right; a glyph that
// fits no row opens the next sheet (at most 256). Each cell is B + 2 pixels wide and holds the
// glyph drawn white at (cell left + 1, cell top + 1), its coverage as alpha on alpha formats.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/app.h"
#include "engine/graphics/font.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/texture.h"
#include "engine/sprite/font_buffer.h"
#include "engine/sprite/font_sprite.h"

namespace {

constexpr const char* kTooLarge = "エラー : フォントが大きすぎてシートに乗りません\n";

// The smallest power of two not below n (1 for n <= 1), capped at 2^30.
int64_t PowerOfTwoAtLeast(int64_t n) {
  int64_t p = 1;
  while (p < n && p < (int64_t{1} << 30)) p <<= 1;
  return p;
}

}  // namespace

bool VornFontSprite::OpenSheet(BOOL alphaFormat) {
  if (sheetCount_ >= kMaxSheets) return false;
  VornTexture* sheet = CreateTexture(sheetWidth_, sheetHeight_, alphaFormat ? 1 : 0, nullptr);
  if (sheet) sheet->Fill(0);
  sheets_[sheetCount_] = sheet;
  rowFill_[sheetCount_] = new int32_t[static_cast<size_t>(rowsPerSheet_)]();
  ++sheetCount_;
  return true;
}

// Returns after the glyph is placed or found not to fit anywhere.
void VornFontSprite::PlaceGlyph(VornFont* font, uint16_t code, int32_t index, BOOL alphaFormat,
                                VornProgressCallback callback) {
  ABC abc{};
  font->Begin();
  font->GetCharWidths(code, &abc);
  const int64_t cellWidth = static_cast<int64_t>(abc.abcB) + 2;
  const int32_t cellHeight = fontSize_ + 2;
  bool placed = false;
  // A cell as wide as the sheet fits no row even of an empty sheet.
  while (cellWidth < sheetWidth_) {
    const int32_t s = sheetCount_ - 1;
    int32_t* fill = rowFill_[s];
    for (int32_t r = 0; r < rowsPerSheet_ && !placed; ++r) {
      if (fill[r] + cellWidth >= sheetWidth_) continue;
      const int32_t x = fill[r];
      const int32_t y = r * cellHeight;
      font->SetDestination(kVornFontTexture, sheets_[s]);
      font->DrawCharAlpha(x + 1, y + 1, 0xFFFFFFFF, code);
      glyphs_[index] = VornFontGlyph{
          s,        x,        y,       static_cast<int32_t>(x + cellWidth), y + cellHeight,
          abc.abcA, abc.abcB, abc.abcC};
      fill[r] = static_cast<int32_t>(x + cellWidth);
      placed = true;
    }
    if (placed) break;
    VornApp::Log("\t");
    if (!OpenSheet(alphaFormat)) break;
  }
  font->End();
  if (callback) callback(0);
  if (placed) {
    if (callback) callback(0);
  } else if (cellWidth >= sheetWidth_ && !tooWideLogged_) {
    tooWideLogged_ = true;
    VornApp::Log("%s", kTooLarge);
  }
}

VornFontSprite* CreateFontSprite(VornFontBuffer* buffer, uint32_t maxSprites, BOOL alphaFormat,
                                 const char* faceName, int32_t size, BOOL bold,
                                 VornProgressCallback callback) {
  auto* font = new VornFontSprite();
  if (!buffer || buffer->GetSize() == 0) {
    VornApp::Log("エラー : バッファが存在しません\n");
    return font;
  }
  if (size < 1) {
    VornApp::Log("%s", kTooLarge);
    return font;
  }
  const int64_t cellHeight = static_cast<int64_t>(size) + 2;
  const uint32_t n = buffer->GetSize();
  const int64_t e = static_cast<int64_t>(std::sqrt(static_cast<double>(n / 2))) + 1;
  const int64_t p = PowerOfTwoAtLeast(e * cellHeight);
  font->sheetWidth_ =
      static_cast<int32_t>(std::min<int64_t>({p, VornGraphics::GetMaxTextureWidth(), 1024}));
  font->sheetHeight_ =
      static_cast<int32_t>(std::min<int64_t>({p, VornGraphics::GetMaxTextureHeight(), 1024}));
  VornApp::Log("シートサイズ [%dx%d] / ", font->sheetWidth_, font->sheetHeight_);
  if (cellHeight > font->sheetWidth_ || cellHeight > font->sheetHeight_) {
    VornApp::Log("%s", kTooLarge);
    return font;
  }
  font->fontSize_ = size;
  font->rowsPerSheet_ = font->sheetHeight_ / static_cast<int32_t>(cellHeight);

  VornApp::Log(" {\n");
  if (callback) callback(0);
  VornApp::Log("\t");
  VornFont* gdi = CreateFont(faceName, size, 0, bold, nullptr);
  VornApp::Log("\t");
  font->OpenSheet(alphaFormat);

  for (uint32_t pos = 0; pos < n;) {
    uint16_t code;
    pos += VornFontBlockChar(buffer->GetData(pos), &code);
    if (code == 0x20 || code == 0x8140) continue;
    const int32_t index = font->CodeToIndex(code);
    if (index < 0 || index >= VornFontSprite::kGlyphCount) {
      if (callback) callback(0);
      continue;
    }
    if (gdi) font->PlaceGlyph(gdi, code, index, alphaFormat, callback);
  }

  font->FinishSheets(maxSprites, callback);
  if (gdi) gdi->Release();
  font->LogComplete(font->ReleaseSheets(callback));
  return font;
}
