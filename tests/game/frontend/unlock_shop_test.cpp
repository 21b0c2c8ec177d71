// The unlock shop: which parts it offers and what reveals them, the talk, the list and its
// cursor, the purchase and its refusals, the panel of the part under the cursor, and leaving
// with the progress file saved.
#include "game/frontend/unlock_shop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

#include "game/core/fade.h"
#include "game/core/music.h"
#include "game/core/run_state.h"
#include "game/data/system_data.h"
#include "game/frontend/screen_frame.h"
#include "platform/win32.h"
#include "screen_rect.h"
#include "save_folder_fixture.h"

namespace {

constexpr int kDecide = 'Z';
constexpr int kCancel = 'X';

Rect NameCell(int p) {
  return {200 * (p % 2), 40 * (p / 2), 200 * (p % 2) + 200, 40 * (p / 2) + 40};
}
Rect DigitCellOf(int d) { return {25 * d, 130, 25 * d + 25, 180}; }

// The defaults with `parts` owned besides.
void OwnDefaultsAnd(std::initializer_list<int> parts) {
  ResetProgress();
  for (int p : parts) SystemData.ownedParts[p] = 1;
}

std::string States() {
  std::string s;
  for (ShopPartState state : UnlockShopPartStates) s += static_cast<char>('0' + state);
  return s;
}

// States per part 0-29 as a string: 0 not offered, 1 owned, 2 buyable, 3 hidden.
TEST(ShopPartStates, FollowTheOwnedParts) {
  struct Case {
    const char* name;
    std::initializer_list<int> owned;  // besides the defaults
    const char* states;
  } cases[] = {
      //                                      0123456789012345678901234567890
      {"defaults", {}, "112121221333322333033003000000"},
      {"2, 4 and 6 bought: count 8", {2, 4, 6}, "111111121222322333033003000000"},
      {"13 owned, nine in all", {2, 4, 6, 13}, "111111121222312333033003000000"},
      {"13 owned, ten in all", {2, 4, 6, 7, 13}, "111111111222312233023003000000"},
      {"2 owned, eleven in all", {2, 4, 6, 7, 9, 13}, "111111111122212233023003000000"},
      {"2 owned, twelve in all", {2, 4, 6, 7, 9, 10, 13}, "111111111112212232023003000000"},
      {"nineteen owned",
       {2, 4, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19},
       "111111111111111111012003000000"},
      {"twenty owned",
       {2, 4, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, 20},
       "111111111111111111011002000000"},
      // Owned only by another writer: never offered, but counted (14 in all).
      {"18, 21, 22 and 24-29 marked owned",
       {18, 21, 22, 24, 25, 26, 27, 28, 29},
       "112121221323322333033003000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OwnDefaultsAnd(c.owned);
    ComputeUnlockShopStates();
    EXPECT_EQ(States(), c.states);
  }
  // Prices of the sold parts, shown also while hidden; none for owned parts.
  ResetProgress();
  ComputeUnlockShopStates();
  const int16_t prices[30] = {0,    0,   500,  0,    500,  0,    500,  800,  0, 800,
                              800,  800, 1000, 1000, 1000, 2000, 1500, 2000, 0, 1000,
                              1500, 0,   0,    100,  0,    0,    0,    0,    0, 0};
  for (int p = 0; p < 30; ++p) EXPECT_EQ(UnlockShopPrices[p], prices[p]) << "part " << p;
  // The first five are owned whatever their bytes; a byte other than 1 owns but is not counted.
  ResetProgress();
  for (int p : {0, 1, 3, 5, 8}) SystemData.ownedParts[p] = 0;
  for (int p : {2, 4, 6, 7, 13, 14, 18, 21}) SystemData.ownedParts[p] = 2;
  ComputeUnlockShopStates();
  EXPECT_EQ(States(), "111111111232311323022003000000");
  EXPECT_EQ(UnlockShopPrices[2], 0);
}

// Buying the lowest buyable part again and again owns every offered part for 15,800 points;
// part 23 comes last, once the fifteen others are bought.
TEST(ShopPartStates, EverythingCosts15800) {
  ResetProgress();
  int spent = 0;
  std::vector<int> order;
  for (;;) {
    ComputeUnlockShopStates();
    int next = -1;
    for (int p = 0; p < 30 && next < 0; ++p)
      if (UnlockShopPartStates[p] == kShopBuyable) next = p;
    if (next < 0) break;
    spent += UnlockShopPrices[next];
    SystemData.ownedParts[next] = 1;
    order.push_back(next);
  }
  EXPECT_EQ(spent, 15800);
  EXPECT_EQ(order.size(), 16u);
  EXPECT_EQ(order.back(), 23);
  EXPECT_EQ(States(), "111111111111111111011001000000");
}

TEST(ShopPartStates, FaceFollowsTheMessage) {
  for (uint8_t m : {1, 2, 3}) EXPECT_EQ(ShopkeeperFaceFor(m), 0) << int(m);
  for (uint8_t m : {0, 6, 7}) EXPECT_EQ(ShopkeeperFaceFor(m), 1) << int(m);
}

struct Quad {
  Rect source, destination;
  uint32_t colour;
  int blend;
  bool operator==(const Quad&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Quad& q) {
  const auto [sl, st, sr, sb] = q.source;
  const auto [dl, dt, dr, db] = q.destination;
  return os << "(" << sl << "," << st << "," << sr << "," << sb << ")->(" << dl << "," << dt << ","
            << dr << "," << db << ") " << std::hex << q.colour << std::dec << " b" << q.blend;
}

class UnlockShopTest : public SaveFolderFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SaveFolderFixture::SetUp());
    RunState.soundOn = 1;
    ResetProgress();
    EnterScreen(kScreenUnlockShop);
  }
  void TearDown() override {
    if (UnlockShopMenu) ReleaseUnlockShop();
    SaveFolderFixture::TearDown();
  }

