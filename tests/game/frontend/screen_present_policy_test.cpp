// Which screens show their last picture again while the scene cannot begin: screen by screen
// and page by page, a refused frame either presents (PresentCount rises) or returns without.
#include <gtest/gtest.h>

#include <functional>

#include "game/core/run_state.h"
#include "game/frontend/ending.h"
#include "game/frontend/form_select.h"
#include "game/frontend/logo.h"
#include "game/frontend/opening_movie.h"
#include "game/frontend/ranking_view.h"
#include "game/frontend/replay_select.h"
#include "game/frontend/result.h"
#include "game/frontend/screen_frame.h"
#include "game/frontend/start_settings.h"
#include "game/frontend/title.h"
#include "game/frontend/unlock_shop.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "save_folder_fixture.h"

namespace {

// In a folder of its own: the shop's release saves the progress file.
class ScreenPresentPolicy : public SaveFolderFixture {
 public:
  using ScreenFixture::EnterScreen;
  using ScreenFixture::RunUntilFadeEnds;
  using ScreenFixture::Step;
  using ScreenFixture::Tap;
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Step();
  }
};

// Frees the title's objects without its quit item ending the program.
void ReleaseTitleQuietly() {
  // The choice must be set before the release, which acts on it; the tests may have left any menu
  // item chosen.
  TitleChoice = kTitleToFormSelect;
  ReleaseTitle();
}

void ReleaseReplaySelectToTitle() {
  // Set first for the same reason: the release reads where the screen is going.
  ReplayChoice = kReplayToTitle;
  ReleaseReplaySelect();
}

// Frees formation select's objects without saving a choice.
void ReleaseFormSelectQuietly() {
  // Overrides whatever choice the row reached, such as the one left by the third decide of the
  // leaving row.
  FormSelectChoice = kFormSelectCancelled;
  ReleaseFormSelect();
}

// `count` taps of `vk`, each acted on and let go.
void Taps(ScreenPresentPolicy& f, int vk, int count) {
  for (int i = 0; i < count; ++i) {
    f.Tap(vk);
    // The first frame acts on the key and the second sees it up, so that the next tap counts as a
    // new press and not as a key held down.
    f.Frames(2);
  }
}

// The result screen's page `page`, set after its first frame.
std::function<void(ScreenPresentPolicy&)> ResultPage(uint8_t page) {
  // Writes the page straight into the screen's state instead of playing through the pages before
  // it. The page is captured by value because the function has returned by the time the row runs.
  return [page](ScreenPresentPolicy&) { ResultScreen.subState = page; };
}

// An ending brought to its closing picture: its clock set to the last text frame, then run.
std::function<void(ScreenPresentPolicy&)> EndingClosing(EndingScene* scene, int32_t textFrames) {
  return [scene, textFrames](ScreenPresentPolicy& f) {
    // One frame short of the end, so the single frame below finishes the text: for ending A the
    // clock is set to 7369 of 7370.
    scene->textTimer = textFrames - 1;
    f.Frames(1);
    EXPECT_EQ(scene->textDone, 1);
  };
}

// One screen page and what it does with a refused scene. The test enters the screen, runs a frame,
// calls reachPage, counts presents over the refused frames and then calls release.
struct PolicyRow {
  const char* name;
  uint32_t screen;
  std::function<void(ScreenPresentPolicy&)> reachPage;  // after the screen's first frame
  // Frees the screen's objects; where a release acts on the screen's choice, a quiet wrapper sets
  // that choice first.
  void (*release)();
  bool presents;
};

