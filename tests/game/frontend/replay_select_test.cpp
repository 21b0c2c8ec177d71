// Replay select over the replays the generator saves (slots 0 and 12) in a program folder of
// the test's own: the slot list and its pages, the stage list, the rows as drawn from the
// summaries, starting a playback, and coming back after one.
#include "game/frontend/replay_select.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/core/fade.h"
#include "game/core/music.h"
#include "game/core/run_state.h"
#include "game/data/replay_record.h"
#include "game/data/scrambled_file.h"
#include "game/frontend/named_quads.h"
#include "game/frontend/playback_run.h"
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
constexpr uint32_t kDim = 0x60FFFFFF;

class ReplaySelectTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ScreenFixture::SetUp());
    folder_ = std::make_unique<OwnProgramFolder>();
    RunState.soundOn = 1;
    RunState.stageChain = 0;
    ReplayChosenSlot = 0;
    ReplayChoice = 0;
  }
  void TearDown() override {
    if (ReplayMenuPicture) {
      ReplayChoice = kReplayToTitle;
      ReleaseReplaySelect();
    }
    folder_.reset();
    ScreenFixture::TearDown();
  }

  void WriteGeneratorSaves() {
    std::string error;
    ASSERT_TRUE(mkdata::WriteSaveFiles(folder_->Path(), &error)) << error;
  }
  // Enters the screen and runs past its entry wipe.
  void EnterAndSettle() {
    EnterScreen(kScreenReplaySelect);
    ASSERT_TRUE(RunUntilFadeEnds(60));
  }
  ScreenFrameNote Press(int vk) {
    Tap(vk);
    const ScreenFrameNote note = Step();
    Step();  // the key goes up
    return note;
  }
  std::vector<NamedQuad> NextFrameQuads() {
    ClearDraws();
    Step();
    return NamedQuads({{ReplayMenuPicture, "title_menu"},
                       {ReplayNamePicture, "name"},
                       {ReplayItemPicture, "item"},
                       {ReplayResultPicture, "result"},
                       {ReplayFormPicture, "form"},
                       {ReplayStagePicture, "msg"},
                       {ReplayEmblemPicture, "mozi_replay"}});
  }

  std::unique_ptr<OwnProgramFolder> folder_;
};

// With no replay every row shows its number and a blank name; decide does nothing, cancel
// leads to the title menu.
TEST_F(ReplaySelectTest, WithoutReplaysRowsShowNumbersOnlyAndCancelLeads) {
  ASSERT_NO_FATAL_FAILURE(EnterAndSettle());
  EXPECT_EQ(Bgm.requested, 1u);
  for (const ReplaySummary& s : ReplaySummaries) EXPECT_EQ(s.valid, 0);
  Press(VK_RIGHT);
  Press(VK_RIGHT);                       // page 2: slots 10-14
  for (int i = 0; i < 100; ++i) Step();  // every row at full alpha
  const std::vector<NamedQuad> quads = NextFrameQuads();
  for (int row = 0; row < 5; ++row) {
    SCOPED_TRACE(row);
    const int y = 60 + 80 * row;
    const int slot = 10 + row;
    std::vector<NamedQuad> expected;
    if (row == 0)
      expected.push_back({"result", {360, 50, 499, 95}, {50, y, 600, y + 80}, 0x7FFFFFFF, 2});
    for (const NamedQuad& q : DigitQuads(std::to_string(slot), 120, y, 20, 50, kWhite))
      expected.push_back(q);
    for (int k = 0; k < 6; ++k)
      expected.push_back(
          {"name", {180, 180, 210, 225}, {130 + 30 * k, y, 160 + 30 * k, y + 45}, kWhite, 1});
    EXPECT_EQ(RowQuads(quads, y), expected);
  }
  EXPECT_TRUE(Press(kDecide).effects.empty());
  EXPECT_EQ(ReplayMenuLevel, kReplaySlotList);
  const ScreenFrameNote cancel = Press(kCancel);
  EXPECT_EQ(cancel.effects, std::vector<int>{17});
  EXPECT_EQ(ReplayMenuLevel, kMenuLeavingByCancel);
  ASSERT_TRUE(RunUntilScreen(kScreenTitle, 60));
  EXPECT_EQ(ScreenInitPending, 1);
  EXPECT_EQ(ReplayMenuPicture, nullptr);
}

