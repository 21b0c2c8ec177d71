// The title menu: its carousel, pages and their gates, where each choice leads, the scrolling
// background and drifting grass, the version text, and the frame contract on its pages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/call_record.h"
#include "engine/core/input.h"
#include "engine/core/math.h"
#include "game/core/fade.h"
#include "game/core/game_math.h"
#include "game/core/input.h"
#include "game/core/music.h"
#include "game/core/run_state.h"
#include "game/core/sound_effects.h"
#include "game/data/config.h"
#include "game/data/system_data.h"
#include "game/frontend/screen_frame.h"
#include "game/frontend/title.h"
#include "game/harness/screen_fixture.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "screen_rect.h"

namespace {

constexpr int kDecide = 'Z';
constexpr int kCancel = 'X';

struct Quad {
  Rect source;
  Rect destination;
  uint32_t colour;
  bool operator==(const Quad&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Quad& q) {
  const auto [sl, st, sr, sb] = q.source;
  const auto [dl, dt, dr, db] = q.destination;
  return os << "(" << sl << "," << st << "," << sr << "," << sb << ")->(" << dl << "," << dt << ","
            << dr << "," << db << ") " << std::hex << q.colour;
}

class TitleTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ScreenFixture::SetUp());
    RunState.soundOn = 1;
    SetDefaultSystemData();
    vorn_record::Start();
    EnterScreen(kScreenTitle);
  }
  void TearDown() override {
    vorn_record::Stop();
    ScreenFixture::TearDown();
  }

  // A tap, and the frame that acts on it.
  ScreenFrameNote Press(int vk) {
    Tap(vk);
    return Step();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Step();
  }
  // The menu's quads as the next frame draws them, in drawing order.
  std::vector<Quad> MenuQuads() {
    ClearDraws();
    Step();
    std::vector<Quad> menu;
    for (const RecordedQuad& q :
         DecodeQuads(platform::testing::RecordedDraws(), {TitleMenuPicture, TitleStagePicture}))
      if (q.texture) menu.push_back({R(q.source), R(q.destination), q.colour});
    return menu;
  }
};

