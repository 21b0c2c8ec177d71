// Formation select: its three levels and their cursors, the owned-part search of the slots,
// what the release puts into the run and the progress file, the part picture's reload and fade,
// and the drawing of the formation rows and the scrolling background.
#include "game/frontend/form_select.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/call_record.h"
#include "game/core/fade.h"
#include "game/core/music.h"
#include "game/core/run_state.h"
#include "game/data/replay_record.h"
#include "game/data/system_data.h"
#include "game/frontend/screen_frame.h"
#include "platform/win32.h"
#include "screen_rect.h"
#include "save_folder_fixture.h"

namespace {

constexpr int kDecide = 'Z';
constexpr int kCancel = 'X';

using Parts = std::array<uint8_t, 3>;

// The progress the generator's --saves writes: parts 0-5, 8 and 10 owned, layout 0.
ProgressRecord GeneratorSaves() {
  ProgressRecord p{};
  const uint8_t formations[3][3] = {{0, 1, 3}, {5, 8, 2}, {1, 4, 10}};
  std::memcpy(p.savedFormations, formations, sizeof formations);
  p.controlType = 0;
  for (int part : {0, 1, 2, 3, 4, 5, 8, 10}) p.ownedParts[part] = 1;
  p.points = 12345;
  p.highestClearedStage = 2;
  return p;
}

class FormSelectTest : public SaveFolderFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SaveFolderFixture::SetUp());
    RunState.soundOn = 1;
    ResetProgress();
    EnterScreen(kScreenFormSelect);
  }
  void TearDown() override {
    vorn_record::Stop();
    if (FormSelectLabels) {
      FormSelectChoice = kFormSelectCancelled;
      ReleaseFormSelect();
    }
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
  // From the first level: layout row `layout`, then saved formation `formation`.
  void ToSlots(int layout, int formation) {
    if (FormSelectCursor != layout) Key(layout == 0 ? VK_UP : VK_DOWN);
    Key(kDecide);
    for (int i = 0; i < formation; ++i) Key(VK_DOWN);
    Key(kDecide);
    ASSERT_EQ(FormSelectLevel, kFormSelectSlots);
  }
  // Runs until the screen has gone.
  void RunOut() {
    for (int i = 0; i < 80 && ScreenState == kScreenFormSelect; ++i) Step();
  }
  Parts RunParts() const {
    return {RunState.formation[0], RunState.formation[1], RunState.formation[2]};
  }

  std::vector<RecordedQuad> FrameQuads() {
    ClearDraws();
    Step();
    std::vector<RecordedQuad> quads;
    for (const RecordedQuad& q : DecodeQuads(
             platform::testing::RecordedDraws(),
             {FormSelectLabels, FormSelectPartNames, FormSelectPartPicture, FormSelectPartWindow}))
      if (q.texture) quads.push_back(q);
    return quads;
  }
};

// Entry: menu music, the wipe in over the whole screen, and the layout cursor on the layout the
// progress file saved last.
TEST_F(FormSelectTest, EntryStartsOnTheSavedLayout) {
  for (uint8_t controlType : {1, 0}) {
    SCOPED_TRACE(int(controlType));
    SystemData.controlType = controlType;
    Bgm.requested = 0;
    EnterScreen(kScreenFormSelect);
    const ScreenFrameNote first = Step();
    EXPECT_EQ(first.bgmRequested, 9u);
    EXPECT_EQ(first.fadeMode, kFadeWipeIn);
    EXPECT_EQ(std::make_tuple(FadeX, FadeY, FadeW, FadeH),
              std::make_tuple(0.0f, 0.0f, 640.0f, 480.0f));
    EXPECT_EQ(FormSelectLevel, kFormSelectLayout);
    EXPECT_EQ(FormSelectCursor, controlType == 1 ? 0 : 1);
    EXPECT_EQ(first.presents, 1u);
    FormSelectChoice = kFormSelectCancelled;
    ReleaseFormSelect();
  }
}

