// The screen fades: alpha over frames for every mode, the covers' quads, and a cover drawn.
#include "game/core/fade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "../../engine/graphics/graphics_fixture.h"
#include "engine/core/math.h"
#include "engine/graphics/texture.h"

namespace {

struct Frame {
  int quads;
  FadeTexture texture;
  uint32_t alphaByte;
};

// Runs DrawFade until the mode returns to 0 (at most `limit` frames), noting what each frame
// would draw before drawing it.
std::vector<Frame> RunFade(int limit = 100) {
  std::vector<Frame> frames;
  while (FadeMode != 0 && static_cast<int>(frames.size()) < limit) {
    FadeQuad quads[kFadeMaxQuads];
    const int n = GetFadeQuads(quads);
    frames.push_back({n, n ? quads[0].texture : kFadeBlack, n ? quads[0].colour >> 24 : 0});
    DrawFade();
  }
  return frames;
}

class FadeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (VornTexture*& t : FadeTextures) t = nullptr;
    FadeMode = 0;
  }
};

TEST_F(FadeTest, EveryModeRunsItsAlphaAcrossFramesAndEnds) {
  const struct {
    uint8_t mode;
    FadeTexture texture;
    int quads;
    bool opening;
  } modes[] = {{1, kFadeBlack, 1, true},   {2, kFadeBlack, 1, false}, {3, kFadeTiles, 48, true},
               {4, kFadeTiles, 48, false}, {5, kFadeWhite, 1, true},  {6, kFadeWhite, 1, false},
               {7, kFadeRed, 1, true},     {8, kFadeRed, 1, false}};
  for (const auto& m : modes) {
    StartFade(m.mode, 0.5f, 0, 0, 640, 480);
    const std::vector<Frame> frames = RunFade();
    ASSERT_EQ(frames.size(), 3u) << int(m.mode);
    const uint32_t alphas[3] = {m.opening ? 255u : 0u, 127u, m.opening ? 0u : 255u};
    for (int f = 0; f < 3; ++f) {
      EXPECT_EQ(frames[f].quads, m.quads) << int(m.mode) << " frame " << f;
      EXPECT_EQ(frames[f].texture, m.texture) << int(m.mode);
      EXPECT_EQ(frames[f].alphaByte, alphas[f]) << int(m.mode) << " frame " << f;
    }
    EXPECT_EQ(FadeMode, 0);
  }

  // The screens' usual step: about 1/s + 1 frames, ending at the far end of the range.
  StartFade(4, 0.02f, 0, 0, 640, 480);
  const std::vector<Frame> slow = RunFade();
  EXPECT_GE(slow.size(), 50u);
  EXPECT_LE(slow.size(), 52u);
  EXPECT_EQ(slow.front().alphaByte, 0u);
  EXPECT_GE(slow.back().alphaByte, 249u);
}

TEST_F(FadeTest, OtherModesAndSteps) {
  // A mode number outside 1-8 is stored, keeps alpha and step, draws nothing and still
  // advances alpha.
  StartFade(2, 0.25f, 0, 0, 640, 480);
  DrawFade();
  StartFade(9, 0.75f, 0, 0, 640, 480);
  EXPECT_EQ(FadeMode, 9);
  EXPECT_EQ(FadeAlpha, 0.25f);
  EXPECT_EQ(FadeStep, 0.25f);
  FadeQuad quads[kFadeMaxQuads];
  EXPECT_EQ(GetFadeQuads(quads), 0);
  EXPECT_EQ(RunFade().size(), 4u);  // draws at 0.25, 0.5, 0.75 and 1.0; ends at 1.25
  EXPECT_EQ(FadeAlpha, 1.25f);

  // A tile wipe with step 0 draws no tile and holds still.
  StartFade(4, 0.0f, 0, 0, 640, 480);
  EXPECT_EQ(GetFadeQuads(quads), 0);
  DrawFade();
  EXPECT_EQ(FadeMode, 4);

  // A step that is not a number ends the fade instead of running it for ever.
  StartFade(2, std::numeric_limits<float>::quiet_NaN(), 0, 0, 640, 480);
  EXPECT_EQ(RunFade().size(), 1u);
}

TEST_F(FadeTest, PlainCoverCoversItsRectangle) {
  StartFade(8, 0.05f, 120.9f, 0.5f, 400.0f, 479.6f);
  FadeQuad quads[kFadeMaxQuads];
  ASSERT_EQ(GetFadeQuads(quads), 1);
  // Each edge drops its fraction: 120.9 + 400 = 520.9 -> 520.
  EXPECT_EQ(quads[0].destination.left, 120);
  EXPECT_EQ(quads[0].destination.top, 0);
  EXPECT_EQ(quads[0].destination.right, 520);
  EXPECT_EQ(quads[0].destination.bottom, 480);
  EXPECT_EQ(quads[0].source.left, 0);
  EXPECT_EQ(quads[0].source.top, 0);
  EXPECT_EQ(quads[0].source.right, 64);
  EXPECT_EQ(quads[0].source.bottom, 64);
  EXPECT_EQ(quads[0].angle, 0u);
  EXPECT_EQ(quads[0].colour, 0x00FFFFFFu);
}