// Each later screen adds its rows here.
TEST_F(ScreenPresentPolicy, RefusedScenesPresentOrNotByScreenAndPage) {
  // The answer can differ between pages of one screen: the endings present during their text but
  // not on the closing picture, and of the five result pages the slot list alone presents. The
  // lambdas check the page they reached, so a changed menu path fails there and not as a wrong
  // present count.
  const PolicyRow rows[] = {
      {"logo, first logo", kScreenLogo, [](ScreenPresentPolicy&) {}, ReleaseLogo, true},
      {"logo, second logo", kScreenLogo,
       [](ScreenPresentPolicy& f) {
         f.Tap('Z');
         f.Frames(1);
         EXPECT_EQ(LogoPage, kLogoSecond);
       },
       ReleaseLogo, true},
      {"logo, leaving", kScreenLogo,
       [](ScreenPresentPolicy& f) {
         f.Tap('Z');
         // Two frames here, so that the first press is let go before the second; one frame would
         // leave the key down.
         f.Frames(2);
         f.Tap('Z');
         f.Frames(2);
         EXPECT_EQ(LogoPage, kLogoLeaving);
       },
       ReleaseLogo, true},
      {"title, main page", kScreenTitle, [](ScreenPresentPolicy&) {}, ReleaseTitleQuietly, true},
      {"title, difficulty page", kScreenTitle,
       [](ScreenPresentPolicy& f) {
         f.Tap('Z');
         f.Frames(1);
         EXPECT_EQ(TitleMenuLevel, kTitleDifficulty);
       },
       ReleaseTitleQuietly, true},
      {"title, practice stages", kScreenTitle,
       [](ScreenPresentPolicy& f) {
         // One step right to practice, then two decides to get to its stage list.
         f.Tap(VK_RIGHT);
         f.Frames(2);
         f.Tap('Z');
         f.Frames(2);
         f.Tap('Z');
         f.Frames(1);
         EXPECT_EQ(TitleMenuLevel, kTitlePracticeStage);
       },
       ReleaseTitleQuietly, true},
      {"title, leaving", kScreenTitle,
       [](ScreenPresentPolicy& f) {
         f.Tap(VK_RIGHT);
         f.Frames(2);
         f.Tap(VK_RIGHT);
         f.Frames(2);
         f.Tap('Z');  // replay
         f.Frames(1);
         // The level changes in the frame of the decide, while the title is still the current
         // screen, so the refused frames fall into its way out.
         EXPECT_EQ(TitleMenuLevel, kMenuLeaving);
       },
       ReleaseTitleQuietly, true},
      {"ranking view", kScreenRankingView, [](ScreenPresentPolicy&) {}, ReleaseRankingView, true},
      {"ranking view, leaving", kScreenRankingView,
       [](ScreenPresentPolicy& f) {
         f.Frames(51);
         f.Tap('X');
         f.Frames(1);
         EXPECT_EQ(RankingMenuLevel, kMenuLeaving);
       },
       ReleaseRankingView, true},
      {"replay select, slot list", kScreenReplaySelect, [](ScreenPresentPolicy&) {},
       ReleaseReplaySelectToTitle, true},
      {"replay select, stage list", kScreenReplaySelect,
       [](ScreenPresentPolicy& f) {
         // The list opens on the stage page after a playback.
         ReleaseReplaySelectToTitle();
         // The first frame after entering picks the page from this value, so it is set before the
         // screen is entered again, and after the release has freed what the first entry loaded.
         RunState.stageChain = 2;
         f.EnterScreen(kScreenReplaySelect);
         f.Frames(1);
         EXPECT_EQ(ReplayMenuLevel, kReplayStageList);
       },
       ReleaseReplaySelectToTitle, true},
      {"replay select, leaving by cancel", kScreenReplaySelect,
       [](ScreenPresentPolicy& f) {
         f.Frames(51);
         f.Tap('X');
         f.Frames(1);
         EXPECT_EQ(ReplayMenuLevel, kMenuLeavingByCancel);
       },
       ReleaseReplaySelectToTitle, true},
      {"formation select, layouts", kScreenFormSelect, [](ScreenPresentPolicy&) {},
       ReleaseFormSelectQuietly, true},
      {"formation select, formations", kScreenFormSelect,
       [](ScreenPresentPolicy& f) {
         // Each decide goes one level deeper: one reaches the formations, two the slots, and three
         // leave the screen.
         Taps(f, 'Z', 1);
         EXPECT_EQ(FormSelectLevel, kFormSelectFormation);
       },
       ReleaseFormSelectQuietly, true},
      {"formation select, slots", kScreenFormSelect,
       [](ScreenPresentPolicy& f) {
         Taps(f, 'Z', 2);
         EXPECT_EQ(FormSelectLevel, kFormSelectSlots);
       },
       ReleaseFormSelectQuietly, true},
      {"formation select, leaving", kScreenFormSelect,
       [](ScreenPresentPolicy& f) {
         Taps(f, 'Z', 3);
         EXPECT_EQ(FormSelectLevel, kMenuLeaving);
       },
       ReleaseFormSelectQuietly, true},
      {"shop, greeting", kScreenUnlockShop, [](ScreenPresentPolicy&) {}, ReleaseUnlockShop, false},
      {"shop, browsing", kScreenUnlockShop,
       [](ScreenPresentPolicy& f) {
         // The shop's wipe in has to end first; the two decides then pass its two greetings.
         f.RunUntilFadeEnds(60);
         Taps(f, 'Z', 2);
         EXPECT_EQ(UnlockShopPhase, kShopBrowsing);
       },
       ReleaseUnlockShop, false},
      {"shop, confirming", kScreenUnlockShop,
       [](ScreenPresentPolicy& f) {
         f.RunUntilFadeEnds(60);
         Taps(f, 'Z', 2);
         // Two steps right move the cursor from part 0 to part 2, and the decide asks whether to
         // buy it.
         Taps(f, VK_RIGHT, 2);  // part 2
         Taps(f, 'Z', 1);
         EXPECT_EQ(UnlockShopPhase, kShopConfirming);
       },
       ReleaseUnlockShop, false},
      {"shop, leaving", kScreenUnlockShop,
       [](ScreenPresentPolicy& f) {
         f.RunUntilFadeEnds(60);
         Taps(f, 'Z', 2);
         // Cancel while browsing and a decide after it set the leave flag, with the shop still
         // loaded for the refused frames.
         Taps(f, 'X', 1);
         Taps(f, 'Z', 1);
         EXPECT_EQ(UnlockShopLeave, 1);
       },
       ReleaseUnlockShop, false},
      {"result, score page", kScreenResult, ResultPage(kResultScorePage), ReleaseResultPictures,
       false},
      {"result, name entry", kScreenResult, ResultPage(kResultNameEntry), ReleaseResultPictures,
       false},
      {"result, save question", kScreenResult, ResultPage(kResultSaveAsk), ReleaseResultPictures,
       false},
      {"result, slot list", kScreenResult, ResultPage(kResultSlotList), ReleaseResultPictures,
       true},
      {"result, replay name", kScreenResult, ResultPage(kResultReplayName), ReleaseResultPictures,
       false},
      {"ending A, text", kScreenEndingA, [](ScreenPresentPolicy&) {}, ReleaseEndingA, true},
      {"ending A, closing", kScreenEndingA, EndingClosing(&EndingAScene, 7370), ReleaseEndingA,
       false},
      {"ending B, text", kScreenEndingB, [](ScreenPresentPolicy&) {}, ReleaseEndingB, true},
      {"ending B, closing", kScreenEndingB, EndingClosing(&EndingBScene, 1560), ReleaseEndingB,
       false},
      {"bad ending, text", kScreenBadEnding, [](ScreenPresentPolicy&) {}, ReleaseBadEnding, true},
      {"bad ending, closing", kScreenBadEnding, EndingClosing(&BadEndingScene, 1300),
       ReleaseBadEnding, false},
      {"opening movie", kScreenOpeningMovie, [](ScreenPresentPolicy&) {}, ReleaseOpeningMovie,
       true},
      {"start settings", kScreenStartSettings, [](ScreenPresentPolicy&) {}, ReleaseStartSettings,
       true},
      {"start settings, stage page", kScreenStartSettings,
       [](ScreenPresentPolicy& f) {
         // Four decides accept the first four pages as they stand: difficulty, controls, formation
         // and sound.
         Taps(f, 'Z', 4);
         EXPECT_EQ(StartSettingsPage, kStartStage);
       },
       ReleaseStartSettings, true},
  };
  for (const PolicyRow& row : rows) {
    SCOPED_TRACE(row.name);
    // Set again for each row, because rows change the run state and the progress and must not
    // depend on their order.
    RunState.soundOn = 1;
    ResetProgress();
    EnterScreen(row.screen);
    Step();
    row.reachPage(*this);
    // Read after the page is reached, as is the present count, so that the frames spent getting
    // there do not count.
    const uint32_t state = ScreenState;
    const unsigned before = platform::testing::PresentCount();
    // Three refusals for three frames: a page must present in all of them or in none, so one that
    // presents just once fails either way.
    platform::testing::FailBeginScenes(3);
    Frames(3);
    EXPECT_EQ(ScreenState, state) << "still on the screen";
    EXPECT_EQ(platform::testing::PresentCount() - before, row.presents ? 3u : 0u);
    // Released while the fixture is still up, so that the shop's save goes into this row's private
    // folder.
    row.release();
    TearDown();
    // A new device and a new save folder for the next row. After the last row it also leaves a
    // fixture for the framework's own teardown to undo.
    ASSERT_NO_FATAL_FAILURE(SetUp());
  }
}

}  // namespace
