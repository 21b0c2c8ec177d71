#include "game/data/replay_record.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/data/buttons.h"
#include "game/data/scrambled_file.h"
#include "platform/win32.h"

ReplayRecord ReplayData;
ReplaySummary ReplaySummaries[kReplaySlots];

namespace {

// The ButtonState word held by each two-bit field, lowest field first.
constexpr uint32_t kFieldWord[10] = {kButtonUp,   kButtonDown,      kButtonLeft,  kButtonRight,
                                     kButtonShot, kButtonFormation, kButtonPart2, kButtonPart3,
                                     kButtonBomb, kButtonSlow};

// The slot scan and the playback read read into a record of their own: the one in play stays
// as it is until a file has passed.
ReplayRecord g_scanned;

// A slot file: the length word and the scrambled record; bytes after them are not read.
constexpr size_t kReplayFileBytes = 4 + sizeof(ReplayRecord);
uint8_t g_fileBytes[kReplayFileBytes];

// The reason of the last refusal that needed a number in it.
char g_reason[96];

constexpr uint8_t kLastDifficulty = 3;
constexpr uint8_t kLastGameMode = 1;
constexpr uint8_t kLastControlType = 1;
constexpr uint8_t kLastPlayablePart = 23;
constexpr uint8_t kLastNameCell = 39;
constexpr uint8_t kMostStartLives = 10;
constexpr uint8_t kMostStartOptions = 10;

}  // namespace

uint32_t PackInputWord(const uint32_t buttons[10]) {
  uint32_t word = 0;
  for (uint32_t f = 0; f < 10; ++f) word |= (buttons[kFieldWord[f]] & 3u) << (2 * f);
  return word;
}

void UnpackInputWord(uint32_t word, uint32_t buttons[10]) {
  for (uint32_t f = 0; f < 10; ++f) buttons[kFieldWord[f]] = (word >> (2 * f)) & 3u;
}

ReplaySlotName ReplaySlotFileName(uint32_t slot) {
  ReplaySlotName name;
  std::snprintf(name.text, sizeof(name.text),
                slot < 10 ? "replay\\kvrpy_0%d.rpy" : "replay\\kvrpy_%d.rpy",
                static_cast<int>(slot));
  return name;
}

const char* ReplayHeaderFault(const ReplayRecord& record) {
  if (record.difficulty > kLastDifficulty) return "difficulty above 3";
  if (record.gameMode > kLastGameMode) return "game mode above 1";
  if (record.controlType > kLastControlType) return "control type above 1";
  for (uint8_t part : record.formation)
    if (part > kLastPlayablePart) return "formation part above 23";
  for (uint8_t cell : record.name)
    if (cell > kLastNameCell) return "name cell above 39";
  return nullptr;
}

const char* ReplayStageFault(const ReplayStageBlock& block) {
  if (block.complete != 1) return "stage not recorded to its end";
  if (block.lives > kMostStartLives) return "lives above 10";
  if (block.options > kMostStartOptions) return "options above 10";
  return nullptr;
}

namespace {

// ReplayFileFault, unscrambling all of a usable record (`whole`) or only what the slot list
// shows and the playback judges: the header and the start values of each stage block.
const char* FileFault(const uint8_t* bytes, size_t size, ReplayRecord* record, bool whole) {
  constexpr uint32_t kLength = sizeof(ReplayRecord);
  if (size < 4) return "it ends inside its length word";
  const uint32_t word = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                        static_cast<uint32_t>(bytes[2]) << 16 |
                        static_cast<uint32_t>(bytes[3]) << 24;
  if (word != kLength) {
    std::snprintf(g_reason, sizeof g_reason, "its length word is %u, not %u", word, kLength);
    return g_reason;
  }
  if (size < 4 + static_cast<size_t>(kLength)) {
    std::snprintf(g_reason, sizeof g_reason, "it ends before its %u-byte record does", kLength);
    return g_reason;
  }
  const uint8_t* stored = bytes + 4;
  uint8_t* plain = reinterpret_cast<uint8_t*>(record);
  if (whole) {
    UnscrambleRecord(stored, plain, kLength);
    return ReplayHeaderFault(*record);
  }
  constexpr uint32_t kHeader = offsetof(ReplayRecord, stages);
  UnscrambleRecordPart(stored, plain, kLength, 0, kHeader);
  for (uint32_t n = 0; n < 6; ++n) {
    const uint32_t first = kHeader + n * sizeof(ReplayStageBlock);
    UnscrambleRecordPart(stored + first, plain + first, kLength, first,
                         offsetof(ReplayStageBlock, input));
  }
  return ReplayHeaderFault(*record);
}

}  // namespace

