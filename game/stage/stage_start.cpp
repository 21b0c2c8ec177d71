/*
 * Puts the stage named by RunState.stage into its opening state: pictures, music, pools, clocks,
 * panels, enemy templates and the opening fade. It then notes the run's starting values in the
 * live replay block and seeds the generator, from the recorded seed in playback and from the clock
 * otherwise.
 */
#include "game/stage/stage_start.h"

#include "game/core/fade.h"
#include "game/core/game_math.h"
#include "game/core/input.h"
#include "game/core/music.h"
#include "game/core/replay.h"
#include "game/core/run_state.h"
#include "game/data/enemy_template.h"
#include "game/pools/pools.h"
#include "game/stage/dialogue.h"
#include "game/stage/stage_pictures.h"
#include "game/stage/stage_state.h"

namespace {

struct StageSettings {
  uint32_t track;
  int16_t scrollSpeed;
  uint8_t ambient;
};
constexpr StageSettings kStageSettings[6] = {
    {2, 2, 1}, {2, 2, 1}, {4, 2, 1}, {4, 5, 0}, {6, 2, 1}, {13, 2, 0},
};

}  // namespace

void LoadStageResources() {
  const int stage = RunState.stage;
  const bool known = stage >= 1 && stage <= 6;
  CreateStagePictures(stage, RunState.altBackgrounds != 0);
  // A stage number outside 1-6 has no row of settings, so music, ambient effects and scroll speed
  // stay as they were.
  if (known) {
    const StageSettings& s = kStageSettings[stage - 1];
    RequestBgm(s.track);
    AmbientEffects = s.ambient;
    ScrollSpeed = s.scrollSpeed;
  }

  InitPlayerShots();
  ResetStageState();
  ClearItems();
  InitEffects();
  InitNoticeKinds();
  // Notices still flying at the end of the stage before would go on into this one, where a
  // played-back stage, entered from the replay list, has none.
  for (Notice& n : Notices) n.active = 0;
  ClearScorePopups();

  ScrollY = 0;
  StagePhase = kPhaseStart;
  // Active from the first frame with its timer at 0, so TickStageBanner counts the whole wait.
  StageBanner = StageBannerState{1, static_cast<uint8_t>(stage), 0};
  DialogueState.line = 0;
  DialogueState.rendered = 0;
  DialogueState.active = 0;
  StageResultPanel.shown = 0;
  StageFrame = 0;
  TimelineWait = 0;
  TimelineIndex = 0;
  TimelineLiveCount = 0;
  StageEndRequest = 0;
  ShakeTimer = 0;
  WaveAngle = 0;
  StageMissCount = 0;
  RunState.endingChoice = 0;

  InitEnemyKinds();
  InitEnemyBullets();
  LoadStageTemplates(stage - 1);

  StartFade(3, 0.02f, 120.0f, 0.0f, 400.0f, 480.0f);

  for (uint8_t& g : CutInGuards) g = 0;

  // TallyStage copies this block whole into the record, so it has to hold the run's values from
  // before play changes them.
  LiveReplayBlock.lives = RunState.lives;
  LiveReplayBlock.options = RunState.options;
  LiveReplayBlock.extendCount = RunState.extendCount;
  LiveReplayBlock.startScore = RunState.score;
  BeginReplayStage();
  ReplayFrame = 0;
  ReplayPanelCloses = 0;
  // Clears presses left from the screen before, which the stage could otherwise take as its own.
  for (uint32_t& word : ButtonState) word = 0;

  if (RunState.stageChain == 2) {
    // A stage outside 1-6 has no block to play back; the generator is seeded from the clock.
    if (known) {
      // Seeding follows the pool and template resets, so play starts from the seed itself whatever
      // those calls did to the generator.
      SeedRandom(ReplayData.stages[stage - 1].seed);
    } else {
      SeedRandomFromTime();
    }
  } else {
    // The seed taken from the clock is kept so that playback can repeat the same random numbers.
    LiveReplayBlock.seed = SeedRandomFromTime();
  }

  EventCountdown = 0;
}
