#include "game/core/fade.h"
#include "game/stage/draw_conventions.h"
#include "game/stage/field_draw.h"
#include "game/stage/stage_pictures.h"
#include "game/stage/stage_state.h"

void DrawFieldOverlay() {
  DrawUnturned(FadeTextures[kFadeBlack], RECT{120, 0, 520, 480}, CellRect(0, 0, 64, 64),
               WhiteWithAlpha(128), kVornBlendNormal);
}

// The banner's row of "msg" is given right edge first (left 256, right 0), and the two sliding
// copies' destinations likewise; the picture is drawn as those edges say.
void DrawStageBanner() {
  const int32_t k = StageBanner.kind;
  const int32_t t = StageBanner.timer;
  if (k >= 10 || t >= 150) return;
  const RECT source{256, 50 * k, 0, 50 * k + 50};
  VornTexture* msg = StagePictures.message;
  if (t < 50) {
    DrawUnturned(msg, RECT{398 + t, 215, 142 + t, 265}, source, WhiteWithAlpha(128),
                 kVornBlendNormal);
    DrawUnturned(msg, RECT{498 - t, 215, 242 - t, 265}, source, WhiteWithAlpha(128),
                 kVornBlendNormal);
    return;
  }
  float u = 0.0f;
  uint32_t alpha = 255;
  if (t < 100) {
    u = static_cast<float>(t - 50) * 0.02f;
  } else {
    u = 1.0f - static_cast<float>(t - 100) * 0.02f;
    alpha = static_cast<uint32_t>(CutToWhole(u * 255.0f));
  }
  DrawUnturned(msg, CentredRect(320.0f, 240.0f, 256.0f + 256.0f * u, 50.0f + 50.0f * u), source,
               WhiteWithAlpha(alpha), kVornBlendNormal);
}
