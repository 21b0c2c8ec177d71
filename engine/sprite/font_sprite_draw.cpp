// Drawing with a font sprite: every glyph becomes one quad queued into its sheet's batch, with
// the glyph's cell as the stage-0 source and, when a pattern is set, the whole pattern as the
// stage-1 source.
//
// Every walk over a zero-terminated string ends at the NUL, and a lead byte followed by the NUL
// ends it too: the terminator is never taken as a trail byte.
#include <functional>

#include "engine/graphics/texture.h"
#include "engine/sprite/font_sprite.h"
#include "engine/sprite/sprite.h"

namespace {

constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kTab = 9;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kSpace = 0x20;

// Code and byte length of the character at s; 0 at the end of the text.
uint32_t ReadChar(const char* s, uint16_t* code) {
  // A null pointer reads as the end of the text, so the string walks accept null and do nothing.
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  if (!p || p[0] == 0) return 0;
  // Bytes 0xA0 to 0xDF fall between the two lead ranges and stay single characters, as half-width
  // katakana need. A pair is joined lead first: 0x82 0xA0 gives 0x82A0.
  if ((p[0] >= 0x81 && p[0] <= 0x9F) || (p[0] >= 0xE0 && p[0] <= 0xFE)) {
    if (p[1] == 0) return 0;
    *code = static_cast<uint16_t>(p[0] << 8 | p[1]);
    return 2;
  }
  *code = p[0];
  return 1;
}

}  // namespace

// Writes *index even when it returns null, so a caller can tell a code outside the table from one
// that merely has nothing to draw.
const VornFontGlyph* VornFontSprite::Record(uint16_t code, int32_t* index) {
  *index = CodeToIndex(code);
  if (*index < 0 || *index >= kGlyphCount) return nullptr;
  const VornFontGlyph& g = glyphs_[*index];
  // Callers index sprites_ with g.sheet unchecked and rely on this test for it.
  if (g.sheet < 0 || g.sheet >= sheetCount_ || !sprites_[g.sheet]) return nullptr;
  return &g;
}

uint32_t VornFontSprite::OneChar(
    const char* ch, const std::function<void(VornSprite*, const RECT*, uint32_t)>& draw) {
  uint16_t code = 0;
  uint32_t length = ReadChar(ch, &code);
  if (length == 0) return 0;
  int32_t index;
  const VornFontGlyph* g = Record(code, &index);
  // Tests the index, not g: a character inside the table but without a drawable glyph still
  // returns its length, so a caller stepping through text by the result moves past it.
  if (index < 0 || index >= kGlyphCount) return 0;
  if (g) {
    RECT sources[2];
    const uint32_t stages = Sources(*g, sources);
    draw(sprites_[g->sheet], sources, stages);
  }
  return length;
}

// With no pattern sources[1] stays unset, so the returned count has to travel with the array to
// the draw call.
uint32_t VornFontSprite::Sources(const VornFontGlyph& g, RECT sources[2]) const {
  sources[0] = RECT{g.left, g.top, g.right, g.bottom};
  if (!pattern_) return 1;
  sources[1] = RECT{0, 0, patternWidth_, patternHeight_};
  return 2;
}

void VornFontSprite::SetPatternTexture(VornTexture* texture) {
  if (pattern_) pattern_->Release();
  pattern_ = nullptr;
  patternWidth_ = patternHeight_ = 0;
  const bool valid = texture && texture->IsValid();
  if (valid) {
    pattern_ = texture;
    patternWidth_ = texture->GetWidth();
    patternHeight_ = texture->GetHeight();
    // The font holds its own reference, given back when the pattern is replaced or the font
    // destroyed.
    texture->AddRef();
  }
  // Without a pattern, stage 1 of the batches is emptied too, so no earlier pattern lingers.
  for (int32_t i = 0; i < sheetCount_; ++i)
    if (sprites_[i]) sprites_[i]->SetTexture(valid ? texture : nullptr, 1);
}

// Looks only at the table, not at the sheet: a record without a glyph still returns 1, with the
// widths it holds, which are 0 as the constructor left them. Null outputs are skipped.
uint32_t VornFontSprite::GetCharInfo(const char* ch, int32_t* a, uint32_t* b, int32_t* c) {
  uint16_t code = 0;
  if (ReadChar(ch, &code) == 0) return 0;
  const int32_t index = CodeToIndex(code);
  if (index < 0 || index >= kGlyphCount) return 0;
  if (a) *a = glyphs_[index].a;
  if (b) *b = glyphs_[index].b;
  if (c) *c = glyphs_[index].c;
  return 1;
}

void VornFontSprite::GetFontSize(int32_t* out) {
  if (out) *out = fontSize_;
}

