// The ranking view: which table opens and which row is lit, stepping through the tables, the
// rows fading in, one row's draws from the table's values, and leaving for the title menu.
#include "game/frontend/ranking_view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/core/fade.h"
#include "game/core/music.h"
#include "game/core/run_state.h"
#include "game/data/ranking.h"
#include "game/frontend/screen_frame.h"
#include "game/frontend/named_quads.h"
#include "game/harness/screen_fixture.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "tools/mkdata/save_files.h"

namespace {

constexpr int kDecide = 'Z';
constexpr int kCancel = 'X';

using Quad = NamedQuad;

class RankingViewTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ScreenFixture::SetUp());
    RunState.soundOn = 1;
    RankingData = mkdata::SavedRanking();
  }
  void TearDown() override {
    if (RankingMenuPicture) ReleaseRankingView();
    ScreenFixture::TearDown();
  }

  // Enters the view with `highlight` and runs past its entry wipe.
  void EnterWith(uint8_t highlight) {
    RunState.rankingHighlight = highlight;
    EnterScreen(kScreenRankingView);
    ASSERT_TRUE(RunUntilFadeEnds(60));
  }
  ScreenFrameNote Press(int vk) {
    Tap(vk);
    return Step();
  }
  // Two keys in the same frame.
  ScreenFrameNote PressBoth(int a, int b) {
    Tap(a);
    Tap(b);
    return Step();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Step();
  }
  // The quads of the next frame, named by picture; others left out.
  std::vector<Quad> NextFrameQuads() {
    ClearDraws();
    Step();
    return NamedQuads({{RankingMenuPicture, "title_menu"},
                       {RankingNamePicture, "name"},
                       {RankingItemPicture, "item"},
                       {RankingResultPicture, "result"},
                       {RankingFormPicture, "form"},
                       {RankingEmblemPicture, "mozi_rank"}});
  }
  // Rows whose highlight bar is drawn in the next frame, by top y.
  std::vector<int> LitRows() {
    std::vector<int> rows;
    for (const Quad& q : NextFrameQuads())
      if (q.picture == "result" && q.source == Rect{360, 50, 499, 95})
        rows.push_back((std::get<1>(q.destination) - 60) / 80);
    return rows;
  }
};

// The table that opens is the highlight's tens; the lit row is drawn on that table only.
TEST_F(RankingViewTest, OpensOnTheHighlightsTableAndLightsItsRowThere) {
  struct Case {
    const char* name;
    uint8_t highlight;
    int8_t table;
    std::vector<int> lit;
  } cases[] = {
      {"from the title", 6, 0, {}},
      {"difficulty 2, slot 1", 21, 2, {1}},
      {"difficulty 3, slot 0", 30, 3, {0}},
      {"slot 5 is not shown", 15, 1, {}},
      {"slot 6 is not shown", 36, 3, {}},
      {"no table 5: the first", 51, 0, {}},
      {"negative as a signed byte: the first", 200, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(EnterWith(c.highlight));
    EXPECT_EQ(RankingShownTable, c.table);
    EXPECT_EQ(LitRows(), c.lit);
    ReleaseRankingView();
  }
  ASSERT_NO_FATAL_FAILURE(EnterWith(21));
  Press(VK_RIGHT);
  Frames(20);  // row 1 shows again
  EXPECT_EQ(RankingShownTable, 3);
  EXPECT_EQ(LitRows(), std::vector<int>{});
  Press(VK_LEFT);
  Frames(20);
  EXPECT_EQ(RankingShownTable, 2);
  EXPECT_EQ(LitRows(), std::vector<int>{1});
}

TEST_F(RankingViewTest, ArrowsStepThroughTheFourTablesWithTheCursorSound) {
  struct Case {
    int8_t from;
    std::vector<int> keys;  // pressed in one frame
    int8_t to;
    std::vector<int> effects;
  } cases[] = {
      {3, {VK_RIGHT}, 0, {15}},
      {0, {VK_LEFT}, 3, {15}},
      {1, {VK_DOWN}, 2, {15}},
      {1, {VK_UP}, 0, {15}},
      {2, {VK_DOWN, VK_UP}, 2, {15, 15}},
      {2, {VK_RIGHT, VK_DOWN}, 3, {15}},
  };
  ASSERT_NO_FATAL_FAILURE(EnterWith(6));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    RankingShownTable = c.from;
    const ScreenFrameNote note =
        c.keys.size() == 1 ? Press(c.keys[0]) : PressBoth(c.keys[0], c.keys[1]);
    EXPECT_EQ(RankingShownTable, c.to);
    EXPECT_EQ(note.effects, c.effects);
    Frames(1);
  }
}