  // A tap: the frame that acts on it, then the frame in which the key goes up.
  ScreenFrameNote Key(int vk) {
    Tap(vk);
    const ScreenFrameNote note = Step();
    Step();
    return note;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Step();
  }
  // Past the opening wipe and both greetings, browsing from part 0.
  void ToBrowsing() {
    ASSERT_TRUE(RunUntilFadeEnds(60));
    Key(kDecide);
    Key(kDecide);
    ASSERT_EQ(UnlockShopPhase, kShopBrowsing);
  }
  void MoveTo(int part) {
    while (UnlockShopCursor != part) Key(VK_RIGHT);
  }

  // The next frame's quads of the shop's own pictures.
  std::vector<Quad> FrameQuads(std::initializer_list<VornTexture*> pictures) {
    ClearDraws();
    Step();
    std::vector<Quad> quads;
    for (const RecordedQuad& q : DecodeQuads(platform::testing::RecordedDraws(), pictures))
      if (q.texture) quads.push_back({R(q.source), R(q.destination), q.colour, q.blend});
    return quads;
  }
  // The quads of the list at the left edge.
  std::vector<Quad> ListQuads() {
    std::vector<Quad> list;
    for (const Quad& q : FrameQuads({UnlockShopMenu, UnlockShopPartNames}))
      if (std::get<0>(q.destination) < 150 && std::get<1>(q.destination) >= 60) list.push_back(q);
    return list;
  }
  // Digit quads whose top is `top`: digit and left edge.
  std::vector<std::pair<int, int>> Digits(int top) {
    std::vector<std::pair<int, int>> digits;
    for (const Quad& q : FrameQuads({UnlockShopDigits}))
      if (std::get<1>(q.destination) == top)
        digits.push_back({std::get<0>(q.source) / 25, std::get<0>(q.destination)});
    return digits;
  }
};

// Entry: the bell, the wipe in over the play field, no music request; the talk takes no key
// while the wipe runs, then decide or cancel steps through the greetings into browsing.
TEST_F(UnlockShopTest, GreetsThenBrowses) {
  Bgm.requested = 5;
  const ScreenFrameNote first = Step();
  EXPECT_EQ(first.effects, std::vector<int>{23});
  EXPECT_EQ(first.fadeMode, kFadeWipeIn);
  EXPECT_EQ(std::make_tuple(FadeX, FadeY, FadeW, FadeH),
            std::make_tuple(120.0f, 0.0f, 400.0f, 480.0f));
  EXPECT_EQ(UnlockShopMessage, kShopMessageGreeting);
  Key(kDecide);
  Key(kCancel);
  EXPECT_EQ(UnlockShopMessage, kShopMessageGreeting) << "not during the wipe";
  EXPECT_EQ(UnlockShopStep, kShopGreeting);
  ASSERT_TRUE(RunUntilFadeEnds(60));
  ScreenFrameNote note = Key(kCancel);
  EXPECT_TRUE(note.effects.empty());
  EXPECT_EQ(UnlockShopMessage, kShopMessageSecondGreeting);
  EXPECT_EQ(UnlockShopPhase, kShopTalking);
  note = Key(kDecide);
  EXPECT_TRUE(note.effects.empty());
  EXPECT_EQ(UnlockShopPhase, kShopBrowsing);
  EXPECT_EQ(UnlockShopMessage, kShopMessageBrowsing);
  EXPECT_EQ(Bgm.requested, 5u) << "the shop asks for no music";
}

