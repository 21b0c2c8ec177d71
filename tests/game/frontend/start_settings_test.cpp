// The start-settings screen: its six pages walked with their ends and choices, the run it
// starts, its text (after the scene, also when the scene cannot begin) and its silence.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/call_record.h"
#include "game/core/fade.h"
#include "game/core/music.h"
#include "game/core/run_state.h"
#include "game/data/replay_record.h"
#include "game/frontend/start_settings.h"
#include "game/harness/screen_fixture.h"
#include "platform/testing.h"
#include "platform/win32.h"

namespace {

constexpr int kDecide = 'Z';
constexpr int kCancel = 'X';

// One recorded text draw: what was written, where and in which colour.
struct Line {
  std::string text;
  int64_t x, y;
  uint32_t colour;
  // Lets a whole frame's text be compared as one vector, order included.
  bool operator==(const Line&) const = default;
};
// The test framework prints mismatched lines through this, with the position in decimal and the
// colour in hex.
std::ostream& operator<<(std::ostream& os, const Line& l) {
  return os << l.x << "," << l.y << " " << std::hex << l.colour << std::dec << " [" << l.text
            << "]";
}

class StartSettingsTest : public ScreenFixture {
 protected:
  // The recorder must run, and the run state and music request be set, before the screen is
  // entered, as its first frame is stepped here. The parts 0, 19 and 5 put one slot at the lower
  // end, one a step below the upper end and one between.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ScreenFixture::SetUp());
    RunState = RunStateData{};
    RunState.soundOn = 1;
    RunState.formation[0] = 0;
    RunState.formation[1] = 19;
    RunState.formation[2] = 5;
    // Cleared so that the request seen in the first frame's note comes from this screen.
    Bgm.requested = 0;
    vorn_record::Start();
    EnterScreen(kScreenStartSettings);
    Step();
  }
  void TearDown() override {
    vorn_record::Stop();
    // The font is null once the screen has left by itself; releasing is for a screen still loaded,
    // and comes before the base class takes the device down.
    if (StartSettingsFont) ReleaseStartSettings();
    ScreenFixture::TearDown();
  }
  // Taps `vk` `count` times, each acted on in its frame and let go in the next.
  void Press(int vk, int count = 1) {
    for (int i = 0; i < count; ++i) {
      Tap(vk);
      Step();
      Step();
    }
  }
  // The text lines drawn in the next frame.
  std::vector<Line> NextFrameText() {
    // Drops the calls recorded so far, so that the second take holds this one frame.
    vorn_record::Take();
    Step();
    std::vector<Line> lines;
    for (const vorn_record::Call& c : vorn_record::Take())
      if (c.name == "VornFont::DrawTextFormat")
        lines.push_back({c.text, c.args[0], c.args[1], static_cast<uint32_t>(c.args[2])});
    return lines;
  }
};

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kGrey = 0xFF808080u;

TEST_F(StartSettingsTest, PagesStopAtTheirEndsAndCancelOnTheFirstDoesNothing) {
  EXPECT_EQ(notes_[0].bgmRequested, 1u);
  EXPECT_EQ(notes_[0].fadeMode, 0) << "no fade";
  Press(VK_UP);
  EXPECT_EQ(StartSettingsCursor, 0);
  Press(kCancel);
  EXPECT_EQ(StartSettingsPage, kStartDifficulty);
  // Five presses for three items: the cursor stops at 2 and does not wrap.
  Press(VK_DOWN, 5);
  EXPECT_EQ(StartSettingsCursor, 2) << "difficulty 3 is not on the page";
  // The heading is always white; of the items, the one under the cursor is white and the others
  // grey.
  EXPECT_EQ(NextFrameText(), (std::vector<Line>{{"難易度", 10, 30, kWhite},
                                                {"ＥＡＳＹ", 10, 50, kGrey},
                                                {"ＮＯＲＭＡＬ", 10, 70, kGrey},
                                                {"ＨＡＲＤ", 10, 90, kWhite}}));
  Press(kDecide);
  EXPECT_EQ(RunState.difficulty, 2);
  EXPECT_EQ(StartSettingsPage, kStartControls);
  EXPECT_EQ(StartSettingsCursor, 0);
  // Moves the cursor to 1 first, so that the 0 after the cancel shows a reset. The difficulty 2
  // decided before is not put back under the cursor either.
  Press(VK_DOWN);
  Press(kCancel);
  EXPECT_EQ(StartSettingsPage, kStartDifficulty);
  EXPECT_EQ(StartSettingsCursor, 0) << "cancel resets the cursor";
  EXPECT_TRUE(TakeEffectsPlayed().empty()) << "no sound on any press";
}

