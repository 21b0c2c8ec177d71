// The dial at the top right: the chain-timer and bomb-gauge needles, the event marker, and the
// chain count rippling below it.
#include <cmath>

#include "engine/core/math.h"
#include "game/core/game_math.h"
#include "game/pools/player.h"
#include "game/pools/stage_clocks.h"
#include "game/stage/draw_conventions.h"
#include "game/stage/hud_draw.h"
#include "game/stage/hud_shared.h"
#include "game/stage/stage_pictures.h"

namespace {

constexpr RECT kDialPlace = {410, -20, 510, 80};
constexpr float kPi = 3.1415927f;

// A needle turned by theta radians about the dial's hub, its centre 25 pixels out.
void DrawNeedle(const SheetRect& source, float theta, uint32_t colour) {
  const float x = 460.0f + 25.0f * std::cos(theta);
  const float y = 30.0f + 25.0f * std::sin(theta);
  DrawTurned(StagePictures.misc, CentredRect(x, y, 50.0f, 20.0f), SheetSource(source),
             VornMath::RadianToAngle(theta), colour, kVornBlendNormal);
}

// The chain count, its most significant digit first, each digit 45 degrees behind its
// neighbour in the ripple.
void DrawChainCount(uint32_t alpha) {
  const int32_t chain = static_cast<int32_t>(PlayerState.chain);
  for (int32_t i = CountDigits(chain); i >= 1; --i)
    DrawWavingDigit(GetDigit(chain, i), 485 - 25 * i, 80, WaveAngle + 45 * i, alpha);
}

}  // namespace

void DrawGauges() {
  const PlayerStateData& p = PlayerState;
  const uint32_t colour = WhiteWithAlpha(HudAlpha());
  DrawTurned(StagePictures.misc, kDialPlace, SheetSource(kDialFace), 0, colour, kVornBlendNormal);
  // Half a turn for a full chain timer (180 frames) and for a full gauge (360).
  DrawNeedle(kChainNeedle, static_cast<float>(p.chainTimer) * 0.0055555557f * kPi, colour);
  DrawNeedle(kBombNeedle, static_cast<float>(p.gauge) * 0.0027777778f * kPi, colour);
  DrawTurned(StagePictures.misc, kDialPlace, SheetSource(kDialCover), 0, colour, kVornBlendNormal);
  if (EventCountdown > 0)
    DrawTurned(StagePictures.result, {410, 15, 510, 65}, SheetSource(kCountdownMarker), 0, colour,
               kVornBlendNormal);
  const uint32_t chainAlpha = ChainAlpha();
  DrawTurned(StagePictures.item, {440, 98, 490, 122}, SheetSource(kChainLabel), 0,
             WhiteWithAlpha(chainAlpha), kVornBlendNormal);
  DrawChainCount(chainAlpha);
}