// With the defaults: 21 rows from y 60, 18 apart: owned names opaque, buyable names and hidden
// rows at alpha 128; the additive cursor bar only while browsing.
TEST_F(UnlockShopTest, ListShowsEveryOfferedPart) {
  const auto rows = [](int cursorRow) {
    const int offered[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9, 10,
                           11, 12, 13, 14, 15, 16, 17, 19, 20, 23};
    const int owned[] = {0, 1, 3, 5, 8};
    const int buyable[] = {2, 4, 6, 7, 13, 14};
    std::vector<Quad> list;
    for (int i = 0; i < 21; ++i) {
      const int p = offered[i], y = 60 + 18 * i;
      if (i == cursorRow)
        list.push_back({{300, 280, 500, 320}, {20, y, 140, y + 20}, 0xFFFFFFFF, 2});
      const bool isOwned = std::find(std::begin(owned), std::end(owned), p) != std::end(owned);
      const bool isBuyable =
          std::find(std::begin(buyable), std::end(buyable), p) != std::end(buyable);
      if (isOwned)
        list.push_back({NameCell(p), {30, y, 130, y + 20}, 0xFFFFFFFF, 1});
      else if (isBuyable)
        list.push_back({NameCell(p), {30, y, 130, y + 20}, 0x80FFFFFF, 1});
      else
        list.push_back({{300, 240, 500, 280}, {30, y, 130, y + 20}, 0x80FFFFFF, 1});
    }
    return list;
  };
  Step();
  EXPECT_EQ(ListQuads(), rows(-1)) << "talking";
  ToBrowsing();
  MoveTo(19);
  EXPECT_EQ(ListQuads(), rows(18)) << "browsing, part 19 in row 18";
  MoveTo(2);
  Key(kDecide);
  ASSERT_EQ(UnlockShopPhase, kShopConfirming);
  EXPECT_EQ(ListQuads(), rows(-1)) << "confirming";
}

// The cursor moves over the offered parts only, counting round; down is right, up is left.
TEST_F(UnlockShopTest, CursorSkipsPartsNotOffered) {
  Step();
  ToBrowsing();
  struct Case {
    int8_t from;
    int key;
    int8_t to;
  } cases[] = {
      {17, VK_RIGHT, 19}, {20, VK_DOWN, 23}, {23, VK_RIGHT, 0}, {0, VK_LEFT, 23},
      {19, VK_UP, 17},    {8, VK_RIGHT, 9},  {23, VK_UP, 20},   {0, VK_DOWN, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " key " + std::to_string(c.key));
    UnlockShopCursor = c.from;
    EXPECT_EQ(Key(c.key).effects, std::vector<int>{15});
    EXPECT_EQ(UnlockShopCursor, c.to);
  }
}

