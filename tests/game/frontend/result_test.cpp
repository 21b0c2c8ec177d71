// The result screen in a program folder of the test's own: the place a run reaches and how it
// is entered into the ranking, the score page's wait, the name entry, the points, whether the
// replay may be saved, the three saving pages and the file they write, and the tally's draws.
#include "game/frontend/result.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "game/core/fade.h"
#include "game/core/music.h"
#include "game/core/run_state.h"
#include "game/data/ranking.h"
#include "game/data/replay_record.h"
#include "game/data/scrambled_file.h"
#include "game/data/system_data.h"
#include "game/frontend/named_quads.h"
#include "game/frontend/screen_frame.h"
#include "game/harness/own_program_folder.h"
#include "game/harness/screen_fixture.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "tools/mkdata/save_files.h"

namespace {

constexpr int kDecide = 'Z';
constexpr int kCancel = 'X';
constexpr uint32_t kWhite = 0xFFFFFFFF;
// The score page takes decide from this frame of the screen on.
constexpr int kFirstDecideFrame = 132;

using Effects = std::vector<int>;

class ResultTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ScreenFixture::SetUp());
    folder_ = std::make_unique<OwnProgramFolder>();
    RunState.soundOn = 1;
    RunState.difficulty = 1;
    RunState.gameMode = 1;
    RunState.credits = 3;
    RunState.score = 950;
    RunState.maxChain = 42;
    RunState.points = 300;
    RunState.formation[0] = 3;
    RunState.formation[1] = 5;
    RunState.formation[2] = 8;
    SetDefaultRanking();
    SystemData = ProgressRecord{};
    std::memset(&ReplayData, 0, sizeof(ReplayData));
    ResultScreen.replaySlot = 0;
  }
  void TearDown() override {
    if (ResultPicture) ReleaseResultPictures();
    folder_.reset();
    ScreenFixture::TearDown();
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) Step();
  }
  // Key `vk` pressed in the next frame; the frame after lets it up.
  ScreenFrameNote Press(int vk) {
    Tap(vk);
    const ScreenFrameNote note = Step();
    Step();
    return note;
  }
  ScreenFrameNote PressBoth(int a, int b) {
    Tap(a);
    Tap(b);
    const ScreenFrameNote note = Step();
    Step();
    return note;
  }
  // Enters the screen and runs up to the frame before the score page takes decide.
  void EnterUntilDecide() {
    EnterScreen(kScreenResult);
    Frames(kFirstDecideFrame - 1);
  }
  // From the score page to the next page with decide.
  void EnterAndPass() {
    EnterUntilDecide();
    Press(kDecide);
  }
  // Six decides on the cells of `text` (the grid's characters) and the seventh that confirms.
  void EnterName(const char* text) {
    for (int i = 0; i < 6; ++i) {
      ResultScreen.cursor = static_cast<int8_t>(CellOf(text[i]));
      Press(kDecide);
    }
    Press(kDecide);
  }
  static int CellOf(char c) {
    const char* grid = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.- !";
    return static_cast<int>(std::strchr(grid, c) - grid);
  }
  std::vector<NamedQuad> NextFrameQuads() {
    ClearDraws();
    Step();
    return NamedQuads({{ResultPicture, "result"},
                       {ResultItemPicture, "item"},
                       {ResultNamePicture, "name"},
                       {ResultGridPicture, "name2"},
                       {ResultFormPicture, "form"}});
  }
  void MarkStageComplete() { ReplayData.stages[0].complete = 1; }

  std::unique_ptr<OwnProgramFolder> folder_;
};

const uint8_t kBlankName[6] = {38, 38, 38, 38, 38, 38};