TEST_F(FadeTest, WipeTilesTurnAndMirrorTheirCells) {
  StartFade(4, 0.25f, 0, 0, 0, 0);
  FadeQuad quads[kFadeMaxQuads];
  ASSERT_EQ(GetFadeQuads(quads), 48);
  // Tile (row 1, column 2) uses cell (9 + 2) mod 4 = 3 at (0, 80), mirrored.
  const FadeQuad& t = quads[1 * 8 + 2];
  EXPECT_EQ(t.destination.left, 160);
  EXPECT_EQ(t.destination.top, 80);
  EXPECT_EQ(t.destination.right, 240);
  EXPECT_EQ(t.destination.bottom, 160);
  EXPECT_EQ(t.source.left, 80);
  EXPECT_EQ(t.source.top, 80);
  EXPECT_EQ(t.source.right, 0);
  EXPECT_EQ(t.source.bottom, 160);
  // Tile (0, 1): cell 1 at (80, 0); tile (5, 7): (45 + 7) mod 4 = 0.
  EXPECT_EQ(quads[1].source.left, 160);
  EXPECT_EQ(quads[1].source.right, 80);
  EXPECT_EQ(quads[47].source.left, 80);
  EXPECT_EQ(quads[47].source.right, 0);
  EXPECT_EQ(quads[47].destination.right, 640);
  EXPECT_EQ(quads[47].destination.bottom, 480);

  // Closing: alpha 0 lies flat (180 degrees), 0.25 is turned by 135, 1 stands upright.
  const struct {
    float alpha;
    int32_t degrees;
  } closing[] = {{0.0f, 180}, {0.25f, 135}, {0.5f, 90}, {1.0f, 0}};
  for (const auto& c : closing) {
    FadeAlpha = c.alpha;
    ASSERT_EQ(GetFadeQuads(quads), 48);
    for (const FadeQuad& q : quads)
      ASSERT_EQ(q.angle, static_cast<uint32_t>(VornMath::DegreeToAngle(c.degrees))) << c.alpha;
  }
  // Opening turns the other way.
  StartFade(3, 0.25f, 0, 0, 0, 0);
  FadeAlpha = 0.25f;
  ASSERT_EQ(GetFadeQuads(quads), 48);
  EXPECT_EQ(quads[0].angle, static_cast<uint32_t>(VornMath::DegreeToAngle(-135)));
  EXPECT_EQ(quads[0].colour, 0x3FFFFFFFu);
}

// The cover as the device draws it: an opaque black cover over the play field only.
class FadeDrawTest : public GraphicsTest {};

TEST_F(FadeDrawTest, BlackCoverOverThePlayFieldOnly) {
  Start();
  ASSERT_EQ(VornTexture::Initialize(), 1u);
  VornTexture* black = CreateTexture(64, 64, 0, nullptr);
  ASSERT_NE(black, nullptr);
  ASSERT_EQ(black->IsValid(), 1u);
  black->Fill(0xFF000000u);
  black->Update();
  for (VornTexture*& t : FadeTextures) t = nullptr;
  FadeTextures[kFadeBlack] = black;

  auto pixelAt = [](int x, int y) {
    void* bits = nullptr;
    int32_t pitch = 0;
    EXPECT_EQ(VornGraphics::LockBackBuffer(&bits, &pitch), 1u);
    uint32_t v = 0;
    if (bits) std::memcpy(&v, static_cast<uint8_t*>(bits) + y * pitch + x * 4, 4);
    VornGraphics::UnlockBackBuffer();
    return v & 0x00FFFFFFu;
  };

  VornGraphics::GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
  StartFade(1, 0.5f, 120, 0, 400, 480);
  VornGraphics::BeginScene();
  DrawFade();  // first frame: fully opaque
  VornGraphics::EndScene();
  for (int y : {0, 240, 479}) {
    EXPECT_EQ(pixelAt(119, y), 0xFFFFFFu) << y;
    EXPECT_EQ(pixelAt(120, y), 0u) << y;
    EXPECT_EQ(pixelAt(519, y), 0u) << y;
    EXPECT_EQ(pixelAt(520, y), 0xFFFFFFu) << y;
  }

  // Half way the cover lets half of the picture through.
  VornGraphics::GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
  VornGraphics::BeginScene();
  DrawFade();
  VornGraphics::EndScene();
  const uint32_t grey = pixelAt(300, 240) & 0xFF;
  EXPECT_NEAR(static_cast<int>(grey), 128, 2);
  EXPECT_EQ(pixelAt(60, 240), 0xFFFFFFu);

  VornTexture::Finalize();
  for (VornTexture*& t : FadeTextures) t = nullptr;
}

}  // namespace
