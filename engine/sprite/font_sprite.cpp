/*
 * Keeps the module's list of font objects and the steps that constructions of a font sprite share.
 * A new sprite links itself into the list with no sheets and no glyphs. Once the sheets are
 * filled, FinishSheets has to run before ReleaseSheets, because it binds each sheet texture to its
 * sprite batch. The destructor releases whatever is still held and unlinks the object.
 */
#include "engine/sprite/font_sprite.h"

#include <cstring>

#include "engine/core/app.h"
#include "engine/graphics/texture.h"
#include "engine/sprite/sprite.h"

namespace {

VornObjectList fontSpriteList;

// Keeps the low 32 bits of the address, for the log only.
uint32_t Id(const void* object) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object));
}

}  // namespace

VornObjectList& VornFontSprite::List() { return fontSpriteList; }

uint32_t VornFontSprite::Initialize() {
  VornApp::Log("\n============================================== Initialize FontSprite\n");
  fontSpriteList.Init();
  return 1;
}

void VornFontSprite::Finalize() {
  VornApp::Log("\n============================================== Destroy FontSprite\n");
  fontSpriteList.ReleaseAll();
}

VornFontSprite::VornFontSprite() {
  VornApp::Log("○ CreateFontSprite  / ID [0x%08X] / ", Id(this));
  fontSpriteList.InsertEnd(this);
  std::memset(sheets_, 0, sizeof sheets_);
  std::memset(sprites_, 0, sizeof sprites_);
  std::memset(rowFill_, 0, sizeof rowFill_);
  pattern_ = nullptr;
  sheetWidth_ = sheetHeight_ = sheetCount_ = rowsPerSheet_ = fontSize_ = patternWidth_ =
      patternHeight_ = 0;
  // Sheet -1 matters: an all-zero record would point at sheet 0.
  for (VornFontGlyph& g : glyphs_) g = VornFontGlyph{-1, 0, 0, 0, 0, 0, 0, 0};
}

VornFontSprite::~VornFontSprite() {
  VornApp::Log("● ReleaseFontSprite  / ID [0x%08X]\n", Id(this));
  for (int32_t i = 0; i < kMaxSheets; ++i) {
    if (sheets_[i]) sheets_[i]->Release();
    if (sprites_[i]) sprites_[i]->Release();
    delete[] rowFill_[i];
    sheets_[i] = nullptr;
    sprites_[i] = nullptr;
    rowFill_[i] = nullptr;
  }
  if (pattern_) pattern_->Release();
  pattern_ = nullptr;
  Unlink();
}

int32_t VornFontSprite::CodeToIndex(uint16_t code) { return IndexOfCode(code); }

int32_t VornFontSprite::IndexOfCode(uint16_t code) {
  if (code < 0x20) return -1;
  if (code <= 0xFF) return code - 0x20;
  // The cast wraps at 16 bits: 0x8140 + 0x7FA0 = 0x100E0 becomes 224, right after 223 for 0xFF.
  // Codes 0x100 to 0x805F don't wrap and land beyond the table, where callers reject them.
  if (code <= 0x9FFD) return static_cast<uint16_t>(code + 0x7FA0);
  // Closes the gap before 0xE040, which gives 8095; 0xEAA2 gives 10753, the last record.
  if (code <= 0xEAA2) return static_cast<uint16_t>(code + 0xBFBF + 0x7FA0);
  return -1;
}

void VornFontSprite::FinishSheets(uint32_t maxSprites, VornProgressCallback callback) {
  for (int32_t i = 0; i < sheetCount_; ++i) {
    VornApp::Log("\t");
    if (sheets_[i]) sheets_[i]->Update();
    sprites_[i] = CreateSprite(maxSprites, 2, 1, callback);
    if (sprites_[i]) sprites_[i]->SetTexture(sheets_[i], 0);
    if (callback) callback(0);
  }
}

// sheetCount_ stays as it is, since drawing still uses it to walk sprites_.
uint32_t VornFontSprite::ReleaseSheets(VornProgressCallback callback) {
  uint32_t total = 0;
  for (int32_t i = 0; i < sheetCount_; ++i) {
    if (sheets_[i]) {
      total += sheets_[i]->GetByteSize();
      sheets_[i]->Release();
      sheets_[i] = nullptr;
    }
    delete[] rowFill_[i];
    rowFill_[i] = nullptr;
    if (callback) callback(0);
  }
  return total;
}

void VornFontSprite::LogComplete(uint32_t textureBytes) {
  VornApp::Log("} シート数 %u / %u KB UseTexture / %u ByteUse / Complete!\n",
               static_cast<uint32_t>(sheetCount_), textureBytes / 1024,
               static_cast<uint32_t>(sizeof(VornFontSprite)));
}