// Buying: the confirmation starts on no; yes with exactly the price buys (points to a single
// 0), one point short is refused; after the purchase the cursor stays on the part, now owned,
// and the parts it revealed are buyable at once.
TEST_F(UnlockShopTest, PurchasesAndRefusals) {
  SystemData.points = 500;
  Step();
  ToBrowsing();
  MoveTo(4);
  ScreenFrameNote note = Key(kDecide);
  EXPECT_EQ(note.effects, std::vector<int>{16});
  EXPECT_EQ(UnlockShopPhase, kShopConfirming);
  EXPECT_EQ(UnlockShopMessage, kShopMessageConfirm);
  EXPECT_EQ(UnlockShopStep, kShopNo);
  note = Key(kDecide);  // on no
  EXPECT_EQ(note.effects, std::vector<int>{17});
  EXPECT_EQ(UnlockShopPhase, kShopBrowsing);
  EXPECT_EQ(SystemData.ownedParts[4], 0);

  SystemData.points = 499;
  Key(kDecide);
  EXPECT_EQ(Key(VK_LEFT).effects, std::vector<int>{15});
  EXPECT_EQ(UnlockShopStep, kShopYes);
  note = Key(kDecide);
  EXPECT_EQ(note.effects, std::vector<int>{17}) << "one point short";
  EXPECT_EQ(UnlockShopPhase, kShopBrowsing);
  EXPECT_EQ(UnlockShopMessage, kShopMessageBrowsing);
  EXPECT_EQ(SystemData.points, 499u);
  EXPECT_EQ(UnlockShopPartStates[9], kShopHidden);

  SystemData.points = 500;
  Key(kDecide);
  Key(VK_LEFT);
  Key(VK_RIGHT);
  EXPECT_EQ(UnlockShopStep, kShopNo);
  Key(VK_LEFT);
  note = Key(kDecide);
  EXPECT_EQ(note.effects, std::vector<int>{18});
  EXPECT_EQ(UnlockShopPhase, kShopBought);
  EXPECT_EQ(UnlockShopMessage, kShopMessageBought);
  EXPECT_EQ(SystemData.ownedParts[4], 1);
  EXPECT_EQ(SystemData.points, 0u);
  EXPECT_EQ(UnlockShopPartStates[9], kShopBuyable) << "revealed by part 4";
  EXPECT_EQ(Digits(45), (std::vector<std::pair<int, int>>{{0, 520}}));
  note = Key(kCancel);
  EXPECT_TRUE(note.effects.empty());
  EXPECT_EQ(UnlockShopPhase, kShopBrowsing);
  EXPECT_EQ(UnlockShopMessage, kShopMessageBrowsing);
  EXPECT_EQ(UnlockShopCursor, 4);
  EXPECT_EQ(UnlockShopPartStates[4], kShopOwned);

  // Decide on an owned or a hidden part does nothing.
  SystemData.points = 5000;
  for (int part : {4, 10}) {
    MoveTo(part);
    note = Key(kDecide);
    EXPECT_TRUE(note.effects.empty())
        << part << " " << int(UnlockShopCursor) << " " << int(UnlockShopPartStates[part]) << " "
        << SystemData.points << " " << [] {
             std::string o;
             for (uint8_t b : SystemData.ownedParts) o += char('0' + b);
             return o;
           }();
    EXPECT_EQ(UnlockShopPhase, kShopBrowsing) << part;
  }
}

// The part panel: a hidden part shows the unknown picture and the hidden label, no name and no
// price; a buyable one its label, name and price (units ending at x 345); an owned one its
// label and name. The points end at x 540.
TEST_F(UnlockShopTest, PartPanelByState) {
  SystemData.points = 12345;
  Step();
  ToBrowsing();
  const auto panel = [this] {
    std::vector<Quad> quads;
    for (const Quad& q : FrameQuads({UnlockShopMenu, UnlockShopPartNames, UnlockShopDigits}))
      if (std::get<0>(q.destination) >= 190 && std::get<1>(q.destination) >= 95 &&
          std::get<1>(q.destination) < 351)
        quads.push_back(q);
    return quads;
  };
  MoveTo(9);
  EXPECT_TRUE(ShowsEntry(UnlockShopPartPicture, "stg6.dat", "fm_unknown"));
  EXPECT_EQ(panel(),
            (std::vector<Quad>{{{300, 190, 440, 240}, {250, 295, 390, 345}, 0xFFFFFFFF, 1}}));
  MoveTo(13);
  EXPECT_TRUE(ShowsEntry(UnlockShopPartPicture, "stg6.dat", "fm_hukuro"));
  EXPECT_EQ(panel(), (std::vector<Quad>{{{0, 100, 256, 150}, {192, 295, 448, 345}, 0xFFFFFFFF, 1},
                                        {DigitCellOf(1), {285, 330, 300, 355}, 0xFFFFFFFF, 1},
                                        {DigitCellOf(0), {300, 330, 315, 355}, 0xFFFFFFFF, 1},
                                        {DigitCellOf(0), {315, 330, 330, 355}, 0xFFFFFFFF, 1},
                                        {DigitCellOf(0), {330, 330, 345, 355}, 0xFFFFFFFF, 1},
                                        {NameCell(13), {220, 100, 420, 140}, 0xFFFFFFFF, 1}}));
  MoveTo(23);
  MoveTo(0);
  EXPECT_TRUE(ShowsEntry(UnlockShopPartPicture, "stg6.dat", "fm_front"));
  EXPECT_EQ(panel(), (std::vector<Quad>{{{300, 140, 440, 190}, {250, 295, 390, 345}, 0xFFFFFFFF, 1},
                                        {NameCell(0), {220, 100, 420, 140}, 0xFFFFFFFF, 1}}));
  EXPECT_EQ(Digits(45),
            (std::vector<std::pair<int, int>>{{1, 440}, {2, 460}, {3, 480}, {4, 500}, {5, 520}}));
}

