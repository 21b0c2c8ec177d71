// The draw frame: background with its shake, the passes in order, side panels, present.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/graphics/graphics.h"
#include "engine/graphics/surface.h"
#include "game/core/fade.h"
#include "game/core/game_math.h"
#include "game/harness/stage_fixture.h"
#include "game/pools/pools.h"
#include "game/stage/dialogue.h"
#include "game/stage/draw_game.h"
#include "game/stage/stage_passes.h"
#include "game/stage/stage_pictures.h"
#include "game/stage/stage_state.h"
#include "pass_recorder.h"

namespace {

using Names = std::vector<std::string>;

// Checks what one call of DrawGame puts on the screen and which passes it calls. The fixture
// enters stage 1, runs a frame, stills the fade and the shake, and swaps the pass table for
// recorders that log their names. The picture tests then compare presented pixels with rows read
// straight from the locked background and side surfaces, which works because the recorders leave
// the field's pixels alone. The shake tests instead replay the random generator from the same seed
// to see how many numbers the frame took.
class DrawGameTest : public StageFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StageFixture::SetUp());
    EnterStage(1);
    RunFrame();
    FadeMode = 0;
    ShakeTimer = 0;
    StagePasses = RecordingPasses();
    // The log outlives a single DrawGame call, so it is emptied here and again before each new
    // sequence is compared.
    PassLog().clear();
  }

  // Row `row` of the background picture, x 120-519, as the presented frame shows it.
  std::vector<uint32_t> BackgroundRow(int row) {
    VornSurface* s = StagePictures.background;
    void* bits = nullptr;
    int32_t pitch = 0;
    std::vector<uint32_t> out;
    // A failed lock returns an empty row, which can never equal the 400 pixels of ScreenRow, so
    // the comparison fails instead of passing unnoticed.
    if (!s->Lock(&bits, &pitch)) return out;
    // The pitch counts bytes, so the row is stepped on a byte pointer before the cast to 32-bit
    // pixels.
    const auto* line = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(bits) +
                                                         static_cast<size_t>(row) * pitch);
    // The alpha byte is forced to 0xFF because the presented pixels are compared as opaque
    // colours.
    for (int x = 120; x < 520; ++x) out.push_back(line[x] | 0xFF000000u);
    s->Unlock();
    return out;
  }
  static std::vector<uint32_t> ScreenRow(const platform::testing::PresentedFrame& f, int y) {
    std::vector<uint32_t> out;
    for (int x = 120; x < 520; ++x) out.push_back(f.At(x, y));
    return out;
  }
  // The offset the field shows: screen row 0 shows picture row (480 - offset) mod 480.
  void ExpectFieldAtOffset(int offset) {
    const auto f = Presented();
    ASSERT_EQ(f.width, 640);
    // The sampled rows bracket the edges that matter: 19, 20 and 21 for an offset of 500, and 459
    // and 460 for an offset of -20.
    for (int y : {0, 19, 20, 21, 100, 240, 459, 460, 479}) {
      // One wrap is enough for the offsets used here. With offset 200, screen row 100 gives -100
      // and so picture row 380, while screen row 240 gives 40.
      int row = y - offset;
      if (row < 0) row += 480;
      if (row >= 480) row -= 480;
      // A shaken copy leaves rows that lie outside the picture black.
      const bool outside = y - offset < -480 || y - offset >= 480 ||
                           (offset < 0 && y >= 480 + offset) || (offset > 480 && y < offset - 480);
      // Offset -20 leaves rows 460-479 black, and offset 500 leaves rows 0-19 black. Row 20 at
      // offset 500 gives -480, which wraps to picture row 0.
      if (outside) {
        EXPECT_EQ(ScreenRow(f, y), std::vector<uint32_t>(400, 0xFF000000u)) << "y " << y;
      } else {
        EXPECT_EQ(ScreenRow(f, y), BackgroundRow(row)) << "y " << y << " offset " << offset;
      }
    }
  }
};

