// Starting a cut-in and its pass: the parts each cut-in sets up, how long it holds the stage,
// its white flash, and the stage standing still under it.
#include "game/stage/cutin_passes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/graphics/texture.h"
#include "game/core/fade.h"
#include "game/core/run_state.h"
#include "game/harness/stage_fixture.h"
#include "game/pools/pools.h"
#include "game/stage/stage_pictures.h"

namespace {

class CutInPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CutIn = CutInStateData{};
    for (CutInPart& p : CutInParts) p = CutInPart{};
    FadeMode = 0;
    StagePhase = kPhaseBoss;
  }
  void TearDown() override {
    CutIn = CutInStateData{};
    FadeMode = 0;
  }
  // Updates until the cut-in ends; the number of updates it took (0 when it never did).
  static int UpdatesUntilEnd(int limit = 1000) {
    for (int n = 1; n <= limit; ++n) {
      UpdateCutIn();
      if (!CutIn.active) return n;
    }
    return 0;
  }
};

// Values derived from the cut-in table by hand: a part waits `delay` updates undrawn, then
// moves and fades on each update until its timer passes its life.
TEST_F(CutInPassTest, EachCutInHoldsTheStageForItsDurationWithItsFlash) {
  struct Row {
    int cutIn;
    int updates;  // until the saved phase returns
    float flash;  // 0: none
  } rows[] = {{1, 101, 0.05f},  {3, 101, 0.05f}, {4, 81, 0.05f},   {5, 121, 0.05f},
              {6, 101, 0.04f},  {7, 301, 0.04f}, {8, 301, 0.05f},  {9, 151, 0.05f},
              {10, 301, 0.05f}, {11, 151, 0.0f}, {12, 151, 0.04f}, {13, 71, 0.05f}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.cutIn);
    SetUp();
    StartCutIn(r.cutIn);
    EXPECT_EQ(StagePhase, kPhaseCutIn);
    EXPECT_EQ(CutIn.active, 1);
    if (r.flash == 0.0f) {
      EXPECT_EQ(FadeMode, 0);
    } else {
      EXPECT_EQ(FadeMode, 5);
      EXPECT_FLOAT_EQ(std::fabs(FadeStep), r.flash);
      EXPECT_EQ(FadeX, 120.0f);
      EXPECT_EQ(FadeY, 0.0f);
      EXPECT_EQ(FadeW, 400.0f);
      EXPECT_EQ(FadeH, 480.0f);
    }
    for (int n = 1; n < r.updates; ++n) UpdateCutIn();
    EXPECT_EQ(StagePhase, kPhaseCutIn) << "one update before the end";
    UpdateCutIn();
    EXPECT_EQ(CutIn.active, 0);
    EXPECT_EQ(StagePhase, kPhaseBoss);
  }
}

TEST_F(CutInPassTest, PartsAppearAfterTheirDelayAndEndAfterTheirLife) {
  struct Row {
    int cutIn, part;
    int firstDrawn, lastLive;  // updates after the start
    float x, y, alpha, scale;  // at the last live update
  } rows[] = {
      {1, 1, 20, 40, 320, 350, 1, 1},    {1, 2, 0, 50, 320, 240, 0, 1.5f},
      {1, 3, 40, 100, 320, 350, 1, 1},   {3, 0, 0, 80, 340, 240, 1, 1},
      {3, 1, 80, 100, 340, 240, 0, 1},   {4, 1, 10, 30, 350, 240, 0, 1},
      {4, 8, 0, 40, 290, 240, 1, 1},     {4, 10, 20, 80, 400, 140, 1, 1},
      {5, 2, 0, 50, 320, 240, 1, 1},     {5, 4, 50, 100, 360, 120, 0, 2},
      {6, 0, 50, 100, 320, 280, 1, 1},   {6, 1, 0, 50, 320, 240, 1, 1},
      {7, 0, 0, 50, 240, 150, 1, 1},     {7, 1, 50, 150, 240, 250, 1, 1},
      {7, 3, 150, 170, 450, 340, 1, 1},  {7, 5, 0, 300, 240, 80, 1, 1},
      {8, 1, 100, 120, 290, 400, 1, 1},  {8, 2, 0, 100, 320, 200, 0, 1.5f},
      {8, 3, 120, 220, 310, 400, 1, 1},  {8, 4, 220, 300, 310, 380, 1, 1},
      {9, 0, 0, 150, 320, 240, 1, 1},    {9, 2, 0, 50, 320, 240, 0, 1.5f},
      {10, 0, 0, 40, 240, 230, 1, 1},    {10, 3, 80, 130, 400, 300, 1, 1},
      {10, 4, 130, 300, 400, 300, 1, 1}, {10, 5, 150, 300, 450, 220, 1, 1},
      {11, 0, 50, 150, 320, 240, 1, 1},  {11, 1, 0, 50, 320, 240, 1, 1},
      {11, 2, 90, 130, 320, 240, 0, 1},  {11, 3, 50, 90, 320, 240, 1, 1},
      {12, 0, 0, 50, 330, 140, 1, 1},    {12, 2, 50, 100, 310, 340, 1, 1},
      {12, 3, 100, 150, 260, 340, 1, 1}, {13, 1, 50, 70, 320, 240, 0, 1},
      {13, 2, 0, 50, 320, 240, 0, 1.5f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "cut-in " << r.cutIn << " part " << r.part);
    SetUp();
    StartCutIn(r.cutIn);
    const CutInPart& p = CutInParts[r.part];
    int firstDrawn = -1, lastLive = -1;
    CutInPart atLast{};
    for (int n = 0; n <= 400; ++n) {
      if (n > 0) UpdateCutIn();
      if (p.active != 1) break;
      if (firstDrawn < 0 && p.timer >= 0) firstDrawn = n;
      lastLive = n;
      atLast = p;
    }
    EXPECT_EQ(firstDrawn, r.firstDrawn);
    EXPECT_EQ(lastLive, r.lastLive);
    EXPECT_NEAR(atLast.x, r.x, 0.01);
    EXPECT_NEAR(atLast.y, r.y, 0.01);
    EXPECT_NEAR(atLast.alpha, r.alpha, 1e-4);
    EXPECT_NEAR(atLast.scale, r.scale, 1e-4);
  }

  SetUp();
  StartCutIn(4);
  for (int n = 0; n < 20; ++n) UpdateCutIn();
  EXPECT_EQ(CutInParts[8].x, 330.0f);
  int used = 0;
  for (const CutInPart& p : CutInParts) used += p.active;
  EXPECT_EQ(used, 7) << "parts 4 to 7 stay unused";
}