// The carousel, page by page: the outer pair, the inner pair, the centre, then the caption.
TEST_F(TitleTest, CarouselQuadsForSeveralCursors) {
  constexpr Rect kFarRight{372, 430, 628, 480}, kFarLeft{22, 430, 278, 480};
  constexpr Rect kNearRight{312, 400, 568, 450}, kNearLeft{72, 400, 328, 450};
  constexpr Rect kCentre{192, 380, 448, 430}, kCaption{192, 430, 448, 450};
  const auto main = [](int i) { return Rect{0, 50 * i, 256, 50 * i + 50}; };
  const auto difficulty = [](int i) { return Rect{256, 50 * i, 512, 50 * i + 50}; };
  const auto stage = main;  // "msg" rows share the main items' places
  struct Case {
    const char* name;
    int8_t level;
    int8_t cursor;
    uint8_t cleared;
    std::vector<Quad> quads;
  } cases[] = {
      {"main, start",
       kTitleMain,
       0,
       0,
       {{main(2), kFarRight, 0x30FFFFFF},
        {main(4), kFarLeft, 0x30FFFFFF},
        {main(1), kNearRight, 0x60FFFFFF},
        {main(5), kNearLeft, 0x60FFFFFF},
        {main(0), kCentre, 0xFFFFFFFF},
        {{256, 200, 512, 220}, kCaption, 0xFFFFFFFF}}},
      {"main, ranking",
       kTitleMain,
       4,
       0,
       {{main(0), kFarRight, 0x30FFFFFF},
        {main(2), kFarLeft, 0x30FFFFFF},
        {main(5), kNearRight, 0x60FFFFFF},
        {main(3), kNearLeft, 0x60FFFFFF},
        {main(4), kCentre, 0xFFFFFFFF},
        {{256, 280, 512, 300}, kCaption, 0xFFFFFFFF}}},
      {"difficulty 3: no outer pair",
       kTitleDifficulty,
       3,
       0,
       {{difficulty(0), kNearRight, 0x60FFFFFF},
        {difficulty(2), kNearLeft, 0x60FFFFFF},
        {difficulty(3), kCentre, 0xFFFFFFFF},
        {{256, 320, 512, 340}, kCaption, 0xFFFFFFFF}}},
      {"stage 2 offered",
       kTitlePracticeStage,
       2,
       3,
       {{stage(4), kFarRight, 0x30FFFFFF},
        {stage(0), kFarLeft, 0x30FFFFFF},
        {stage(3), kNearRight, 0x60FFFFFF},
        {stage(1), kNearLeft, 0x60FFFFFF},
        {stage(2), kCentre, 0xFFFFFFFF},
        {{256, 340, 512, 360}, kCaption, 0xFFFFFFFF}}},
      {"stage 4 refused",
       kTitlePracticeStage,
       4,
       3,
       {{stage(6), kFarRight, 0x30FFFFFF},
        {stage(2), kFarLeft, 0x30FFFFFF},
        {stage(5), kNearRight, 0x60FFFFFF},
        {stage(3), kNearLeft, 0x60FFFFFF},
        {stage(4), kCentre, 0x80FFFFFF},
        {{256, 340, 512, 360}, kCaption, 0xFFFFFFFF}}},
      {"leaving: no menu", kMenuLeaving, 0, 0, {}},
  };
  Step();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SystemData.highestClearedStage = c.cleared;
    TitleMenuLevel = c.level;
    TitleCursor = c.cursor;
    EXPECT_EQ(MenuQuads(), c.quads);
  }
  // The practice page draws its items from "msg", the caption from "title_menu".
  TitleMenuLevel = kTitlePracticeStage;
  ClearDraws();
  Step();
  int fromStagePicture = 0;
  for (const RecordedQuad& q :
       DecodeQuads(platform::testing::RecordedDraws(), {TitleMenuPicture, TitleStagePicture}))
    fromStagePicture += q.texture == TitleStagePicture;
  EXPECT_EQ(fromStagePicture, 5);
}

// Practice offers stage n once stage n is cleared, and the relay only after the ending; a
// refusal sounds decide then cancel in the one frame and keeps page and cursor.
TEST_F(TitleTest, PracticeStagesAreGatedByTheHighestClearedStage) {
  Step();
  for (uint8_t cleared : {0, 3, 6}) {
    for (int8_t item = 0; item < 7; ++item) {
      SCOPED_TRACE("cleared " + std::to_string(cleared) + ", item " + std::to_string(item));
      // Back from leaving, which reads no input: the words start up again.
      FadeMode = 0;
      ResetInputMapping();
      SystemData.highestClearedStage = cleared;
      TitleMenuLevel = kTitlePracticeStage;
      TitleCursor = item;
      RunState.stage = 0;
      RunState.stageChain = 9;
      const bool offered = item == 0 ? cleared == 6 : cleared >= item;
      const ScreenFrameNote note = Press(kDecide);
      if (offered) {
        EXPECT_EQ(note.effects, std::vector<int>{16});
        EXPECT_EQ(TitleMenuLevel, kMenuLeaving);
        EXPECT_EQ(TitleCursor, 0);
        EXPECT_EQ(note.fadeMode, kFadeWipeOut);
        EXPECT_EQ(RunState.stage, item == 0 ? 1 : item);
        EXPECT_EQ(RunState.stageChain, item == 0 ? 1 : 0);
      } else {
        EXPECT_EQ(note.effects, (std::vector<int>{16, 17}));
        EXPECT_EQ(TitleMenuLevel, kTitlePracticeStage);
        EXPECT_EQ(TitleCursor, item);
        EXPECT_EQ(RunState.stage, 0);
      }
      Frames(1);  // the key goes up
    }
  }
}

