// The front end's pictures in the demo data: every entry a screen loads, in the archive the
// screen opens, loaded through the engine's own creators as the screen makes it, at the smallest
// power-of-two size that holds every rectangle the screens take from it, each rectangle inked;
// the cell rules the screens rely on; and the pictures on the presented frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/graphics/surface.h"
#include "game/data/frontend_sheet_layout.h"
#include "game/data/part_picture_names.h"
#include "game/data/sheet_layout.h"
#include "picture_checks.h"
#include "tools/mkdata/frontend_backgrounds.h"
#include "support/build_folders.h"

namespace {

using mkdatatest::AlphaMap;
using mkdatatest::FromSheet;
using mkdatatest::Pixels;
using mkdatatest::ReadPixels;
using mkdatatest::Rect;

// Checks the front end's pictures in the demo archives for size, ink, distinctness and their look
// on the presented frame. Entries() is the table that the size, frame and contact-sheet tests
// walk: it says where a picture lies, how it is loaded and which rectangles the screens take from
// it. Tests that use the engine's creators call StartModules first; the others read pixels from
// the archive through ReadPixels. A new picture or rectangle belongs in the table, and a new part
// picture or window also changes the counts that end the first test.
enum Kind { kSurface, kTexture };

// One entry as a screen loads it. `shared` sheets are painted for stage play too: only the front
// end's rectangles are checked on them, not that the rest is clear.
struct Entry {
  const char* archive;
  std::string name;
  Kind kind;
  uint32_t alpha;  // the alpha flag of CreateTexture
  // Right and bottom edges are exclusive. The largest of them set the size expected of the
  // picture, and the first rectangle is the one the frame test draws.
  std::vector<Rect> rects;
  bool shared = false;
};

std::vector<Rect> Rects(std::initializer_list<SheetRect> list) {
  std::vector<Rect> rects;
  for (const SheetRect& r : list) rects.push_back(FromSheet(r));
  return rects;
}

// Takes the cells `from` to `to`, both included, so Cells(0, 3, f) gives four rectangles. The
// default `skip` of -1 leaves none out, as the cells asked for here start at 0 or 1.
template <typename Cell>
std::vector<Rect> Cells(int from, int to, Cell cell, int skip = -1) {
  std::vector<Rect> rects;
  for (int i = from; i <= to; ++i)
    if (i != skip) rects.push_back(FromSheet(cell(i)));
  return rects;
}

// Two captions, six menu items, six descriptions and four difficulties: 18 rectangles. The sheet
// is not marked shared, so ink that none of them covers fails the first test.
std::vector<Rect> TitleMenuRects() {
  std::vector<Rect> rects = Rects({kTitleDifficultyCaption, kTitleStageCaption});
  for (const Rect& r : Cells(0, 5, TitleMainItem)) rects.push_back(r);
  for (const Rect& r : Cells(0, 5, TitleDescription)) rects.push_back(r);
  for (const Rect& r : Cells(0, 3, TitleDifficultyItem)) rects.push_back(r);
  return rects;
}

// Fourteen single rectangles and five rank cells. The "result" sheet is marked shared, so it may
// hold more than these.
std::vector<Rect> FrontEndResultRects() {
  std::vector<Rect> rects =
      Rects({kTallyLabels[0], kTallyLabels[1], kPointsLabel, kScoreUnit, kChainUnit, kRecordTitle,
             kRankLabel, kHighlightBar, kYesChoice, kNoChoice, kNotRecordedLabel,
             kSaveQuestionTitle, kSlotChoiceTitle, kReplayNameTitle});
  for (const Rect& r : Cells(0, 4, RankCell)) rects.push_back(r);
  return rects;
}

const std::vector<Entry>& Entries() {
  // Built at the first call and kept, so later calls return the same table.
  static const std::vector<Entry> entries = [] {
    std::vector<Entry> e;
    // The alpha flag of 0 is only a filler here: surfaces are created without it.
    for (const mkdata::FullScreenPicture& f : mkdata::FullScreenPictureTable())
      e.push_back({f.archive, f.name, kSurface, 0, Rects({kFullScreen})});
    // In the sheets below, what a list leaves out counts too. Cell 4 of "staff" and cells 4 and 5
    // of "fm_select" are not listed, and as these sheets are not shared, the first test wants them
    // clear wherever no listed rectangle covers them.
    const char* stg3 = "stg3.dat";
    std::vector<Rect> formSelect = Cells(0, kFormSelectRowCount - 1, FormSelectRow);
    formSelect.push_back(FromSheet(kFormSelectHeading));
    // clang-format off
    const std::vector<Entry> sheets = {
        {stg3, "title_menu", kTexture, 1, TitleMenuRects()},
        {stg3, "grass", kTexture, 1, Rects({kGrassTuft})},
        {stg3, "rogo_g", kTexture, 1, Rects({kTitleLogo})},
        {stg3, "formselect", kTexture, 1, formSelect},
        {stg3, "fsel_win", kTexture, 1, Cells(0, 2, FormSelectHelp)},
        {stg3, "fsel_kv", kTexture, 1, Rects({kFormSelectSidePicture})},
        {stg3, "usa_menu", kTexture, 1,
         Rects({kShopHeading, kShopPointsLabel, kShopBuyableLabel, kShopYesButton, kShopNoButton,
                kShopOwnedLabel, kShopHiddenLabel, kShopHiddenRow, kShopCursorBar})},
        {stg3, "name", kTexture, 1, Cells(0, kNameCellCount - 1, NameCell, kNameBlankCell)},
        {stg3, "name2", kTexture, 1, Cells(0, kNameCellCount - 1, NameCell, kNameBlankCell)},
        {stg3, "item", kTexture, 1, Cells(0, 9, HudDigitCell), true},
        {stg3, "result", kTexture, 1, FrontEndResultRects(), true},
        {stg3, "msg", kTexture, 1, Cells(0, 7, BannerRow), true},
        {stg3, "form", kTexture, 1, Cells(0, 23, FormationPartCell), true},
        {stg3, "white", kTexture, 1, Rects({kFlashArea}), true},
        {stg3, "black", kTexture, 0, Rects({kFlashArea}), true},
        {"stg4.dat", "face_ur", kTexture, 1, Cells(0, 1, ShopkeeperFace)},
        {"stg6.dat", "fm_unknown", kTexture, 1, Rects({kPartPicture})},
        {"stg6.dat", "fm_select", kTexture, 1,
         Rects({ShopMessageCell(0), ShopMessageCell(1), ShopMessageCell(2), ShopMessageCell(3),
                ShopMessageCell(6), ShopMessageCell(7)})},
        {"stg7.dat", "ed_kv", kTexture, 1, Cells(0, 3, EndingPortraitCell)},
        {"stg7.dat", "bad_kv", kTexture, 1, Cells(0, 3, BadEndingPortraitCell)},
        {"stg7.dat", "ed_boss", kTexture, 1, Cells(1, 2, EndingBossHalf)},
        {"stg7.dat", "ed_mr01", kTexture, 1, Cells(0, 3, EndingPortraitCell)},
        {"stg7.dat", "ed_mr02", kTexture, 1, Cells(0, 3, EndingPortraitCell)},
        {"stg7.dat", "staff", kTexture, 1, Cells(0, kStaffCellCount - 1, StaffCell, 4)},
    };
    // clang-format on
    for (const Entry& sheet : sheets) e.push_back(sheet);
    for (const char* mozi : {"mozi_form", "mozi_usa", "mozi_rank", "mozi_replay", "mozi_result"})
      e.push_back({stg3, mozi, kTexture, 1, Rects({kEmblem})});
    // Several parts can share one picture, and insert().second is true only the first time a name
    // comes up, so each name is entered once. An empty name stands for no picture and is passed
    // over.
    std::set<std::string> seen;
    for (int part = 0; part < kPartNameCount; ++part) {
      if (PartPictureNames[part][0] != '\0' && seen.insert(PartPictureNames[part]).second)
        e.push_back({"stg6.dat", PartPictureNames[part], kTexture, 1, Rects({kPartPicture})});
      if (PartWindowNames[part][0] != '\0' && seen.insert(PartWindowNames[part]).second)
        e.push_back({"stg6.dat", PartWindowNames[part], kTexture, 1, Rects({kPartWindow})});
    }
    return e;
  }();
  return entries;
}

// The smallest power of two that is not below n: 64 gives 64, 65 gives 128, and 1 or less gives 1.
int PowerOfTwoAbove(int n) {
  int p = 1;
  while (p < n) p *= 2;
  return p;
}

class FrontEndPicturesTest : public mkdatatest::PictureArchiveTest {};

TEST_F(FrontEndPicturesTest, EveryEntryLoadsAtTheSmallestSizeHoldingItsRectanglesEachInked) {
  StartModules();
  int pictures = 0, windows = 0;
  for (const Entry& e : Entries()) {
    SCOPED_TRACE(std::string(e.archive) + " " + e.name);
    const std::string archive = Archive(e.archive);
    // The far edges of all the rectangles give the area the picture must hold. For a texture whose
    // rectangles reach x = 300, the expected width is 512.
    int right = 1, bottom = 1;
    for (const Rect& r : e.rects) {
      right = std::max(right, r.right);
      bottom = std::max(bottom, r.bottom);
    }
    // A surface has to match the rectangle's size exactly, with no rounding to a power of two. Its
    // colours are left to the frame test.
    if (e.kind == kSurface) {
      VornSurface* surface = CreateSurface(archive.c_str(), e.name.c_str(), 1, nullptr);
      ASSERT_NE(surface, nullptr);
      EXPECT_EQ(surface->IsValid(), 1u);
      EXPECT_EQ(surface->GetWidth(), right);
      EXPECT_EQ(surface->GetHeight(), bottom);
      surface->Release();
      continue;
    }
    // rfind with position 0 matches only at the start of the name. "fm_select" shares the prefix
    // but is a sheet of message cells, so it is not counted as a part picture.
    pictures += e.name.rfind("fm_", 0) == 0 && e.name != "fm_select";
    windows += e.name.rfind("win_", 0) == 0;
    VornTexture* texture = CreateTexture(archive.c_str(), e.name.c_str(), e.alpha, nullptr);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->IsValid(), 1u);
    // A shared sheet may be larger, because stage play can need cells beyond the ones listed here.
    if (e.shared) {
      EXPECT_GE(texture->GetWidth(), right);
      EXPECT_GE(texture->GetHeight(), bottom);
    } else {
      EXPECT_EQ(texture->GetWidth(), PowerOfTwoAbove(right));
      EXPECT_EQ(texture->GetHeight(), PowerOfTwoAbove(bottom));
    }
    // Ink is judged by alpha, which says nothing about a texture loaded without it.
    if (e.alpha == 0) {
      texture->Release();
      continue;
    }
    ASSERT_EQ(texture->GetFormat(), D3DFMT_A4R4G4B4);
    const AlphaMap alpha(texture);
    // `alpha` is read further down, so it must not need the texture once it has been built.
    texture->Release();
    ASSERT_TRUE(alpha.loaded());
    // One flag for each texel, set where at least one listed rectangle covers it. Overlapping
    // rectangles do no harm.
    std::vector<bool> inside(static_cast<size_t>(alpha.width()) * alpha.height(), false);
    for (const Rect& r : e.rects) {
      // More than a sixteenth of the area must be visible: a 32 x 32 cell has 1024 texels and
      // needs more than 64. A few stray dots do not pass for a drawn cell.
      EXPECT_GT(mkdatatest::VisibleIn(alpha, r), (r.right - r.left) * (r.bottom - r.top) / 16)
          << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) inside[y * alpha.width() + x] = true;
    }
    if (e.shared) continue;
    // Even the faintest alpha outside the rectangles counts as a stray.
    int strays = 0;
    for (int y = 0; y < alpha.height(); ++y)
      for (int x = 0; x < alpha.width(); ++x)
        strays += !inside[y * alpha.width() + x] && alpha.at(x, y) != 0;
    EXPECT_EQ(strays, 0) << "ink outside every rectangle";
  }
  // The loop alone would pass just as well if the name tables lost entries; these counts notice
  // that.
  EXPECT_EQ(pictures, 22) << "21 distinct part pictures and fm_unknown";
  EXPECT_EQ(windows, 21);
}