// Damaged files list as empty slots beside the generator's replays.
TEST_F(ReplaySelectTest, DamagedFilesListAsEmptySlots) {
  ASSERT_NO_FATAL_FAILURE(WriteGeneratorSaves());
  std::unique_ptr<ReplayRecord> r = std::make_unique<ReplayRecord>();
  ASSERT_TRUE(mkdata::SavedReplay(12, r.get()));
  std::vector<uint8_t> file(4 + sizeof(ReplayRecord));
  file[0] = 0x23;  // length word 720,163
  file[1] = 0xFD;
  file[2] = 0x0A;
  std::filesystem::path replays = folder_->File("replay");
  {
    std::FILE* f = std::fopen((replays / "kvrpy_03.rpy").c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
  }
  std::filesystem::copy_file(replays / "kvrpy_12.rpy", replays / "kvrpy_04.rpy");
  std::filesystem::resize_file(replays / "kvrpy_04.rpy", 4 + sizeof(ReplayRecord) - 1);
  r->name[0] = 40;
  ASSERT_EQ(WriteScrambledFile("replay\\kvrpy_05.rpy", r.get(), sizeof(ReplayRecord)), 1u);
  ASSERT_NO_FATAL_FAILURE(EnterAndSettle());
  for (uint32_t slot = 0; slot < kReplaySlots; ++slot)
    EXPECT_EQ(ReplaySummaries[slot].valid, slot == 0 || slot == 12 ? 1 : 0) << slot;
}

TEST_F(ReplaySelectTest, TheCursorWalksRowsAndPagesAroundTheList) {
  ASSERT_NO_FATAL_FAILURE(EnterAndSettle());
  struct Case {
    int8_t page, row;
    int key;
    int8_t toPage, toRow;
  } cases[] = {
      {5, 4, VK_DOWN, 0, 0}, {0, 0, VK_UP, 5, 4},   {2, 3, VK_RIGHT, 3, 3}, {5, 1, VK_RIGHT, 0, 1},
      {0, 2, VK_LEFT, 5, 2}, {3, 1, VK_DOWN, 3, 2}, {3, 4, VK_DOWN, 4, 0},  {3, 0, VK_UP, 2, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.page) + "/" + std::to_string(c.row) + " key " +
                 std::to_string(c.key));
    ReplayPage = c.page;
    ReplayRow = c.row;
    for (int32_t& a : ReplayRowAlpha) a = 255;
    const ScreenFrameNote note = Press(c.key);
    EXPECT_EQ(ReplayPage, c.toPage);
    EXPECT_EQ(ReplayRow, c.toRow);
    EXPECT_EQ(note.effects, std::vector<int>{15});
    // A new page fades its rows in again.
    EXPECT_EQ(ReplayRowAlpha[1] < 255, c.page != c.toPage);
  }
}

