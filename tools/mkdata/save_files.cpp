/*
 * Writes a fixed set of save files and checks the ones found in a folder. WriteSaveFiles takes
 * each record from its Saved... builder, writes it and stops at the first failure. CheckSaveFiles
 * works the other way: it reads every file back, appends what it finds to the caller's problem
 * list and carries on. The ranking goes through VornSystem's own save format, the other records
 * through the scrambled-file functions, so each reader must stay paired with its writer. The
 * values built here are chosen to pass the range checks.
 */
#include "tools/mkdata/save_files.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/core/system.h"
#include "game/data/scrambled_file.h"
#include "platform/win32.h"
#include "tools/mkdata/sample_replays.h"

namespace mkdata {
namespace {

constexpr const char* kConfigFile = "config.dat";
constexpr const char* kProgressFile = "system.dat";
constexpr const char* kRankingFile = "ranking.dat";

// Formation parts 0-29 exist; stage play's formation table has rows 0-23 only.
constexpr uint32_t kFormationParts = 30;
// Saved formations are held to this limit, ranking entries to the wider kFormationParts.
constexpr uint32_t kPlayableParts = 24;
constexpr uint32_t kNameCells = 40;
constexpr uint8_t kBlank = kReplayBlankNameCell;
// A configured pad button above this names no button of the joystick.
constexpr uint32_t kPadButtons = 16;
// 65536 - 20 x dead zone must stay positive for the stick to have a centre.
constexpr uint32_t kLargestDeadZone = 3276;

// A file that exists but cannot be opened for reading counts as absent.
bool FileExists(const std::string& path) {
  std::FILE* f = PlatformFopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

// Gives -1 when the file cannot be opened, which matches no record size.
int64_t FileLength(const std::string& path) {
  std::FILE* f = PlatformFopen(path.c_str(), "rb");
  if (f == nullptr) return -1;
  const int64_t length = PlatformFileLength(f);
  std::fclose(f);
  return length;
}

// VornSystem::LoadData makes the program's folder current before it reads: the path is made
// absolute first and the current folder is put back afterwards.
bool LoadZsd(const std::string& path, void* destination, uint32_t size) {
  // The first call returns the size with the terminating zero, the second the length without it:
  // for a 7-character folder, 8 and then 7. If the two disagree, the path is used as given and no
  // folder is put back.
  const DWORD needed = GetCurrentDirectoryA(0, nullptr);
  std::string current(needed, '\0');
  const bool haveCurrent = needed > 0 && GetCurrentDirectoryA(needed, current.data()) == needed - 1;
  if (haveCurrent) current.resize(needed - 1);
  std::string full = path;
  if (haveCurrent && !path.empty() && path[0] != '\\' && path[0] != '/')
    full = JoinPath(current, path);
  const bool ok = VornSystem::LoadData(full.c_str(), destination, size, nullptr) != 0;
  if (haveCurrent) SetCurrentDirectoryA(current.c_str());
  return ok;
}

bool NameOk(const uint8_t name[6]) {
  for (int c = 0; c < 6; ++c)
    if (name[c] >= kNameCells) return false;
  return true;
}

bool FormationOk(const uint8_t formation[3], uint32_t parts) {
  for (int k = 0; k < 3; ++k)
    if (formation[k] >= parts) return false;
  return true;
}

void CheckConfig(const std::string& folder, Problems* problems) {
  const std::string path = JoinPath(folder, kConfigFile);
  const std::string what = std::string(kConfigFile) + ": ";
  // Read in the form its size names, as the game does.
  const bool old = FileLength(path) == 4 + kOldConfigSize;
  // Starts at zero so that fields the older form does not carry have a defined value.
  ConfigRecord config{};
  if (old) {
    uint8_t record[kOldConfigSize];
    if (!ReadScrambledFile(path.c_str(), record, kOldConfigSize)) {
      problems->push_back(what + "not a configuration record of the older form");
      return;
    }
    // The older record lacks a stretch in the middle: its first 5 bytes keep their place and those
    // from 8 on move to 16. Bytes 5 to 15 of config stay zero. The newer record must be at least 8
    // bytes longer than the older, or the second copy would overrun it.
    std::memcpy(&config, record, 5);
    std::memcpy(reinterpret_cast<uint8_t*>(&config) + 16, record + 8, kOldConfigSize - 8);
  } else if (!ReadScrambledFile(path.c_str(), &config, kConfigSize)) {
    problems->push_back(what + "not a " + std::to_string(kConfigSize) +
                        "-byte configuration record");
    return;
  }
  // The largest value allowed, 3276, leaves 65536 - 65520 = 16; 3277 would give -4. Only the newer
  // form is tested.
  if (!old &&
      (config.stickDeadZoneX > kLargestDeadZone || config.stickDeadZoneY > kLargestDeadZone))
    problems->push_back(what + "a stick dead zone leaves the stick no centre");
  const uint32_t buttons[] = {config.layoutAShot,  config.layoutABomb,  config.layoutAFormation,
                              config.layoutASlow,  config.layoutBShot,  config.layoutBBomb,
                              config.layoutBPart1, config.layoutBPart2, config.layoutBPart3,
                              config.layoutBSlow,  config.menuDecide,   config.menuCancel};
  // Buttons 0 to 15 pass. The first bad one ends the loop, so a file gets one such message at
  // most.
  for (uint32_t button : buttons) {
    if (button >= kPadButtons) {
      problems->push_back(what + "pad button " + std::to_string(button) + " names no button");
      break;
    }
  }
}

// An unreadable file ends the check at once, since the zeroed record would say nothing about it.
// After that the tests are independent, and one file can yield several problems.
void CheckProgress(const std::string& folder, Problems* problems) {
  const std::string path = JoinPath(folder, kProgressFile);
  const std::string what = std::string(kProgressFile) + ": ";
  ProgressRecord progress{};
  if (!ReadScrambledFile(path.c_str(), &progress, kProgressSize)) {
    problems->push_back(what + "not a " + std::to_string(kProgressSize) + "-byte progress record");
    return;
  }
  if (progress.controlType > 1) problems->push_back(what + "unknown control type");
  for (const auto& formation : progress.savedFormations) {
    if (!FormationOk(formation, kPlayableParts)) {
      problems->push_back(what + "a saved formation holds an unknown part");
      break;
    }
  }
  for (uint8_t owned : progress.ownedParts) {
    if (owned > 1) {
      problems->push_back(what + "a part is neither owned nor not owned");
      break;
    }
  }
  if (progress.points > 99999) problems->push_back(what + "more than 99,999 points");
  if (progress.highestClearedStage > 6) problems->push_back(what + "cleared stage out of range");
}

void CheckRanking(const std::string& folder, Problems* problems) {
  const std::string what = std::string(kRankingFile) + ": ";
  RankingRecord ranking{};
  if (!LoadZsd(JoinPath(folder, kRankingFile), &ranking, kRankingSize)) {
    problems->push_back(what + "not a ZSD file of " + std::to_string(kRankingSize) + " bytes");
    return;
  }
  for (int table = 0; table < kRankingTables; ++table) {
    const std::string where = what + "table " + std::to_string(table) + ": ";
    for (int slot = 0; slot < kRankingSlots; ++slot) {
      const int e = table * kRankingSlots + slot;
      if (!NameOk(ranking.name[e]))
        problems->push_back(where + "entry " + std::to_string(slot) + ": name cell out of range");
      if (!FormationOk(ranking.formation[e], kFormationParts))
        problems->push_back(where + "entry " + std::to_string(slot) + ": unknown formation part");
      // Equal scores are in order; only a rise is reported. The comparison is signed, so a stored
      // 0xFFFFFFFF counts as -1 and ranks below 0. Slot 0 is skipped because the entry before it
      // belongs to another table or does not exist.
      if (slot > 0 &&
          static_cast<int32_t>(ranking.score[e]) > static_cast<int32_t>(ranking.score[e - 1]))
        problems->push_back(where + "entry " + std::to_string(slot) + ": out of order");
    }
  }
}

// The record is the caller's buffer, reused from slot to slot. Returning after a failed read keeps
// the previous slot's contents from being checked under this name.
void CheckReplay(const std::string& folder, uint32_t slot, ReplayRecord* record,
                 Problems* problems) {
  const std::string name = ReplaySlotFileName(slot).text;
  const std::string what = name + ": ";
  if (!ReadScrambledFile(JoinPath(folder, name).c_str(), record, sizeof(ReplayRecord))) {
    problems->push_back(what + "not a replay record of " + std::to_string(sizeof(ReplayRecord)) +
                        " bytes");
    return;
  }
  // The game lists a replay whose header it refuses as an empty slot.
  if (const char* fault = ReplayHeaderFault(*record)) problems->push_back(what + fault);
  bool any = false;
  for (uint32_t n = 0; n < 6; ++n) {
    const ReplayStageBlock& block = record->stages[n];
    const std::string stage = what + "stage " + std::to_string(n + 1) + ": ";
    if (block.complete > 1) problems->push_back(stage + "unknown complete flag");
    // Only a block marked complete has its contents judged and counts as playable; a flag above 1
    // is reported but does neither.
    if (block.complete == 1) {
      any = true;
      if (const char* fault = ReplayStageFault(block)) problems->push_back(stage + fault);
      if (block.endScore < block.startScore) problems->push_back(stage + "score goes down");
    }
    // Runs for unfinished stages too. Bits 0 to 19 may be set: 0x000FFFFF passes, 0x00100000 does
    // not. One message per stage is enough, hence the break.
    for (uint32_t word : block.input) {
      if ((word >> 20) != 0) {
        problems->push_back(stage + "an input word uses bits above 19");
        break;
      }
    }
  }
  if (!any) problems->push_back(what + "no stage can be played back");
}

}  // namespace

// Buttons are distinct within each layout, though the layouts and the menu share numbers. Dead
// zones must stay within kLargestDeadZone and buttons below kPadButtons to pass CheckConfig.
ConfigRecord SavedConfig() {
  ConfigRecord config{};
  config.screenModeToggle = 0;  // stay in a window
  config.use32Bit = 1;
  config.soundOff = 0;
  config.altBackgrounds = 0;
  config.playerNotHittable = 0;
  config.stickDeadZoneY = 400;
  config.stickDeadZoneX = 600;
  config.layoutAShot = 0;
  config.layoutABomb = 1;
  config.layoutAFormation = 3;
  config.layoutASlow = 7;
  config.layoutBShot = 0;
  config.layoutBBomb = 6;
  config.layoutBPart1 = 1;
  config.layoutBPart2 = 2;
  config.layoutBPart3 = 3;
  config.layoutBSlow = 7;
  config.menuDecide = 0;
  config.menuCancel = 1;
  return config;
}

ProgressRecord SavedProgress() {
  ProgressRecord progress{};
  const uint8_t formations[3][3] = {{0, 1, 3}, {5, 8, 2}, {1, 4, 10}};
  std::memcpy(progress.savedFormations, formations, sizeof formations);
  progress.controlType = 0;
  // Exactly the parts used by the three formations above; change both lists together.
  for (int part : {0, 1, 2, 3, 4, 5, 8, 10}) progress.ownedParts[part] = 1;
  progress.points = 12345;
  progress.highestClearedStage = 2;
  return progress;
}

RankingRecord SavedRanking() {
  RankingRecord ranking{};
  for (int table = 0; table < kRankingTables; ++table) {
    for (int slot = 0; slot < kRankingSlots; ++slot) {
      // Entries of all tables lie in one flat array. In the names below, entry 0 gets cells 10,
      // 13, 16, 19 and two blanks; as 7 and 36 share no factor, first cells repeat only after 36
      // entries.
      const int e = table * kRankingSlots + slot;
      // Names of a few cells each, closed by blanks; every entry its own.
      for (int c = 0; c < 6; ++c)
        ranking.name[e][c] = c < 4 ? static_cast<uint8_t>((7 * e + 3 * c + 10) % 36) : kBlank;
      // Falls by 48000 per slot, as CheckRanking's order test needs: table 0 starts at 481500,
      // then 433500.
      ranking.score[e] = static_cast<uint32_t>((10 - slot) * 48000 + (table + 1) * 1500);
      ranking.maxChain[e] = static_cast<uint32_t>(150 - 12 * slot + table);
      // The three parts come from separate ranges, 0-5, 8-11 and 12-21, so an entry never repeats
      // a part, and all stay below both part limits.
      ranking.formation[e][0] = static_cast<uint8_t>((slot + table) % 6);
      ranking.formation[e][1] = static_cast<uint8_t>(8 + slot % 4);
      ranking.formation[e][2] = static_cast<uint8_t>(12 + (slot + 2 * table) % 10);
    }
  }
  return ranking;
}

// Clears the record before looking for the slot, so a slot without a header returns false and
// leaves it all zero. If several headers name the slot, the last one wins.
bool SavedReplay(uint32_t slot, ReplayRecord* record) {
  std::memset(record, 0, sizeof(*record));
  const SampleReplayHeader* header = nullptr;
  for (size_t i = 0; i < kSampleReplayHeaderCount; ++i)
    if (kSampleReplayHeaders[i].slot == slot) header = &kSampleReplayHeaders[i];
  if (header == nullptr) return false;
  record->difficulty = header->difficulty;
  record->controlType = header->controlType;
  std::memcpy(record->formation, header->formation, 3);
  std::memcpy(record->name, header->name, 6);
  record->gameMode = header->gameMode;
  record->score = header->score;
  record->maxChain = header->maxChain;
  // Runs of all stages lie end to end, so the position must advance even for stages of other
  // slots. With run counts 5, 3 and 4, the third stage starts at run 8.
  size_t run = 0;
  for (size_t i = 0; i < kSampleReplayStageCount; ++i) {
    const SampleReplayStage& s = kSampleReplayStages[i];
    const size_t first = run;
    run += s.runs;
    // Must follow the advance of run, or later stages would read the wrong input. It also keeps
    // the stage index within 0 to 5 and the reads inside the run table.
    if (s.slot != slot || s.stage < 1 || s.stage > 6 || run > kSampleReplayRunCount) continue;
    ReplayStageBlock& block = record->stages[s.stage - 1];
    block.complete = s.complete;
    block.hitDetection = s.hitDetection;
    block.continuesUsed = s.continuesUsed;
    block.seed = s.seed;
    block.startScore = s.startScore;
    block.endScore = s.endScore;
    block.maxChain = s.maxChain;
    block.lives = s.lives;
    block.options = s.options;
    block.extendCount = s.extendCount;
    // Expands the runs to one word per frame: word 5 for 3 frames becomes 5, 5, 5. Frames beyond
    // kReplayInputWords are dropped, and unused words keep the zero from the memset.
    uint32_t frame = 0;
    for (size_t r = first; r < run; ++r)
      for (uint32_t n = 0; n < kSampleReplayRuns[r].frames && frame < kReplayInputWords; ++n)
        block.input[frame++] = kSampleReplayRuns[r].word;
  }
  return true;
}

// Files written before a failure stay in place. The error text is set only when the result is
// false.
bool WriteSaveFiles(const std::string& folder, std::string* error) {
  auto failed = [&](const std::string& name) {
    *error = "cannot write " + JoinPath(folder, name);
    return false;
  };
  const ConfigRecord config = SavedConfig();
  if (!WriteScrambledFile(JoinPath(folder, kConfigFile).c_str(), &config, kConfigSize))
    return failed(kConfigFile);
  const ProgressRecord progress = SavedProgress();
  if (!WriteScrambledFile(JoinPath(folder, kProgressFile).c_str(), &progress, kProgressSize))
    return failed(kProgressFile);
  const RankingRecord ranking = SavedRanking();
  if (!VornSystem::SaveData(JoinPath(folder, kRankingFile).c_str(), &ranking, kRankingSize,
                            nullptr))
    return failed(kRankingFile);

  const std::string replays = JoinPath(folder, "replay");
  // A folder left by an earlier run is accepted, so the files can be written again.
  if (!CreateDirectoryA(replays.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    *error = "cannot create the folder " + replays;
    return false;
  }
  // One heap record serves all slots; SavedReplay clears it each time, so no input carries over.
  auto record = std::make_unique<ReplayRecord>();
  for (uint32_t slot : kSavedReplaySlots) {
    SavedReplay(slot, record.get());
    const std::string name = ReplaySlotFileName(slot).text;
    if (!WriteScrambledFile(JoinPath(folder, name).c_str(), record.get(), sizeof(ReplayRecord)))
      return failed(name);
  }
  return true;
}

// Without required, absent files are passed over and only those present are checked. With it, the
// three fixed files and the replays in kSavedReplaySlots must exist; other replay slots may still
// be empty.
void CheckSaveFiles(const std::string& folder, bool required, Problems* problems) {
  struct File {
    const char* name;
    void (*check)(const std::string& folder, Problems* problems);
  };
  const File files[] = {
      {kConfigFile, CheckConfig}, {kProgressFile, CheckProgress}, {kRankingFile, CheckRanking}};
  for (const File& file : files) {
    if (FileExists(JoinPath(folder, file.name)))
      file.check(folder, problems);
    else if (required)
      problems->push_back(std::string(file.name) + ": missing");
  }

  // Allocated at the first replay found, then shared by the rest.
  std::unique_ptr<ReplayRecord> record;
  for (uint32_t slot = 0; slot < kReplaySlots; ++slot) {
    const std::string name = ReplaySlotFileName(slot).text;
    if (FileExists(JoinPath(folder, name))) {
      if (!record) record = std::make_unique<ReplayRecord>();
      CheckReplay(folder, slot, record.get(), problems);
      continue;
    }
    if (!required) continue;
    for (uint32_t saved : kSavedReplaySlots)
      if (saved == slot) problems->push_back(name + ": missing");
  }
}

}  // namespace mkdata
