// "sprites": a swarm of rotated sprites sorted by depth and scaled by it, a field of sprites
// turned in perspective, and squares drawn with the Sub blend over both. Fixed sprites in known
// places give the checked pixels.
#include <cmath>
#include <cstring>

#include "engine/core/math.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/texture.h"
#include "engine/sprite/sprite.h"
#include "tools/vorndemo/demo.h"

namespace vorndemo {
namespace {

constexpr uint32_t kClear = 0xFF406080u;
constexpr uint32_t kSwarmSprites = 3000;
constexpr uint32_t kTiltedSprites = 400;
constexpr uint32_t kShadeSprites = 48;

// The swarm stays above y 384 even at its largest, the perspective field keeps to x 100 to 500
// below it, and the bottom corners stay bare. The checked shapes. The marker sits at the centre of
// the depth scaling, at depth 0 (on top of the swarm): scaled, it stays centred there. The tilted
// marker's centre projects onto its own centre whatever the angles. The shade square lies on the
// bare background.
constexpr float kScaleX = 320, kScaleY = 190;
constexpr RECT kMarker{300, 170, 340, 210};
constexpr uint32_t kMarkerColour = 0xFFFF4020u;
constexpr RECT kTiltedMarker{520, 396, 584, 460};
constexpr uint32_t kTiltedColour = 0xFF20C040u;
constexpr RECT kShade{24, 410, 64, 470};
constexpr uint32_t kShadeColour = 0xFF303030u;
constexpr int32_t kBareX = 630, kBareY = 475;

VornTexture* ball = nullptr;
VornSprite* swarm = nullptr;
VornSprite* tilted = nullptr;
VornSprite* shade = nullptr;

// 64 x 64: an opaque white disc of radius 20 with a ring fading out to radius 31.
bool MakeBall(std::string* error) {
  ball = CreateTexture(64, 64, 1, nullptr);
  void* bits = nullptr;
  int32_t pitch = 0;
  if (!ball || !ball->IsValid() || ball->GetFormat() != D3DFMT_A8R8G8B8 ||
      !ball->Lock(&bits, &pitch)) {
    *error = "no 32-bit texture for the sprites";
    return false;
  }
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const float r = std::hypot(x + 0.5f - 32.0f, y + 0.5f - 32.0f);
      uint32_t alpha = 0;
      if (r <= 20.0f)
        alpha = 255;
      else if (r < 31.0f)
        alpha = static_cast<uint32_t>(255.0f * (31.0f - r) / 11.0f);
      const uint32_t shadeOfRing = r <= 20.0f ? 0xFFFFFFu : 0xC0E0FFu;
      const uint32_t pixel = alpha << 24 | shadeOfRing;
      std::memcpy(static_cast<uint8_t*>(bits) + y * pitch + x * 4, &pixel, 4);
    }
  ball->Unlock();
  ball->Update();
  return true;
}

bool Setup(std::string* error) {
  VornGraphics::SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  VornGraphics::SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  VornGraphics::SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
  VornGraphics::SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  VornGraphics::SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  VornGraphics::SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
  VornGraphics::SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  if (!MakeBall(error)) return false;
  swarm = CreateSprite(kSwarmSprites + 1, 1, kVornBlendNormal, nullptr);
  tilted = CreateSprite(kTiltedSprites + 1, 1, kVornBlendNormal, nullptr);
  shade = CreateSprite(kShadeSprites + 1, 0, kVornBlendSub, nullptr);
  if (!swarm || !tilted || !shade || swarm->IsBroken() || tilted->IsBroken() || shade->IsBroken()) {
    *error = "a sprite batch could not be created";
    return false;
  }
  swarm->SetTexture(ball, 0);
  tilted->SetTexture(ball, 0);
  swarm->SetSortMode(1);
  // Deeper sprites come out smaller, nearer ones larger; depth 30000 keeps its size.
  swarm->SetScaling(kScaleX, kScaleY, 30000.0f, 0.8f);
  return true;
}

uint32_t Palette(uint32_t i) {
  static const uint32_t colours[6] = {0xFFFFD040u, 0xFF60FF90u, 0xFF70A0FFu,
                                      0xFFFF70C0u, 0xFFFFFFFFu, 0xFFB080FFu};
  return colours[i % 6];
}

void Frame(int frame) {
  const RECT source{0, 0, 64, 64};
  swarm->ResetBuffer();
  for (uint32_t i = 0; i < kSwarmSprites; ++i) {
    const float t = static_cast<float>(frame) * 0.02f + Hash(i, 1) * 6.2832f;
    const float x = 320.0f + 200.0f * std::sin(t * (1.0f + Hash(i, 2)));
    const float y = 190.0f + 105.0f * std::cos(t * (0.7f + Hash(i, 3)));
    const int32_t half = 8 + static_cast<int32_t>(Hash(i, 4) * 14.0f);
    const RECT dest{static_cast<LONG>(x) - half, static_cast<LONG>(y) - half,
                    static_cast<LONG>(x) + half, static_cast<LONG>(y) + half};
    const float depth = 2000.0f + Hash(i, 5) * 60000.0f;
    swarm->DrawSquareRotate(&dest, depth, &source, Palette(i),
                            static_cast<uint32_t>(i * 977 + frame * 300), half, half, 1);
  }
  swarm->DrawSquare(&kMarker, 0.0f, &source, kMarkerColour, 1);

  tilted->ResetBuffer();
  for (uint32_t i = 0; i < kTiltedSprites; ++i) {
    const int32_t column = static_cast<int32_t>(i % 40), row = static_cast<int32_t>(i / 40);
    const RECT dest{100 + column * 10, 384 + row * 9, 100 + column * 10 + 14, 384 + row * 9 + 12};
    const int32_t a = static_cast<int32_t>(std::sin(frame * 0.05f + i * 0.3f) * 9000.0f);
    tilted->DrawSquareRotateXYZ(&dest, 0.0f, &source, Palette(i + 2), a, a / 2, 0, 1);
  }
  const int32_t turn = static_cast<int32_t>(std::sin(frame * 0.07f) * 8000.0f);
  tilted->DrawSquareRotateXYZ(&kTiltedMarker, 0.0f, &source, kTiltedColour, turn, 4000, 0, 1);

  shade->ResetBuffer();
  shade->DrawSquare(&kShade, 0.0f, &source, kShadeColour, 0);
  for (uint32_t i = 1; i < kShadeSprites; ++i) {
    const float x = 60.0f + Hash(i, 7) * 520.0f, y = 30.0f + Hash(i, 8) * 300.0f;
    const RECT dest{static_cast<LONG>(x) - 12, static_cast<LONG>(y) - 12, static_cast<LONG>(x) + 12,
                    static_cast<LONG>(y) + 12};
    // Away from the marker, whose pixel is checked.
    if (dest.right > 280 && dest.left < 360 && dest.bottom > 130 && dest.top < 250) continue;
    shade->DrawSquareRotate(&dest, 0.0f, &source, 0xFF402010u,
                            static_cast<uint32_t>(frame * 500 + i * 3000), 12, 12, 0);
  }
  swarm->Rendering();
  tilted->Rendering();
  shade->Rendering();
}

uint32_t Channel(uint32_t c, int shift) { return (c >> shift) & 0xFF; }

void Check(Problems* problems) {
  // Opaque centres of the ball (white) times the colour.
  ExpectPixel(problems, "marker on top of the sorted swarm", static_cast<int32_t>(kScaleX),
              static_cast<int32_t>(kScaleY), kMarkerColour & 0xFFFFFF);
  ExpectPixel(problems, "centre of the tilted marker",
              (kTiltedMarker.left + kTiltedMarker.right) / 2,
              (kTiltedMarker.top + kTiltedMarker.bottom) / 2, kTiltedColour & 0xFFFFFF);
  // Sub: the background less the square's colour, each channel floored at 0.
  uint32_t shaded = 0;
  for (int shift : {0, 8, 16}) {
    const uint32_t a = Channel(kClear, shift), b = Channel(kShadeColour, shift);
    shaded |= (a > b ? a - b : 0) << shift;
  }
  ExpectPixel(problems, "inside the Sub square", (kShade.left + kShade.right) / 2,
              (kShade.top + kShade.bottom) / 2, shaded);
  ExpectPixel(problems, "bare background", kBareX, kBareY, kClear & 0xFFFFFF);
  ExpectPixel(problems, "background beside the Sub square", kShade.right + 2,
              (kShade.top + kShade.bottom) / 2, kClear & 0xFFFFFF);
}

void Teardown() {
  for (VornSprite** s : {&swarm, &tilted, &shade})
    if (*s) (*s)->Release(), *s = nullptr;
  if (ball) ball->Release();
  ball = nullptr;
}

}  // namespace

Demo SpritesDemo() { return Demo{"sprites", kClear, Setup, Frame, Check, Teardown}; }

}  // namespace vorndemo
