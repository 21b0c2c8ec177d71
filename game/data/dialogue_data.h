// The dialogue file "stg2.dat" (a ScrambledFile): 30 blocks, one per scene, each up to 50
// lines of four Shift-JIS text rows with the speaker, the two portraits' poses and whether
// each portrait is shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

constexpr int kDialogueLines = 50;
constexpr int kDialogueRows = 4;
constexpr int kDialogueRowBytes = 256;
constexpr int kDialogueBlocks = 30;
// A speaker entry of this value after a line makes that line the last.
constexpr int8_t kDialogueEnd = 99;
// Speakers below this value are the left character, the others the right one.
constexpr int8_t kDialogueRightSpeaker = 10;

// One block, exactly as stored (51,550 bytes, little-endian).
struct DialogueData {
  char text[kDialogueRows][kDialogueLines][kDialogueRowBytes];  // row r of line L
  int8_t speaker[kDialogueLines];
  int16_t leftPose[kDialogueLines];  // 0-3 first sheet, 4-7 second sheet
  int16_t rightPose[kDialogueLines];
  uint8_t leftShown[kDialogueLines];  // 1 slide in, 0 slide out, others leave it
  uint8_t rightShown[kDialogueLines];
};
static_assert(sizeof(DialogueData) == 51550, "a dialogue block is 51,550 bytes");
static_assert(offsetof(DialogueData, speaker) == 51200);
static_assert(offsetof(DialogueData, leftPose) == 51250);
static_assert(offsetof(DialogueData, rightPose) == 51350);
static_assert(offsetof(DialogueData, leftShown) == 51450);
static_assert(offsetof(DialogueData, rightShown) == 51500);

struct DialogueFile {
  DialogueData blocks[kDialogueBlocks];
};
static_assert(sizeof(DialogueFile) == 1546500, "stg2.dat holds 1,546,500 bytes");

// Reads the whole file: 1 on success; 0 (the destination untouched) when it cannot be read.
uint32_t ReadDialogueFile(const char* path, DialogueFile& file);
// Writes the whole file (see WriteScrambledFile): 1 on success.
uint32_t WriteDialogueFile(const char* path, const DialogueFile& file);

// Whether `line` is the last of its block: the speaker entry after it is the end marker, or
// it is line 49 (a block without a marker ends there rather than leave the block).
bool IsLastDialogueLine(const DialogueData& block, int line);

// Text row `row` of `line`: up to its NUL, and never past the row's 256 bytes. Empty outside
// the block.
std::string_view DialogueRowText(const DialogueData& block, int line, int row);