// Slot 12's row, drawn while its rows fade in: digits "12" at 80 and 100, the name from 130,
// the summary's score and max chain, the formation parts opaque.
TEST_F(ReplaySelectTest, ASavedSlotsRowIsDrawnFromItsSummary) {
  ASSERT_NO_FATAL_FAILURE(WriteGeneratorSaves());
  ASSERT_NO_FATAL_FAILURE(EnterAndSettle());
  Press(VK_RIGHT);
  Press(VK_RIGHT);
  for (int i = 0; i < 40; ++i) Step();
  const int32_t alpha = ReplayRowAlpha[2];  // as the next frame draws it, still fading in
  const std::vector<NamedQuad> quads = NextFrameQuads();
  ASSERT_GT(alpha, 0);
  ASSERT_LT(alpha, 255);
  const ReplaySummary& s = ReplaySummaries[12];
  ASSERT_EQ(s.valid, 1);
  const uint32_t c = (static_cast<uint32_t>(alpha) << 24) | 0xFFFFFF;
  const int y = 220;
  std::vector<NamedQuad> expected = DigitQuads("12", 120, y, 20, 50, c);
  for (int k = 0; k < 6; ++k) {
    const int v = s.name[k];
    expected.push_back({"name",
                        {30 * (v % 8), 45 * (v / 8), 30 * (v % 8) + 30, 45 * (v / 8) + 45},
                        {130 + 30 * k, y, 160 + 30 * k, y + 45},
                        c,
                        1});
  }
  for (const NamedQuad& q : DigitQuads(std::to_string(s.score), 480, y, 20, 50, c))
    expected.push_back(q);
  expected.push_back({"result", {300, 0, 400, 50}, {480, y, 580, y + 50}, c, 1});
  for (const NamedQuad& q : DigitQuads(std::to_string(s.maxChain), 500, y + 50, 15, 30, c))
    expected.push_back(q);
  expected.push_back({"result", {400, 0, 500, 50}, {500, y + 50, 560, y + 80}, c, 1});
  for (int k = 0; k < 3; ++k) {
    const int p = s.formation[k];
    expected.push_back({"form",
                        {200 * (p % 2), 40 * (p / 2), 200 * (p % 2) + 200, 40 * (p / 2) + 40},
                        {130 + 100 * k, y + 50, 230 + 100 * k, y + 70},
                        kWhite,
                        1});
  }
  EXPECT_EQ(RowQuads(quads, y), expected);
  std::unique_ptr<ReplayRecord> saved = std::make_unique<ReplayRecord>();
  ASSERT_TRUE(mkdata::SavedReplay(12, saved.get()));
  EXPECT_EQ(s.score, saved->score);
}

// Slot 12 recorded only stage 3: the stage list shows its numbers there and the dim mark on the
// other lines; decide on a stage without a recording is silent.
TEST_F(ReplaySelectTest, TheStageListShowsRecordedStagesAndRefusesTheOthersSilently) {
  ASSERT_NO_FATAL_FAILURE(WriteGeneratorSaves());
  ASSERT_NO_FATAL_FAILURE(EnterAndSettle());
  ReplayPage = 2;
  ReplayRow = 2;
  EXPECT_EQ(Press(kDecide).effects, std::vector<int>{16});
  EXPECT_EQ(ReplayMenuLevel, kReplayStageList);
  EXPECT_EQ(ReplayChosenSlot, 12);
  EXPECT_EQ(ReplayStageCursor, 0);
  Press(VK_DOWN);
  const std::vector<NamedQuad> quads = NextFrameQuads();
  const ReplaySummary& s = ReplaySummaries[12];
  // The difficulty label of the replay (hard), then the seven labels, the cursor's lit.
  std::vector<NamedQuad> labels;
  for (const NamedQuad& q : quads)
    if (q.picture == "msg" || (q.picture == "title_menu" && q.Top() == 75)) labels.push_back(q);
  std::vector<NamedQuad> expected = {{"title_menu",
                                      {256, 50 * s.difficulty, 512, 50 * s.difficulty + 50},
                                      {74, 75, 202, 100},
                                      kWhite,
                                      1}};
  for (int i = 0; i < 7; ++i)
    expected.push_back({"msg",
                        {0, 50 + 50 * i, 256, 100 + 50 * i},
                        {10, 100 + 50 * i, 266, 150 + 50 * i},
                        i == 1 ? kWhite : kDim,
                        1});
  EXPECT_EQ(labels, expected);
  EXPECT_EQ(s.difficulty, 2);
  for (int stage = 0; stage < 6; ++stage) {
    SCOPED_TRACE(stage);
    const int y = 100 + 50 * stage;
    std::vector<NamedQuad> line;
    for (const NamedQuad& q : quads)
      if ((q.picture == "item" || q.picture == "result") && q.Top() >= y && q.Top() < y + 50)
        line.push_back(q);
    if (stage != 2) {
      EXPECT_EQ(line, (std::vector<NamedQuad>{
                          {"result", {360, 145, 500, 195}, {300, y, 440, y + 50}, kDim, 1}}));
      continue;
    }
    std::vector<NamedQuad> numbers =
        DigitQuads(std::to_string(s.stageScore[2]), 400, y, 20, 50, kWhite);
    numbers.push_back({"result", {300, 0, 400, 50}, {400, y, 500, y + 50}, kWhite, 1});
    for (const NamedQuad& q :
         DigitQuads(std::to_string(s.stageMaxChain[2]), 550, y + 20, 15, 30, kWhite))
      numbers.push_back(q);
    numbers.push_back({"result", {400, 0, 500, 50}, {550, y + 20, 610, y + 50}, kWhite, 1});
    EXPECT_EQ(line, numbers);
  }
  const ScreenFrameNote refused = Press(kDecide);
  EXPECT_TRUE(refused.effects.empty());
  EXPECT_EQ(ReplayMenuLevel, kReplayStageList);
  // The cursor stops at stage 6 and at stage 1, sounding each time.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Press(VK_DOWN).effects, std::vector<int>{15});
  EXPECT_EQ(ReplayStageCursor, 5);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Press(VK_UP).effects, std::vector<int>{15});
  EXPECT_EQ(ReplayStageCursor, 0);
}

