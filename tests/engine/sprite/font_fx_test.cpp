// Text effects: the layout of a tagged text (tags, folding, wrapping, the edge cases of tags),
// the staggered state machine, the state operations, drawing and its pixels, and the module.
#include "engine/sprite/batch2d_fixture.h"
#include "engine/sprite/font_sprite_fixture.h"
#include "engine/virtual_slot.h"

namespace {

struct Call {
  const VornFontFxParam* param;
  float time;
};
std::vector<Call> calls[3];
int result = 0;

int Record0(VornFontFxParam* p) {
  calls[0].push_back({p, p->time});
  return result;
}
int Record1(VornFontFxParam* p) {
  calls[1].push_back({p, p->time});
  return result;
}
int Record2(VornFontFxParam* p) {
  calls[2].push_back({p, p->time});
  return result;
}
// Shows the character at its natural size.
int Show(VornFontFxParam* p) {
  p->scaleX = p->scaleY = 1.0f;
  return 0;
}

struct Placed {
  int32_t kind, x, y, image;
  uint16_t code;
  bool operator==(const Placed& o) const {
    return kind == o.kind && x == o.x && y == o.y && image == o.image && code == o.code;
  }
};
std::ostream& operator<<(std::ostream& out, const Placed& p) {
  return out << "{" << p.kind << ", " << p.x << ", " << p.y << ", " << p.image << ", 0x" << std::hex
             << p.code << std::dec << "}";
}

class FontFxTest : public FontSpriteTest {
 protected:
  void SetUp() override {
    FontSpriteTest::SetUp();
    VornFontFx::Initialize();
    for (auto& c : calls) c.clear();
    result = 0;
    // The coloured font of size 16 with ガ added (A 0, B 16, C 0).
    zfdwriter::Font font = ColouredFont();
    zfdwriter::Glyph g;
    g.sheet = 0, g.left = 0, g.top = 0, g.right = 16, g.bottom = 16, g.a = 0, g.b = 16, g.c = 0;
    font.SetGlyph(zfdwriter::IndexOfCode(0x834B), g);
    font_ = LoadColoured(font);
    fx_ = CreateFontFx(font_, Record0, Record1, Record2);
    const RECT image{0, 0, 20, 10};
    fx_->SetImageRect(0, &image);
    fx_->SetImageRect(2, &image);
    Log();
  }
  void TearDown() override {
    VornFontFx::Finalize();
    if (font_) font_->Release();
    FontSpriteTest::TearDown();
  }

  std::vector<VornFontFxChar*> Chars() {
    std::vector<VornFontFxChar*> out;
    for (VornObject* o = fx_->Chars().GetTop(); o; o = o->GetNext())
      out.push_back(static_cast<VornFontFxChar*>(o));
    return out;
  }
  std::vector<Placed> Layout(const char* text, const RECT& rect) {
    fx_->SetString(text, &rect);
    std::vector<Placed> out;
    for (VornFontFxChar* c : Chars())
      out.push_back({c->kind, c->x, c->y, c->image,
                     static_cast<uint16_t>(static_cast<uint8_t>(c->param.character[0]) << 8 |
                                           static_cast<uint8_t>(c->param.character[1]))});
    return out;
  }

