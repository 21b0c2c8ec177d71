// The dialogue window: portraits and name plates, the speaker's window, and the line's text
// rendered once into the text texture.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/graphics/font.h"
#include "engine/graphics/texture.h"
#include "field_draw_fixture.h"
#include "game/stage/dialogue.h"
#include "game/stage/hud_draw.h"
#include "game/stage/stage_pictures.h"

namespace {

// Records the quads DrawDialogueWindow issues and compares their pictures, rectangles and colours,
// then reads the text texture back to see what was written into it. SetUp fills the global
// DialogueBlock with two lines and an end marker and places the portraits halfway through their
// slide; the tests then change lines and rows through small helpers. DialogueState.rendered links
// the two halves: the text is rendered only while it is 0, so a test that wants the text rendered
// again must clear it first.
struct Texel {
  uint32_t alpha, rgb;
};

// The text texture's backup, as alpha and colour per pixel (both widened to 8 bits a channel).
std::vector<Texel> TextPixels() {
  VornTexture* t = StagePictures.dialogueText;
  std::vector<Texel> out;
  void* bits = nullptr;
  int32_t pitch = 0;
  // A failed lock gives an empty list, so callers must check that there are pixels before indexing
  // into it.
  if (!t->Lock(&bits, &pitch)) return out;
  const D3DFORMAT format = t->GetFormat();
  for (int y = 0; y < t->GetHeight(); ++y) {
    // Rows are stepped by the pitch, which may be larger than the width times the pixel size.
    const uint8_t* row = static_cast<const uint8_t*>(bits) + static_cast<size_t>(y) * pitch;
    for (int x = 0; x < t->GetWidth(); ++x) {
      if (format == D3DFMT_A8R8G8B8) {
        uint32_t p;
        std::memcpy(&p, row + 4 * x, 4);
        out.push_back({p >> 24, p & 0xFFFFFFu});
      } else {
        uint16_t p;
        std::memcpy(&p, row + 2 * x, 2);
        // Multiplying by 17 spreads four bits over the full range, so 15 becomes 255 and 0 stays
        // 0, and both formats can be tested for an alpha of 255.
        out.push_back({17u * (p >> 12), p & 0xFFFu});
      }
    }
  }
  t->Unlock();
  return out;
}

class DialogueWindowTest : public FieldDrawFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(FieldDrawFixture::SetUp());
    ASSERT_NE(StagePictures.dialogueText, nullptr);
    ASSERT_NE(StagePictures.font, nullptr);
    DialogueBlock = DialogueData{};
    SetLine(0, 2, 1, 5);
    SetLine(1, 12, 0, 0);
    DialogueBlock.speaker[2] = kDialogueEnd;
    DialogueState = DialogueStateData{1, 0, 0, -30, -60, 150, 255};
  }
  void TearDown() override {
    DialogueState = DialogueStateData{};
    FieldDrawFixture::TearDown();
  }
  static void SetLine(int line, int8_t speaker, int16_t left, int16_t right) {
    DialogueBlock.speaker[line] = speaker;
    DialogueBlock.leftPose[line] = left;
    DialogueBlock.rightPose[line] = right;
  }
  static void SetRow(int line, int row, const char* text) {
    // The text is indexed by row first, then by line. strncpy fills the rest of the row with
    // zeros, so a shorter text fully replaces a longer one, but a text of kDialogueRowBytes or
    // more is stored without a terminator.
    std::strncpy(DialogueBlock.text[row][line], text, kDialogueRowBytes);
  }
  static int Count(const std::vector<RecordedQuad>& quads, VornTexture* picture) {
    int n = 0;
    for (const RecordedQuad& q : quads) n += q.texture == picture;
    return n;
  }
  static int Width() { return StagePictures.dialogueText->GetWidth(); }
};

