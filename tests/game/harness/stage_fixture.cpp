/*
 * Brings up the engine and game without the real main loop, enters a stage and runs it frame by
 * frame. SetUp starts the platform, then the window, graphics, sound and game data; TearDown
 * releases them again. A test calls EnterStage or EnterPlayback, may call LoadStageSeeded for a
 * repeatable run, and then uses RunFrame or PlayStage. Most state lives in the game's globals, not
 * in the fixture, so it has to be reset between tests. Quads, Presented and PlayingSoundEffects
 * read back the outcome.
 */
#include "game/harness/stage_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/app.h"
#include "engine/core/app_state.h"
#include "engine/graphics/font.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/texture.h"
#include "game/core/fade.h"
#include "game/core/input.h"
#include "game/core/game_math.h"
#include "game/core/music.h"
#include "game/core/replay.h"
#include "game/core/run_state.h"
#include "game/core/sound_effects.h"
#include "game/core/startup_data.h"
#include "game/main.h"
#include "game/pools/pools.h"
#include "game/stage/dialogue.h"
#include "game/stage/stage_passes.h"
#include "game/stage/stage_pictures.h"
#include "game/stage/stage_start.h"
#include "game/stage/stage_state.h"
#include "game/stage/state_hash.h"
#include "game/harness/boss_bot.h"
#include "game/harness/engine_objects.h"
#include "platform/win32.h"
#include "support/build_folders.h"

// What a stage start leaves alone: the panels, the cut-in, the dialogue, the notices, the boss
// gauge and the pass table.
void StageFixture::ResetStageGlobals() {
  for (Notice& n : Notices) n = Notice{};
  for (CutInPart& p : CutInParts) p = CutInPart{};
  std::memset(CutInCells, 0, sizeof CutInCells);
  BossGauge = BossGaugeData{};
  PausePanel = PanelState{};
  ContinuePanel = PanelState{};
  StageResultPanel = StageResultPanelState{};
  CutIn = CutInStateData{};
  DialogueState = DialogueStateData{};
  StagePasses = kStagePasses;
  StageEndRequest = 0;
}

namespace {

// The array size N is deduced from the pool, so the whole pool is covered whatever its length.
// Live records are left untouched.
template <typename Record, size_t N>
void LeaveIn(Record (&pool)[N], unsigned char byte) {
  for (Record& r : pool) {
    if (r.active) continue;
    std::memset(static_cast<void*>(&r), byte, sizeof r);
    // The fill also overwrote `active`; with a byte such as 0xFF the free record would otherwise
    // count as live.
    r.active = 0;
  }
}

}  // namespace

void StageFixture::LeaveInFreeRecords(unsigned char byte) {
  LeaveIn(Enemies, byte);
  LeaveIn(EnemyBullets, byte);
  LeaveIn(PlayerShots, byte);
  LeaveIn(PlayerOptions, byte);
  LeaveIn(Items, byte);
  LeaveIn(ScorePopups, byte);
  LeaveIn(Notices, byte);
  LeaveIn(Effects, byte);
  LeaveIn(CutInParts, byte);
}

void StageFixture::SetUp() {
  // A fatal failure inside Start returns from Start alone; the macro is what stops SetUp here as
  // well.
  ASSERT_NO_FATAL_FAILURE(platform_.Start());
  // The program's folder, which the engine's loaders make current, is the demo data folder.
  platform::testing::SetProgramPath((BuildFolder() + "/bin/halvorinth").c_str());
  ASSERT_EQ(chdir((BuildFolder() + "/bin").c_str()), 0) << "the demo data folder";

  RunState = RunStateData{};
  ResetStageGlobals();
  ConfigureApplication();
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "stagefixture";
  RegisterClassA(&wc);
  window_ = CreateWindowExA(0, "stagefixture", "stagefixture", WS_POPUP | WS_VISIBLE, 0, 0, 640,
                            480, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window_, nullptr);
  // Initialize is given no window, so the handle is put into the engine's state before it runs.
  vorn_app::S().window = window_;
  ASSERT_EQ(VornGraphics::Initialize(), 1u);
  // The font module as the engine starts it with the device: its grey-level alpha table is
  // what text drawn into the dialogue's texture takes its coverage from.
  VornFont::Initialize();
  GameWindowHandle = window_;

  // The sound files are read from the game's folder, as GameMain sets it.
  std::snprintf(GameDirectory, sizeof(GameDirectory), "%s", (BuildFolder() + "/bin").c_str());
  InitSound();
  ResetSoundSlots();
  InitGameData();
  LoadSoundEffects();
  // Turned on last, so the record starts without anything drawn during set-up.
  platform::testing::RecordDraws(true);
}

void StageFixture::TearDown() {
  ReleaseStagePictures();
  ResetStageGlobals();
  ReleaseAllSounds();
  FadeMode = 0;
  // The fade pictures and whatever else a test left loaded (a screen's pictures and fonts) go
  // with the device, as at the engine's end; otherwise each test's pictures would stay in the
  // next one's video memory.
  ReleaseWithDevice();
  VornGraphics::ResetState();
  // GoogleTest calls TearDown even when SetUp stopped at a failed assertion, so the window may not
  // exist.
  if (window_) DestroyWindow(window_);
  platform_.End();
}