// Row alphas 0, -50, ... -200 at entry rising 5 a frame to 255; a table change starts them
// again, the emblem keeps turning.
TEST_F(RankingViewTest, RowsFadeInOneAfterAnotherAndAgainOnATableChange) {
  RunState.rankingHighlight = 6;
  EnterScreen(kScreenRankingView);
  Step();
  EXPECT_EQ(std::vector<int32_t>(RankingRowAlpha, RankingRowAlpha + 5),
            (std::vector<int32_t>{5, -45, -95, -145, -195}));
  Frames(90);
  EXPECT_EQ(std::vector<int32_t>(RankingRowAlpha, RankingRowAlpha + 5),
            (std::vector<int32_t>{255, 255, 255, 255, 255}));
  EXPECT_EQ(RankingIntroTimer, 9);
  const float angle = RankingSpinAngle;
  Press(VK_DOWN);
  EXPECT_EQ(std::vector<int32_t>(RankingRowAlpha, RankingRowAlpha + 5),
            (std::vector<int32_t>{5, -45, -95, -145, -195}));
  EXPECT_NE(RankingSpinAngle, angle);
  EXPECT_EQ(RankingIntroTimer, 8);
  // Only rows with an alpha above 0 are drawn: one place number in the first frame.
  int places = 0;
  for (const Quad& q : NextFrameQuads())
    places += q.picture == "result" && std::get<0>(q.source) == 300 && std::get<1>(q.source) >= 50;
  EXPECT_EQ(places, 1);
}

// One lit row, draw by draw, from the table's values: score 1,234,567, max chain 15.
TEST_F(RankingViewTest, ARowIsDrawnFromItsEntry) {
  RankingData.score[21] = 1234567;
  RankingData.maxChain[21] = 15;
  const uint8_t name[6] = {0, 7, 39, 38, 12, 25};
  std::memcpy(RankingData.name[21], name, 6);
  const uint8_t parts[3] = {3, 22, 29};
  std::memcpy(RankingData.formation[21], parts, 3);
  RankingData.score[20] = 0;
  RankingData.maxChain[20] = 0;
  ASSERT_NO_FATAL_FAILURE(EnterWith(21));
  Frames(60);
  const std::vector<Quad> all = NextFrameQuads();
  constexpr uint32_t c = 0xFFFFFFFF;
  const int y = 140;
  std::vector<Quad> expected = {
      {"result", {360, 50, 499, 95}, {50, y, 600, y + 80}, 0x7FFFFFFF, 2},
      {"result", {300, 90, 360, 130}, {50, y, 110, y + 40}, c, 1},
  };
  for (int k = 0; k < 6; ++k) {
    const int v = name[k];
    expected.push_back({"name",
                        {30 * (v % 8), 45 * (v / 8), 30 * (v % 8) + 30, 45 * (v / 8) + 45},
                        {130 + 30 * k, y, 160 + 30 * k, y + 45},
                        c,
                        1});
  }
  for (const Quad& q : DigitQuads("1234567", 480, y, 20, 50, c)) expected.push_back(q);
  expected.push_back({"result", {300, 0, 400, 50}, {480, y, 580, y + 50}, c, 1});
  for (const Quad& q : DigitQuads("15", 500, y + 50, 15, 30, c)) expected.push_back(q);
  expected.push_back({"result", {400, 0, 500, 50}, {500, y + 50, 560, y + 80}, c, 1});
  for (int k = 0; k < 3; ++k) {
    const int p = parts[k];
    expected.push_back({"form",
                        {200 * (p % 2), 40 * (p / 2), 200 * (p % 2) + 200, 40 * (p / 2) + 40},
                        {130 + 100 * k, y + 50, 230 + 100 * k, y + 70},
                        c,
                        1});
  }
  const std::vector<Quad> row1 = RowQuads(all, y);
  EXPECT_EQ(row1, expected);
  // Row 0, score 0: one digit 0 ending at 480; max chain 0 the same at 15 x 30.
  std::vector<Quad> zeros;
  for (const Quad& q : all)
    if (q.picture == "item" && std::get<1>(q.destination) < 140) zeros.push_back(q);
  std::vector<Quad> zero = DigitQuads("0", 480, 60, 20, 50, c);
  for (const Quad& q : DigitQuads("0", 500, 110, 15, 30, c)) zero.push_back(q);
  EXPECT_EQ(zeros, zero);
  // Behind the rows: the emblem, the heading and the table's label.
  EXPECT_EQ(all[0].picture, "mozi_rank");
  EXPECT_EQ(all[0].blend, 2);
  EXPECT_EQ(all[1], (Quad{"title_menu", {0, 200, 256, 250}, {122, 10, 378, 60}, c, 1}));
  EXPECT_EQ(all[2], (Quad{"title_menu", {256, 100, 512, 150}, {386, 35, 514, 60}, c, 1}));
}