TEST_F(DialogueWindowTest, PortraitsPlatesWindowAndTextInPlace) {
  auto quads = DrawnBy(DrawDialogueWindow);
  ASSERT_EQ(quads.size(), 6u);
  const StagePictureSet& p = StagePictures;
  EXPECT_EQ(quads[0].texture, p.bossFace[0]);
  ExpectRect(quads[0].source, 200, 0, 400, 256, "left pose 1");
  // At rest the left portrait starts at 120, and its offset of -30 puts it at 90. The right one
  // mirrors this: it rests at 320, and -60 moves it outward to 380.
  ExpectRect(quads[0].destination, 90, 224, 290, 480, "left portrait, 30 still to slide");
  EXPECT_EQ(quads[0].colour, 0x96FFFFFFu);
  EXPECT_EQ(quads[1].texture, p.bossFace[0]);
  ExpectRect(quads[1].source, 400, 0, 450, 200, "left name plate");
  ExpectRect(quads[1].destination, 195, 140, 245, 340, "left name plate");
  EXPECT_EQ(quads[1].angle, 16384u);
  EXPECT_EQ(quads[1].colour, 0x96FFFFFFu);
  EXPECT_EQ(quads[2].texture, p.heroFace[1]) << "pose 5 is cell 1 of the second sheet";
  ExpectRect(quads[2].source, 200, 0, 400, 256, "right pose 5");
  ExpectRect(quads[2].destination, 380, 224, 580, 480, "right portrait, 60 still to slide");
  EXPECT_EQ(quads[2].colour, 0xFFFFFFFFu);
  EXPECT_EQ(quads[3].texture, p.heroFace[0]);
  ExpectRect(quads[3].destination, 395, 140, 445, 340, "right name plate");
  EXPECT_EQ(quads[3].angle, 16384u);
  // The left character speaks: the window stands on the right.
  EXPECT_EQ(quads[4].texture, p.window);
  ExpectRect(quads[4].source, 0, 300, 256, 450, "speaker 2's window");
  ExpectRect(quads[4].destination, 262, 331, 518, 481, "window on the right");
  EXPECT_EQ(quads[4].colour, 0xC8FFFFFFu);
  EXPECT_EQ(quads[5].texture, p.dialogueText);
  ExpectRect(quads[5].source, 0, 0, 256, 128, "text");
  ExpectRect(quads[5].destination, 262, 331, 518, 459, "text");
  EXPECT_EQ(quads[5].colour, 0xC8FFFFFFu);

  DialogueState.line = 1;
  quads = DrawnBy(DrawDialogueWindow);
  ASSERT_EQ(quads.size(), 6u);
  EXPECT_EQ(quads[0].texture, p.bossFace[0]);
  ExpectRect(quads[0].source, 0, 0, 200, 256, "left pose 0");
  EXPECT_EQ(quads[2].texture, p.heroFace[0]);
  // Speaker 12 takes the right column, and its band starts at (12 - 10) * 150 = 300.
  ExpectRect(quads[4].source, 256, 300, 512, 450, "speaker 12's window");
  ExpectRect(quads[4].destination, 122, 331, 378, 481, "window on the left");
  ExpectRect(quads[5].destination, 122, 331, 378, 459, "text on the left");
}

TEST_F(DialogueWindowTest, TextIsRenderedOncePerLineInBlackOnClear) {
  SetRow(0, 0, "あいうえお");
  SetRow(0, 1, "かきくけこ");
  SetRow(0, 2, "ABCDEFG");
  SetRow(0, 3, "さしすせそ");
  DrawnBy(DrawDialogueWindow);
  EXPECT_EQ(DialogueState.rendered, 1);
  const auto pixels = TextPixels();
  ASSERT_FALSE(pixels.empty());
  const int w = Width();
  const int tops[] = {30, 47, 64, 81};
  int inkedBands = 0;
  for (int top : tops) {
    bool inked = false;
    for (int y = top; y < top + 17; ++y)
      for (int x = 26; x < w; ++x) {
        const Texel& t = pixels[static_cast<size_t>(y) * w + x];
        if (t.alpha == 255 && t.rgb == 0) inked = true;
      }
    inkedBands += inked;
  }
  EXPECT_EQ(inkedBands, 4) << "opaque black in every row band";
  for (int y = 0; y < static_cast<int>(pixels.size()) / w; ++y)
    for (int x = 0; x < w; ++x) {
      // Some glyphs reach a pixel or two above their row's top or left of its start.
      const bool inBands = y >= 27 && y < 100 && x >= 24;
      // The last row band ends at 81 + 17 = 98, and the limits leave a small margin around the
      // bands; every pixel beyond them must be fully clear.
      if (!inBands) {
        ASSERT_EQ(pixels[static_cast<size_t>(y) * w + x].alpha, 0u) << x << "," << y;
      }
    }

  // While the line stays, no font call touches the texture again.
  StagePictures.dialogueText->Fill(0xFFFF0000u);
  SetRow(0, 0, "");
  DrawnBy(DrawDialogueWindow);
  // Pixel 0 lies outside the row bands, so rendering again would have cleared it; its alpha of 255
  // shows that the red fill was left alone.
  EXPECT_EQ(TextPixels()[0].alpha, 255u);
  // A new line clears the flag and the next draw renders it.
  DialogueState.line = 1;
  DialogueState.rendered = 0;
  DrawnBy(DrawDialogueWindow);
  EXPECT_EQ(DialogueState.rendered, 1);
  for (const Texel& t : TextPixels()) ASSERT_EQ(t.alpha, 0u) << "line 1 has no text";
}

TEST_F(DialogueWindowTest, WithoutAFontTheTextWaitsAndTheWindowStillDraws) {
  VornFont* font = StagePictures.font;
  StagePictures.font = nullptr;
  const auto quads = DrawnBy(DrawDialogueWindow);
  // The font is put back before the checks, since StagePictures is shared and the second draw
  // needs it.
  StagePictures.font = font;
  EXPECT_EQ(DialogueState.rendered, 0) << "tried again next frame";
  EXPECT_EQ(Count(quads, StagePictures.window), 1);
  DrawnBy(DrawDialogueWindow);
  EXPECT_EQ(DialogueState.rendered, 1);
}