// Decide on a recorded stage: the replay is read whole and the run stands as it did when that
// stage began; a file removed after the scan leads to the title with the record untouched.
TEST_F(ReplaySelectTest, DecideOnARecordedStageStartsItsPlayback) {
  ASSERT_NO_FATAL_FAILURE(WriteGeneratorSaves());
  for (bool removed : {true, false}) {
    SCOPED_TRACE(removed ? "file removed" : "file there");
    std::memset(&ReplayData, 0x4D, sizeof ReplayData);
    std::unique_ptr<ReplayRecord> before = std::make_unique<ReplayRecord>(ReplayData);
    RunState = RunStateData{};
    RunState.soundOn = 1;
    RunState.maxChain = RunState.lastStageMaxChain = 99;
    RunState.credits = 3;
    RunState.rankingHighlight = 6;
    ASSERT_NO_FATAL_FAILURE(EnterAndSettle());
    ReplayPage = 2;
    ReplayRow = 2;
    Press(kDecide);
    Press(VK_DOWN);
    Press(VK_DOWN);
    const ScreenFrameNote decide = Press(kDecide);
    EXPECT_EQ(decide.effects, std::vector<int>{16});
    EXPECT_EQ(ReplayMenuLevel, kMenuLeaving);
    EXPECT_EQ(ReplayChoice, kReplayToPlayback);
    if (removed) std::filesystem::remove(folder_->File("replay/kvrpy_12.rpy"));
    const uint32_t next = removed ? kScreenTitle : kScreenGame;
    ASSERT_TRUE(RunUntilScreen(next, 60));
    EXPECT_EQ(ScreenInitPending, 1);
    EXPECT_EQ(ReplayMenuPicture, nullptr);
    if (removed) {
      EXPECT_EQ(std::memcmp(&ReplayData, before.get(), sizeof ReplayData), 0);
      EXPECT_EQ(RunState.stageChain, 0);
      ASSERT_NO_FATAL_FAILURE(WriteGeneratorSaves());
      continue;
    }
    ExpectPlaybackOfSlot12Stage3();
  }
}

