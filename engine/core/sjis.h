// Shift-JIS text functions. A character is one byte or, after a lead byte (0x81-0x9F,
// 0xE0-0xFE), two bytes; its 16-bit code is the first byte times 256 plus the second.
//
// Every walker stops at the terminating NUL: a lead byte just before the NUL is taken as a
// one-byte character and never consumes the terminator. Functions that write into a caller's
// buffer take its size (in bytes, the NUL included); a fixed-size array passes its own.
#pragma once

#include <cstddef>
#include <cstdint>

// 256 Shift-JIS codes indexed by a single byte: printable ASCII and half-width katakana to their
// full-width forms, 0x7F and 0x80 to the middle dot, every other byte to the full-width space.
extern const uint16_t VornFullWidthTable[256];

class VornText {
 public:
  static int IsLeadByte(uint8_t b);
  // 1 for the half-width katakana letters and sound marks 0xA6-0xDF.
  static int IsHalfWidthKana(uint8_t b);

  // Returns the character's byte length (2 for a lead byte followed by a non-NUL byte, else 1)
  // and stores its code.
  static uint32_t GetCharCode(const unsigned char* s, uint16_t* code);
  static uint32_t GetCharCode(const char* s, uint16_t* code) {
    return GetCharCode(reinterpret_cast<const unsigned char*>(s), code);
  }

  // s[0] * 256 + s[1].
  static uint16_t CodeFromBytes(const unsigned char* s);
  static uint16_t CodeFromBytes(const char* s) {
    return CodeFromBytes(reinterpret_cast<const unsigned char*>(s));
  }
  // Writes high byte, low byte and a NUL (3 bytes).
  static void CodeToBytes(uint16_t code, char* out);

  // Finds the first delimiter in source, copies what follows up to the next delimiter into out
  // (a two-byte character is copied whole, so a trail byte equal to the delimiter does not end
  // the token) and NUL-terminates it. Returns the index just after the closing delimiter.
  // A token longer than out is cut to fit; a missing delimiter ends the scan at the source's
  // NUL, whose index is then returned.
  static uint32_t GetToken(uint8_t delimiter, const char* source, char* out, size_t outSize);
  template <size_t N>
  static uint32_t GetToken(uint8_t delimiter, const char* source, char (&out)[N]) {
    return GetToken(delimiter, source, out, N);
  }
  // The same with distinct opening and closing characters.
  static uint32_t GetTokenBetween(uint8_t opening, uint8_t closing, const char* source, char* out,
                                  size_t outSize);
  template <size_t N>
  static uint32_t GetTokenBetween(uint8_t opening, uint8_t closing, const char* source,
                                  char (&out)[N]) {
    return GetTokenBetween(opening, closing, source, out, N);
  }
  // Alternative name of GetTokenBetween.
  static uint32_t GetToken(uint8_t opening, uint8_t closing, const char* source, char* out,
                           size_t outSize) {
    return GetTokenBetween(opening, closing, source, out, outSize);
  }
  template <size_t N>
  static uint32_t GetToken(uint8_t opening, uint8_t closing, const char* source, char (&out)[N]) {
    return GetTokenBetween(opening, closing, source, out, N);
  }

  // Skips to the first "-" or hexadecimal digit; when the next character is "x" or "X" reads
  // hexadecimal digits after it, else an optional "-" and decimal digits. Stores the value
  // (0 without digits) and returns the index of the first character not used.
  static uint32_t ParseNumber(const char* text, int32_t* value);
  // Alternative name of ParseNumber.
  static uint32_t ParseHex(const char* text, int32_t* value) { return ParseNumber(text, value); }

  // Converts the one-byte character source[0] to its full-width form, joining a following
  // voiced (0xDE) or semi-voiced (0xDF) mark. Writes high byte, low byte and a NUL (3 bytes) and
  // returns the source bytes used (2 with a mark, else 1).
  static uint32_t HalfToFullWidth(const char* source, char* out);
  // Converts every character up to the NUL, two bytes each, and NUL-terminates; stops before a
  // character that would not fit in out.
  static void HalfToFullWidthString(const char* source, char* out, size_t outSize);
  template <size_t N>
  static void HalfToFullWidthString(const char* source, char (&out)[N]) {
    HalfToFullWidthString(source, out, N);
  }
};
