// VornFontBuffer: the characters a glyph-sheet font is to be rendered for, as Shift-JIS text in
// a page-allocated block, plus the module-wide used-character list that Compact fills.
//
// The block always holds at least one byte more than the text (zero-filled pages, grown to the
// largest multiple of 4,096 not above length + 4,096), so a two-byte read at the last text byte
// stays inside it: the buffer's walks let a last lead byte take the zero after it.
//
// Main thread only; the used-character list is one set of globals shared by every buffer.
#pragma once

#include <cstdint>

#include "engine/core/object.h"
#include "engine/core/system.h"

// Code and byte length of the character at p inside a buffer's block: a lead byte always takes
// the byte after it, which the block guarantees to hold.
inline uint32_t VornFontBlockChar(const uint8_t* p, uint16_t* code) {
  if ((p[0] >= 0x81 && p[0] <= 0x9F) || (p[0] >= 0xE0 && p[0] <= 0xFE)) {
    *code = static_cast<uint16_t>(p[0] << 8 | p[1]);
    return 2;
  }
  *code = p[0];
  return 1;
}

class VornFontBuffer : public VornObject {
 public:
  // Length of each built-in set in bytes (no terminator).
  static constexpr uint32_t kKanaSetSize = 386;
  static constexpr uint32_t kAlphabetSetSize = 156;
  static constexpr uint32_t kNumberSetSize = 50;
  static constexpr uint32_t kJisSetSize = 13716;

  // ReleaseFontBuffer.
  ~VornFontBuffer() override;

  // Address of text byte index; null at or past the length.
  virtual const uint8_t* GetData(uint32_t index);
  virtual uint32_t GetSize();
  // Reduces the text to its distinct characters in order of first appearance, dropping
  // "//" line comments and "/* */" block comments; leaves the used-character list holding them.
  virtual void Compact();
  // Appends n bytes of data (zeros when data is null) in a new block.
  virtual void AddBuffer(const void* data, uint32_t n);
  virtual void AddKanaSet();
  virtual void AddAlphabetSet();
  virtual void AddNumberSet();
  virtual void AddJisSet();

  // The used-character list: distinct codes in order of first addition.
  static void ClearUseCharList();
  // Position of the code in the list, adding it at the end when new.
  static uint32_t AddUseChar(uint16_t code);
  // Writes the list as Shift-JIS bytes (no terminator; room for twice the count) and returns
  // the bytes written.
  static uint32_t GetUseCharString(uint8_t* out);
  static uint32_t GetUseCharCount();

  // The built-in sets (constant module data).
  static const uint8_t* KanaSet();
  static const uint8_t* AlphabetSet();
  static const uint8_t* NumberSet();
  static const uint8_t* JisSet();

 private:
  friend VornFontBuffer* CreateFontBuffer(const char*, VornProgressCallback);
  friend VornFontBuffer* CreateFontBuffer(const char*);
  VornFontBuffer();

  uint8_t* block_ = nullptr;
  uint32_t length_ = 0;
};

// A buffer holding a text file read in text mode (CR LF as LF) up to its first zero byte; the
// name is relative to the executable's folder. Empty when the file cannot be read.
VornFontBuffer* CreateFontBuffer(const char* fileName, VornProgressCallback callback);
// A buffer holding the string (empty for null).
VornFontBuffer* CreateFontBuffer(const char* text);