// Back from a playback (StageChain 2) the screen opens on the same replay's stage list, stage 1
// under the cursor; up and down act under the entry wipe, decide and cancel wait for its end;
// cancel then shows the replay's page and row.
TEST_F(ReplaySelectTest, AfterAPlaybackItReopensOnTheSameReplay) {
  ASSERT_NO_FATAL_FAILURE(WriteGeneratorSaves());
  ReplayChosenSlot = 12;
  ReplayChoice = kReplayToPlayback;
  RunState.stageChain = 2;
  EnterScreen(kScreenReplaySelect);
  Step();
  EXPECT_EQ(RunState.stageChain, 0);
  EXPECT_EQ(ReplayMenuLevel, kReplayStageList);
  EXPECT_EQ(ReplayChosenSlot, 12);
  EXPECT_EQ(ReplayChoice, kReplayToPlayback);
  EXPECT_EQ(ReplayStageCursor, 0);
  EXPECT_EQ(Press(VK_UP).effects, std::vector<int>{15});
  EXPECT_EQ(Press(VK_DOWN).effects, std::vector<int>{15});
  Press(VK_DOWN);
  EXPECT_EQ(ReplayStageCursor, 2);
  EXPECT_EQ(FadeMode, kFadeWipeIn);
  EXPECT_TRUE(Press(kCancel).effects.empty());
  EXPECT_TRUE(Press(kDecide).effects.empty());
  EXPECT_EQ(ReplayMenuLevel, kReplayStageList);
  ASSERT_TRUE(RunUntilFadeEnds(60));
  EXPECT_EQ(Press(kCancel).effects, std::vector<int>{17});
  EXPECT_EQ(ReplayMenuLevel, kReplaySlotList);
  EXPECT_EQ(ReplayPage, 2);
  EXPECT_EQ(ReplayRow, 2);
}

}  // namespace

namespace {

// A slot with values no run leaves but the checks let through: the largest score and chain,
// stages that lose score, complete bytes other than 1. It lists, its numbers draw as the
// signed values (one 0 for 2^31 and more, 0 for a negative gain), and only its stage with
// complete 1 can be chosen.
TEST_F(ReplaySelectTest, ExtremeButUsableValuesListAndDrawWithoutAFault) {
  std::unique_ptr<ReplayRecord> r = std::make_unique<ReplayRecord>();
  std::memset(r.get(), 0, sizeof(ReplayRecord));
  r->difficulty = 3;
  std::memset(r->name, 39, 6);
  r->formation[2] = 23;
  r->score = 0xFFFFFFFFu;
  r->maxChain = 0xFFFFFFFFu;
  const uint8_t complete[6] = {1, 2, 255, 1, 0, 1};
  const uint32_t ends[6] = {0xFFFFFFFFu, 5, 0x80000000u, 0, 7, 7};
  for (int n = 0; n < 6; ++n) {
    r->stages[n].complete = complete[n];
    r->stages[n].endScore = ends[n];
    r->stages[n].maxChain = 0xFFFFFFFFu;
  }
  ASSERT_EQ(WriteScrambledFile("replay\\kvrpy_07.rpy", r.get(), sizeof(ReplayRecord)), 1u);
  ASSERT_NO_FATAL_FAILURE(EnterAndSettle());
  ASSERT_EQ(ReplaySummaries[7].valid, 1);
  ReplayPage = 1;
  ReplayRow = 2;
  for (int i = 0; i < 100; ++i) Step();
  std::vector<NamedQuad> scoreDigits;
  for (const NamedQuad& q : RowQuads(NextFrameQuads(), 220))
    if (q.picture == "item" && q.Top() == 220 && std::get<0>(q.destination) >= 130)
      scoreDigits.push_back(q);
  EXPECT_EQ(scoreDigits, DigitQuads("0", 480, 220, 20, 50, kWhite));
  EXPECT_EQ(Press(kDecide).effects, std::vector<int>{16});
  for (int n = 0; n < 6; ++n) {
    SCOPED_TRACE(n);
    ReplayStageCursor = static_cast<int8_t>(n);
    const std::vector<NamedQuad> quads = NextFrameQuads();
    int marks = 0;
    for (const NamedQuad& q : quads) marks += q.picture == "result" && q.colour == kDim;
    EXPECT_EQ(marks, 6 - 3);
    ReplayStageCursor = static_cast<int8_t>(n);
    const ScreenFrameNote note = Press(kDecide);
    EXPECT_EQ(note.effects.empty(), complete[n] != 1);
    if (complete[n] != 1) continue;
    // Back from the leaving fade to the list, as if nothing had been chosen.
    ReplayMenuLevel = kReplayStageList;
    FadeMode = 0;
  }
}

}  // namespace
