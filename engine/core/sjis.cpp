/*
 * Steps through Shift-JIS text by character, extracts delimited tokens and numbers from it, and
 * widens single-byte characters to two-byte ones. GetCharCode decides how long a character is, and
 * the token and number scanners use it so that the second byte of a pair is not mistaken for a
 * delimiter or digit inside a token or before a number. Widening looks each byte up in a 256-entry
 * table and then adjusts the code for a following sound mark. All the functions are stateless, and
 * text is read as unsigned bytes because values from 0x80 up would be negative in a signed char.
 */
#include "engine/core/sjis.h"

namespace {

bool IsHexDigit(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The argument must have passed IsHexDigit: whatever is neither a decimal digit nor a to f is
// treated as A to F.
uint32_t HexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

const unsigned char* Bytes(const char* s) { return reinterpret_cast<const unsigned char*>(s); }

constexpr uint16_t kVoicedU = 0x8345;   // ウ
// The voiced form of this one letter does not follow its plain form: 0x8345 + 1 is 0x8346, which
// the table gives for byte 0xAA, so it needs a code of its own.
constexpr uint16_t kVoicedVu = 0x8394;  // ヴ
constexpr unsigned char kVoicedMark = 0xDE;
constexpr unsigned char kSemiVoicedMark = 0xDF;

}  // namespace

// The gaps between the katakana codes matter to HalfToFullWidth. 0xB6 gives 0x834A and 0xB7 gives
// 0x834C, leaving 0x834B for the voiced form; 0xCA gives 0x836E and 0xCB gives 0x8371, leaving
// room for a voiced and a semi-voiced form.
const uint16_t VornFullWidthTable[256] = {
    0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140,  // 0x00
    0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140,  // 0x08
    0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140,  // 0x10
    0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140,  // 0x18
    0x8140, 0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166,  // 0x20
    0x8169, 0x816A, 0x8196, 0x817B, 0x8141, 0x817C, 0x8144, 0x815E,  // 0x28
    0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256,  // 0x30
    0x8257, 0x8258, 0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148,  // 0x38
    0x8197, 0x8260, 0x8261, 0x8262, 0x8263, 0x8264, 0x8265, 0x8266,  // 0x40
    0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E,  // 0x48
    0x826F, 0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276,  // 0x50
    0x8277, 0x8278, 0x8279, 0x816D, 0x818F, 0x816E, 0x814F, 0x8151,  // 0x58
    0x8165, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287,  // 0x60
    0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F,  // 0x68
    0x8290, 0x8291, 0x8292, 0x8293, 0x8294, 0x8295, 0x8296, 0x8297,  // 0x70
    0x8298, 0x8299, 0x829A, 0x816F, 0x8162, 0x8170, 0x8160, 0x8145,  // 0x78
    0x8145, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140,  // 0x80
    0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140,  // 0x88
    0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140,  // 0x90
    0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140,  // 0x98
    0x8140, 0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340,  // 0xA0
    0x8342, 0x8344, 0x8346, 0x8348, 0x8383, 0x8385, 0x8387, 0x8362,  // 0xA8
    0x815B, 0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A, 0x834C,  // 0xB0
    0x834E, 0x8350, 0x8352, 0x8354, 0x8356, 0x8358, 0x835A, 0x835C,  // 0xB8
    0x835E, 0x8360, 0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B,  // 0xC0
    0x836C, 0x836D, 0x836E, 0x8371, 0x8374, 0x8377, 0x837A, 0x837D,  // 0xC8
    0x837E, 0x8380, 0x8381, 0x8382, 0x8384, 0x8386, 0x8388, 0x8389,  // 0xD0
    0x838A, 0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x814A, 0x814B,  // 0xD8
    0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140,  // 0xE0
    0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140,  // 0xE8
    0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140,  // 0xF0
    0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140,  // 0xF8
};

// The gap from 0xA0 to 0xDF holds the single-byte half-width katakana, which must not swallow the
// byte after them.
int VornText::IsLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFE); }

int VornText::IsHalfWidthKana(uint8_t b) { return b >= 0xA6 && b <= 0xDF; }

uint32_t VornText::GetCharCode(const unsigned char* s, uint16_t* code) {
  if (IsLeadByte(s[0]) && s[1] != 0) {
    *code = static_cast<uint16_t>(s[0] * 256 + s[1]);
    return 2;
  }
  *code = s[0];
  // At the terminator this also returns 1, with code 0, so a loop has to test for the NUL before
  // it calls.
  return 1;
}