// Compares whole rows of four-byte pixels, alpha included. The size comes from `ra` alone, so `rb`
// must be at least as large and both must lie inside their pictures.
bool SamePixels(const Pixels& a, const Rect& ra, const Pixels& b, const Rect& rb) {
  for (int y = 0; y < ra.bottom - ra.top; ++y)
    if (std::memcmp(a.at(ra.left, ra.top + y), b.at(rb.left, rb.top + y),
                    4 * (ra.right - ra.left)) != 0)
      return false;
  return true;
}

// A pixel is ink when its fourth byte, the alpha, is not zero; the colour of a fully transparent
// pixel does not matter.
int InkIn(const Pixels& p, const Rect& r) {
  int ink = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) ink += p.at(x, y)[3] != 0;
  return ink;
}

// A name is six cells; the places not entered show cell 38, which must draw nothing, while every
// other cell shows its own character.
TEST_F(FrontEndPicturesTest, NameGridsHaveABlankCell38AndADistinctGlyphInEveryOtherCell) {
  for (const char* name : {"name", "name2"}) {
    SCOPED_TRACE(name);
    Pixels p;
    ASSERT_TRUE(ReadPixels(Archive("stg3.dat"), name, &p));
    for (int cell = 0; cell < kNameCellCount; ++cell) {
      const Rect r = FromSheet(NameCell(cell));
      if (cell == kNameBlankCell)
        EXPECT_EQ(InkIn(p, r), 0) << "the blank cell";
      else
        EXPECT_GT(InkIn(p, r), 0) << "cell " << cell;
      // Starting at cell + 1 compares each pair once and no cell with itself.
      for (int other = cell + 1; other < kNameCellCount; ++other)
        EXPECT_FALSE(SamePixels(p, r, p, FromSheet(NameCell(other)))) << cell << " " << other;
    }
  }
  // The cell numbers must follow the order in which the glyphs are painted: 'A' to 'Z' span 0 to
  // 25, the digits start at 26, and '!' comes right after the blank cell that a space maps to.
  EXPECT_EQ(NameCellOf('A'), 0);
  EXPECT_EQ(NameCellOf('Z'), 25);
  EXPECT_EQ(NameCellOf('0'), 26);
  EXPECT_EQ(NameCellOf('!'), 39);
  EXPECT_EQ(NameCellOf(' '), kNameBlankCell);
}

