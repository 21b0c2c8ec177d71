#include <gtest/gtest.h>

#include <string>

#include "platform/win32.h"

namespace {

struct RoundTrip {
  const char* cp932;
  const char* utf8;
};

// Trail byte 0x5C must not be taken for '\', and '\' and '~' stay ASCII.
// clang-format off
const RoundTrip kRoundTrips[] = {
    {"\x83\x5C", "\xE3\x82\xBD"},                      // ソ
    {"\x95\x5C", "\xE8\xA1\xA8"},                      // 表
    {"a\\b~c", "a\\b~c"},                              // ASCII kept as is
    {"se\\\x83\x5C\\x.mp3", "se\\\xE3\x82\xBD\\x.mp3"},  // a path through a 0x5C trail byte
    {"\x87\x40", "\xE2\x91\xA0"},                      // ① (NEC row 13)
    {"\xB1\xB2", "\xEF\xBD\xB1\xEF\xBD\xB2"},          // half-width ｱｲ
    {"\x81\x60", "\xEF\xBD\x9E"},                      // ～ (full-width tilde)
    {"", ""},
};
// clang-format on

TEST(Cp932Text, RoundTripsThroughUtf8) {
  for (const RoundTrip& c : kRoundTrips) {
    EXPECT_EQ(platform::Cp932ToUtf8(c.cp932), c.utf8) << c.utf8;
    EXPECT_EQ(platform::Utf8ToCp932(c.utf8), c.cp932) << c.utf8;
    std::string out;
    EXPECT_TRUE(platform::Cp932ToUtf8Strict(c.cp932, &out));
    EXPECT_TRUE(platform::Utf8ToCp932Strict(c.utf8, &out));
    EXPECT_EQ(platform::Utf16ToCp932(platform::Cp932ToUtf16(c.cp932)), c.cp932) << c.utf8;
  }
}

TEST(Cp932Text, InvalidInputFailsStrictAndIsReplacedLeniently) {
  std::string out;
  // A lead byte without its trail, an undefined lead byte, a character outside CP932.
  EXPECT_FALSE(platform::Cp932ToUtf8Strict("a\x83", &out));
  EXPECT_FALSE(platform::Cp932ToUtf8Strict("\xA0", &out));
  EXPECT_FALSE(platform::Utf8ToCp932Strict("\xF0\x9F\x98\x80", &out));
  EXPECT_EQ(platform::Cp932ToUtf8("a\x83"), "a\xEF\xBF\xBD");
  EXPECT_EQ(platform::Utf8ToCp932("x\xF0\x9F\x98\x80y"), "x?y");
}

TEST(Cp932Text, SingleCharactersToCodePoints) {
  struct {
    unsigned code;
    char32_t expected;
  } cases[] = {
      {'A', U'A'},         {'\\', U'\\'},       {'~', U'~'},
      {0xB1, U'\uFF71'},   {0x835C, U'\u30BD'}, {0x955C, U'\u8868'},
      {0x8140, U'\u3000'}, {0x8740, U'\u2460'}, {0x83, 0},  // a lone lead byte is no character
      {0x4142, 0},                                          // 0x41 is no lead byte
      {0x10000, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::Cp932CharToUtf32(c.code), c.expected) << std::hex << c.code;
}

TEST(Cp932Text, MultiByteToWideCharSizesAndTerminator) {
  const char* text = "\x83\x5C\x95\x5C!";  // ソ表!
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0), 4);
  WCHAR wide[8] = {};
  ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 8), 4);
  EXPECT_EQ(std::u16string(wide), u"\u30BD\u8868!");
  // Without -1 no terminator is counted.
  EXPECT_EQ(MultiByteToWideChar(932, 0, text, 4, wide, 8), 2);
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 3), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, "\xA0", 1, wide, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xE8\xA1\xA8", 3, wide, 8), 1);
  EXPECT_EQ(wide[0], u'\u8868');
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "a", 1, wide, 8), 0);  // code page not supported
}

TEST(Cp932Text, WideCharToMultiByteReportsDefaultCharacter) {
  char out[16] = {};
  BOOL usedDefault = TRUE;
  ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u30BD~", -1, out, sizeof out, nullptr, &usedDefault),
            4);
  EXPECT_STREQ(out, "\x83\x5C~");
  EXPECT_FALSE(usedDefault);
  ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, u"a\u00E9b", 3, out, sizeof out, "*", &usedDefault), 3);
  EXPECT_EQ(std::string(out, 3), "a*b");
  EXPECT_TRUE(usedDefault);
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u30BD", 1, out, 1, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

}  // namespace

namespace {

TEST(Cp932Text, CharUpperBuffUpperCasesAsciiOnly) {
  // The trail bytes 0x61 and 0x7A of two-byte characters are letters in ASCII but stay as they are.
  char text[] = "se\\get.wav\x81\x61\x88\x7Az";
  EXPECT_EQ(CharUpperBuffA(text, sizeof(text) - 1), sizeof(text) - 1);
  EXPECT_STREQ(text, "SE\\GET.WAV\x81\x61\x88\x7AZ");
  char part[] = "abc";
  CharUpperBuffA(part, 2);
  EXPECT_STREQ(part, "ABc");
}

}  // namespace