void StageFixture::EnterStage(int stage) {
  RunState.stage = static_cast<int8_t>(stage);
  RunState.stageChain = 0;
  RunState.gameMode = 0;
  RunState.difficulty = 0;
  RunState.lives = 5;
  RunState.options = 6;
  RunState.credits = 3;
  RunState.extendCount = 1;
  RunState.score = 0;
  for (uint8_t& part : RunState.formation) part = 0;
  // Entering is scheduled, not done directly, and the pump below is what carries it out. Without
  // that pump ScreenState would still hold the old screen on return, and the assertion in
  // LoadStageSeeded would fail.
  platform::testing::ScheduleAt(0, [] {
    ScreenState = kScreenGame;
    ScreenInitPending = 1;
  });
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

// EnterStage comes first because it writes the defaults that the replay's values then replace.
// `stage` counts from 1 and has to name a block of ReplayData. The stageChain value 2 also makes
// LoadStageSeeded leave the live replay block's seed alone.
void StageFixture::EnterPlayback(int stage) {
  EnterStage(stage);
  const ReplayStageBlock& b = ReplayData.stages[stage - 1];
  RunState.gameMode = ReplayData.gameMode;
  RunState.lives = b.lives;
  RunState.options = b.options;
  RunState.extendCount = b.extendCount;
  RunState.score = b.startScore;
  RunState.stageChain = 2;
  RunState.credits = 0;
  RunState.maxChain = 0;
}

void StageFixture::LoadStageSeeded(uint32_t seed) {
  ASSERT_EQ(ScreenState, kScreenGame);
  LoadStageResources();
  // The load has been done here, so the pending flag is dropped; left set, it would ask the first
  // frame for another load.
  ScreenInitPending = 0;
  // Seeding follows the load, so random draws made while loading do not shift the sequence the
  // stage starts with.
  SeedRandom(seed);
  if (RunState.stageChain != 2) LiveReplayBlock.seed = seed;
}

void StageFixture::RunFrame() {
  MSG m;
  // The queue is emptied before the driver runs, so input delivered by the pump can take effect in
  // the same frame.
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  RunScreenDriver(ScreenState);
}

// The bot acts before each frame, numbered from 0. A frame that leaves the stage is not traced, so
// the result may be shorter than `frames`, and entry i of hashes and draws belongs to the same
// frame.
StageFixture::StageTrace StageFixture::PlayStage(size_t frames, BossBot* bot) {
  StageTrace t;
  for (int f = 0; t.hashes.size() < frames && ScreenState == kScreenGame; ++f) {
    if (bot) bot->Drive(f);
    RunFrame();
    if (ScreenState != kScreenGame) break;
    t.hashes.push_back(StageStateHash());
    t.draws.push_back(GameRandom.draws);
  }
  return t;
}

void StageFixture::RunFrames(int frames) {
  for (int i = 0; i < frames; ++i) RunFrame();
}

void StageFixture::HoldKey(int vk, unsigned frames) {
  platform::testing::ScheduleKeyHold(1, vk, frames);
}

platform::testing::PresentedFrame StageFixture::Presented() const {
  return platform::testing::LastPresentedFrame();
}

bool StageFixture::SavePresented(const std::string& path) const {
  const platform::testing::PresentedFrame f = Presented();
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  std::fprintf(out, "P6\n%d %d\n255\n", f.width, f.height);
  bool ok = true;
  for (uint32_t p : f.pixels) {
    // PPM wants red, green, blue, while the pixel holds them from bit 16 downwards: 0x00FF8040 is
    // written as 255, 128, 64. The top byte is dropped.
    const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                                  static_cast<unsigned char>(p >> 8),
                                  static_cast<unsigned char>(p)};
    ok &= std::fwrite(rgb, 1, 3, out) == 3;
  }
  // Buffered data may first fail to reach the disk on closing, so that result counts too. fclose
  // stands first in the condition so that the file is closed even after a failed write.
  return std::fclose(out) == 0 && ok;
}

void StageFixture::WritePresented(const std::string& name) const {
  const char* folder = std::getenv("HALVORINTH_STAGE_PICTURES");
  if (folder) SavePresented(std::string(folder) + "/" + name + ".ppm");
}

// Pictures that are not loaded may be null here, as DecodeQuads skips null entries. A quad drawn
// with a texture outside this list is still returned, with a null texture and an empty source
// rectangle.
std::vector<RecordedQuad> StageFixture::Quads() const {
  const StagePictureSet& p = StagePictures;
  std::vector<VornTexture*> pictures = {
      p.enemy, p.bossFace[0], p.bossFace[1], p.cutIn,       p.player,      p.message,
      p.shot,  p.effect,      p.window,      p.heroFace[0], p.heroFace[1], p.item,
      p.misc,  p.formation,   p.speech,      p.result,      p.dialogueText};
  for (VornTexture* t : FadeTextures) pictures.push_back(t);
  return DecodeQuads(platform::testing::RecordedDraws(), pictures);
}

void StageFixture::ClearDraws() const { platform::testing::ClearRecordedDraws(); }

std::vector<int> StageFixture::PlayingSoundEffects() const {
  std::vector<int> ids;
  for (int id = 0; id < kSoundEffectTableSize; ++id) {
    // An id without a valid slot is passed over before its status is asked for.
    const int32_t slot = SoundEffectHandles[id];
    if (slot >= 0 && slot < kSoundSlotCount && (GetSoundStatus(slot) & DSBSTATUS_PLAYING) != 0)
      ids.push_back(id);
  }
  return ids;
}