// The place reached, the name entry it opens, and where the run stands in the saved table.
TEST_F(ResultTest, RankReachedDecidesTheNameEntryAndTheRunsPlaceInTheRanking) {
  struct Case {
    const char* what;
    bool filled;  // else the default tables
    uint8_t difficulty;
    uint32_t score;
    int8_t reached;
    int finalSlot;
    uint8_t highlight;
  } cases[] = {
      {"equal to slot 2", false, 1, 800, 3, 3, 13},
      {"beats only slot 5", false, 1, 550, 5, 5, 15},
      {"beats none", false, 1, 100, 6, 8, 16},  // below 200 and 100's older entry
      {"filled, equal to slot 2", true, 2, 7000, 3, 3, 23},
      {"filled, best", true, 2, 9001, 0, 0, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetDefaultRanking();
    if (c.filled)
      for (int k = 0; k < 10; ++k) RankingData.score[20 + k] = 10000 - 1000 * (k + 1);
    const RankingRecord before = RankingData;
    RunState.difficulty = c.difficulty;
    RunState.score = c.score;
    EnterUntilDecide();
    EXPECT_EQ(ResultScreen.rankReached, c.reached);
    EXPECT_EQ(ResultScreen.saveAllowed, 0);
    const ScreenFrameNote decide = Press(kDecide);
    EXPECT_TRUE(decide.effects.empty());
    const bool placed = c.reached <= 4;
    if (placed) {
      EXPECT_EQ(ResultScreen.subState, kResultNameEntry);
      EnterName("ABCDEF");
    }
    EXPECT_EQ(ResultScreen.leaving, 1);
    ASSERT_TRUE(RunUntilScreen(kScreenRankingView, 60));
    EXPECT_EQ(ScreenInitPending, 1);
    EXPECT_EQ(RunState.rankingHighlight, c.highlight);
    const int e = 10 * c.difficulty + c.finalSlot;
    EXPECT_EQ(RankingData.score[e], c.score);
    EXPECT_EQ(RankingData.maxChain[e], 42u);
    const uint8_t abcdef[6] = {0, 1, 2, 3, 4, 5};
    EXPECT_EQ(0, std::memcmp(RankingData.name[e], placed ? abcdef : kBlankName, 6));
    EXPECT_EQ(RankingData.formation[e][2], 8);
    if (c.reached == 3) {  // the older entry of the same score stays above
      EXPECT_EQ(RankingData.score[e - 1], before.score[e - 1]);
      EXPECT_EQ(0, std::memcmp(RankingData.name[e - 1], before.name[e - 1], 6));
    }
    const RankingRecord inMemory = RankingData;
    SetDefaultRanking();
    LoadRankingFile("ranking.dat");
    EXPECT_EQ(0, std::memcmp(&RankingData, &inMemory, sizeof(RankingRecord)));
    EXPECT_EQ(ResultPicture, nullptr);
  }
}

// Decide is taken first on the screen's 132nd frame, without a sound; earlier it does nothing.
TEST_F(ResultTest, TheScorePageTakesDecideOnlyOnceTheTallyHasFadedIn) {
  EnterScreen(kScreenResult);
  Frames(kFirstDecideFrame - 3);
  EXPECT_TRUE(Press(kDecide).effects.empty());  // frame 130
  EXPECT_EQ(ResultScreen.subState, kResultScorePage);
  EXPECT_EQ(Bgm.requested, 0u);
  Tap(kDecide);
  const ScreenFrameNote taken = Step();  // frame 132
  EXPECT_TRUE(taken.effects.empty());
  EXPECT_EQ(ResultScreen.subState, kResultNameEntry);
}

TEST_F(ResultTest, NameEntryEntersSixCellsAndConfirmsWithTheSeventh) {
  RunState.score = 2000;
  EnterAndPass();
  ASSERT_EQ(ResultScreen.subState, kResultNameEntry);

  // Cancel with nothing entered does nothing.
  EXPECT_TRUE(Press(kCancel).effects.empty());
  EXPECT_EQ(ResultScreen.namePos, 0);

  const struct {
    int8_t from;
    int key;
    int8_t to;
  } moves[] = {{0, VK_LEFT, 39}, {0, VK_UP, 30}, {9, VK_RIGHT, 10}, {35, VK_DOWN, 5}};
  for (const auto& m : moves) {
    ResultScreen.cursor = m.from;
    EXPECT_EQ(Press(m.key).effects, Effects{15});
    EXPECT_EQ(ResultScreen.cursor, m.to) << m.from << " key " << m.key;
  }

  for (int i = 0; i < 6; ++i) {
    ResultScreen.cursor = static_cast<int8_t>(10 + i);
    EXPECT_EQ(Press(kDecide).effects, Effects{16});
  }
  EXPECT_EQ(ResultScreen.namePos, 6);
  // One cancel: the sixth cell stays, lit by the bar.
  EXPECT_EQ(Press(kCancel).effects, Effects{17});
  EXPECT_EQ(ResultScreen.namePos, 5);
  EXPECT_EQ(ResultScreen.name[5], 15);
  const std::vector<NamedQuad> quads = NextFrameQuads();
  const NamedQuad bar{"result", {360, 50, 499, 95}, {379, 126, 411, 179}, 0x80FFFFFF, 2};
  const NamedQuad sixth{"name", {210, 45, 240, 90}, {380, 130, 410, 175}, kWhite, 1};
  std::vector<NamedQuad> at411;
  for (const NamedQuad& q : quads)
    if (std::get<2>(q.destination) >= 410 && std::get<2>(q.destination) <= 411 &&
        std::get<1>(q.destination) < 180)
      at411.push_back(q);
  EXPECT_EQ(at411, (std::vector<NamedQuad>{bar, sixth}));
  // The next decide replaces it.
  ResultScreen.cursor = 20;
  Press(kDecide);
  EXPECT_EQ(ResultScreen.name[5], 20);
  // The seventh decide and a cancel in one frame: the name is confirmed, the cancel only sounds.
  ResultScreen.cursor = 33;
  const ScreenFrameNote both = PressBoth(kDecide, kCancel);
  EXPECT_EQ(both.effects, (Effects{16, 17}));
  EXPECT_EQ(ResultScreen.namePos, 7);
  EXPECT_EQ(ResultScreen.name[5], 20);
  EXPECT_EQ(ResultScreen.name[6], 33);
  EXPECT_EQ(ResultScreen.leaving, 1);
  // During the wipe-out nothing is taken.
  const int8_t cursor = ResultScreen.cursor;
  for (int key : {kDecide, kCancel, VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN})
    EXPECT_TRUE(Press(key).effects.empty()) << key;
  EXPECT_EQ(ResultScreen.cursor, cursor);
  EXPECT_EQ(ResultScreen.namePos, 7);
  ASSERT_TRUE(RunUntilScreen(kScreenRankingView, 60));
  const uint8_t entered[6] = {10, 11, 12, 13, 14, 20};
  EXPECT_EQ(0, std::memcmp(RankingData.name[10], entered, 6));
}

TEST_F(ResultTest, PointsAreCappedAndTheProgressFileIsAlwaysWritten) {
  const struct {
    uint32_t before, run, after;
  } cases[] = {
      {99990, 20, 99999},      {99999, 0, 99999}, {12345, 300, 12645}, {5, 0xFFFFFFFFu, 99999},
      {0x7FFFFFFFu, 1, 99999}, {0, 0, 0},         {99999, 1, 99999},   {50000, 50000, 99999},
      {99998, 1, 99999},       {0, 99999, 99999},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AddProgressPoints(c.before, c.run), c.after) << c.before << " + " << c.run;

  // Through the release: nothing to add, and the file is written anyway.
  SystemData.points = 99999;
  RunState.points = 0;
  RunState.score = 0;
  EnterAndPass();
  ASSERT_TRUE(RunUntilScreen(kScreenRankingView, 60));
  ProgressRecord saved{};
  ASSERT_EQ(ReadScrambledFile("system.dat", &saved, sizeof(saved)), 1u);
  EXPECT_EQ(saved.points, 99999u);
}

TEST_F(ResultTest, TheReplayMayBeSavedAfterACompleteStageWithoutContinues) {
  const struct {
    const char* what;
    uint8_t gameMode, credits;
    bool complete;
    uint8_t allowed;
  } cases[] = {
      {"story, no continue", 0, 3, true, 1},
      {"story, a continue used", 0, 2, true, 0},
      {"practice, stage cut off at 28,000 frames", 1, 0, false, 0},
      {"practice, complete", 1, 0, true, 1},
      {"no complete block", 0, 3, false, 0},
  };
  for (const auto& c : cases) {
    RunState.gameMode = c.gameMode;
    RunState.credits = c.credits;
    std::memset(&ReplayData, 0, sizeof(ReplayRecord));
    ReplayData.stages[2].complete = c.complete ? 1 : 0;
    EXPECT_EQ(ReplaySaveAllowed(), c.allowed) << c.what;
  }
  // A run that used a continue goes from the tally straight to the leaving fade.
  RunState.gameMode = 0;
  RunState.credits = 1;
  RunState.score = 0;
  EnterAndPass();
  EXPECT_EQ(ResultScreen.subState, kResultScorePage);
  EXPECT_EQ(ResultScreen.leaving, 1);
}

// The question, the slot list and the replay name, down to the file they write.
TEST_F(ResultTest, SavingPagesChooseASlotAndAName) {
  MarkStageComplete();
  RunState.score = 2000;
  EnterAndPass();
  EnterName("RANKED");
  ASSERT_EQ(ResultScreen.subState, kResultSaveAsk);
  EXPECT_EQ(ResultScreen.cursor, 0);

  // Yes and no without wrap, sounding even when nothing changes.
  EXPECT_EQ(Press(VK_LEFT).effects, Effects{15});
  EXPECT_EQ(ResultScreen.cursor, 0);
  EXPECT_EQ(Press(VK_RIGHT).effects, Effects{15});
  EXPECT_EQ(Press(VK_RIGHT).effects, Effects{15});
  EXPECT_EQ(ResultScreen.cursor, 1);
  EXPECT_EQ(Press(VK_LEFT).effects, Effects{15});
  // Decide waits for a running fade.
  StartScreenFade(kFadeBlackIn, FadeArea::kPlayField);
  EXPECT_TRUE(Press(kDecide).effects.empty());
  EXPECT_EQ(ResultScreen.subState, kResultSaveAsk);
  ASSERT_TRUE(RunUntilFadeEnds(60));
  EXPECT_EQ(Press(kDecide).effects, Effects{16});
  ASSERT_EQ(ResultScreen.subState, kResultSlotList);

  const struct {
    int8_t from;
    int key;
    int8_t to;
  } moves[] = {{0, VK_UP, 29}, {27, VK_RIGHT, 2}, {3, VK_LEFT, 28}, {29, VK_DOWN, 0}};
  for (const auto& m : moves) {
    ResultScreen.replaySlot = m.from;
    EXPECT_EQ(Press(m.key).effects, Effects{15});
    EXPECT_EQ(ResultScreen.replaySlot, m.to) << m.from << " key " << m.key;
  }
  // Cancel on the list: the question again, on yes.
  EXPECT_EQ(Press(kCancel).effects, Effects{17});
  EXPECT_EQ(ResultScreen.subState, kResultSaveAsk);
  EXPECT_EQ(ResultScreen.cursor, 0);
  Press(kDecide);
  ResultScreen.replaySlot = 5;
  EXPECT_EQ(Press(kDecide).effects, Effects{16});
  ASSERT_EQ(ResultScreen.subState, kResultReplayName);
  EXPECT_EQ(ResultScreen.namePos, 0);
  // Cancel with nothing entered: back on the same slot, the name blank.
  ResultScreen.cursor = 3;
  Press(kDecide);
  Press(kCancel);
  EXPECT_EQ(Press(kCancel).effects, Effects{17});
  EXPECT_EQ(ResultScreen.subState, kResultSlotList);
  EXPECT_EQ(ResultScreen.replaySlot, 5);
  EXPECT_EQ(0, std::memcmp(ResultScreen.replayName, kBlankName, 6));
  Press(kDecide);

  // An older replay in the slot is replaced.
  std::unique_ptr<ReplayRecord> older = std::make_unique<ReplayRecord>();
  older->score = 123;
  ASSERT_EQ(WriteScrambledFile("replay\\kvrpy_05.rpy", older.get(), sizeof(ReplayRecord)), 1u);
  ReplayData.score = 2000;
  EnterName("REPLAY");
  EXPECT_EQ(ResultScreen.leaving, 1);
  for (int key : {kDecide, kCancel, VK_LEFT}) EXPECT_TRUE(Press(key).effects.empty()) << key;
  ASSERT_TRUE(RunUntilScreen(kScreenRankingView, 60));

  std::unique_ptr<ReplayRecord> saved = std::make_unique<ReplayRecord>();
  ASSERT_EQ(ReadScrambledFile("replay\\kvrpy_05.rpy", saved.get(), sizeof(ReplayRecord)), 1u);
  const uint8_t replay[6] = {17, 4, 15, 11, 0, 24};
  EXPECT_EQ(0, std::memcmp(saved->name, replay, 6));
  EXPECT_EQ(saved->score, 2000u);
  const uint8_t ranked[6] = {17, 0, 13, 10, 4, 3};
  EXPECT_EQ(0, std::memcmp(RankingData.name[10], ranked, 6));

  // The next result screen opens its slot list on slot 5.
  RunState.score = 0;
  EnterAndPass();
  Press(kDecide);
  EXPECT_EQ(ResultScreen.subState, kResultSlotList);
  EXPECT_EQ(ResultScreen.replaySlot, 5);
}

// A damaged file in the chosen slot is kept aside before the replay is written there: one found
// when the screen starts, and one that turns up while the screen runs.
TEST_F(ResultTest, ADamagedReplayInTheChosenSlotIsKeptAsideBeforeTheSaveReplacesIt) {
  namespace fs = std::filesystem;
  // The length word 720,164, and the record cut short after a few bytes.
  const std::string damaged = std::string("\x24\xFD\x0A\x00", 4) + "the rest is gone";
  const std::string later(70, '\x5A');
  const auto write = [this](const std::string& bytes) {
    std::ofstream(folder_->File("replay/kvrpy_00.rpy"), std::ios::binary) << bytes;
  };
  const auto read = [this](const std::string& name) {
    std::ifstream in(folder_->File(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  MarkStageComplete();
  RunState.score = 0;  // no place in the ranking: the save question follows the tally
  ReplayData.score = 2000;
  write(damaged);
  ::testing::internal::CaptureStderr();
  EnterAndPass();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "data: replay\\kvrpy_00.rpy is damaged (it ends before its 720164-byte record "
            "does); kept it as replay\\kvrpy_00.rpy.bad; the slot lists as empty\n");
  EXPECT_EQ(read("replay/kvrpy_00.rpy.bad"), damaged);
  EXPECT_FALSE(fs::exists(folder_->File("replay/kvrpy_00.rpy")));
  EXPECT_EQ(ReplaySummaries[0].valid, 0);

  // Yes, slot 0, and a damaged file there again before the name is confirmed.
  Press(kDecide);
  Press(kDecide);
  ASSERT_EQ(ResultScreen.subState, kResultReplayName);
  write(later);
  ::testing::internal::CaptureStderr();
  EnterName("REPLAY");
  ASSERT_TRUE(RunUntilScreen(kScreenRankingView, 60));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "data: replay\\kvrpy_00.rpy is damaged (its length word is 1515870810, not "
            "720164); kept it as replay\\kvrpy_00.rpy.bad; the slot lists as empty\n");
  EXPECT_EQ(read("replay/kvrpy_00.rpy.bad"), later);
  std::unique_ptr<ReplayRecord> saved = std::make_unique<ReplayRecord>();
  ASSERT_EQ(ReadScrambledFile("replay\\kvrpy_00.rpy", saved.get(), sizeof(ReplayRecord)), 1u);
  EXPECT_EQ(saved->score, 2000u);
}

// A damaged file that cannot be kept aside (its copy's name is taken by a folder) is not
// written over: the save is given up and said so.
TEST_F(ResultTest, ADamagedReplayThatCannotBeKeptAsideIsNotWrittenOver) {
  namespace fs = std::filesystem;
  const std::string damaged(10, '\x11');
  MarkStageComplete();
  RunState.score = 0;
  fs::create_directory(folder_->File("replay/kvrpy_00.rpy.bad"));
  std::ofstream(folder_->File("replay/kvrpy_00.rpy"), std::ios::binary) << damaged;
  ::testing::internal::CaptureStderr();
  EnterAndPass();
  Press(kDecide);
  Press(kDecide);
  EnterName("REPLAY");
  ASSERT_TRUE(RunUntilScreen(kScreenRankingView, 60));
  const std::string said =
      "data: replay\\kvrpy_00.rpy is damaged (its length word is 286331153, not 720164); could "
      "not keep a copy as replay\\kvrpy_00.rpy.bad; the slot lists as empty\n";
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            said + said +
                "save: replay\\kvrpy_00.rpy is not written over: the damaged file "
                "there is kept\n");
  std::ifstream in(folder_->File("replay/kvrpy_00.rpy"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
            damaged);
}

// Rows slide in from x0 = fade - 75, their digits ending at x0 + 220.
TEST_F(ResultTest, TallyRowsSlideInWithTheirFade) {
  RunState.score = 950;
  RunState.maxChain = 42;
  RunState.points = 300;
  EnterScreen(kScreenResult);
  Frames(60);
  const int32_t a0 = ResultScreen.rowFade[0];
  const int32_t a1 = ResultScreen.rowFade[1];
  ASSERT_EQ(a0, 255);
  ASSERT_GT(a1, 0);
  ASSERT_LT(a1, 255);
  const std::vector<NamedQuad> quads = NextFrameQuads();
  auto rowQuads = [&](int top, int bottom) {
    std::vector<NamedQuad> row;
    for (const NamedQuad& q : quads)
      if (q.Top() >= top && q.Top() < bottom) row.push_back(q);
    return row;
  };
  for (const auto& r : {std::tuple{a0, 150, 180, std::string("950"), 40, Rect{0, 50, 300, 100},
                                   Rect{300, 0, 400, 50}},
                        std::tuple{a1, 230, 260, std::string("42"), 40, Rect{0, 100, 300, 150},
                                   Rect{400, 0, 500, 50}}}) {
    const auto& [a, labelTop, labelBottom, digits, height, label, unit] = r;
    const int x0 = a - 75;
    const uint32_t c = (static_cast<uint32_t>(a) << 24) | 0xFFFFFF;
    std::vector<NamedQuad> expected{{"result", label, {x0, labelTop, x0 + 180, labelBottom}, c, 1}};
    for (const NamedQuad& q : DigitQuads(digits, x0 + 220, labelBottom, 20, height, c))
      expected.push_back(q);
    expected.push_back({"result", unit, {x0 + 220, labelBottom, x0 + 320, labelBottom + 50}, c, 1});
    EXPECT_EQ(rowQuads(labelTop, labelBottom + 1), expected) << labelTop;
  }
  // The third row has not begun.
  EXPECT_TRUE(rowQuads(310, 400).empty());
}

// The slot list draws each slot's summary; an empty slot its number and a blank name.
TEST_F(ResultTest, TheSlotListShowsEachSlotsSummary) {
  std::string error;
  ASSERT_TRUE(mkdata::WriteSaveFiles(folder_->Path(), &error)) << error;
  MarkStageComplete();
  RunState.score = 0;
  ResultScreen.replaySlot = 1;
  EnterAndPass();
  Press(kDecide);
  ASSERT_EQ(ResultScreen.subState, kResultSlotList);
  const std::vector<NamedQuad> quads = NextFrameQuads();
  const ReplaySummary& s = ReplaySummaries[0];
  ASSERT_EQ(s.valid, 1);
  std::vector<NamedQuad> expected = DigitQuads("00", 120, 60, 20, 50, kWhite);
  for (int k = 0; k < 6; ++k) {
    const int v = s.name[k];
    expected.push_back({"name",
                        {30 * (v % 8), 45 * (v / 8), 30 * (v % 8) + 30, 45 * (v / 8) + 45},
                        {130 + 30 * k, 60, 160 + 30 * k, 105},
                        kWhite,
                        1});
  }
  for (const NamedQuad& q : DigitQuads(std::to_string(s.score), 480, 60, 20, 50, kWhite))
    expected.push_back(q);
  expected.push_back({"result", {300, 0, 400, 50}, {480, 60, 580, 110}, kWhite, 1});
  for (const NamedQuad& q : DigitQuads(std::to_string(s.maxChain), 500, 110, 15, 30, kWhite))
    expected.push_back(q);
  expected.push_back({"result", {400, 0, 500, 50}, {500, 110, 560, 140}, kWhite, 1});
  for (int k = 0; k < 3; ++k) {
    const int p = s.formation[k];
    expected.push_back({"form",
                        {200 * (p % 2), 40 * (p / 2), 200 * (p % 2) + 200, 40 * (p / 2) + 40},
                        {130 + 100 * k, 110, 230 + 100 * k, 130},
                        kWhite,
                        1});
  }
  EXPECT_EQ(RowQuads(quads, 60), expected);
  // Slot 1, chosen and empty: the bar, its number and six blanks.
  std::vector<NamedQuad> empty{{"result", {360, 50, 499, 95}, {50, 140, 600, 220}, 0x80FFFFFF, 2}};
  for (const NamedQuad& q : DigitQuads("01", 120, 140, 20, 50, kWhite)) empty.push_back(q);
  for (int k = 0; k < 6; ++k)
    empty.push_back(
        {"name", {180, 180, 210, 225}, {130 + 30 * k, 140, 160 + 30 * k, 185}, kWhite, 1});
  EXPECT_EQ(RowQuads(quads, 140), empty);
}

}  // namespace