const char* ReplayFileFault(const uint8_t* bytes, size_t size, ReplayRecord* record) {
  return FileFault(bytes, size, record, true);
}

namespace {

// How much of a slot's file a reader takes: what the slot list shows (only the bytes judged are
// read, and only the header and the stage start values unscrambled), all of its bytes with only
// those unscrambled (the playback's first look), or the whole record.
enum class Take : uint8_t { kSummary, kJudged, kWhole };

// Reads into g_fileBytes the bytes FileFault judges without `whole` (the length word, the header
// and each stage block's start values, where they lie in the file) and gives the size that a
// read of the whole file would have got: the file's length says whether the rest is there.
size_t ReadJudgedBytes(FILE* f) {
  constexpr size_t kFirst = 4 + offsetof(ReplayRecord, stages);
  constexpr size_t kHead = offsetof(ReplayStageBlock, input);
  const int64_t length = PlatformFileLength(f);
  const size_t got = std::fread(g_fileBytes, 1, kFirst + kHead, f);
  if (got < kFirst + kHead) return got;
  if (length < static_cast<int64_t>(kReplayFileBytes)) return static_cast<size_t>(length);
  for (size_t n = 1; n < 6; ++n) {
    const size_t at = kFirst + n * sizeof(ReplayStageBlock);
    if (std::fseek(f, static_cast<long>(at), SEEK_SET) != 0 ||
        std::fread(g_fileBytes + at, 1, kHead, f) != kHead)
      return at;
  }
  return kReplayFileBytes;
}

// Reads the slot's file (into g_fileBytes, as `take` says) and judges it: null when usable (in
// `record`, as much as `take` unscrambles) or missing (`*missing`).
const char* SlotFault(const char* path, ReplayRecord* record, Take take, bool* missing) {
  *missing = false;
  FILE* f = PlatformFopen(path, "rb");
  if (!f) {
    if (errno == ENOENT) {
      *missing = true;
      return nullptr;
    }
    std::snprintf(g_reason, sizeof g_reason, "it cannot be read: %s", std::strerror(errno));
    return g_reason;
  }
  const size_t size =
      take == Take::kSummary ? ReadJudgedBytes(f) : std::fread(g_fileBytes, 1, kReplayFileBytes, f);
  std::fclose(f);
  return FileFault(g_fileBytes, size, record, take == Take::kWhole);
}

// Keeps a damaged slot file aside as "<path>.bad" and removes it; true when it is kept.
bool KeepAside(const char* path, const char* fault) {
  const std::string copy = std::string(path) + ".bad";
  const bool kept = CopyFileA(path, copy.c_str(), FALSE) != 0;
  if (kept) {
    DeleteFileA(path);
    std::fprintf(stderr, "data: %s is damaged (%s); kept it as %s; the slot lists as empty\n", path,
                 fault, copy.c_str());
  } else {
    std::fprintf(stderr,
                 "data: %s is damaged (%s); could not keep a copy as %s; the slot lists as "
                 "empty\n",
                 path, fault, copy.c_str());
  }
  std::fflush(stderr);
  return kept;
}

// ReadReplaySlot, taking of the file what `take` says.
ReplaySlotRead ReadSlot(uint32_t slot, ReplayRecord* record, Take take) {
  if (slot >= kReplaySlots) return ReplaySlotRead::kMissing;
  const ReplaySlotName name = ReplaySlotFileName(slot);
  bool missing = false;
  const char* fault = SlotFault(name.text, record, take, &missing);
  if (missing) return ReplaySlotRead::kMissing;
  if (!fault) return ReplaySlotRead::kUsable;
  KeepAside(name.text, fault);
  return ReplaySlotRead::kDamaged;
}

}  // namespace

