// Internal: the token codes of the binary encoding (16-bit little-endian codes; a name is
// followed by its DWORD length and bytes, a string by its DWORD length, bytes and a separator
// code, a GUID by its 16 bytes, an integer by one DWORD, a list by its DWORD count and values).
// The X writer of the tools writes with the same codes.
#pragma once

#include <cstdint>

namespace platform::dxfile::binary {

enum Code : uint16_t {
  kName = 1,
  kString = 2,
  kInteger = 3,
  kGuid = 5,
  kIntegerList = 6,
  kFloatList = 7,
  kOpenBrace = 10,
  kCloseBrace = 11,
  kOpenParen = 12,
  kCloseParen = 13,
  kOpenBracket = 14,
  kCloseBracket = 15,
  kOpenAngle = 16,
  kCloseAngle = 17,
  kDot = 18,
  kComma = 19,
  kSemicolon = 20,
  kTemplate = 31,
  kWord = 40,
  kDword = 41,
  kFloat = 42,
  kDouble = 43,
  kChar = 44,
  kUchar = 45,
  kSword = 46,
  kSdword = 47,
  kVoid = 48,
  kLpstr = 49,
  kUnicode = 50,
  kCstring = 51,
  kArray = 52,
};

// The punctuation character of a code from kOpenBrace to kSemicolon, or 0.
inline char PunctOf(uint16_t code) {
  static const char kPuncts[] = "{}()[]<>.,;";
  return code >= kOpenBrace && code <= kSemicolon ? kPuncts[code - kOpenBrace] : 0;
}

// The keyword a code stands for (as the text encoding spells it), or null.
inline const char* KeywordOf(uint16_t code) {
  switch (code) {
    case kTemplate: return "template";
    case kWord: return "WORD";
    case kDword: return "DWORD";
    case kFloat: return "FLOAT";
    case kDouble: return "DOUBLE";
    case kChar: return "CHAR";
    case kUchar: return "UCHAR";
    case kSword: return "SWORD";
    case kSdword: return "SDWORD";
    case kVoid: return "void";
    case kLpstr: return "STRING";
    case kUnicode: return "unicode";
    case kCstring: return "cstring";
    case kArray: return "array";
    default: return nullptr;
  }
}

}  // namespace platform::dxfile::binary
