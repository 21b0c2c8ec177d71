// A face opened ahead of the first font: taken by the first font of its file only, and by one
// font only.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/win32/font.h"

namespace {

namespace gdi = platform::gdi;
using gdi::Font;
using gdi::FontFile;

constexpr const char* kFace = "ＭＳ ゴシック";

std::unique_ptr<Font> Make(int height) {
  gdi::FontRequest request;
  request.height = height;
  request.weight = FW_NORMAL;
  request.faceUtf8 = kFace;
  return Font::Create(request);
}

// What a font draws and how it measures, for comparing two fonts.
struct Drawn {
  LONG height = 0, ascent = 0, average = 0;
  std::vector<std::vector<uint8_t>> glyphs;
  bool operator==(const Drawn&) const = default;
};

Drawn Draw(Font& font) {
  Drawn d;
  d.height = font.Metrics().tmHeight;
  d.ascent = font.Metrics().tmAscent;
  d.average = font.Metrics().tmAveCharWidth;
  // 'A', hiragana a, the kanji for "kan" (code page 932).
  for (unsigned code : {0x41u, 0x82A0u, 0x8ABFu}) {
    gdi::GlyphImage g;
    EXPECT_TRUE(font.Render(code, gdi::GlyphMode::kGray, nullptr, &g)) << std::hex << code;
    g.pixels.push_back(static_cast<uint8_t>(g.width));
    g.pixels.push_back(static_cast<uint8_t>(g.advanceX));
    d.glyphs.push_back(g.pixels);
  }
  return d;
}

TEST(FontOpenedAhead, IsTakenByOneFontOfItsOwnFileOnly) {
  FontFile file;
  if (!gdi::FindFontFile(kFace, false, FW_NORMAL, false, &file))
    GTEST_SKIP() << "no installed font covers Japanese";
  const std::unique_ptr<Font> alone = Make(16);
  ASSERT_TRUE(alone);
  const Drawn want = Draw(*alone);

  // A face of another file left waiting is not the face of this font.
  const char* other = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (other != file.path) {
    gdi::OpenFaceAhead(FontFile{other, 0, false});
    const std::unique_ptr<Font> font = Make(16);
    ASSERT_TRUE(font);
    EXPECT_EQ(Draw(*font), want) << "drawn with the face of " << other;
  }

  // The face of its own file: the first font takes it, the next one opens its own, and each
  // keeps its own size.
  gdi::OpenFaceAhead(file);
  const std::unique_ptr<Font> first = Make(16);
  ASSERT_TRUE(first);
  EXPECT_EQ(Draw(*first), want);
  const std::unique_ptr<Font> large = Make(40);
  ASSERT_TRUE(large);
  EXPECT_GT(large->Metrics().tmHeight, first->Metrics().tmHeight);
  EXPECT_EQ(Draw(*first), want) << "a later font changed the face of the first";
}

}  // namespace