ReplaySlotRead ReadReplaySlot(uint32_t slot, ReplayRecord* record) {
  return ReadSlot(slot, record, Take::kWhole);
}

uint32_t ReplaySlotWritable(uint32_t slot) {
  if (slot >= kReplaySlots) return 0;
  const ReplaySlotName name = ReplaySlotFileName(slot);
  bool missing = false;
  const char* fault = SlotFault(name.text, &g_scanned, Take::kSummary, &missing);
  if (missing || !fault || KeepAside(name.text, fault)) return 1;
  std::fprintf(stderr, "save: %s is not written over: the damaged file there is kept\n", name.text);
  std::fflush(stderr);
  return 0;
}

void ResetReplayRecord() {
  ReplayData.difficulty = 0;
  ReplayData.controlType = 0;
  std::memset(ReplayData.formation, 0, sizeof(ReplayData.formation));
  ReplayData.gameMode = 0;
  ReplayData.score = 0;
  ReplayData.maxChain = 0;
  for (ReplayStageBlock& block : ReplayData.stages) {
    block.complete = 0;
    block.seed = 0;
    block.startScore = 0;
    block.endScore = 0;
    block.maxChain = 0;
    std::memset(block.input, 0, sizeof(block.input));
  }
}

void ScanReplaySlots() {
  for (uint32_t slot = 0; slot < kReplaySlots; ++slot) {
    ReplaySummary& s = ReplaySummaries[slot];
    std::memset(&s, 0, sizeof(s));
    if (ReadSlot(slot, &g_scanned, Take::kSummary) != ReplaySlotRead::kUsable) {
      std::memset(s.name, kReplayBlankNameCell, sizeof(s.name));
      continue;
    }
    s.valid = 1;
    s.difficulty = g_scanned.difficulty;
    std::memcpy(s.name, g_scanned.name, sizeof(s.name));
    s.score = g_scanned.score;
    s.maxChain = g_scanned.maxChain;
    std::memcpy(s.formation, g_scanned.formation, sizeof(s.formation));
    for (uint32_t n = 0; n < 6; ++n) {
      const ReplayStageBlock& block = g_scanned.stages[n];
      s.stageComplete[n] = block.complete;
      const uint32_t before = n == 0 ? 0 : g_scanned.stages[n - 1].endScore;
      s.stageScore[n] = static_cast<int32_t>(block.endScore - before);
      s.stageMaxChain[n] = block.maxChain;
    }
  }
}

uint32_t ReadReplayForPlayback(uint32_t slot, uint32_t stage) {
  if (slot >= kReplaySlots || stage < 1 || stage > 6) return 0;
  // The bytes judged first: a file refused is never read whole.
  if (ReadSlot(slot, &g_scanned, Take::kSummary) != ReplaySlotRead::kUsable) return 0;
  if (ReplayStageFault(g_scanned.stages[stage - 1])) return 0;
  if (ReadSlot(slot, &g_scanned, Take::kJudged) != ReplaySlotRead::kUsable) return 0;
  // The file passed: the record it holds (still in g_fileBytes) becomes the one in play.
  UnscrambleRecord(g_fileBytes + 4, reinterpret_cast<uint8_t*>(&ReplayData), sizeof(ReplayData));
  return 1;
}