TEST_F(FrontEndPicturesTest, PartsSharingAPictureShareItsNameAndEveryOtherPictureDiffers) {
  const std::string archive = Archive("stg6.dat");
  std::vector<std::string> names;
  for (int part = 0; part < kPartNameCount; ++part) {
    const std::string name = PartPictureNames[part];
    // Starting as known keeps the empty name out of the list; the loop then keeps out names
    // already taken.
    bool known = name.empty();
    for (const std::string& n : names) known = known || n == name;
    if (!known) names.push_back(name);
  }
  names.push_back("fm_unknown");
  ASSERT_EQ(names.size(), 22u);
  std::vector<Pixels> pictures(names.size());
  for (size_t i = 0; i < names.size(); ++i)
    ASSERT_TRUE(ReadPixels(archive, names[i], &pictures[i]));
  const Rect whole = FromSheet(kPartPicture);
  // With 22 pictures this makes 231 pairs, each compared over the whole part picture.
  for (size_t a = 0; a < names.size(); ++a)
    for (size_t b = a + 1; b < names.size(); ++b)
      EXPECT_FALSE(SamePixels(pictures[a], whole, pictures[b], whole))
          << names[a] << " " << names[b];
}

// The endings stretch the top-left 64 x 64 of "white" as an additive flash: it must be opaque
// white there.
TEST_F(FrontEndPicturesTest, TheFlashAreaOfWhiteIsOpaqueWhite) {
  Pixels white;
  ASSERT_TRUE(ReadPixels(Archive("stg3.dat"), "white", &white));
  // The four bytes are all 0xFF, so the order of the channels does not matter to this comparison.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      ASSERT_EQ(std::memcmp(white.at(x, y), "\xFF\xFF\xFF\xFF", 4), 0) << x << "," << y;
}

