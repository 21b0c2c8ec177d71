// The score, the spare lives and, during boss fights, the boss's gauge bar.
#include <algorithm>

#include "game/core/game_math.h"
#include "game/pools/boss_gauge.h"
#include "game/pools/player.h"
#include "game/pools/stage_clocks.h"
#include "game/stage/draw_conventions.h"
#include "game/stage/hud_draw.h"
#include "game/stage/hud_shared.h"
#include "game/stage/stage_pictures.h"

namespace {

constexpr int32_t kScorePlaces = 8;
constexpr int32_t kScoreLeft = 440;  // centre of the leftmost place
constexpr int32_t kScorePlaceStep = 10;
constexpr int32_t kGaugeFillStep = 200;

bool InBossFight() {
  return StagePhase == kPhaseBoss || StagePhase == kPhaseMidBoss || StagePhase == kPhaseLastFight;
}

// Eight places, the leftmost first. The places the score has digits for show the shown score,
// which rolls up behind it; the others show 0.
void DrawScoreDigits(uint32_t colour) {
  const PlayerStateData& p = PlayerState;
  const int32_t n = CountDigits(static_cast<int32_t>(p.score));
  for (int32_t k = kScorePlaces; k >= 1; --k) {
    const int32_t x = kScoreLeft + kScorePlaceStep * (kScorePlaces - k);
    const int32_t d = k <= n ? GetDigit(static_cast<int32_t>(p.shownScore), k) : 0;
    DrawTurned(StagePictures.item, {x - 5, 0, x + 5, 20}, HudDigitSource(d), 0, colour,
               kVornBlendNormal);
  }
  DrawTurned(StagePictures.item, {395, 0, 435, 20}, SheetSource(kScoreLabel), 0, colour,
             kVornBlendNormal);
}

// The bar is as long as the shown hit points' share of the fight's full hit points, held to
// the frame (hit points below 0 or above the full count would run it out of the frame); with no
// full count there is no share to show.
void DrawBossBar(uint32_t colour) {
  const BossGaugeData& g = BossGauge;
  DrawUnturned(StagePictures.misc, {125, 16, 375, 36}, SheetSource(kGaugeFrame), colour,
               kVornBlendNormal);
  if (g.maxHp <= 0) return;
  const float share = static_cast<float>(g.shownHp) / static_cast<float>(g.maxHp);
  const int32_t w =
      std::clamp(CutToWhole(static_cast<float>(kGaugeBarWidth) * share), 0, kGaugeBarWidth);
  const SheetRect row = GaugeBarRow(g.bossId);
  DrawUnturned(StagePictures.misc, {130, 20, 130 + w, 30},
               {row.left, row.top, row.left + w, row.bottom}, colour, kVornBlendNormal);
}

// The bar fills toward the hit points at a fixed rate and drops to them at once.
void MoveShownHp() {
  BossGaugeData& g = BossGauge;
  if (g.shownHp < g.hp)
    g.shownHp =
        static_cast<int64_t>(g.hp) - g.shownHp > kGaugeFillStep ? g.shownHp + kGaugeFillStep : g.hp;
  else if (g.shownHp > g.hp)
    g.shownHp = g.hp;
}

// One icon for each life beyond the one being played, all bobbing together.
void DrawLives(uint32_t colour) {
  const float s = Swell(20.0f, WaveAngle);
  for (int32_t i = 0; i < PlayerState.lives - 1; ++i)
    DrawTurned(StagePictures.item, CentredRect(static_cast<float>(180 + 16 * i), 10.0f, s, s),
               SheetSource(kLifeIcon), 0, colour, kVornBlendNormal);
  DrawTurned(StagePictures.item, {130, 0, 170, 20}, SheetSource(kLivesLabel), 0, colour,
             kVornBlendNormal);
}

}  // namespace

void DrawScore() {
  const uint32_t colour = WhiteWithAlpha(HudAlpha());
  DrawScoreDigits(colour);
  if (InBossFight()) {
    DrawBossBar(colour);
    MoveShownHp();
  }
  DrawLives(colour);
}