TEST_F(TitleTest, CursorsWrapOnEveryPage) {
  struct Case {
    int8_t level, from;
    int key;
    int8_t to;
  } cases[] = {
      {kTitleMain, 0, VK_LEFT, 5},           {kTitleMain, 0, VK_UP, 5},
      {kTitleMain, 5, VK_RIGHT, 0},          {kTitleMain, 5, VK_DOWN, 0},
      {kTitleMain, 2, VK_RIGHT, 3},          {kTitleDifficulty, 0, VK_LEFT, 3},
      {kTitleDifficulty, 3, VK_DOWN, 0},     {kTitlePracticeStage, 0, VK_UP, 6},
      {kTitlePracticeStage, 6, VK_RIGHT, 0},
  };
  Step();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + ": " + std::to_string(c.from) + " key " +
                 std::to_string(c.key));
    TitleMenuLevel = c.level;
    TitleCursor = c.from;
    const ScreenFrameNote note = Press(c.key);
    EXPECT_EQ(TitleCursor, c.to);
    EXPECT_EQ(TitleMenuLevel, c.level);
    EXPECT_EQ(note.effects, std::vector<int>{15});
    Frames(1);
  }
  // A held key moves once.
  TitleMenuLevel = kTitleMain;
  TitleCursor = 0;
  PressKeyFor(VK_RIGHT, 10);
  Frames(12);
  EXPECT_EQ(TitleCursor, 1);
}

// Cancel on the main page is silent; from the other pages it returns to item 0 of the main
// page, and what the pages wrote into the run stays written.
TEST_F(TitleTest, CancelKeepsWhatThePagesWrote) {
  Step();
  Press(VK_RIGHT);
  Frames(1);
  ScreenFrameNote note = Press(kCancel);
  EXPECT_TRUE(note.effects.empty());
  EXPECT_EQ(TitleMenuLevel, kTitleMain);
  EXPECT_EQ(TitleCursor, 1);

  SystemData.highestClearedStage = 6;
  RunState.stageChain = 0;
  RunState.stage = 5;
  Frames(1);
  Press(kDecide);  // practice
  EXPECT_EQ(TitleMenuLevel, kTitleDifficulty);
  EXPECT_EQ(TitlePractice, 1);
  EXPECT_EQ(TitleCursor, 0);
  Frames(1);
  Press(VK_RIGHT);
  Frames(1);
  Press(VK_RIGHT);
  Frames(1);
  Press(kDecide);
  EXPECT_EQ(TitleMenuLevel, kTitlePracticeStage);
  EXPECT_EQ(TitleCursor, 0);
  Frames(1);
  Press(VK_RIGHT);
  Frames(1);
  note = Press(kCancel);
  EXPECT_EQ(note.effects, std::vector<int>{17});
  EXPECT_EQ(TitleMenuLevel, kTitleMain);
  EXPECT_EQ(TitleCursor, 0);
  EXPECT_EQ(RunState.difficulty, 2);
  EXPECT_EQ(RunState.stageChain, 1);
  EXPECT_EQ(RunState.stage, 1);

  Frames(1);
  Press(kDecide);  // start
  Frames(1);
  note = Press(kCancel);
  EXPECT_EQ(note.effects, std::vector<int>{17});
  EXPECT_EQ(TitleMenuLevel, kTitleMain);
}