// A channel-wise distance of two 0xAARRGGBB colours.
int Distance(uint32_t argb, mkdata::Rgba c) {
  // Sums the differences of red, green and blue and ignores alpha: 0 for equal colours, 765 for
  // black against white. The limit of 12 used below allows, for example, 4 in each channel.
  return std::abs(static_cast<int>((argb >> 16) & 0xFF) - c.r) +
         std::abs(static_cast<int>((argb >> 8) & 0xFF) - c.g) +
         std::abs(static_cast<int>(argb & 0xFF) - c.b);
}

// Through the engine as the screens draw: each full-screen surface blitted whole shows its own
// signature colour over most of the frame and no other picture's; one cell of each texture,
// drawn with the alpha blend over black, shows ink.
TEST_F(FrontEndPicturesTest, PresentedFramesCarryEachPicturesSignature) {
  StartModules();
  const auto& table = mkdata::FullScreenPictureTable();
  for (const mkdata::FullScreenPicture& f : table) {
    SCOPED_TRACE(f.name);
    VornSurface* surface = CreateSurface(Archive(f.archive).c_str(), f.name, 1, nullptr);
    ASSERT_EQ(VornGraphics::BeginScene(), 1u);
    VornGraphics::Clear(0);
    surface->Blit(0, 0, 0, 0, 640, 480);
    VornGraphics::EndScene();
    VornGraphics::Present();
    surface->Release();
    const auto frame = platform::testing::LastPresentedFrame();
    ASSERT_EQ(frame.width, 640);
    ASSERT_EQ(frame.height, 480);
    int own = 0;
    std::vector<int> others(table.size(), 0);
    for (int y = 0; y < 480; y += 2)
      for (int x = 0; x < 640; x += 2) {
        const uint32_t pixel = frame.At(x, y);
        own += Distance(pixel, f.colour) <= 12;
        // The address comparison leaves out the picture's own row, so its count stays 0 and passes
        // the limit below. Two signature colours within 12 of each other would fail here.
        for (size_t k = 0; k < table.size(); ++k)
          others[k] += &table[k] != &f && Distance(pixel, table[k].colour) <= 12;
      }
    // Every second pixel each way gives 76800 samples. More than 46080 must show the picture's own
    // colour, and fewer than 1536 the colour of any one other picture.
    const int samples = 320 * 240;
    EXPECT_GT(own, samples * 6 / 10);
    for (size_t k = 0; k < table.size(); ++k)
      EXPECT_LT(others[k], samples / 50) << "looks like " << table[k].name;
  }

  for (const Entry& e : Entries()) {
    if (e.kind != kTexture) continue;
    SCOPED_TRACE(e.name);
    VornTexture* texture =
        CreateTexture(Archive(e.archive).c_str(), e.name.c_str(), e.alpha, nullptr);
    // Only the first rectangle is drawn, at its own size and in the top left corner, so the ink
    // can be counted from (0, 0).
    const Rect& r = e.rects.front();
    const RECT source{r.left, r.top, r.right, r.bottom};
    const RECT dest{0, 0, r.right - r.left, r.bottom - r.top};
    ASSERT_EQ(VornGraphics::BeginScene(), 1u);
    VornGraphics::Clear(0);
    texture->Draw(&dest, 0.0f, &source, 0xFFFFFFFFu, kVornBlendNormal);
    VornGraphics::EndScene();
    VornGraphics::Present();
    texture->Release();
    const auto frame = platform::testing::LastPresentedFrame();
    ASSERT_EQ(frame.height, 480);
    // A rectangle may reach past the frame, so only the part that lies on it is counted.
    const int w = std::min<int>(dest.right, frame.width),
              h = std::min<int>(dest.bottom, frame.height);
    int lit = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) lit += (frame.At(x, y) & 0xFFFFFF) != 0;
    // "black" over a black frame must leave it black. The others must light more than 1/32 of the
    // counted area: over 128 pixels for a 64 x 64 cell.
    if (e.name == "black")
      EXPECT_EQ(lit, 0) << "the bad ending's flash is black";
    else
      EXPECT_GT(lit, w * h / 32);
  }
}