// Down and up stay within each level's rows and sound at the bounds too; a decide during the
// opening wipe already acts.
TEST_F(FormSelectTest, CursorsClampWithoutWrapping) {
  Step();
  ASSERT_NE(FadeMode, 0);
  struct Move {
    int key;
    int8_t to;
  };
  const auto walk = [this](const std::vector<Move>& moves) {
    for (const Move& m : moves) {
      const ScreenFrameNote note = Key(m.key);
      EXPECT_EQ(FormSelectCursor, m.to) << "key " << m.key;
      EXPECT_EQ(note.effects, std::vector<int>{15});
    }
  };
  walk({{VK_UP, 0}, {VK_DOWN, 1}, {VK_DOWN, 1}, {VK_UP, 0}});
  EXPECT_EQ(Key(kDecide).effects, std::vector<int>{16});
  EXPECT_EQ(FormSelectLevel, kFormSelectFormation);
  walk({{VK_UP, 0}, {VK_DOWN, 1}, {VK_DOWN, 2}, {VK_DOWN, 2}, {VK_UP, 1}});
  Key(kDecide);
  EXPECT_EQ(FormSelectLevel, kFormSelectSlots);
  walk({{VK_DOWN, 1}, {VK_DOWN, 2}, {VK_DOWN, 2}, {VK_UP, 1}, {VK_UP, 0}, {VK_UP, 0}});
}