TEST_F(StartSettingsTest, FormationPartsClampAtZeroAndTwenty) {
  Press(kDecide, 2);
  ASSERT_EQ(StartSettingsPage, kStartFormation);
  EXPECT_EQ(NextFrameText(), (std::vector<Line>{{"フォーメーション", 10, 30, kWhite},
                                                {"フロント", 10, 50, kWhite},
                                                {"スフィア", 10, 70, kGrey},
                                                {"シェル", 10, 90, kGrey}}));
  Press(VK_LEFT);
  EXPECT_EQ(RunState.formation[0], 0);
  Press(VK_DOWN);
  // From 19 the first press reaches 20 and the other two change nothing.
  Press(VK_RIGHT, 3);
  EXPECT_EQ(RunState.formation[1], 20);
  EXPECT_EQ(NextFrameText()[2], (Line{"", 10, 70, kWhite})) << "part 20 has no name";
  Press(VK_DOWN);
  Press(VK_LEFT, 2);
  EXPECT_EQ(RunState.formation[2], 3);
  Press(kCancel);
  EXPECT_EQ(StartSettingsPage, kStartControls);
  EXPECT_TRUE(TakeEffectsPlayed().empty());
}

// The whole walk to the last decide, with the stage item of each row.
TEST_F(StartSettingsTest, TheLastDecideStartsTheRunInTheSameFrame) {
  // A stage item and the run it starts. Items 1 and 5 start stages 2 and 6, one above the item,
  // with the chain off; item 6 starts stage 1 with the chain on.
  struct Walk {
    int stageItem;
    int8_t stage;
    uint8_t chain;
  };
  for (const Walk& w : {Walk{6, 1, 1}, Walk{5, 6, 0}, Walk{1, 2, 0}}) {
    SCOPED_TRACE(w.stageItem);
    // Values other than zero, so that the zeros expected below prove the start cleared them.
    RunState.score = 1234;
    RunState.maxChain = 56;
    RunState.lastStageMaxChain = 7;
    std::memset(&ReplayData, 0x11, sizeof(ReplayData));
    // The name gets a value of its own, to tell that it survives while the rest of the record is
    // cleared.
    for (uint8_t& c : ReplayData.name) c = 5;
    Press(kDecide);     // easy
    Press(VK_DOWN);     // type B
    Press(kDecide, 2);  // controls, formation
    Press(kDecide);     // sound off
    Press(VK_DOWN, w.stageItem);
    Press(kDecide);
    Press(VK_DOWN);  // hits off
    // A tap and a single step instead of Press, whose second step would already run the game
    // screen.
    Tap(kDecide);
    const ScreenFrameNote last = Step();
    EXPECT_EQ(last.screenState, kScreenGame) << "left in the frame of the decide";
    EXPECT_EQ(ScreenInitPending, 1);
    EXPECT_EQ(StartSettingsFont, nullptr);
    EXPECT_EQ(RunState.difficulty, 0);
    // Type B, the second item, is stored as 0, as is the second item of the hits page; on the
    // sound page it is the first item that stores 0.
    EXPECT_EQ(RunState.controlType, 0);
    EXPECT_EQ(RunState.soundOn, 0);
    EXPECT_EQ(RunState.hitDetection, 0);
    EXPECT_EQ(RunState.stage, w.stage);
    EXPECT_EQ(RunState.stageChain, w.chain);
    EXPECT_EQ(RunState.options, 8);
    EXPECT_EQ(RunState.lives, 5);
    EXPECT_EQ(RunState.rankingHighlight, 20);
    EXPECT_EQ(RunState.score, 0u);
    EXPECT_EQ(RunState.maxChain, 0u);
    EXPECT_EQ(RunState.lastStageMaxChain, 0u);
    EXPECT_EQ(ReplayData.score, 0u) << "the replay record starts anew";
    EXPECT_EQ(ReplayData.stages[0].seed, 0u);
    EXPECT_EQ(ReplayData.name[0], 5) << "its name stays";
    EXPECT_TRUE(TakeEffectsPlayed().empty());
    // Back to the first page for the next walk, replacing the pending game screen before it is
    // initialised.
    EnterScreen(kScreenStartSettings);
    Step();
  }
}

TEST_F(StartSettingsTest, TextIsDrawnAfterTheSceneAndShowsInThePresentedPicture) {
  // The picture of the frame stepped in SetUp, with the cursor on the first item.
  const platform::testing::PresentedFrame frame = platform::testing::LastPresentedFrame();
  // Counts pixels of exactly this colour in a band of rows, from x 10, where the lines start, up
  // to 199. The bands begin at the lines' own y and are 16 rows high; the bound of 20 leaves the
  // glyph shapes open.
  auto count = [&](int top, int bottom, uint32_t colour) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = 10; x < 200; ++x) n += frame.At(x, y) == colour;
    return n;
  };
  EXPECT_GT(count(30, 46, kWhite), 20) << "the heading";
  EXPECT_GT(count(50, 66, kWhite), 20) << "the lit item";
  EXPECT_GT(count(70, 86, kGrey), 20) << "an unlit item";

  // Without a scene the text still comes, and is presented.
  const unsigned presents = platform::testing::PresentCount();
  platform::testing::FailBeginScenes(1);
  // Steps the refused frame itself; the four lines are the heading and three items.
  EXPECT_EQ(NextFrameText().size(), 4u);
  EXPECT_EQ(platform::testing::PresentCount(), presents + 1);
}

}  // namespace