// The shopkeeper's face follows the message, and the confirmation draws the chosen button
// larger.
TEST_F(UnlockShopTest, FaceAndButtons) {
  const auto keeper = [this] {
    const std::vector<Quad> quads = FrameQuads({UnlockShopKeeper});
    EXPECT_EQ(quads.size(), 1u);
    return quads.empty() ? Rect{} : quads[0].source;
  };
  constexpr Rect kFace0{0, 0, 200, 256}, kFace1{200, 0, 400, 256};
  Step();
  EXPECT_EQ(keeper(), kFace1) << "greeting";
  ToBrowsing();
  EXPECT_EQ(keeper(), kFace0) << "browsing";
  MoveTo(2);
  Key(kDecide);
  const auto buttons = [this] {
    std::vector<Rect> places;
    for (const Quad& q : FrameQuads({UnlockShopMenu}))
      if (q.source == Rect{300, 100, 370, 140} || q.source == Rect{370, 100, 440, 140})
        places.push_back(q.destination);
    return places;
  };
  EXPECT_EQ(buttons(), (std::vector<Rect>{{195, 400, 265, 440}, {310, 396, 390, 444}})) << "no";
  Key(VK_LEFT);
  EXPECT_EQ(buttons(), (std::vector<Rect>{{190, 396, 270, 444}, {315, 400, 385, 440}})) << "yes";
  EXPECT_EQ(keeper(), kFace0) << "confirming";
}

// Leaving: cancel while browsing says farewell; decide or cancel then starts the wipe out over
// the whole screen, and its end releases the shop into the title menu with "system.dat" saved,
// also without a purchase. A key in the frame the wipe ends does not start it again.
TEST_F(UnlockShopTest, LeavingSavesTheProgress) {
  SystemData.points = 321;
  Step();
  ToBrowsing();
  ScreenFrameNote note = Key(kCancel);
  EXPECT_EQ(note.effects, std::vector<int>{17});
  EXPECT_EQ(UnlockShopPhase, kShopTalking);
  EXPECT_EQ(UnlockShopStep, kShopFarewell);
  EXPECT_EQ(UnlockShopMessage, kShopMessageFarewell);
  const size_t before = notes_.size();
  Tap(kDecide);
  note = Step();
  EXPECT_TRUE(note.effects.empty());
  EXPECT_EQ(note.fadeMode, kFadeWipeOut);
  EXPECT_EQ(std::make_tuple(FadeX, FadeY, FadeW, FadeH),
            std::make_tuple(0.0f, 0.0f, 640.0f, 480.0f));
  EXPECT_EQ(UnlockShopLeave, 1);
  Frames(50);
  EXPECT_EQ(ScreenState, kScreenUnlockShop);
  EXPECT_FALSE(Saved());
  Tap(kCancel);
  Step();  // the wipe's last frame
  EXPECT_EQ(notes_.size() - before, 52u) << "the decide's frame and the wipe's 51";
  EXPECT_EQ(ScreenState, kScreenTitle);
  EXPECT_EQ(ScreenInitPending, 1);
  EXPECT_EQ(UnlockShopMenu, nullptr) << "released";
  ASSERT_TRUE(Saved());
  const ProgressRecord file = ReadSaved();
  EXPECT_EQ(std::memcmp(&file, &SystemData, sizeof file), 0);
  EXPECT_EQ(file.points, 321u);
}

}  // namespace