// Decide and cancel both leave with the cancel sound; presses under either wipe do nothing;
// the view asks for no music and changes neither the tables nor the highlight.
TEST_F(RankingViewTest, DecideOrCancelLeavesForTheTitleAfterTheWipe) {
  for (int key : {kDecide, kCancel}) {
    SCOPED_TRACE(key);
    Bgm.requested = 7;
    const RankingRecord before = RankingData;
    RunState.rankingHighlight = 21;
    EnterScreen(kScreenRankingView);
    Step();
    for (int vk : {VK_RIGHT, kDecide, kCancel, VK_UP}) {
      EXPECT_TRUE(Press(vk).effects.empty()) << "under the entry wipe";
      Frames(1);
    }
    EXPECT_EQ(RankingShownTable, 2);
    ASSERT_TRUE(RunUntilFadeEnds(60));
    const ScreenFrameNote leave = Press(key);
    EXPECT_EQ(leave.effects, std::vector<int>{17});
    EXPECT_EQ(leave.fadeMode, kFadeWipeOut);
    EXPECT_EQ(RankingMenuLevel, kMenuLeaving);
    const size_t leftAt = notes_.size();
    for (int vk : {kDecide, kCancel, VK_RIGHT}) {
      EXPECT_TRUE(Press(vk).effects.empty()) << "under the leaving wipe";
      Frames(1);
    }
    EXPECT_EQ(RankingShownTable, 2);
    ASSERT_TRUE(RunUntilScreen(kScreenTitle, 60));
    EXPECT_EQ(notes_.size() - leftAt, 51u);
    EXPECT_EQ(ScreenInitPending, 1);
    EXPECT_EQ(RankingMenuPicture, nullptr);
    EXPECT_EQ(RankingBackground, nullptr);
    EXPECT_EQ(Bgm.requested, 7u);
    EXPECT_EQ(RunState.rankingHighlight, 21);
    EXPECT_EQ(std::memcmp(&before, &RankingData, sizeof before), 0);
  }
}

}  // namespace

namespace {

// Values no run leaves, from a file written elsewhere: cells past the grid draw as the blank,
// parts past the sheet draw nothing, scores of 2^31 and more draw as one 0.
TEST_F(RankingViewTest, OutOfRangeEntriesDrawWithoutAFault) {
  std::memset(RankingData.name[0], 255, 6);
  RankingData.name[0][1] = 40;
  std::memset(RankingData.formation[0], 255, 3);
  RankingData.formation[0][1] = 30;
  RankingData.score[0] = 0x80000000u;
  RankingData.maxChain[0] = 0xFFFFFFFFu;
  ASSERT_NO_FATAL_FAILURE(EnterWith(6));
  Frames(60);
  constexpr uint32_t c = 0xFFFFFFFF;
  std::vector<Quad> expected = {{"result", {300, 50, 360, 90}, {50, 60, 110, 100}, c, 1}};
  for (int k = 0; k < 6; ++k)
    expected.push_back({"name", {180, 180, 210, 225}, {130 + 30 * k, 60, 160 + 30 * k, 105}, c, 1});
  for (const Quad& q : DigitQuads("0", 480, 60, 20, 50, c)) expected.push_back(q);
  expected.push_back({"result", {300, 0, 400, 50}, {480, 60, 580, 110}, c, 1});
  for (const Quad& q : DigitQuads("0", 500, 110, 15, 30, c)) expected.push_back(q);
  expected.push_back({"result", {400, 0, 500, 50}, {500, 110, 560, 140}, c, 1});
  std::vector<Quad> row0 = RowQuads(NextFrameQuads(), 60);
  // The emblem and the heading lie above; keep the row's own draws.
  std::erase_if(row0, [](const Quad& q) { return q.picture == "mozi_rank"; });
  EXPECT_EQ(row0, expected);
}

}  // namespace