TEST_F(TitleTest, EachChoiceReleasesIntoItsScreen) {
  struct Case {
    const char* name;
    uint8_t cleared;
    std::vector<int> keys;  // from the first frame of the main page
    uint32_t next;
    uint8_t gameMode, difficulty, stageChain;
    int8_t stage;
  } cases[] = {
      {"start, easiest", 0, {kDecide, kDecide}, kScreenFormSelect, 0, 0, 1, 1},
      {"start, difficulty 2",
       0,
       {kDecide, VK_RIGHT, VK_RIGHT, kDecide},
       kScreenFormSelect,
       0,
       2,
       1,
       1},
      {"practice relay",
       6,
       {VK_RIGHT, kDecide, VK_RIGHT, kDecide, kDecide},
       kScreenFormSelect,
       1,
       1,
       1,
       1},
      {"practice stage 6",
       6,
       {VK_DOWN, kDecide, VK_UP, kDecide, VK_LEFT, kDecide},
       kScreenFormSelect,
       1,
       3,
       0,
       6},
      {"practice stage 3",
       3,
       {VK_RIGHT, kDecide, kDecide, VK_RIGHT, VK_RIGHT, VK_RIGHT, kDecide},
       kScreenFormSelect,
       1,
       0,
       0,
       3},
      {"replay", 0, {VK_RIGHT, VK_RIGHT, kDecide}, kScreenReplaySelect, 9, 9, 9, 9},
      {"shop", 0, {VK_LEFT, VK_LEFT, VK_LEFT, kDecide}, kScreenUnlockShop, 9, 9, 9, 9},
      {"ranking", 0, {VK_LEFT, VK_LEFT, kDecide}, kScreenRankingView, 9, 9, 9, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SystemData.highestClearedStage = c.cleared;
    RunState.gameMode = RunState.difficulty = RunState.stageChain = 9;
    RunState.stage = 9;
    RunState.rankingHighlight = 20;
    EnterScreen(kScreenTitle);
    Step();
    for (int vk : c.keys) {
      Press(vk);
      Frames(1);
    }
    ASSERT_EQ(TitleMenuLevel, kMenuLeaving);
    ASSERT_EQ(FadeMode, kFadeWipeOut);
    for (int i = 0; i < 60 && ScreenState == kScreenTitle; ++i) Step();
    EXPECT_EQ(ScreenState, c.next);
    EXPECT_EQ(ScreenInitPending, 1);
    EXPECT_EQ(TitleMenuPicture, nullptr) << "released";
    EXPECT_EQ(RunState.gameMode, c.gameMode);
    EXPECT_EQ(RunState.difficulty, c.difficulty);
    EXPECT_EQ(RunState.stageChain, c.stageChain);
    EXPECT_EQ(RunState.stage, c.stage);
    EXPECT_EQ(RunState.rankingHighlight, c.next == kScreenRankingView ? 6 : 20);
  }
}

// The background scrolls one pixel a frame in two pieces; the counter runs 1 to 640.
TEST_F(TitleTest, BackgroundPiecesFollowTheFrameCounter) {
  const auto blits = [] {
    std::vector<std::vector<int64_t>> pieces;
    for (const vorn_record::Call& c : vorn_record::Take())
      if (c.name == "VornSurface::Blit") pieces.push_back(c.args);
    return pieces;
  };
  using Pieces = std::vector<std::vector<int64_t>>;
  vorn_record::Take();
  Step();
  EXPECT_EQ(blits(), (Pieces{{0, 0, 0, 0, 640, 480}, {0, 0, 640, 0, 640, 480}}));
  EXPECT_EQ(TitleFrame, 1u);
  Frames(99);
  vorn_record::Take();
  Step();  // drawn at F 100
  EXPECT_EQ(blits(), (Pieces{{100, 0, 0, 0, 540, 480}, {0, 0, 540, 0, 640, 480}}));
  Frames(539);
  EXPECT_EQ(TitleFrame, 640u);
  vorn_record::Take();
  Step();
  EXPECT_EQ(blits(), (Pieces{{640, 0, 0, 0, 0, 480}, {0, 0, 0, 0, 640, 480}}));
  EXPECT_EQ(TitleFrame, 1u);
}

TEST_F(TitleTest, GrassStartsFullThenOneTuftEveryTenFrames) {
  std::srand(1234);
  int expectedY[13];
  float expectedTilt[13];
  for (int i = 0; i < 13; ++i) {
    expectedY[i] = GetRandomRange(0, 60);
    expectedTilt[i] = static_cast<float>(GetRandomRange(-10, 10)) * (1.0f / 360.0f) * 6.2831855f;
  }
  std::srand(1234);
  InitTitle();
  ScreenInitPending = 0;
  for (int i = 0; i < kTitleGrassCount; ++i) {
    SCOPED_TRACE(i);
    if (i < 13) {
      EXPECT_EQ(TitleGrass[i].active, 1);
      EXPECT_EQ(TitleGrass[i].x, 620 - 60 * i);
      EXPECT_EQ(TitleGrass[i].yOffset, expectedY[i]);
      EXPECT_EQ(TitleGrass[i].tilt, expectedTilt[i]);
    } else {
      EXPECT_EQ(TitleGrass[i].active, 0);
    }
  }
  // Drawn as turned tufts, one per live record, in record order.
  ClearDraws();
  Step();
  std::vector<RecordedQuad> tufts;
  for (const RecordedQuad& q : DecodeQuads(platform::testing::RecordedDraws(), {TitleGrassPicture}))
    if (q.texture) tufts.push_back(q);
  ASSERT_EQ(tufts.size(), 13u);
  for (int i = 0; i < 13; ++i) {
    const int x = 620 - 60 * i;
    EXPECT_EQ(R(tufts[i].destination),
              (Rect{x - 128, 244 + expectedY[i], x + 128, 500 + expectedY[i]}));
    EXPECT_EQ(tufts[i].angle, VornMath::RadianToAngle(expectedTilt[i]));
    EXPECT_EQ(tufts[i].colour, 0xFFFFFFFFu);
  }
  // From then on: +6 a frame, gone beyond 740, a new one at -100 whenever F is a multiple of 10.
  int maxLive = 0;
  for (int frame = 2; frame <= 700; ++frame) {
    const uint32_t before = TitleFrame;
    Step();
    int live = 0, newcomers = 0;
    for (const TitleGrassRecord& g : TitleGrass) {
      live += g.active;
      newcomers += g.active && g.x == -100;
      EXPECT_TRUE(!g.active || g.x <= 740);
    }
    EXPECT_EQ(newcomers, (before % 640 + 1) % 10 == 0 ? 1 : 0) << "frame " << frame;
    maxLive = std::max(maxLive, live);
  }
  EXPECT_EQ(maxLive, 15);
}

// The version text: a near-black pass one pixel down and right under a white one.
TEST_F(TitleTest, VersionTextIsDrawnTwice) {
  vorn_record::Take();
  RunUntilFadeEnds(60);
  std::vector<vorn_record::Call> texts;
  for (const vorn_record::Call& c : vorn_record::Take())
    if (c.name == "VornFont::DrawTextFormat") texts.push_back(c);
  ASSERT_GE(texts.size(), 2u);
  const vorn_record::Call& shadow = texts[texts.size() - 2];
  const vorn_record::Call& face = texts.back();
  EXPECT_EQ(shadow.args, (std::vector<int64_t>{500, 270, 0xFF0A0A0A}));
  EXPECT_EQ(face.args, (std::vector<int64_t>{499, 269, 0xFFFFFFFF}));
  EXPECT_EQ(shadow.text, "Ver 1.03a");
  EXPECT_EQ(face.text, "Ver 1.03a");
  const platform::testing::PresentedFrame frame = Presented();
  int white = 0, shadowPixels = 0;
  for (int y = 265; y < 290; ++y)
    for (int x = 495; x < 580; ++x) {
      const uint32_t p = frame.At(x, y) & 0xFFFFFF;
      white += p == 0xFFFFFF;
      shadowPixels += p == 0x0A0A0A;
    }
  EXPECT_GT(white, 20);
  EXPECT_GT(shadowPixels, 5);
}

// Entry: music 1 and the wipe in from full cover; the menu is live at once, so a decide during
// the wipe starts the leaving fade, and the release comes 51 frames later.
TEST_F(TitleTest, EntryAndADecideDuringTheWipe) {
  Bgm.requested = 0;
  const ScreenFrameNote first = Step();
  EXPECT_EQ(first.bgmRequested, 1u);
  EXPECT_EQ(first.fadeMode, kFadeWipeIn);
  Press(VK_LEFT);
  Frames(1);
  Press(VK_LEFT);  // frame 4: ranking
  Frames(1);
  EXPECT_EQ(FadeMode, kFadeWipeIn);
  const ScreenFrameNote decide = Press(kDecide);  // frame 6
  EXPECT_EQ(decide.fadeMode, kFadeWipeOut);
  EXPECT_EQ(decide.effects, std::vector<int>{16});
  // Presses while leaving change nothing.
  const ScreenFrameNote again = Press(kDecide);
  EXPECT_TRUE(again.effects.empty());
  for (int i = 0; i < 100 && ScreenState == kScreenTitle; ++i) Step();
  EXPECT_EQ(notes_.size(), 6u + 51u);
  EXPECT_EQ(ScreenState, kScreenRankingView);
}

// Quit releases the title, stops every sound and ends the program in that frame: no screen is
// named, and nothing more is asked of the released sound layer (not even the music's update).
TEST_F(TitleTest, QuitEndsTheProgramWithoutAnotherScreen) {
  Step();
  Press(VK_LEFT);
  Frames(1);
  Press(kDecide);
  ASSERT_EQ(TitleChoice, kTitleToQuit);
  const uint32_t frameBefore = TitleFrame;
  for (int i = 0; i < 60 && TitleMenuPicture; ++i) Step();
  EXPECT_EQ(TitleMenuPicture, nullptr) << "released";
  EXPECT_EQ(TitleFont, nullptr);
  EXPECT_TRUE(VornApp::IsQuitRequested());
  EXPECT_FALSE(Sound.ready) << "every sound stopped";
  EXPECT_EQ(ScreenState, kScreenTitle) << "no next screen";
  EXPECT_EQ(ScreenInitPending, 1);
  EXPECT_EQ(TitleFrame, frameBefore + 50u) << "the quit frame advances nothing after the release";
  EXPECT_TRUE(platform::testing::TakeDirectSoundPlays().empty());
}

// Joystick 0 alone: the stick moves, the decide button of the configuration decides, its cancel
// button cancels.
TEST_F(TitleTest, JoystickAloneReachesFormationSelect) {
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  platform::testing::ResetInput();
  platform::testing::AddVirtualJoystick("pad", 2, 16, 0);
  ASSERT_EQ(VornInput::Initialize(nullptr), 1u);
  ConfigData.menuDecide = 3;
  ConfigData.menuCancel = 7;
  const auto button = [this](int b) {
    platform::testing::SetJoystickButton(0, b, true);
    Step();
    platform::testing::SetJoystickButton(0, b, false);
    Step();
  };
  const auto stickRight = [this] {
    platform::testing::SetJoystickAxis(0, 0, 32767);
    Step();
    platform::testing::SetJoystickAxis(0, 0, 0);
    Step();
  };
  Step();
  button(3);
  EXPECT_EQ(TitleMenuLevel, kTitleDifficulty);
  button(7);
  EXPECT_EQ(TitleMenuLevel, kTitleMain);
  button(3);
  stickRight();
  EXPECT_EQ(TitleCursor, 1);
  button(3);
  EXPECT_EQ(TitleMenuLevel, kMenuLeaving);
  for (int i = 0; i < 60 && ScreenState == kScreenTitle; ++i) Step();
  EXPECT_EQ(ScreenState, kScreenFormSelect);
  EXPECT_EQ(RunState.difficulty, 1);
  EXPECT_EQ(RunState.gameMode, 0);
  VornInput::Finalize();
  CoUninitialize();
  SetDefaultKeyConfig();
}

}  // namespace