// The screens draw over all of their backgrounds, so a background holds no words or plates:
// only its signature colour, its stripes and its frame.
TEST_F(FrontEndPicturesTest, ScreenBackgroundsHoldNothingButTheirGround) {
  for (const char* name : {"bgp_mode", "bgp_fm", "bgp_ur", "bgp_ra", "bgp_re", "ed_bgp01"}) {
    SCOPED_TRACE(name);
    const mkdata::FullScreenPicture* f = nullptr;
    for (const mkdata::FullScreenPicture& g : mkdata::FullScreenPictureTable())
      if (std::string(g.name) == name) f = &g;
    ASSERT_NE(f, nullptr);
    Pixels p;
    ASSERT_TRUE(ReadPixels(Archive(f->archive), name, &p));
    // Made with the generator's own Mix, and placed with its OnStripe below, so the colours can be
    // compared exactly, without a tolerance.
    const mkdata::Rgba stripe = mkdata::Mix(f->colour, mkdata::Opaque(255, 255, 255), 0.3f);
    int other = 0;
    // The outermost 4 pixels on each side hold the frame and are left out.
    for (int y = 4; y < 476; ++y)
      for (int x = 4; x < 636; ++x) {
        const mkdata::Rgba want = mkdata::OnStripe(x, y) ? stripe : f->colour;
        const uint8_t* px = p.at(x, y);
        // The pixels lie blue first: px[2] is red, px[1] green and px[0] blue.
        other += px[2] != want.r || px[1] != want.g || px[0] != want.b;
      }
    EXPECT_EQ(other, 0);
  }
}