// The states are switched on the same stage one after another, so each is put back before the
// next; a leftover would hide or add passes in the later lists.
TEST_F(DrawGameTest, PassesInOrderAndWhatEachStateHides) {
  const Names all = {"DrawEffectsBelow", "DrawScorePopups", "DrawEnemiesPass3", "DrawNotices",
                     "DrawItems",        "DrawEnemies",     "DrawPlayer",       "DrawNoticesTop",
                     "DrawEffects",      "DrawPlayerShots", "DrawEnemyBullets", "DrawEnemiesPass2",
                     "DrawGauges",       "DrawScore"};
  DrawGame();
  EXPECT_EQ(PassLog(), all);

  PassLog().clear();
  PausePanel.state = kPanelOpen;
  DrawGame();
  EXPECT_EQ(PassLog(), (Names{"DrawEffectsBelow", "DrawGauges", "DrawScore", "DrawPausePanel"}));
  // A closing panel is still drawn, and still last, until its state becomes closed.
  PausePanel.state = kPanelClosing;
  PassLog().clear();
  DrawGame();
  EXPECT_EQ(PassLog().back(), "DrawPausePanel");
  PausePanel.state = kPanelClosed;

  PassLog().clear();
  StageResultPanel.shown = 1;
  ContinuePanel.state = kPanelOpen;
  FadeMode = 2;
  DrawGame();
  // Dropping the last two names removes DrawGauges and DrawScore. The panels follow the field
  // passes, and the fade comes after them so that it covers them too.
  Names expect(all.begin(), all.end() - 2);
  expect.insert(expect.end(), {"DrawStageResult", "DrawContinuePanel", "DrawFade"});
  EXPECT_EQ(PassLog(), expect) << "no score or gauges under the result panel";
  StageResultPanel.shown = 0;
  ContinuePanel.state = kPanelClosed;
  FadeMode = 0;

  PassLog().clear();
  DialogueState.active = 1;
  DrawGame();
  expect.assign(all.begin(), all.end() - 2);
  expect.push_back("DrawDialogueWindow");
  EXPECT_EQ(PassLog(), expect);
  PassLog().clear();
  CutIn.active = 1;
  DrawGame();
  expect.back() = "DrawCutIn";
  EXPECT_EQ(PassLog(), expect) << "a cut-in hides the dialogue window";
  DialogueState.active = 0;
  PassLog().clear();
  // The dialogue is what hides the gauges and the score; a cut-in alone leaves both in the list.
  DrawGame();
  expect.assign(all.begin(), all.end());
  expect.push_back("DrawCutIn");
  EXPECT_EQ(PassLog(), expect);
  CutIn.active = 0;
}

TEST_F(DrawGameTest, AStageEndingDrawsAndPresentsNothing) {
  // The present count keeps running across frames, so the test compares against a reading taken
  // before the call.
  const unsigned presents = platform::testing::PresentCount();
  StageEndRequest = 1;
  ShakeTimer = 50;
  SeedRandom(7);
  DrawGame();
  EXPECT_EQ(platform::testing::PresentCount(), presents);
  EXPECT_TRUE(PassLog().empty());
  StageEndRequest = 0;
  DrawGame();
  EXPECT_EQ(platform::testing::PresentCount(), presents + 1);
}

TEST_F(DrawGameTest, TheFieldScrollsBetweenTheSidePanels) {
  // 0 and 480 are the two ends of the scroll and show the same field, starting at picture row 0.
  for (int scroll : {0, 1, 200, 479, 480}) {
    ScrollY = static_cast<int16_t>(scroll);
    DrawGame();
    ExpectFieldAtOffset(scroll);
  }
  const auto f = Presented();
  VornSurface* side = StagePictures.side;
  void* bits = nullptr;
  int32_t pitch = 0;
  ASSERT_TRUE(side->Lock(&bits, &pitch));
  for (int y : {0, 240, 479}) {
    const auto* line = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(bits) +
                                                         static_cast<size_t>(y) * pitch);
    // Columns 119 and 520 touch the field, which fills 120-519, so a panel or field one pixel too
    // wide shows up here.
    for (int x : {0, 119, 520, 639}) EXPECT_EQ(f.At(x, y), line[x] | 0xFF000000u) << x << "," << y;
  }
  side->Unlock();
}

TEST_F(DrawGameTest, ShakenOffsetsReadNothingOutsideThePicture) {
  for (int offset : {-20, 500}) {
    ScrollY = static_cast<int16_t>(offset);
    DrawGame();
    ExpectFieldAtOffset(offset);
  }
}