uint16_t VornText::CodeFromBytes(const unsigned char* s) {
  return static_cast<uint16_t>(s[0] * 256 + s[1]);
}

void VornText::CodeToBytes(uint16_t code, char* out) {
  out[0] = static_cast<char>(code >> 8);
  out[1] = static_cast<char>(code & 0xFF);
  out[2] = 0;
}

uint32_t VornText::GetToken(uint8_t delimiter, const char* source, char* out, size_t outSize) {
  return GetTokenBetween(delimiter, delimiter, source, out, outSize);
}

// The result is an offset from source, so adding it gives the place to search for the next token.
// With the quote as both delimiters, a"bc"d yields bc and 5, the index of d.
uint32_t VornText::GetTokenBetween(uint8_t opening, uint8_t closing, const char* source, char* out,
                                   size_t outSize) {
  const unsigned char* s = Bytes(source);
  size_t used = 0;
  // With no room at all nothing is written, but the scan still runs and the returned index is the
  // same.
  bool full = outSize == 0;
  uint32_t i = 0;
  while (s[i] != 0 && s[i] != opening) {
    ++i;
  }
  if (s[i] != 0) {
    ++i;
    while (s[i] != 0 && s[i] != closing) {
      uint16_t code;
      const uint32_t length = GetCharCode(s + i, &code);
      // A character that does not fit whole ends the copy; the scan goes on to the closing byte.
      if (!full && used + length < outSize) {
        for (uint32_t k = 0; k < length; ++k) {
          out[used++] = static_cast<char>(s[i + k]);
        }
      } else {
        // Stays set, so a shorter character further on cannot be added after a gap.
        full = true;
      }
      i += length;
    }
    if (s[i] == closing) {
      ++i;
    }
  }
  if (outSize != 0) {
    out[used] = 0;
  }
  return i;
}

uint32_t VornText::ParseNumber(const char* text, int32_t* value) {
  const unsigned char* s = Bytes(text);
  uint32_t i = 0;
  while (s[i] != 0 && s[i] != '-' && !IsHexDigit(s[i])) {
    uint16_t code;
    // Steps by whole characters, because a second byte such as 0x41 would otherwise pass for the
    // hexadecimal digit A.
    i += GetCharCode(s + i, &code);
  }
  // Unsigned arithmetic makes overlong input wrap modulo 2^32 instead of overflowing; 0xFFFFFFFF
  // is stored as -1.
  uint32_t v = 0;
  if (s[i] != 0 && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    i += 2;
    while (IsHexDigit(s[i])) {
      v = v * 16 + HexValue(s[i]);
      ++i;
    }
  } else {
    // The search also stops at the letters a to f, which are not decimal digits: "abc" gives 0 and
    // index 0, so a caller that loops must make its own progress.
    const bool negative = s[i] == '-';
    if (negative) {
      ++i;
    }
    while (s[i] >= '0' && s[i] <= '9') {
      v = v * 10 + (s[i] - '0');
      ++i;
    }
    if (negative) {
      v = 0u - v;
    }
  }
  *value = static_cast<int32_t>(v);
  return i;
}

uint32_t VornText::HalfToFullWidth(const char* source, char* out) {
  const unsigned char* s = Bytes(source);
  uint16_t code = VornFullWidthTable[s[0]];
  uint32_t used = 1;
  // An empty source must not be read past its terminator. It still yields the table's entry for 0
  // and a count of 1, so callers check for the end first.
  if (s[0] != 0) {
    if (s[1] == kVoicedMark) {
      code = code == kVoicedU ? kVoicedVu : static_cast<uint16_t>(code + 1);
      used = 2;
    } else if (s[1] == kSemiVoicedMark) {
      // 0xCA followed by 0xDF gives 0x836E + 2 = 0x8370.
      code = static_cast<uint16_t>(code + 2);
      used = 2;
    }
  }
  CodeToBytes(code, out);
  return used;
}

// Every source byte is looked up by itself, so the source has to be single-byte text.
void VornText::HalfToFullWidthString(const char* source, char* out, size_t outSize) {
  if (outSize == 0) {
    return;
  }
  size_t used = 0;
  // Each step writes three bytes, the last a NUL that the next step overwrites. With outSize 5,
  // two characters fit and the NUL takes the fifth byte.
  while (*source != 0 && used + 2 < outSize) {
    source += HalfToFullWidth(source, out + used);
    used += 2;
  }
  out[used] = 0;
}
