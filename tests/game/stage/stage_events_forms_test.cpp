// The boss forms of the demo "stg.dat" as the stages' fights use them: each, alone in
// slot 0, keeps going for 3,000 frames from the step it is spawned or reshaped into, and
// reaches the step its fight waits for.
#include <gtest/gtest.h>

#include <string>

#include "game/harness/showcase_survey.h"
#include "game/pools/pools.h"
#include "game/scripts/script_context.h"
#include "game/stage/enemy_passes.h"

namespace {

struct FormUse {
  int stage;
  int16_t templ;
  int8_t entry;   // the step it is spawned or reshaped into
  float x, y;     // where it comes in
  int8_t waited;  // the step its fight waits for, or -1
};

// clang-format off
constexpr FormUse kUses[] = {
    {1, 317, 0, 320, -100, 1}, {1, 302, 0, 320, 100, -1}, {1, 304, 0, 320, 100, -1},
    {1, 305, 0, 320, 100, -1}, {1, 303, 0, 320, 110, -1}, {1, 306, 0, 200, 130, -1},
    {1, 307, 0, 440, 130, -1}, {1, 306, 6, 220, 120, -1}, {1, 307, 6, 420, 120, -1},
    {1, 308, 0, 320, 100, 2},
    {2, 330, 0, 560, 300, 2},  {2, 331, 0, 320, 100, -1}, {2, 332, 0, 360, 120, -1},
    {2, 333, 0, 280, 120, -1}, {2, 388, 0, 320, 120, -1},
    {3, 445, 0, 560, 300, 2},  {3, 340, 0, 320, 100, -1}, {3, 335, 0, 320, 110, 11},
    {3, 335, 0, 320, 110, 12},
    {4, 477, 0, 560, 300, 2},  {4, 342, 0, 320, 100, -1}, {4, 346, 0, 320, 110, -1},
    {4, 413, 0, 320, 100, -1}, {4, 418, 0, 320, 120, -1},
    {5, 380, 0, 320, 100, -1}, {5, 381, 0, 320, 110, -1}, {5, 396, 0, 320, -100, 1},
    {5, 396, 4, 320, 110, -1}, {5, 399, 0, 320, 100, -1}, {5, 397, 0, 570, 200, -1},
    {5, 397, 2, 400, 130, -1}, {5, 398, 0, 70, 200, -1},  {5, 401, 0, 400, -50, -1},
    {5, 405, 0, 240, -50, -1}, {5, 419, 0, 330, -250, -1}, {5, 420, 0, 320, -350, -1},
    {5, 430, 0, 0, 150, -1},   {5, 431, 0, 640, 150, -1},
    {6, 450, 0, 620, 300, -1}, {6, 451, 0, 20, 300, -1},   {6, 456, 0, 320, 100, -1},
    {6, 426, 0, 320, -200, 1}, {6, 479, 0, 320, 100, -1},  {6, 471, 0, 320, 110, -1},
    {6, 350, 0, 320, 100, -1}, {6, 463, 0, 320, 100, -1},  {6, 460, 0, 320, 100, -1},
};
// clang-format on

TEST(BossForms, EachFormKeepsGoingAndReachesTheStepItsFightWaitsFor) {
  EnemyScriptDoor = [](int32_t, int16_t, int32_t) {};
  for (const FormUse& u : kUses) {
    SCOPED_TRACE("stage " + std::to_string(u.stage) + " template " + std::to_string(u.templ) +
                 " from step " + std::to_string(u.entry));
    ASSERT_TRUE(showcase::LoadDemoStage(u.stage));
    InitEnemyKinds();
    InitEffects();
    ASSERT_NE(EnemyTemplates[u.templ].used, 0) << "a record";
    StartEnemy(0, u.templ, u.x, u.y, 0.0f, 0.0f);
    Enemy& e = Enemies[0];
    EXPECT_GE(e.hp, kBossBodyHp) << "a boss body";
    // A reshape puts the form into its entry step with the motion it had.
    e.step = u.entry;
    e.speed = 2.0f;
    bool reached = u.waited < 0;
    int frame = 0;
    for (; frame < 3000 && e.active; ++frame) {
      MoveEnemies();
      reached |= e.step == u.waited;
      EXPECT_EQ(EnemyTemplateOf(e).deathScriptId[e.step], 0) << "no death script";
    }
    EXPECT_EQ(frame, 3000) << "it ended";
    EXPECT_TRUE(reached) << "never at step " << static_cast<int>(u.waited);
    // It stays over the field.
    EXPECT_GT(e.x, 120.0f);
    EXPECT_LT(e.x, 520.0f);
    EXPECT_GT(e.y, 0.0f);
    EXPECT_LT(e.y, 300.0f);
  }
  EnemyScriptDoor = RunEnemyScript;
  for (Enemy& e : Enemies) e = Enemy{};
}

}  // namespace