// Each ending closes on a scene of its own: besides the sky of its signature colour, a good
// part of the picture is something else, and the three differ where their scenes lie.
TEST_F(FrontEndPicturesTest, EachEndingClosesOnASceneOfItsOwn) {
  const char* const closing[] = {"ed_bgp02", "ed_bgp04", "ed_bgp03"};
  // lower[k][c] becomes the mean of channel c, in the order red, green, blue, over the bottom 120
  // rows of picture k.
  double lower[3][3] = {};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(closing[k]);
    Pixels p;
    ASSERT_TRUE(ReadPixels(Archive("stg7.dat"), closing[k], &p));
    mkdata::Rgba sky{};
    for (const mkdata::FullScreenPicture& g : mkdata::FullScreenPictureTable())
      if (std::string(g.name) == closing[k]) sky = g.colour;
    const mkdata::Rgba stripe = mkdata::Mix(sky, mkdata::Opaque(255, 255, 255), 0.3f);
    int scene = 0, striped = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        const uint8_t* px = p.at(x, y);
        const int fromSky =
            std::abs(px[2] - sky.r) + std::abs(px[1] - sky.g) + std::abs(px[0] - sky.b);
        scene += fromSky > 12;
        // Counts only pixels of the exact stripe colour where a stripe would run, so a scene may
        // use similar shades.
        striped +=
            mkdata::OnStripe(x, y) && px[2] == stripe.r && px[1] == stripe.g && px[0] == stripe.b;
        // Each pixel adds 1/76800 of its value, 640 x 120 being 76800, so the sums are already
        // means. The index 2 - c turns the blue-first bytes round.
        if (y >= 360)
          for (int c = 0; c < 3; ++c) lower[k][c] += px[2 - c] / (640.0 * 120.0);
      }
    // More than a fifth of the picture, 61440 pixels, has to differ from the sky colour.
    EXPECT_GT(scene, 640 * 480 / 5) << "a scene, not a plain card";
    EXPECT_EQ(striped, 0) << "no stripes of the screens' grounds";
  }
  for (int a = 0; a < 3; ++a)
    for (int b = a + 1; b < 3; ++b) {
      // The three channel means are compared by the sum of their differences: 20 in each makes 60
      // and is still too close, 21 in each makes 63 and passes.
      double distance = 0;
      for (int c = 0; c < 3; ++c) distance += std::abs(lower[a][c] - lower[b][c]);
      EXPECT_GT(distance, 60) << closing[a] << " and " << closing[b];
    }
}

// The contact sheet of the front end's pictures, for a person to look at.
TEST_F(FrontEndPicturesTest, WritesContactSheets) {
  // Pictures from an archive that is not in this list appear on no sheet, so a new archive has to
  // be added here.
  for (const char* archive : {"stg3.dat", "stg4.dat", "stg6.dat", "stg7.dat"}) {
    std::vector<mkdatatest::Placed> placed;
    for (const Entry& e : Entries())
      if (std::string(e.archive) == archive && !e.shared)
        placed.push_back({e.name, e.kind == kSurface});
    // The string takes the first four characters of the archive's name: "stg3.dat" is written to
    // frontend_stg3_contact_sheet.bmp in the build folder, where it outlives the test.
    EXPECT_TRUE(mkdatatest::WriteContactSheet(
        Archive(archive), placed,
        BuildFolder() + "/frontend_" + std::string(archive, 4) + "_contact_sheet.bmp"));
  }
}

}  // namespace