  VornFontSprite* font_ = nullptr;
  VornFontFx* fx_ = nullptr;
};

// Ａ advances 15 (A 2 + B 13), あ 13, a code without a glyph index the font size 16; images
// are 20 x 10.
TEST_F(FontFxTest, TheLayoutFollowsTheTags) {
  const RECT rect{10, 20, 600, 400};
  fx_->SetLineSpacing(7);
  const Placed a1{0, 10, 20, -1, 0x8260};
  struct Case {
    const char* text;
    std::vector<Placed> expected;
  } cases[] = {
      {"A", {a1}},
      {"\xB6\xDE", {{0, 10, 20, -1, 0x834B}}},
      {"Ａ[n]あ", {a1, {0, 10, 38, -1, 0x82A0}}},
      {"Ａ[q][]あ", {a1, {0, 25, 20, -1, 0x82A0}}},
      {"Ａ[x:-8]あ", {a1, {0, 17, 20, -1, 0x82A0}}},
      {"Ａ[y:5]あ", {a1, {0, 25, 25, -1, 0x82A0}}},
      {"Ａ[t:0x2]あ", {a1, {1, 25, 23, 2, 0}, {0, 45, 20, -1, 0x82A0}}},
      // A trail byte 0x5D (ゾ) inside a tag does not close it.
      {"[qゾ]Ａ", {a1}},
      // Image numbers outside 0 to 15 are ignored.
      {"[t:16][t:-1]Ａ", {a1}},
      // A tag of more than 63 bytes does nothing; one of 63 still counts.
      {"[x:1111111111111111111111111111111111111111111111111111111111111111]Ａ", {a1}},
      {"[x:0000000000000000000000000000000000000000000000000000000000003]Ａ",
       {{0, 13, 20, -1, 0x8260}}},
      // An unclosed tag ends the text.
      {"Ａ[x:5あ", {a1}},
      // No glyph index: zero widths, the font size as advance; an empty record: zero widths.
      {"\xEB\x40Ａ", {{0, 10, 20, -1, 0xEB40}, {0, 26, 20, -1, 0x8260}}},
      {"ＣＡ", {{0, 10, 20, -1, 0x8262}, {0, 10, 20, -1, 0x8260}}},
      // A lead byte before the terminator takes it as its trail byte and ends the text.
      {"Ａ\x82", {a1, {0, 25, 20, -1, 0x8200}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Layout(c.text, rect), c.expected) << c.text;
  EXPECT_EQ(Chars()[0]->b, 13);
  fx_->SetString("Ｃ", &rect);
  EXPECT_EQ(Chars()[0]->b, 0);
  EXPECT_EQ(Chars()[0]->height, 16);
  EXPECT_EQ(Chars()[0]->param.colour, 0xFFFFFFFFu);
  EXPECT_EQ(Chars()[0]->param.scaleX, 0.0f);
}

TEST_F(FontFxTest, WrappingMovesTheCrossingCharacterAndStopsAtTheBottom) {
  // Two lines of (line spacing 4 + size 16) fit; Ａ advances 15 + spacing 0.
  const RECT rect{0, 0, 40, 40};
  fx_->SetLineSpacing(4);
  EXPECT_EQ(Layout("ＡＡＡＡＡＡＡ", rect), (std::vector<Placed>{{0, 0, 0, -1, 0x8260},
                                                                 {0, 15, 0, -1, 0x8260},
                                                                 {0, 0, 20, -1, 0x8260},
                                                                 {0, 15, 20, -1, 0x8260},
                                                                 {0, 30, 20, -1, 0x8260}}));
  EXPECT_NE(Log().find("○ VornFontFx [SetString] : CharCount 5 / "), std::string::npos);
  // An image in the wrapping place keeps it and the text goes on below.
  fx_->SetSpacing(-5);
  const RECT narrow{0, 0, 40, 40};
  EXPECT_EQ(Layout("ＡＡＡＡＡＡ[t:0]Ａ", narrow), (std::vector<Placed>{{0, 0, 0, -1, 0x8260},
                                                                        {0, 10, 0, -1, 0x8260},
                                                                        {0, 20, 0, -1, 0x8260},
                                                                        {0, 0, 20, -1, 0x8260},
                                                                        {0, 10, 20, -1, 0x8260},
                                                                        {0, 20, 20, -1, 0x8260},
                                                                        {1, 30, 23, 0, 0},
                                                                        {0, 0, 40, -1, 0x8260}}));
}

TEST_F(FontFxTest, CharactersStartOneDelayApartAndStepOneStateAnUpdate) {
  const RECT rect{0, 0, 600, 400};
  fx_->SetString("ＡあＢ", &rect);
  fx_->SetDelay(10.0f);
  fx_->SetTime(5.0f);
  fx_->Update();
  const auto chars = Chars();
  ASSERT_EQ(calls[0].size(), 1u);
  EXPECT_EQ(calls[0][0].param, &chars[0]->param);
  EXPECT_EQ(calls[0][0].time, 5.0f);
  fx_->SetTime(15.0f);
  result = 1;
  fx_->Update();
  ASSERT_EQ(calls[0].size(), 3u);
  EXPECT_EQ(calls[0][1].time, 15.0f);
  EXPECT_EQ(calls[0][2].param, &chars[1]->param);
  EXPECT_EQ(calls[0][2].time, 5.0f);
  EXPECT_EQ(calls[1].size(), 0u) << "one state step an update";
  EXPECT_EQ(chars[0]->state, 1);
  EXPECT_EQ(chars[0]->stateStart, 15.0f);
  EXPECT_EQ(chars[2]->state, 0);
  fx_->SetTime(20.0f);
  fx_->Update();
  ASSERT_EQ(calls[1].size(), 2u);
  EXPECT_EQ(calls[1][0].time, 5.0f) << "time in the state";
  EXPECT_EQ(calls[1][1].param, &chars[1]->param);
  EXPECT_EQ(calls[1][1].time, 5.0f);
  fx_->Update();
  EXPECT_EQ(chars[0]->state, 3);
  EXPECT_EQ(chars[2]->state, 2);
  EXPECT_EQ(fx_->IsAllInState(3), 0);
  fx_->Update();
  EXPECT_EQ(fx_->IsAllInState(3), 1);
  const size_t before = calls[2].size();
  fx_->Update();
  EXPECT_EQ(calls[2].size(), before) << "finished characters are not updated";

  // Reset: back to state 0; the first update at time 0 runs only the first character.
  chars[0]->param.scaleX = 2.0f;
  chars[0]->param.colour = 0x80112233u;
  EXPECT_EQ(fx_->Reset(), 1u);
  EXPECT_EQ(chars[0]->state, 0);
  EXPECT_EQ(chars[0]->param.scaleX, 0.0f);
  EXPECT_EQ(chars[0]->param.colour, 0x80112233u);
  EXPECT_EQ(chars[0]->param.character[0], '\x82');
  calls[0].clear();
  fx_->SetTime(0.0f);
  fx_->Update();
  ASSERT_EQ(calls[0].size(), 1u);
  EXPECT_EQ(calls[0][0].param, &chars[0]->param);
}

TEST_F(FontFxTest, StateOperationsMoveWithoutOrWithOneFunction) {
  EXPECT_EQ(fx_->IsAllInState(3), 1) << "no text";
  const RECT rect{0, 0, 600, 400};
  fx_->SetString("ＡあＢ", &rect);
  fx_->SetDelay(10.0f);
  fx_->SetTime(0.0f);
  auto chars = Chars();
  chars[1]->state = 1;
  fx_->NextState(1);
  EXPECT_EQ(chars[0]->state, 0);
  EXPECT_EQ(chars[1]->state, 2);
  EXPECT_EQ(chars[1]->stateStart, -10.0f);
  EXPECT_EQ(chars[2]->state, 0);
  fx_->NextState(3);
  for (auto& c : calls) EXPECT_TRUE(c.empty()) << "no state function runs";
  // FinishFirstState: every state-0 character, negative staggered times included.
  fx_->FinishFirstState(Record2);
  ASSERT_EQ(calls[2].size(), 2u);
  EXPECT_EQ(calls[2][0].time, 0.0f);
  EXPECT_EQ(calls[2][1].param, &chars[2]->param);
  EXPECT_EQ(calls[2][1].time, -20.0f);
  EXPECT_EQ(chars[0]->state, 1);
  EXPECT_EQ(chars[2]->state, 1);
  EXPECT_EQ(chars[2]->stateStart, -20.0f);
  EXPECT_EQ(chars[1]->state, 2);
  // A new string replaces every character.
  fx_->SetString("Ａ", &rect);
  EXPECT_EQ(fx_->Chars().GetCount(), 1u);
  EXPECT_EQ(fx_->IsAllInState(0), 1);
}

TEST_F(FontFxTest, DrawingQueuesGlyphsAndImagesFrontToBack) {
  VornFontFx* shown = CreateFontFx(font_, Show, Show, Show);
  const RECT image{0, 0, 8, 8};
  shown->SetImageRect(1, &image);
  const RECT rect{10, 20, 600, 400};
  // Without an image sprite the image is skipped and the glyphs are drawn.
  shown->SetString("Ａ[t:1]あ", &rect);
  shown->Update();
  shown->Draw();
  auto quads = Quads(font_);
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0].left, 10.0f);
  EXPECT_EQ(quads[0].right, 23.0f) << "B wide";
  EXPECT_EQ(quads[0].bottom, 36.0f);
  // The sprite's z: 65,535 for the first character, three less for each next one.
  platform::testing::RecordDraws(true);
  VornGraphics::BeginScene();
  shown->Rendering();
  VornGraphics::EndScene();
  auto draws = platform::testing::RecordedDraws();
  platform::testing::RecordDraws(false);
  ASSERT_EQ(draws.size(), 1u);
  auto v = Vertices(draws[0]);
  ASSERT_EQ(v.size(), 12u);
  EXPECT_FLOAT_EQ(v[0].z, 65535.0f / 65536.0f);
  EXPECT_FLOAT_EQ(v[6].z, 65529.0f / 65536.0f);

  VornTexture* texture = CreateTexture(16, 16, 1, nullptr);
  shown->SetTexture(texture);
  texture->Release();
  shown->Draw();
  draws = [&] {
    platform::testing::RecordDraws(true);
    VornGraphics::BeginScene();
    shown->Rendering();
    VornGraphics::EndScene();
    auto d = platform::testing::RecordedDraws();
    platform::testing::RecordDraws(false);
    return d;
  }();
  ASSERT_EQ(draws.size(), 2u) << "glyphs, then the image";
  EXPECT_EQ(draws[1].texture0, texture->GetTexture());
  v = Vertices(draws[1]);
  ASSERT_EQ(v.size(), 6u);
  EXPECT_FLOAT_EQ(v[0].z, 65532.0f / 65536.0f);
  // The image's box: x after Ａ, centred on the 16-pixel line.
  float left = 1e9f, top = 1e9f;
  for (const auto& p : v) left = std::min(left, p.x + 0.5f), top = std::min(top, p.y + 0.5f);
  EXPECT_EQ(left, 25.0f);
  EXPECT_EQ(top, 24.0f);
}

TEST_F(FontFxTest, ADrawnLineShowsItsGlyphs) {
  VornFontFx* shown = CreateFontFx(font_, Show, Show, Show);
  const RECT rect{10, 20, 600, 400};
  shown->SetString("Ａい", &rect);
  shown->Update();
  shown->Draw();
  VornGraphics::SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  VornGraphics::SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  VornGraphics::SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  VornGraphics::BeginScene();
  VornGraphics::Clear(0xFF000000u);
  shown->Rendering();
  VornGraphics::EndScene();
  EXPECT_EQ(BackPixel(16, 28), 0x00FF00u) << "Ａ is the green cell";
  EXPECT_EQ(BackPixel(32, 28), 0x0000FFu) << "い is the blue cell, from x 25";
  EXPECT_EQ(BackPixel(45, 28), 0u);
}

TEST_F(FontFxTest, TheModuleOwnsItsEffects) {
  EXPECT_EQ(CreateFontFx(nullptr, Record0, Record1, Record2), nullptr);
  const uint32_t fontRefs = font_->GetRefCount();
  VornFontFx* fx = CreateFontFx(font_, Record0, nullptr, nullptr);
  EXPECT_EQ(font_->GetRefCount(), fontRefs + 1);
  EXPECT_EQ(
      Log().rfind("○ Create VornFontFx / ID [" + Batch2DTest::Id(fx) + "] / FunctionAddress [", 0),
      0u);
  EXPECT_EQ(VornFontFx::List().GetTop(), fx);
  VornFontFx::Finalize();
  EXPECT_EQ(font_->GetRefCount(), fontRefs - 1) << "both effects let go of the font";
  fx_ = nullptr;
  EXPECT_NE(Log().find("● Release VornFontFx / ID [" + Batch2DTest::Id(fx) + "]\n"),
            std::string::npos);
}

// The table's fourth place holds the operation that does nothing.
TEST(FontFxTable, TheEmptySlotFollowsAddRef) {
  EXPECT_EQ(VirtualSlot(&VornFontFx::AddRef) + 1, VirtualSlot(&VornFontFx::Unused));
  EXPECT_EQ(VirtualSlot(&VornFontFx::Unused) + 1, VirtualSlot(&VornFontFx::ClearString));
  EXPECT_EQ(VirtualSlot(&VornFontFx::SetLineSpacing) + 1,
            VirtualSlot(&VornFontFx::FinishFirstState));
}

}  // namespace
