// The message box's picture: the system's Japanese texts drawn with glyphs the font has, and
// the buttons laid out under them.
#include "platform/win32/dialog_box.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/win32_text.h"
#include "platform/win32/font.h"
#include "platform/win32/gdi_objects.h"

namespace {

using platform::dialog::BoxPicture;
using platform::dialog::PaintBox;

std::unique_ptr<platform::gdi::Font> BoxFont() {
  platform::gdi::FontRequest request;
  request.height = -platform::dialog::kBoxCharHeight;
  request.weight = FW_NORMAL;
  return platform::gdi::Font::Create(request);
}

// Ink of one glyph as the box's font draws it: what tells a glyph from the missing-glyph box.
std::vector<uint8_t> Ink(platform::gdi::Font& font, unsigned code, int* advance) {
  platform::gdi::GlyphImage g;
  if (!font.Render(code, platform::gdi::GlyphMode::kGray, nullptr, &g)) return {};
  *advance = g.advanceX;
  std::vector<uint8_t> ink = g.pixels;
  ink.push_back(static_cast<uint8_t>(g.width));
  return ink;
}

TEST(MessageBoxPicture, TheSystemsJapaneseTextsDrawEveryCharacterWithItsOwnGlyph) {
  std::unique_ptr<platform::gdi::Font> font = BoxFont();
  if (!font) GTEST_SKIP() << "no installed font covers Japanese";
  int advance = 0;
  // Row 0x85 of code page 932 holds no characters: its codes draw the missing-glyph box.
  const std::vector<uint8_t> missing = Ink(*font, 0x8540, &advance);

  const char* texts[] = {
      "2重起動は出来ません",
      "DirectX8.1が正しくインストールされていない可能性があります",
      "ウィンドウの生成に失敗",
  };
  for (const char* utf8 : texts) {
    const std::string cp932 = platform::Utf8ToCp932(utf8);
    BoxPicture pic;
    ASSERT_TRUE(PaintBox(cp932, {{1, "OK"}}, 0, &pic)) << utf8;
    ASSERT_EQ(pic.buttons.size(), 1u);
    // Each character: a glyph of its own, and ink in its own columns of the painted text.
    int x = pic.text.x;
    for (size_t i = 0; i < cp932.size(); ++i) {
      const auto b = static_cast<unsigned char>(cp932[i]);
      const unsigned code =
          platform::IsCp932LeadByte(b) ? b * 256u + static_cast<unsigned char>(cp932[++i]) : b;
      const std::vector<uint8_t> ink = Ink(*font, code, &advance);
      EXPECT_NE(ink, missing) << utf8 << ": character " << std::hex << code << " has no glyph";
      int dark = 0;
      for (int y = pic.text.y; y < pic.text.y + pic.text.h; ++y)
        for (int cx = x; cx < x + advance && cx < pic.width; ++cx)
          dark += (pic.At(cx, y) & 0xFF) < 0x80;
      EXPECT_GT(dark, 2) << utf8 << ": nothing painted for character " << std::hex << code;
      x += advance;
    }
    EXPECT_EQ(x - pic.text.x, pic.text.w) << utf8;
    // The text and the button stand inside the box, the button below the text.
    EXPECT_LE(pic.text.x + pic.text.w, pic.width);
    EXPECT_GE(pic.buttons[0].y, pic.text.y + pic.text.h);
    EXPECT_LE(pic.buttons[0].y + pic.buttons[0].h, pic.height);
  }
}

TEST(MessageBoxPicture, ButtonsStandSideBySideWithTheFocusedOneOutlined) {
  BoxPicture pic;
  if (!PaintBox(platform::Utf8ToCp932("終了しますか"), {{6, "Yes"}, {7, "No"}}, 1, &pic))
    GTEST_SKIP() << "no installed font covers Japanese";
  ASSERT_EQ(pic.buttons.size(), 2u);
  const auto& yes = pic.buttons[0];
  const auto& no = pic.buttons[1];
  EXPECT_LT(yes.x + yes.w, no.x);
  EXPECT_EQ(yes.y, no.y);
  // The focus outline is the focused button's edge only.
  EXPECT_EQ(pic.At(no.x, no.y + no.h / 2), 0x0078D7u);
  EXPECT_NE(pic.At(yes.x, yes.y + yes.h / 2), 0x0078D7u);
  EXPECT_TRUE(no.Contains(no.x + 1, no.y + 1));
  EXPECT_FALSE(no.Contains(yes.x + 1, yes.y + 1));
}

}  // namespace