// Walks the text with a pen that starts at (x, y). The control codes and the space are handled
// before the glyph lookup, so they never queue a quad. Measure repeats these advances, so a change
// to one belongs in both.
void VornFontSprite::Layout(const char* text, int32_t x, int32_t y, float z, uint32_t colour,
                            bool proportional) {
  int32_t penX = x;
  int32_t penY = y;
  uint16_t code = 0;
  for (uint32_t n; (n = ReadChar(text, &code)) != 0; text += n) {
    if (code == kLineFeed) {
      penX = x;
      penY += fontSize_;
      continue;
    }
    if (code == kTab) {
      // A relative jump, not a tab stop: at size 16 it adds 64 wherever the pen stands.
      penX += 4 * fontSize_;
      continue;
    }
    if (code == kBackspace) {
      // Steps back a full font size in proportional mode too, where the glyph before may have
      // advanced less.
      penX -= fontSize_;
      continue;
    }
    if (code == kSpace) {
      penX += fontSize_ / 2;
      continue;
    }
    int32_t index;
    const VornFontGlyph* g = Record(code, &index);
    // A missing glyph leaves a gap of one font size in both modes. Other control codes, such as a
    // carriage return, end up here as well.
    if (!g) {
      penX += fontSize_;
      continue;
    }
    const int32_t left = proportional ? penX : penX + g->a;
    // The quad has the size of the cell, so glyphs are drawn unscaled. In a GDI-built font a glyph
    // with B = 10 has a cell of 12 but advances 11 in proportional mode, so neighbouring cells
    // overlap by one border column.
    const RECT dst{left, penY, left + (g->right - g->left), penY + (g->bottom - g->top)};
    RECT sources[2];
    const uint32_t stages = Sources(*g, sources);
    sprites_[g->sheet]->DrawSquare(&dst, z, sources, colour, stages);
    penX += proportional ? static_cast<int32_t>(g->b) + 1 : fontSize_;
  }
}

void VornFontSprite::DrawString(const char* text, int32_t x, int32_t y, float z, uint32_t colour) {
  Layout(text, x, y, z, colour, false);
}

void VornFontSprite::DrawStringProportional(const char* text, int32_t x, int32_t y, float z,
                                            uint32_t colour) {
  Layout(text, x, y, z, colour, true);
}

// Returns the widest line's final pen position, not the furthest point reached: at size 16, two
// glyphs and a backspace measure 16. The result is never below 0, because widest starts there.
int32_t VornFontSprite::Measure(const char* text, bool proportional) {
  int32_t widest = 0;
  int32_t width = 0;
  uint16_t code = 0;
  for (uint32_t n; (n = ReadChar(text, &code)) != 0; text += n) {
    if (code == kLineFeed) {
      if (width > widest) widest = width;
      width = 0;
    } else if (code == kTab) {
      width += 4 * fontSize_;
    } else if (code == kBackspace) {
      width -= fontSize_;
    } else if (code == kSpace) {
      width += fontSize_ / 2;
    } else {
      int32_t index;
      // Fixed pitch needs no lookup, since present and missing glyphs advance alike.
      const VornFontGlyph* g = proportional ? Record(code, &index) : nullptr;
      width += g ? static_cast<int32_t>(g->b) + 1 : fontSize_;
    }
  }
  return width > widest ? width : widest;
}

int32_t VornFontSprite::GetStringWidth(const char* text) { return Measure(text, false); }

int32_t VornFontSprite::GetStringWidthProportional(const char* text) { return Measure(text, true); }

// The cell is stretched to dst, whose size is the caller's choice. Control codes get no special
// treatment here: a line feed has no glyph index and returns 0, just like the end of the text.
uint32_t VornFontSprite::DrawChar(const char* ch, const RECT* dst, float z, uint32_t colour) {
  return OneChar(ch, [&](VornSprite* sheet, const RECT* sources, uint32_t stages) {
    sheet->DrawSquare(dst, z, sources, colour, stages);
  });
}

uint32_t VornFontSprite::DrawCharRotate(const char* ch, const RECT* dst, float z, uint32_t colour,
                                        int32_t angle, int32_t centreX, int32_t centreY) {
  return OneChar(ch, [&](VornSprite* sheet, const RECT* sources, uint32_t stages) {
    sheet->DrawSquareRotate(dst, z, sources, colour, static_cast<uint32_t>(angle), centreX, centreY,
                            stages);
  });
}

uint32_t VornFontSprite::DrawCharRotateXYZ(const char* ch, const RECT* dst, float z,
                                           uint32_t colour, int32_t angleX, int32_t angleY,
                                           int32_t angleZ) {
  return OneChar(ch, [&](VornSprite* sheet, const RECT* sources, uint32_t stages) {
    sheet->DrawSquareRotateXYZ(dst, z, sources, colour, angleX, angleY, angleZ, stages);
  });
}

uint32_t VornFontSprite::DrawCharQuad(const char* ch, const int32_t corners[4][2], float z,
                                      uint32_t colour) {
  return OneChar(ch, [&](VornSprite* sheet, const RECT* sources, uint32_t stages) {
    sheet->DrawQuad(corners, z, sources, colour, stages);
  });
}

// Batches go out in sheet order, not in the order the characters were drawn, so between glyphs on
// different sheets only z still carries the drawing order.
void VornFontSprite::Rendering() {
  for (int32_t i = 0; i < sheetCount_; ++i)
    if (sprites_[i]) sprites_[i]->Rendering();
}

void VornFontSprite::ResetBuffer() {
  for (int32_t i = 0; i < sheetCount_; ++i)
    if (sprites_[i]) sprites_[i]->ResetBuffer();
}

// Reaches only the sheet sprites that exist at the time of the call; the font itself keeps no copy
// of the rectangle.
void VornFontSprite::SetClipRect(const int32_t* rect) {
  RECT clip{};
  if (rect) clip = RECT{rect[0], rect[1], rect[2], rect[3]};
  for (int32_t i = 0; i < sheetCount_; ++i)
    if (sprites_[i]) sprites_[i]->SetClipRect(rect ? &clip : nullptr);
}
