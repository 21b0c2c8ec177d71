// A part bought in the shop is offered by formation select in the same run of the program:
// through the real start-up and main loop, over the generator's save files.
#include <gtest/gtest.h>

#include <vector>

#include "game/core/program_fixture.h"
#include "game/core/run_state.h"
#include "game/data/scrambled_file.h"
#include "game/data/system_data.h"
#include "game/frontend/form_select.h"
#include "game/frontend/unlock_shop.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "presented_share.h"
#include "tools/mkdata/save_files.h"

namespace {

constexpr int kDecide = 'Z';
constexpr int kCancel = 'X';

class ShopAndFormationProgramTest : public GameProgramTest {
 protected:
  ShopAndFormationProgramTest() : GameProgramTest(ProgramFolder::kDemoWithSaves) {}
};

// Title: left three times to the shop (released in frame 60). Shop: its wipe in ends by frame
// 112; two greetings, six steps right to part 6, decide, yes, decide, a key to go on, cancel
// and decide to leave (released in frame 231). Title: start, easiest (released in frame 306).
// Formation select: the direct layout saved last, formation 1 (parts 0, 1, 3), the first slot
// six owned parts on to part 6, decide: released into the opening movie in frame 391.
TEST_F(ShopAndFormationProgramTest, APartBoughtIsOfferedAndSaved) {
  const ProgressRecord saves = mkdata::SavedProgress();
  ASSERT_EQ(saves.points, 12345u);
  ASSERT_EQ(saves.ownedParts[6], 0);
  StartIn(kScreenTitle);
  for (unsigned f : {3u, 5u, 7u}) Tap(f, VK_LEFT);
  Tap(9, kDecide);
  Tap(130, kDecide);
  Tap(135, kDecide);
  for (unsigned f = 140; f <= 150; f += 2) Tap(f, VK_RIGHT);
  Tap(155, kDecide);
  Tap(160, VK_LEFT);
  Tap(165, kDecide);
  Tap(170, kDecide);
  Tap(175, kCancel);
  Tap(180, kDecide);
  Tap(250, kDecide);
  Tap(255, kDecide);
  Tap(315, kDecide);
  Tap(320, kDecide);
  for (unsigned f = 325; f <= 335; f += 2) Tap(f, VK_RIGHT);
  Tap(340, kDecide);

  platform::testing::PresentedFrame shop, formation;
  int8_t shopCursor = -1;
  uint8_t shopPhase = 0, formationLevel = 0, slotPart = 99;
  At(154, [&] {
    shop = platform::testing::LastPresentedFrame();
    shopCursor = UnlockShopCursor;
    shopPhase = UnlockShopPhase;
  });
  At(339, [&] {
    formation = platform::testing::LastPresentedFrame();
    formationLevel = static_cast<uint8_t>(FormSelectLevel);
    slotPart = RunState.formation[0];
  });
  const ProgramEnd end = RunProgram(500, ScreenIs(kScreenOpeningMovie));
  ASSERT_TRUE(end.stopped);
  EXPECT_EQ(end.frames, 391);
  EXPECT_EQ(shopPhase, kShopBrowsing);
  EXPECT_EQ(shopCursor, 6);
  EXPECT_EQ(notes_[164].effects, std::vector<int>{18}) << "bought in frame 165";
  EXPECT_EQ(notes_[230].screenState, kScreenTitle) << "shop released in frame 231";
  EXPECT_EQ(formationLevel, kFormSelectSlots);
  EXPECT_EQ(slotPart, 6) << "part 6 offered between 5 and 8";

  ProgressRecord file{};
  ASSERT_EQ(ReadScrambledFile("system.dat", &file, kProgressSize), 1u);
  EXPECT_EQ(file.ownedParts[6], 1);
  EXPECT_EQ(file.points, 11845u);
  EXPECT_EQ(file.controlType, 0);
  EXPECT_EQ(file.savedFormations[0][0], 6);
  EXPECT_EQ(file.savedFormations[0][1], 1);
  EXPECT_EQ(file.savedFormations[0][2], 3);
  EXPECT_EQ(file.savedFormations[1][0], saves.savedFormations[1][0]);
  EXPECT_EQ(RunState.formation[0], 6);
  EXPECT_EQ(RunState.credits, 3);

  // Each screen over its own background's colour.
  EXPECT_GE(Share(shop, 0xAA6E28), 20) << "the shop's amber";
  EXPECT_GE(Share(formation, 0x8246A0), 20) << "formation select's violet";
  EXPECT_EQ(Share(shop, 0x8246A0), 0);
  EXPECT_EQ(Share(formation, 0xAA6E28), 0);
}

}  // namespace
