// The dialogue of the three endings as constant script data: one record per shown step, with
// up to three lines and the pictures it shows. The scenes copy it into their own tables on
// entry, so every showing starts from the same text.
#pragma once

#include <cstdint>

struct EndingScriptRecord {
  const char* lines[3];  // Shift-JIS; null or "" where a line is not used
  uint8_t pose;          // cell of the portrait sheet
  uint8_t bossHalf;      // ending A: 0 none, 1 upper, 2 lower half of "ed_boss"
  uint8_t face;          // ending A: 0-3 "ed_mr01", 4-7 "ed_mr02", 8 none
};

constexpr int kEndingARecords = 55;
constexpr int kEndingBRecords = 12;
constexpr int kBadEndingRecords = 10;

extern const EndingScriptRecord kEndingAScript[kEndingARecords];
extern const EndingScriptRecord kEndingBScript[kEndingBRecords];
extern const EndingScriptRecord kBadEndingScript[kBadEndingRecords];