TEST_F(DialogueWindowTest, RowsAreShownAsTheirOwnCharactersNeverAsFormats) {
  SetRow(0, 0, "%d%s%n%%");
  DrawnBy(DrawDialogueWindow);
  const auto drawn = TextPixels();
  // The same characters drawn from a format that spells them out.
  VornFont* font = StagePictures.font;
  ASSERT_TRUE(font->Begin());
  font->SetDestination(kVornFontTexture, StagePictures.dialogueText);
  StagePictures.dialogueText->Fill(0);
  VornFont::DrawTextFormatAlpha(font, 26, 30, 0xFF000000u, "%%d%%s%%n%%%%");
  // Each doubled percent sign comes out as one, so this draws the row's own characters at the
  // place and in the colour the window uses for its first row.
  font->End();
  const auto expected = TextPixels();
  int inked = 0;
  for (const Texel& t : expected) inked += t.alpha != 0;
  // Without this check two blank textures would compare as equal and the test would pass with no
  // text drawn.
  EXPECT_GT(inked, 0);
  EXPECT_TRUE(drawn.size() == expected.size() &&
              std::memcmp(drawn.data(), expected.data(), drawn.size() * sizeof(Texel)) == 0);
}

// Every speaker from 0 shows its window and the text: its own 150-row band of the window
// sheet, the left column for speakers below 10 (drawn on the right), the right column from 10
// (drawn on the left).
TEST_F(DialogueWindowTest, EverySpeakerFromZeroHasAWindowOfItsOwnAndTheText) {
  struct Case {
    int8_t speaker;
    LONG sourceLeft, sourceTop, left;
  } cases[] = {
      {0, 0, 0, 262},      {5, 0, 750, 262},     {6, 0, 900, 262},
      {9, 0, 1350, 262},   {10, 256, 0, 122},    {15, 256, 750, 122},
      {16, 256, 900, 122}, {19, 256, 1350, 122}, {99, 256, 13350, 122},
  };
  // The source top is the speaker's number within its column times 150: 6 and 16 both give 900,
  // and 99 gives 89 * 150 = 13350.
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.speaker});
    SetLine(0, c.speaker, 1, 5);
    DialogueState.rendered = 0;
    const auto quads = DrawnBy(DrawDialogueWindow);
    ASSERT_EQ(quads.size(), 6u);
    EXPECT_EQ(quads[4].texture, StagePictures.window);
    ExpectRect(quads[4].source, c.sourceLeft, c.sourceTop, c.sourceLeft + 256, c.sourceTop + 150,
               "the speaker's window");
    ExpectRect(quads[4].destination, c.left, 331, c.left + 256, 481, "window");
    EXPECT_EQ(quads[4].colour, 0xC8FFFFFFu);
    EXPECT_EQ(quads[5].texture, StagePictures.dialogueText);
    ExpectRect(quads[5].destination, c.left, 331, c.left + 256, 459, "text");
  }
}

TEST_F(DialogueWindowTest, NegativeSpeakersAndPosesOutsideTheSheetsDrawNoPicture) {
  struct Case {
    int8_t speaker;
    int16_t left, right;
    int windows, bossFaces, heroFaces;
  } cases[] = {
      {99, 1, 5, 1, 2, 2}, {7, 1, 5, 1, 2, 2},   {16, 1, 5, 1, 2, 2}, {-1, 1, 5, 0, 2, 2},
      {5, -3, 5, 1, 1, 2}, {15, 1, 20, 1, 2, 1}, {2, 8, -1, 1, 1, 1}, {10, 7, 7, 1, 2, 2},
  };
  const StagePictureSet& p = StagePictures;
  // A count of 2 is a portrait and its name plate; 1 is the plate alone, which is drawn even when
  // the pose has no cell. Poses 0 to 7 have one, so 7 still counts 2, while -3, -1, 8 and 20 do
  // not.
  for (const Case& c : cases) {
    SetLine(0, c.speaker, c.left, c.right);
    DialogueState.rendered = 0;
    const auto quads = DrawnBy(DrawDialogueWindow);
    EXPECT_EQ(Count(quads, p.window), c.windows) << int{c.speaker};
    EXPECT_EQ(Count(quads, p.dialogueText), c.windows) << int{c.speaker};
    EXPECT_EQ(Count(quads, p.bossFace[0]) + Count(quads, p.bossFace[1]), c.bossFaces) << c.left;
    EXPECT_EQ(Count(quads, p.heroFace[0]) + Count(quads, p.heroFace[1]), c.heroFaces) << c.right;
    // The text is rendered even for speaker -1, which shows neither a window nor the text.
    EXPECT_EQ(DialogueState.rendered, 1);
  }
}

}  // namespace