// Right and left turn the slot under the cursor to the next or previous owned part with a
// formation row, once round at most; a slot with no other part to go to keeps its part.
TEST_F(FormSelectTest, SlotPartsStepThroughTheOwnedParts) {
  const auto owning = [](std::initializer_list<int> parts) {
    ResetProgress();
    std::memset(SystemData.ownedParts, 0, sizeof SystemData.ownedParts);
    for (int p : parts) SystemData.ownedParts[p] = 1;
    return SystemData;
  };
  ProgressRecord defaults{};
  ResetProgress();
  defaults = SystemData;
  struct Case {
    const char* name;
    ProgressRecord progress;
    int key;
    std::vector<int> steps;  // the first slot's part after each press, from part 0
  } cases[] = {
      {"defaults, right", defaults, VK_RIGHT, {1, 3, 5, 8, 0}},
      {"defaults, left", defaults, VK_LEFT, {8, 5, 3, 1, 0}},
      {"generator's saves, right", GeneratorSaves(), VK_RIGHT, {1, 2, 3, 4, 5, 8, 10, 0}},
      {"part 0 only", owning({0}), VK_RIGHT, {0, 0}},
      {"part 0 only, left", owning({0}), VK_LEFT, {0}},
      {"nothing owned", owning({}), VK_LEFT, {0, 0}},
      {"parts 24-29 marked owned", owning({0, 5, 24, 25, 26, 27, 28, 29}), VK_RIGHT, {5, 0, 5}},
      {"parts 24-29 marked owned, left", owning({0, 5, 24, 25, 26, 27, 28, 29}), VK_LEFT, {5, 0}},
      {"part 23 reached and passed", owning({0, 23}), VK_LEFT, {23, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SystemData = c.progress;
    SystemData.savedFormations[0][0] = 0;
    SystemData.controlType = 1;
    EnterScreen(kScreenFormSelect);
    Step();
    ToSlots(0, 0);
    for (int expected : c.steps) {
      const ScreenFrameNote note = Key(c.key);
      EXPECT_EQ(RunState.formation[0], expected);
      EXPECT_EQ(note.effects, std::vector<int>{15}) << "the move sound plays in any case";
    }
    FormSelectChoice = kFormSelectCancelled;
    ReleaseFormSelect();
  }
}

// A decided formation starts the run: its start values, a cleared replay record that keeps its
// name, music 0 on the last decide, the choice saved; practice goes to the stage, the story
// game to the opening movie.
TEST_F(FormSelectTest, DecidingStartsTheRunAndSavesTheChoice) {
  struct Case {
    const char* name;
    uint8_t gameMode;
    int layout, formation;
    uint32_t next;
    uint8_t credits;
  } cases[] = {
      {"story game, direct layout, formation 3", 0, 1, 2, kScreenOpeningMovie, 3},
      {"practice, cycling layout, formation 2", 1, 0, 1, kScreenGame, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SystemData = GeneratorSaves();
    SystemData.controlType = 1;
    RunState = RunStateData{};
    RunState.soundOn = 1;
    RunState.gameMode = c.gameMode;
    RunState.lives = RunState.credits = RunState.options = 1;
    RunState.score = RunState.maxChain = RunState.points = RunState.lastStageMaxChain = 77;
    RunState.continuesUsed = 2;
    RunState.extendCount = 4;
    RunState.rankingHighlight = 3;
    ReplayData.score = 99;
    ReplayData.stages[2].input[5] = 7;
    std::memset(ReplayData.name, 5, sizeof ReplayData.name);
    EnterScreen(kScreenFormSelect);
    Step();
    ToSlots(c.layout, c.formation);
    Key(VK_RIGHT);  // the first slot one part on
    const Parts saved = {SystemData.savedFormations[c.formation][0],
                         SystemData.savedFormations[c.formation][1],
                         SystemData.savedFormations[c.formation][2]};
    const Parts chosen = {NextOwnedPart(saved[0], 1), saved[1], saved[2]};
    EXPECT_EQ(RunParts(), chosen);
    Bgm.requested = 9;
    const ScreenFrameNote decide = Key(kDecide);
    EXPECT_EQ(decide.effects, std::vector<int>{16});
    EXPECT_EQ(decide.bgmRequested, 0u);
    EXPECT_EQ(FormSelectLevel, kMenuLeaving);
    EXPECT_FALSE(Saved()) << "saved by the release";
    EXPECT_TRUE(Key(kCancel).effects.empty()) << "leaving reads no keys";
    RunOut();
    EXPECT_EQ(ScreenState, c.next);
    EXPECT_EQ(ScreenInitPending, 1);
    EXPECT_EQ(FormSelectLabels, nullptr) << "released";
    EXPECT_EQ(RunState.controlType, c.layout == 0 ? 1 : 0);
    EXPECT_EQ(RunParts(), chosen);
    EXPECT_EQ(RunState.credits, c.credits);
    EXPECT_EQ(RunState.lives, 5);
    EXPECT_EQ(RunState.options, 6);
    EXPECT_EQ(RunState.continuesUsed, 0);
    EXPECT_EQ(RunState.extendCount, 1);
    EXPECT_EQ(RunState.rankingHighlight, 20);
    EXPECT_EQ(RunState.score, 0u);
    EXPECT_EQ(RunState.maxChain, 0u);
    EXPECT_EQ(RunState.lastStageMaxChain, 0u);
    EXPECT_EQ(RunState.points, 0u);
    EXPECT_EQ(ReplayData.score, 0u);
    EXPECT_EQ(ReplayData.stages[2].input[5], 0u);
    EXPECT_EQ(ReplayData.name[0], 5) << "the name stays";
    ProgressRecord expected = GeneratorSaves();
    expected.controlType = RunState.controlType;
    std::memcpy(expected.savedFormations[c.formation], chosen.data(), 3);
    ASSERT_TRUE(Saved());
    const ProgressRecord file = ReadSaved();
    EXPECT_EQ(std::memcmp(&file, &expected, sizeof expected), 0);
    EXPECT_EQ(std::memcmp(&SystemData, &expected, sizeof expected), 0);
    std::filesystem::remove(folder_ / "system.dat");
  }
}

// Decide and cancel in one frame on the slots: the decide has started the leaving wipe and the
// music's fade-out, so the cancel does not take the screen back to the formations under them.
TEST_F(FormSelectTest, DecideAndCancelTogetherOnTheSlotsLeave) {
  Step();
  ToSlots(0, 0);
  Tap(kDecide);
  Tap(kCancel);
  const ScreenFrameNote note = Step();
  EXPECT_EQ(note.effects, std::vector<int>{16});
  EXPECT_EQ(FormSelectLevel, kMenuLeaving);
  EXPECT_EQ(FormSelectChoice, kFormSelectChosen);
  RunOut();
  EXPECT_EQ(ScreenState, kScreenOpeningMovie);
  EXPECT_TRUE(Saved());
}

// Part 23 in any slot leaves all three slots 23, in the run and in the saved formation.
TEST_F(FormSelectTest, PartWithoutUnitsFillsEverySlot) {
  SystemData.ownedParts[23] = 1;
  const uint8_t formation[3] = {23, 5, 0};
  std::memcpy(SystemData.savedFormations[1], formation, 3);
  Step();
  ToSlots(0, 1);
  EXPECT_EQ(RunParts(), (Parts{23, 5, 0}));
  Key(kDecide);
  RunOut();
  EXPECT_EQ(RunParts(), (Parts{23, 23, 23}));
  const ProgressRecord file = ReadSaved();
  EXPECT_EQ(
      (Parts{file.savedFormations[1][0], file.savedFormations[1][1], file.savedFormations[1][2]}),
      (Parts{23, 23, 23}));
  EXPECT_EQ(file.savedFormations[0][0], 0);
}

// Cancel: from the slots back to row 0 of the formations, from there to row 0 of the layouts
// (whatever was chosen), and from the layouts out to the title without a save.
TEST_F(FormSelectTest, CancelStepsBackAndLeavesWithoutSaving) {
  SystemData = GeneratorSaves();
  const ProgressRecord before = SystemData;
  Step();
  EXPECT_EQ(FormSelectCursor, 1) << "layout 0 saved";
  ToSlots(1, 2);
  Key(VK_RIGHT);
  Key(VK_DOWN);
  EXPECT_EQ(Key(kCancel).effects, std::vector<int>{17});
  EXPECT_EQ(FormSelectLevel, kFormSelectFormation);
  EXPECT_EQ(FormSelectCursor, 0);
  // The same formation decided again: its saved parts are back.
  Key(VK_DOWN);
  Key(VK_DOWN);
  Key(kDecide);
  EXPECT_EQ(RunParts(), (Parts{1, 4, 10}));
  Key(kCancel);
  Key(kCancel);
  EXPECT_EQ(FormSelectLevel, kFormSelectLayout);
  EXPECT_EQ(FormSelectCursor, 0) << "row 0, not the layout chosen before";
  const ScreenFrameNote out = Key(kCancel);
  EXPECT_EQ(out.effects, std::vector<int>{17});
  EXPECT_EQ(FormSelectChoice, kFormSelectCancelled);
  EXPECT_EQ(out.fadeMode, kFadeWipeOut);
  RunOut();
  EXPECT_EQ(ScreenState, kScreenTitle);
  EXPECT_FALSE(Saved());
  EXPECT_EQ(std::memcmp(&SystemData, &before, sizeof before), 0);
}

// The part picture: reloaded with the window when the slot under the cursor holds another part,
// then faded in over 20 frames to alpha 200; a slot with the same part keeps both and the fade.
TEST_F(FormSelectTest, PartPictureReloadsOnlyForAnotherPart) {
  const uint8_t formation[3] = {0, 3, 3};
  std::memcpy(SystemData.savedFormations[0], formation, 3);
  Step();
  ToSlots(0, 0);
  const auto pictureAlpha = [this] {
    for (const RecordedQuad& q : FrameQuads())
      if (q.texture == FormSelectPartPicture) {
        EXPECT_EQ(R(q.destination), (Rect{350, 100, 550, 300}));
        return static_cast<int>(q.colour >> 24);
      }
    ADD_FAILURE() << "no part picture drawn";
    return -1;
  };
  // Two frames since the formation was decided (fade 0 then).
  EXPECT_EQ(pictureAlpha(), 20);
  Frames(30);
  EXPECT_EQ(pictureAlpha(), 200);
  EXPECT_EQ(FormSelectShownPart, 0);
  EXPECT_TRUE(ShowsEntry(FormSelectPartPicture, "stg6.dat", "fm_front"));

  // Held references keep the old objects alive, so a reload shows as a new object.
  VornTexture* picture = FormSelectPartPicture;
  VornTexture* window = FormSelectPartWindow;
  picture->AddRef();
  window->AddRef();
  Tap(VK_DOWN);
  std::vector<int> alphas;
  for (int i = 0; i < 22; ++i) alphas.push_back(pictureAlpha());
  EXPECT_EQ(alphas.front(), 200) << "the frame of the key draws before it acts";
  EXPECT_EQ(alphas[1], 0);
  EXPECT_EQ(alphas[11], 100);
  EXPECT_EQ(alphas[21], 200);
  EXPECT_NE(FormSelectPartPicture, picture);
  EXPECT_NE(FormSelectPartWindow, window);
  EXPECT_EQ(FormSelectShownPart, 3);
  EXPECT_TRUE(ShowsEntry(FormSelectPartPicture, "stg6.dat", "fm_pin"));
  EXPECT_TRUE(ShowsEntry(FormSelectPartWindow, "stg6.dat", "win_pin"));
  EXPECT_FALSE(ShowsEntry(picture, "stg6.dat", "fm_pin"));
  picture->Release();
  window->Release();

  picture = FormSelectPartPicture;
  window = FormSelectPartWindow;
  picture->AddRef();
  window->AddRef();
  Tap(VK_DOWN);
  Step();
  EXPECT_EQ(FormSelectCursor, 2);
  EXPECT_EQ(pictureAlpha(), 200) << "the fade goes on";
  EXPECT_EQ(FormSelectPartPicture, picture);
  EXPECT_EQ(FormSelectPartWindow, window);
  picture->Release();
  window->Release();
}

// Level 1 shows each saved formation's row with its three part names at half size under it;
// level 2 the slot rows with the slot parts' names at full size.
TEST_F(FormSelectTest, FormationRowsShowTheirPartNames) {
  SystemData = GeneratorSaves();
  Step();
  Key(kDecide);
  Key(VK_DOWN);
  const auto name = [](int p) {
    return Rect{200 * (p % 2), 40 * (p / 2), 200 * (p % 2) + 200, 40 * (p / 2) + 40};
  };
  std::vector<std::tuple<Rect, Rect, uint32_t>> expected;
  for (int t = 0; t < 3; ++t) {
    const int y = 100 + 80 * t;
    expected.push_back({{0, 100 + 50 * t, 350, 150 + 50 * t},
                        {30, y, 310, y + 40},
                        t == 1 ? 0xFFFFFFFFu : 0x80FFFFFFu});
    for (int i = 0; i < 3; ++i)
      expected.push_back({name(SystemData.savedFormations[t][i]),
                          {40 + 100 * i, 145 + 80 * t, 140 + 100 * i, 165 + 80 * t},
                          0xFFFFFFFFu});
  }
  std::vector<std::tuple<Rect, Rect, uint32_t>> drawn;
  for (const RecordedQuad& q : FrameQuads())
    if (q.texture == FormSelectLabels || q.texture == FormSelectPartNames)
      drawn.push_back({R(q.source), R(q.destination), q.colour});
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(std::get<0>(drawn.front()), (Rect{0, 400, 400, 450})) << "the heading first";
  drawn.erase(drawn.begin());
  EXPECT_EQ(drawn, expected);

  Key(kDecide);  // formation 2: parts 5, 8, 2
  drawn.clear();
  for (const RecordedQuad& q : FrameQuads())
    if (q.texture == FormSelectPartNames)
      drawn.push_back({R(q.source), R(q.destination), q.colour});
  EXPECT_EQ(drawn, (std::vector<std::tuple<Rect, Rect, uint32_t>>{
                       {name(5), {30, 130, 230, 170}, 0xFFFFFFFFu},
                       {name(8), {30, 210, 230, 250}, 0xFFFFFFFFu},
                       {name(2), {30, 290, 230, 330}, 0xFFFFFFFFu}}));
}

// The background scrolls 2 pixels a frame in two pieces, wrapping at 640.
TEST_F(FormSelectTest, BackgroundScrollsAndWraps) {
  const auto blits = [] {
    std::vector<std::vector<int64_t>> pieces;
    for (const vorn_record::Call& c : vorn_record::Take())
      if (c.name == "VornSurface::Blit") pieces.push_back(c.args);
    return pieces;
  };
  using Pieces = std::vector<std::vector<int64_t>>;
  vorn_record::Start();
  Step();
  EXPECT_EQ(blits(), (Pieces{{0, 0, 0, 0, 640, 480}, {0, 0, 640, 0, 640, 480}}));
  Frames(49);
  vorn_record::Take();
  Step();  // drawn at scroll 100
  EXPECT_EQ(blits(), (Pieces{{100, 0, 0, 0, 540, 480}, {0, 0, 540, 0, 640, 480}}));
  Frames(269);
  EXPECT_EQ(FormSelectScroll, 640);
  Step();
  EXPECT_EQ(FormSelectScroll, 2);
}

}  // namespace
