// Font buffers: bounds of GetData, comment stripping and de-duplication, the built-in sets,
// reading a character-list file, and the module-wide used-character list.
#include <fstream>

#include "engine/core/sjis.h"

#include "engine/sprite/font_sprite_fixture.h"

namespace {

using FontBufferTest = FontSpriteTest;

// Fills font buffers from strings, built-in sets and a file, compacts them to one copy of each
// character without comments, and reads the bytes back. Compacting also works through the
// used-character list, which is shared by the module, so tests that add to that list directly
// clear it first. Text asks for the size first, because an empty buffer gives a null pointer, from
// which no string can be built.
std::string Text(VornFontBuffer* b) {
  return b->GetSize() ? std::string(reinterpret_cast<const char*>(b->GetData(0)), b->GetSize())
                      : std::string();
}

TEST_F(FontBufferTest, GetDataStopsAtTheLength) {
  VornFontBuffer* b = CreateFontBuffer("xyz");
  ASSERT_EQ(b->GetSize(), 3u);
  ASSERT_NE(b->GetData(2), nullptr);
  EXPECT_EQ(*b->GetData(2), 'z');
  EXPECT_EQ(b->GetData(3), nullptr);
  VornFontBuffer* empty = CreateFontBuffer(static_cast<const char*>(nullptr));
  EXPECT_EQ(empty->GetSize(), 0u);
  EXPECT_EQ(empty->GetData(0), nullptr);
}

TEST_F(FontBufferTest, CompactDropsCommentsAndRepeats) {
  // The newline that ends a // comment goes with it, while one in the text counts as a character
  // and is kept once, so "ab\ncd\n" loses its second.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"//x\nab/*c*/a", "ab"},
      {"a/b", "a/b"},
      {"//only\n/* comments */", ""},
      {"あいあうい", "あいう"},
      // A trail byte '*' followed by '/' does not close the comment.
      {"/*\x83\x2A/x*/q", "q"},
      {"ab\ncd\n", "ab\ncd"},
      {"/* never closed a", ""},
  };
  for (const Case& c : cases) {
    VornFontBuffer* b = CreateFontBuffer(c.in.c_str());
    b->Compact();
    EXPECT_EQ(Text(b), c.out) << c.in;
    b->Release();
  }
}

TEST_F(FontBufferTest, BuiltInSetsHaveTheirSizesAndBounds) {
  VornFontBuffer* b = CreateFontBuffer(static_cast<const char*>(nullptr));
  b->AddKanaSet();
  EXPECT_EQ(b->GetSize(), 386u);
  b->AddAlphabetSet();
  EXPECT_EQ(b->GetSize(), 386u + 156u);
  b->AddNumberSet();
  EXPECT_EQ(b->GetSize(), 386u + 156u + 50u);
  // The digits fill the last 20 of the number set's 50 bytes, two bytes each, so they start at 386
  // + 156 + 30 = 572.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b->GetData(386 + 156 + 30)), 20),
            "零一二三四五六七八九");

  VornFontBuffer* jis = CreateFontBuffer(static_cast<const char*>(nullptr));
  jis->AddJisSet();
  ASSERT_EQ(jis->GetSize(), 13716u);
  EXPECT_EQ(VornText::CodeFromBytes(reinterpret_cast<const char*>(jis->GetData(0))), 0x814F);
  EXPECT_EQ(VornText::CodeFromBytes(reinterpret_cast<const char*>(jis->GetData(13714))), 0xEA9E);
  uint16_t previous = 0;
  for (uint32_t i = 0; i < 13716; i += 2) {
    uint16_t code;
    ASSERT_EQ(VornFontBlockChar(jis->GetData(i), &code), 2u);
    // Strictly rising codes also rule out repeats, which is why compacting below leaves all 6,858
    // characters in place.
    ASSERT_GT(code, previous);
    // No vendor rows (NEC specials in row 13, the IBM extensions from 0xED00).
    ASSERT_FALSE(code >= 0x8740 && code <= 0x879F) << std::hex << code;
    previous = code;
  }
  jis->Compact();
  EXPECT_EQ(jis->GetSize(), 13716u);
}

TEST_F(FontBufferTest, FileIsReadAsTextAndAMissingFileGivesAnEmptyListedBuffer) {
  {
    // Binary mode writes the \r\n pairs as they stand, and the block closes the file before it is
    // read.
    std::ofstream out(dir_.File("chars.txt"), std::ios::binary);
    out << "// list\r\nab\r\n\x82\xA0\r\n";
  }
  VornFontBuffer* b = CreateFontBuffer(dir_.File("chars.txt").c_str(), nullptr);
  EXPECT_EQ(Text(b), "// list\nab\n\x82\xA0\n");
  b->Compact();
  EXPECT_EQ(Text(b), "ab\n\x82\xA0");

  VornFontBuffer* missing = CreateFontBuffer(dir_.File("none.txt").c_str(), nullptr);
  EXPECT_EQ(missing->GetSize(), 0u);
  EXPECT_EQ(missing->GetOwnerList(), &VornFontSprite::List());
  missing->Release();
  EXPECT_NE(Log().find("● ReleaseFontBuffer  / ID"), std::string::npos);
}

TEST_F(FontBufferTest, UsedCharacterListKeepsFirstAdditions) {
  VornFontBuffer::ClearUseCharList();
  EXPECT_EQ(VornFontBuffer::AddUseChar(0x41), 0u);
  EXPECT_EQ(VornFontBuffer::AddUseChar(0x82A0), 1u);
  EXPECT_EQ(VornFontBuffer::AddUseChar(0x41), 0u);
  uint8_t out[8] = {};
  // One byte for the code below 0x100 and two, lead byte first, for the other: 1 + 2 = 3.
  ASSERT_EQ(VornFontBuffer::GetUseCharString(out), 3u);
  EXPECT_EQ(out[0], 0x41);
  EXPECT_EQ(out[1], 0x82);
  EXPECT_EQ(out[2], 0xA0);
}

TEST_F(FontBufferTest, UsedCharacterListHoldsEveryCode) {
  VornFontBuffer::ClearUseCharList();
  for (uint32_t code = 0; code < 65536; ++code)
    ASSERT_EQ(VornFontBuffer::AddUseChar(static_cast<uint16_t>(code)), code);
  EXPECT_EQ(VornFontBuffer::GetUseCharCount(), 65536u);
  // The last code was stored at entry 65,535, not wrapped onto entry 0.
  EXPECT_EQ(VornFontBuffer::AddUseChar(0xFFFF), 65535u);
  EXPECT_EQ(VornFontBuffer::AddUseChar(0), 0u);
  // Two bytes a code is the upper bound; the 256 codes below 0x100 take only one, so 130,816 of
  // the 131,072 bytes are used.
  std::vector<uint8_t> out(2 * 65536);
  EXPECT_EQ(VornFontBuffer::GetUseCharString(out.data()), 256u + 2u * 65280u);
  VornFontBuffer::ClearUseCharList();
}

TEST_F(FontBufferTest, ALastLeadByteTakesTheZeroInsideTheBlock) {
  VornFontBuffer* b = CreateFontBuffer("a\x82");
  b->AddBuffer(nullptr, 0);
  b->Compact();
  // "a" and the code 0x8200: the text stays within its two bytes.
  EXPECT_EQ(b->GetSize(), 2u);
  // Compacting enters the characters it keeps into the shared list: 0x61 and 0x8200, the closing
  // zero serving as trail byte.
  EXPECT_EQ(VornFontBuffer::GetUseCharCount(), 2u);
}

}  // namespace
