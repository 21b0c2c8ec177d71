#include "engine/core/sjis.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(VornText, LeadBytesAndHalfWidthKana) {
  struct Case {
    uint8_t b;
    int lead, kana;
  };
  // clang-format off
  const Case cases[] = {
      {0x00, 0, 0}, {0x41, 0, 0}, {0x80, 0, 0}, {0x81, 1, 0}, {0x9F, 1, 0}, {0xA0, 0, 0},
      {0xA5, 0, 0}, {0xA6, 0, 1}, {0xB1, 0, 1}, {0xDF, 0, 1}, {0xE0, 1, 0}, {0xFE, 1, 0},
      {0xFF, 0, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(VornText::IsLeadByte(c.b), c.lead) << std::hex << int(c.b);
    EXPECT_EQ(VornText::IsHalfWidthKana(c.b), c.kana) << std::hex << int(c.b);
  }
}

TEST(VornText, CharacterCodesAndWalking) {
  struct Case {
    const char* text;
    uint32_t length;
    uint16_t code;
  };
  // clang-format off
  const Case cases[] = {
      {"あ", 2, 0x82A0},
      {"\xB1", 1, 0xB1},    // half-width katakana is one byte
      {"A", 1, 0x41},
      {"\x80", 1, 0x80},
      {"\xFF", 1, 0xFF},
      {"\x82", 1, 0x82},    // a lead byte just before the NUL stands alone
      {"", 1, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    uint16_t code = 0xFFFF;
    EXPECT_EQ(VornText::GetCharCode(c.text, &code), c.length) << c.text;
    EXPECT_EQ(code, c.code) << c.text;
  }

  // Walking a string with a trailing lead byte visits every byte once and stops at the NUL.
  const char text[] = "A\x82\xA0\xB1\x95";
  uint32_t i = 0;
  int characters = 0;
  while (text[i] != 0) {
    uint16_t code;
    i += VornText::GetCharCode(text + i, &code);
    ++characters;
  }
  EXPECT_EQ(i, 5u);
  EXPECT_EQ(characters, 4);

  EXPECT_EQ(VornText::CodeFromBytes("\x81\x40"), 0x8140);
  char bytes[3] = {1, 1, 1};
  VornText::CodeToBytes(0x834B, bytes);
  EXPECT_EQ(std::string(bytes), "\x83\x4B");
}

TEST(VornText, GetTokenCopiesBetweenDelimiters) {
  struct Case {
    const char* what;
    uint8_t open, close;
    const char* source;
    const char* token;
    uint32_t next;
  };
  // clang-format off
  const Case cases[] = {
      {"quoted word", '"', '"', "name \"hello\" rest", "hello", 12},
      // ソ is 0x83 0x5C: its trail byte is the backslash delimiter and stays in the token.
      {"trail byte equals delimiter", '\\', '\\', "\\ソA\\b", "ソA", 5},
      {"empty token", ',', ',', ",,x", "", 2},
      {"distinct brackets", '(', ')', "f(12)", "12", 5},
      {"no opening", '"', '"', "plain", "", 5},
      {"no closing", '"', '"', "a\"bc", "bc", 4},
      {"lead byte before the NUL", '"', '"', "\"a\x82", "a\x82", 3},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char out[32];
    std::memset(out, 'Z', sizeof out);
    const uint32_t next = c.open == c.close
                              ? VornText::GetToken(c.open, c.source, out)
                              : VornText::GetTokenBetween(c.open, c.close, c.source, out);
    EXPECT_STREQ(out, c.token);
    EXPECT_EQ(next, c.next);
    char alias[32];
    EXPECT_EQ(VornText::GetToken(c.open, c.close, c.source, alias), c.next);
    EXPECT_STREQ(alias, c.token);
  }
}

TEST(VornText, GetTokenStaysInsideTheOutputBuffer) {
  char out[6];
  std::memset(out, 'Z', sizeof out);
  // Five bytes and the NUL fit; the scan still ends after the closing quote.
  EXPECT_EQ(VornText::GetToken('"', "\"abcdefgh\"!", out), 10u);
  EXPECT_STREQ(out, "abcde");
  // A two-byte character is never split at the end of the buffer.
  EXPECT_EQ(VornText::GetToken('"', "\"abcあ\"", out, 5), 7u);
  EXPECT_STREQ(out, "abc");
  char guard[4] = {'Z', 'Z', 'Z', 'Z'};
  EXPECT_EQ(VornText::GetToken('"', "\"abc\"", guard, 1), 5u);
  EXPECT_EQ(guard[0], 0);
  EXPECT_EQ(guard[1], 'Z');
  EXPECT_EQ(VornText::GetToken('"', "\"abc\"", guard, 0), 5u);
}

TEST(VornText, ParseNumberReadsDecimalAndHexadecimal) {
  struct Case {
    const char* text;
    int32_t value;
    uint32_t next;
  };
  // clang-format off
  const Case cases[] = {
      {"  -42;", -42, 5},
      {"0x1F,", 31, 4},
      {"  0x10", 16, 6},
      {"id 0x10", 0, 1},  // "d" is a hexadecimal digit not followed by x
      {"=0XfF", 255, 5},
      {"sum 123 456", 123, 7},
      {"", 0, 0},
      {"   ", 0, 3},
      {"-", 0, 1},
      {"ア1", 1, 3},        // skipped whole: the trail byte of ア is "A", a hex digit
      {"\x82", 0, 1},       // a trailing lead byte ends the text
      {"4294967297", 1, 10},  // wraps rather than overflowing
  };
  // clang-format on
  for (const Case& c : cases) {
    int32_t value = 777;
    EXPECT_EQ(VornText::ParseNumber(c.text, &value), c.next) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
  int32_t value = 0;
  EXPECT_EQ(VornText::ParseHex("0x7fffffff", &value), 10u);
  EXPECT_EQ(value, 0x7fffffff);
}

TEST(VornText, HalfToFullWidthConvertsAndJoinsSoundMarks) {
  struct Case {
    const char* source;
    uint16_t code;
    uint32_t used;
  };
  // clang-format off
  const Case cases[] = {
      {"\xB6\xDE", 0x834B, 2},  // カ + voiced mark: ガ
      {"\xB3\xDE", 0x8394, 2},  // ウ + voiced mark: ヴ
      {"\xCA\xDF", 0x8370, 2},  // ハ + semi-voiced mark: パ
      {"\xCA", 0x836E, 1},      // ハ
      {"\xB1", 0x8341, 1},      // ア
      {"\xDD", 0x8393, 1},      // ン
      {"\xA1", 0x8142, 1},      // 。
      {"\xA7", 0x8340, 1},      // small ァ
      {"\xAF", 0x8362, 1},      // small ッ
      {"\xB0", 0x815B, 1},      // ー
      {"\xDE", 0x814A, 1},      // a lone voiced mark
      {" ", 0x8140, 1},
      {"0", 0x824F, 1},
      {"A", 0x8260, 1},
      {"z", 0x829A, 1},
      {"\"", 0x8168, 1},
      {"'", 0x8166, 1},
      {",", 0x8141, 1},
      {".", 0x8144, 1},
      {"\\", 0x818F, 1},
      {"`", 0x8165, 1},
      {"~", 0x8160, 1},
      {"\x7F", 0x8145, 1},
      {"\x80", 0x8145, 1},
      {"\x01", 0x8140, 1},
      {"\x88", 0x8140, 1},
      {"", 0x8140, 1},
  };
  // clang-format on
  for (const Case& c : cases) {
    char out[3];
    EXPECT_EQ(VornText::HalfToFullWidth(c.source, out), c.used)
        << std::hex << int(uint8_t(c.source[0]));
    EXPECT_EQ(VornText::CodeFromBytes(out), c.code) << std::hex << int(uint8_t(c.source[0]));
    EXPECT_EQ(out[2], 0);
  }
}

TEST(VornText, HalfToFullWidthStringConvertsWholeTextWithinTheBuffer) {
  char out[32];
  VornText::HalfToFullWidthString("A1\xB6\xDE\xCA\xDF!", out);
  EXPECT_STREQ(out, "Ａ１ガパ！");
  char small[6];
  std::memset(small, 'Z', sizeof small);
  VornText::HalfToFullWidthString("ABCD", small);
  EXPECT_STREQ(small, "ＡＢ");
  VornText::HalfToFullWidthString("", out);
  EXPECT_STREQ(out, "");
}

}  // namespace