// Whatever the back buffer held before the frame, the frame shows only what it draws: where the
// pictures cover the screen the clear is left out, and elsewhere it must still be made.
TEST_F(DrawGameTest, AFrameShowsNothingOfTheOneBefore) {
  // Offsets -1 and 481 are the first on either side that leave a field row uncovered, where a
  // skipped clear would let the brown of the second run through.
  for (int offset : {0, 1, 240, 479, 480, -1, -20, 481, 500}) {
    ScrollY = static_cast<int16_t>(offset);
    VornGraphics::Clear(0xFF000000u);
    DrawGame();
    const auto cleared = Presented();
    VornGraphics::Clear(0xFF5A3C1Eu);
    DrawGame();
    const auto after = Presented();
    ASSERT_EQ(after.width, cleared.width);
    // Differences are summed and checked once, so a bad frame gives one message instead of one for
    // each pixel.
    int differing = 0;
    for (int y = 0; y < after.height; ++y)
      for (int x = 0; x < after.width; ++x) differing += after.At(x, y) != cleared.At(x, y);
    EXPECT_EQ(differing, 0) << "offset " << offset;
  }
  // Without a side panel the clear shows beside the field.
  VornSurface* side = StagePictures.side;
  StagePictures.side = nullptr;
  ScrollY = 0;
  VornGraphics::Clear(0xFF5A3C1Eu);
  DrawGame();
  EXPECT_EQ(Presented().At(10, 10), 0xFF000000u);
  StagePictures.side = side;
}

TEST_F(DrawGameTest, ShakeAmplitudeHalvesWithItsTimeAndStopsWhilePaused) {
  // The amplitude m is half the timer, cut down: 7 gives 3 and 1 gives 0. A timer of 50 gives 20,
  // not 25. An amplitude of 0 still takes a random number, unlike a timer of 0 or an open pause
  // panel.
  struct Case {
    int16_t shake;
    uint8_t pause;
    int m;  // -1: no draw
  } cases[] = {{50, kPanelClosed, 20},
               {7, kPanelClosed, 3},
               {1, kPanelClosed, 0},
               {0, kPanelClosed, -1},
               {50, kPanelOpen, -1}};
  for (const Case& c : cases) {
    ShakeTimer = c.shake;
    ScrollY = 100;
    PausePanel.state = c.pause;
    SeedRandom(99);
    DrawGame();
    // The next number serves as a probe of the generator's position: it matches the replay below
    // only if DrawGame took exactly as many numbers as the test does.
    const int32_t after = GetRandomRange(0, 1 << 30);
    SeedRandom(99);
    // With ScrollY at 100 the shaken offset stays within 80-120, so no black rows arise.
    const int offset = c.m >= 0 ? 100 + GetRandomRange(-c.m, c.m) : 100;
    EXPECT_EQ(after, GetRandomRange(0, 1 << 30)) << c.shake;
    if (c.pause == kPanelClosed) ExpectFieldAtOffset(offset);
  }
  PausePanel.state = kPanelClosed;
}

TEST_F(DrawGameTest, AFailedSceneStillTakesTheShakesNumberAndPresentsNothing) {
  const unsigned presents = platform::testing::PresentCount();
  // A scene already begun makes the device refuse the next BeginScene.
  IDirect3DDevice8* device = VornGraphics::GetDevice();
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  // The shake's number is drawn before the scene is tried, so the random sequence does not depend
  // on whether the frame could be drawn.
  ShakeTimer = 50;
  SeedRandom(3);
  DrawGame();
  const int32_t after = GetRandomRange(0, 1 << 30);
  SeedRandom(3);
  GetRandomRange(-20, 20);
  EXPECT_EQ(after, GetRandomRange(0, 1 << 30));
  EXPECT_EQ(platform::testing::PresentCount(), presents);
  EXPECT_TRUE(PassLog().empty());
  device->EndScene();
}

TEST_F(DrawGameTest, MissingPicturesAreSkipped) {
  ReleaseStagePictures();
  DrawGame();
  const auto f = Presented();
  // One point lies in the field and one in the side panel; with no pictures both show the black
  // clear.
  EXPECT_EQ(f.At(300, 200), 0xFF000000u);
  EXPECT_EQ(f.At(10, 10), 0xFF000000u);
}

}  // namespace
