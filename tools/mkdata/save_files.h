// The player's own files: the configuration "config.dat", the progress "system.dat", the
// ranking "ranking.dat" and replay slot files. The game starts without any of them and uses
// its defaults, so a plain run of the generator writes none; on request ("--saves") it writes
// them too, through the game's own writers and records, with placeholder contents that differ
// from the built-in defaults (a windowed configuration, some progress, a filled ranking, two
// recorded replays).
#pragma once

#include <cstdint>
#include <string>

#include "game/data/config.h"
#include "game/data/replay_record.h"
#include "game/data/system_data.h"
#include "game/data/ranking.h"
#include "tools/mkdata/mkdata.h"

namespace mkdata {

// The replay slots that are written (one story game, one stage practice).
constexpr uint32_t kSavedReplaySlots[] = {0, 12};

ConfigRecord SavedConfig();
ProgressRecord SavedProgress();
RankingRecord SavedRanking();
// The replay of one of kSavedReplaySlots (record is large: the caller owns it). False for a
// slot that is not written.
bool SavedReplay(uint32_t slot, ReplayRecord* record);

// Writes every save file into folder (which must exist), creating its "replay" folder.
bool WriteSaveFiles(const std::string& folder, std::string* error);

// Checks the save files in folder: each one present must be readable by the game and hold
// usable values. With `required`, every file WriteSaveFiles writes must be present too.
void CheckSaveFiles(const std::string& folder, bool required, Problems* problems);

}  // namespace mkdata