TEST_F(CutInPassTest, StartFillsTheCellTable) {
  for (CutInCell& c : CutInCells) c = CutInCell{};
  StartCutIn(1);
  for (int i = 0; i < kCutInCellCount; ++i) {
    const CutInCell want = CutInCellTableRow(i);
    EXPECT_EQ(CutInCells[i].w, want.w) << i;
    EXPECT_EQ(CutInCells[i].y, want.y) << i;
  }
  EXPECT_EQ(CutInCells[32].y, 410);
}

TEST_F(CutInPassTest, NumbersOutsideTheTableOnlyClearTheParts) {
  for (int n : {2, 14, 0, -1}) {
    SCOPED_TRACE(n);
    SetUp();
    CutInParts[7].active = 1;
    StartCutIn(n);
    EXPECT_EQ(CutInParts[7].active, 0);
    EXPECT_EQ(CutIn.active, 0);
    EXPECT_EQ(StagePhase, kPhaseBoss);
    EXPECT_EQ(FadeMode, 0);
    UpdateCutIn();
    EXPECT_EQ(StagePhase, kPhaseBoss);
  }
}

// A start over a running cut-in must not save the cut-in phase as the one to return to.
TEST_F(CutInPassTest, AStartOverARunningCutInKeepsTheFirstSavedPhase) {
  StartCutIn(5);
  for (int n = 0; n < 30; ++n) UpdateCutIn();
  StartCutIn(11);
  EXPECT_EQ(StagePhase, kPhaseCutIn);
  EXPECT_EQ(UpdatesUntilEnd(), 151);
  EXPECT_EQ(StagePhase, kPhaseBoss);

  StartCutIn(1);
  UpdateCutIn();
  StartCutIn(2);
  EXPECT_EQ(CutIn.active, 0);
  EXPECT_EQ(StagePhase, kPhaseBoss) << "a stop over a running cut-in returns to its phase";
}

class CutInStageTest : public StageFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StageFixture::SetUp());
    EnterStage(1);
    RunFrames(2);
    ASSERT_EQ(ScreenInitPending, 0);
  }
};

TEST_F(CutInStageTest, TheCutInSheetShowsOverAFrozenStage) {
  ScrollSpeed = 2;
  const int8_t phase = StagePhase;
  const int16_t frame = StageFrame, scroll = ScrollY, wave = WaveAngle;
  const float shipX = PlayerState.x, shipY = PlayerState.y;
  StartCutIn(1);
  ASSERT_EQ(FadeMode, 5);
  FadeMode = 0;  // the flash would hide the field on the first frames
  RunFrame();

  // Cell 0 (512 x 330) centred on (320, 240) covers (64, 75)-(576, 405); the side panels lie
  // over it outside the field.
  VornTexture* sheet = StagePictures.cutIn;
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(sheet->GetFormat(), D3DFMT_A8R8G8B8);
  void* bits = nullptr;
  int32_t pitch = 0;
  ASSERT_TRUE(sheet->Lock(&bits, &pitch));
  const auto texel = [&](int x, int y) {
    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(bits) +
                                             static_cast<size_t>(y) * pitch)[x];
  };
  // Where the cell is opaque the frame shows it at one texel a pixel, filtered: each channel of
  // a pixel lies within the texels around its own (and 1 either side), over the whole cell within
  // the field (the side panels lie over the rest).
  const auto f = Presented();
  int opaque = 0;
  for (int y = 76; y < 404; y += 11)
    for (int x = 120; x < 520; x += 13) {
      if ((texel(x - 64, y - 75) >> 24) != 0xFF) continue;
      ++opaque;
      const uint32_t shown = f.At(x, y);
      for (int shift : {0, 8, 16}) {
        int low = 255, high = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int c = static_cast<int>((texel(x - 64 + dx, y - 75 + dy) >> shift) & 0xFF);
            low = std::min(low, c);
            high = std::max(high, c);
          }
        const int c = static_cast<int>((shown >> shift) & 0xFF);
        EXPECT_TRUE(c >= low - 1 && c <= high + 1)
            << x << "," << y << " shows " << std::hex << shown << " (channel at " << std::dec
            << shift << " outside " << low << "-" << high << ")";
      }
    }
  EXPECT_GE(opaque, 20) << "the cell shows a picture";
  sheet->Unlock();

  RunFrames(99);
  EXPECT_EQ(StagePhase, kPhaseCutIn);
  EXPECT_EQ(StageFrame, frame);
  EXPECT_EQ(ScrollY, scroll);
  EXPECT_EQ(WaveAngle, wave);
  EXPECT_EQ(PlayerState.x, shipX);
  EXPECT_EQ(PlayerState.y, shipY);
  RunFrame();
  EXPECT_EQ(StagePhase, phase);
  EXPECT_EQ(CutIn.active, 0);
  RunFrame();
  EXPECT_NE(StageFrame, frame) << "the clocks run again";
}

}  // namespace
