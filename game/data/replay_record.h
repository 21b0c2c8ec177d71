// Replay records: every stage played is stored as its start values, its random seed and one
// input word per frame of stage play, in a ScrambledFile per slot.
//
// An input word packs the ten button words two bits each (their state 0-3): up in bits
// 0-1, down 2-3, left 4-5, right 6-7, shot 8-9, formation 10-11, part 2 12-13, part 3 14-15,
// bomb 16-17, slow 18-19; bits 20-31 are 0. A frame with the continue panel open is stored as a
// panel word instead: bit 31 set, bit 0 the panel's choice (0 continue, 1 give up).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kReplayInputWords = 30000;
// Frames 0 to 27,999 each get their own word; every later frame overwrites word 28,000, and a
// stage that reaches it is stored as incomplete.
constexpr uint32_t kReplayRecordedFrames = 28000;
constexpr uint32_t kReplaySlots = 30;
constexpr uint8_t kReplayBlankNameCell = 38;
constexpr uint32_t kReplayPanelWord = 0x80000000u;

// One stage of a replay, 120,024 bytes, as stored in the replay file.
struct ReplayStageBlock {
  uint8_t complete;  // 1: the stage ended with fewer than 28,000 recorded frames
  // What else the stage's play depends on, stored at its start; 0 in older files (not stored).
  uint8_t hitDetection;   // 1 hits on, 2 hits off
  uint8_t continuesUsed;  // the run's continues before the stage + 1
  uint8_t padding0;
  uint32_t seed;  // of the game's generator at the stage's start
  uint32_t startScore;
  uint32_t endScore;  // stage bonus included
  uint32_t maxChain;  // best chain of the stage
  uint8_t lives;      // at the stage's start
  uint8_t options;
  int8_t extendCount;
  uint8_t padding1;
  uint32_t input[kReplayInputWords];  // one word per recorded frame, from frame 0
};
static_assert(sizeof(ReplayStageBlock) == 120024 && offsetof(ReplayStageBlock, seed) == 4 &&
                  offsetof(ReplayStageBlock, lives) == 20 &&
                  offsetof(ReplayStageBlock, input) == 24,
              "the stage block is the file's");

// The whole replay record, 720,164 bytes: a 20-byte header and the blocks of stages 1 to 6.
struct ReplayRecord {
  uint8_t difficulty;
  uint8_t controlType;
  uint8_t formation[3];
  uint8_t name[6];  // name-grid cells; 38 is the blank
  uint8_t gameMode;
  uint32_t score;
  uint32_t maxChain;
  ReplayStageBlock stages[6];
};
static_assert(sizeof(ReplayRecord) == 720164 && offsetof(ReplayRecord, gameMode) == 11 &&
                  offsetof(ReplayRecord, score) == 12 && offsetof(ReplayRecord, stages) == 20,
              "the replay record is the file's");

// A replay slot as the menus list it.
struct ReplaySummary {
  uint8_t valid;  // the slot's file was read
  uint8_t difficulty;
  uint8_t name[6];
  uint32_t score;
  uint32_t maxChain;
  uint8_t formation[3];
  uint8_t stageComplete[6];
  int32_t stageScore[6];  // score gained in each stage
  uint32_t stageMaxChain[6];
};

// The replay record of the current run (recorded into, or loaded for playback).
extern ReplayRecord ReplayData;
extern ReplaySummary ReplaySummaries[kReplaySlots];

uint32_t PackInputWord(const uint32_t buttons[10]);
void UnpackInputWord(uint32_t word, uint32_t buttons[10]);

// The file of slot 0-29, relative to the program's folder: "replay\\kvrpy_00.rpy" to
// "replay\\kvrpy_29.rpy". Every reader and writer of the slots names them through it.
struct ReplaySlotName {
  char text[32];
};
ReplaySlotName ReplaySlotFileName(uint32_t slot);

// What a replay may hold before it is listed or played back: the header's difficulty 0-3,
// game mode and control type 0-1, formation parts with a row in the formation table (0-23)
// and name cells of the grid (0-39); a stage to play back recorded to its end (complete 1) and
// started with at most 10 lives and 10 options. Null when usable, else what is wrong.
// Block bytes 1-3 carry run settings of stage play and are not judged here.
const char* ReplayHeaderFault(const ReplayRecord& record);
const char* ReplayStageFault(const ReplayStageBlock& block);

// The bytes of a slot file as the slot list and the playback take them (the first 720,168 of
// the file; more are not read): null when they hold a replay record with a usable header, which
// is then in `record`; otherwise why not, with `record` holding anything.
const char* ReplayFileFault(const uint8_t* bytes, size_t size, ReplayRecord* record);

// What reading a slot's file found.
enum class ReplaySlotRead : uint8_t {
  kUsable,   // a replay with a usable header, now in the record read into
  kMissing,  // no file: an empty slot
  kDamaged,  // a file that is not a usable replay (or cannot be read)
};
// Reads slot `slot`'s file into `record`. A damaged file is kept aside whole as "<name>.bad"
// (replacing an older copy) and removed, and one stderr line names it and the copy: the slot
// then lists as empty, is not named again, and a later save into it loses nothing. When the copy
// cannot be made the file stays where it is and the line says so.
ReplaySlotRead ReadReplaySlot(uint32_t slot, ReplayRecord* record);
// Whether a replay may now be written into slot `slot`: 1 when the slot is empty or holds a
// usable replay (which the save replaces) or held a damaged file that has just been kept aside;
// 0, with a stderr line, when a damaged file there could not be kept aside.
uint32_t ReplaySlotWritable(uint32_t slot);

// Clears ReplayData for a new run: the header but its name, and in each block all but the
// lives, options and extend count (and the padding).
void ResetReplayRecord();
// Reads the 30 slot files into ReplaySummaries (ReadReplaySlot); a file that is missing or
// damaged lists as an empty slot.
void ScanReplaySlots();
// Reads slot `slot` for the playback of stage `stage` (1-6) into ReplayData (ReadReplaySlot): 1
// when the file was read and its header and that stage's block are usable. The file is read into a
// record of its own first, so on 0 ReplayData is as it was.
uint32_t ReadReplayForPlayback(uint32_t slot, uint32_t stage);
