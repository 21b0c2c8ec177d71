// The generator's built-in pixel font: every letter and digit has a glyph of its own, and text
// lands where its measured width says.
#include "tools/mkdata/pixel_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Flattens a glyph row by row into one vector, so whole glyphs can be compared and kept in a set.
std::vector<bool> Bits(char c) {
  std::vector<bool> bits;
  for (int y = 0; y < mkdata::kGlyphHeight; ++y)
    for (int x = 0; x < mkdata::kGlyphWidth; ++x) bits.push_back(mkdata::GlyphPixel(c, x, y));
  return bits;
}

TEST(PixelFont, LettersAndDigitsAreDistinctGlyphs) {
  const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!+-./:?";
  std::set<std::vector<bool>> seen;
  for (char c : chars) {
    const std::vector<bool> bits = Bits(c);
    EXPECT_NE(std::count(bits.begin(), bits.end(), true), 0) << c;
    // insert reports false when an equal glyph is already in the set, which catches two characters
    // drawn alike.
    EXPECT_TRUE(seen.insert(bits).second) << c << " looks like another character";
  }
  // Characters without a glyph, lower case among them, must come out blank.
  for (char c : {' ', 'a', '#', '\0'}) {
    const std::vector<bool> bits = Bits(c);
    EXPECT_EQ(std::count(bits.begin(), bits.end(), true), 0) << int(c);
  }
  // Coordinates just outside the cell read as unset.
  EXPECT_FALSE(mkdata::GlyphPixel('A', -1, 0));
  EXPECT_FALSE(mkdata::GlyphPixel('A', 0, mkdata::kGlyphHeight));
}

TEST(PixelFont, TextCoversExactlyItsMeasuredBox) {
  // The canvas starts fully clear, so any pixel with alpha was put there by DrawText. The scales
  // differ, 2 across and 3 down, so that mixing up the axes would show.
  zagwriter::Picture picture{64, 32, std::vector<uint8_t>(64 * 32 * 4, 0)};
  mkdata::Canvas canvas(&picture);
  const std::string text = "HH";
  mkdata::DrawText(&canvas, 3, 5, text, 2, 3, mkdata::Opaque(255, 255, 255), mkdata::Rgba{});
  // The bounds start inside out so the first drawn pixel sets all four; if nothing is drawn, left
  // stays 64 and the test fails.
  int left = 64, right = -1, top = 32, bottom = -1;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x)
      if (canvas.Get(x, y).a != 0) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  // "H" reaches all four edges of its cell.
  EXPECT_EQ(left, 3);
  // right and bottom are the last drawn pixels, hence the + 1 to compare them with a width and a
  // height.
  EXPECT_EQ(right + 1, 3 + mkdata::TextWidth(text, 2));
  EXPECT_EQ(top, 5);
  EXPECT_EQ(bottom + 1, 5 + mkdata::kGlyphHeight * 3);
}

}  // namespace
