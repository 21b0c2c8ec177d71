/*
 * Builds a stage pass table in which each entry appends its own name to one shared log, so that a
 * test can run the stage frame and read back the order of calls. The compiler makes one recorder
 * function per name, and their addresses are copied over the table in the order of the names. The
 * log lives as long as the program and keeps growing until a caller empties it.
 */
#include "pass_recorder.h"

#include <cstring>
#include <utility>

namespace {

// A recorder knows its pass only by position, so these names must follow the order of the members
// in StagePassTable.
const char* const kNames[] = {
    "TickStageBanner",     "MoveEnemies",       "RunEnemyScripts",    "RunStageTimeline",
    "UpdatePlayerPass",    "UpdatePlayerShots", "UpdateEnemyBullets", "UpdateOptions",
    "UpdateEffects",       "UpdateItems",       "UpdateScorePopups",  "RequestStageEnd",
    "CollideEnemies",      "UpdateStageResult", "UpdateDialogue",     "UpdateNotices",
    "UpdateContinuePanel", "UpdateCutIn",       "RunStageEventsA",    "RunStageEventsB",
    "DrawEffectsBelow",    "DrawScorePopups",   "DrawEnemiesPass3",   "DrawNotices",
    "DrawItems",           "DrawEnemies",       "DrawPlayer",         "DrawNoticesTop",
    "DrawEffects",         "DrawPlayerShots",   "DrawEnemyBullets",   "DrawEnemiesPass2",
    "DrawGauges",          "DrawScore",         "DrawCutIn",          "DrawDialogueWindow",
    "DrawStageResult",     "DrawPausePanel",    "DrawContinuePanel",  "DrawFade",
};
constexpr int kPassCount = sizeof(kNames) / sizeof(kNames[0]);
// Catches a pass added or removed on one side only. Two names in swapped places still compile, but
// would be logged for each other.
static_assert(sizeof(StagePassTable) == kPassCount * sizeof(StagePass), "one name per pass");

template <int N>
void Record() {
  PassLog().push_back(kNames[N]);
}

template <int... N>
StagePassTable Build(std::integer_sequence<int, N...>) {
  StagePass passes[] = {Record<N>...};
  StagePassTable table;
  static_assert(sizeof(passes) == sizeof(table));
  // The table has named members and cannot be indexed, so the function pointers are copied in as
  // one block. This needs a table made of nothing but StagePass pointers, which the size checks
  // guard.
  std::memcpy(&table, passes, sizeof(table));
  return table;
}

}  // namespace

// Returns the log itself, not a copy, so callers can clear it through the reference.
std::vector<std::string>& PassLog() {
  static std::vector<std::string> log;
  return log;
}

StagePassTable RecordingPasses() { return Build(std::make_integer_sequence<int, kPassCount>()); }
