/*
 * Puts the trouble with a data file into words for the player. A read result, from a real read or
 * from the header-only inspection here, is turned into a problem phrase, which is joined to a
 * consequence looked up by file name. A set of names that lives as long as the program keeps
 * repeated loads from repeating the line.
 */
#include "game/data/data_file_report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <strings.h>

#include "platform/win32.h"

namespace {

// The set is built on first use, so it is ready even if a report comes during static
// initialisation.
std::set<std::string>& Reported() {
  static std::set<std::string> files;
  return files;
}

struct Loss {
  const char* file;
  const char* missed;
};

// clang-format off
constexpr Loss kLosses[] = {
    {"stg.dat",  "the stages have no enemies and their bosses never come"},
    {"stg2.dat", "the stages play without their dialogue scenes"},
    {"stg3.dat", "the title, the menus, the stages and the screen fades lack pictures"},
    {"stg4.dat", "the dialogue scenes lack portraits"},
    {"stg5.dat", "the stages lack cut-ins"},
    {"stg6.dat", "formation select and the unlock shop lack pictures of the parts"},
    {"stg7.dat", "the endings lack pictures"},
};
// clang-format on

bool EndsWith(const char* s, const char* tail) {
  // The length test must come first: for a name shorter than the tail, s + n - t would point
  // before the string.
  const size_t n = std::strlen(s);
  const size_t t = std::strlen(tail);
  return n >= t && strcasecmp(s + n - t, tail) == 0;
}

}  // namespace

const char* WhatIsMissedWithout(const char* file) {
  // Exact names are tried before extensions, and both ignore case, so "STG.DAT" finds the first
  // row.
  for (const Loss& l : kLosses)
    if (strcasecmp(file, l.file) == 0) return l.missed;
  if (EndsWith(file, ".wav")) return "the sound effect it holds stays silent";
  if (EndsWith(file, ".mp3")) return "the music it holds stays silent";
  return "the game goes on without it";
}

bool ReportDataFileOnce(const char* file, const std::string& problem) {
  // The insert both tests and records the name; its second member is false when the name was
  // already there.
  if (!Reported().insert(file).second) return false;
  std::fprintf(stderr, "data: %s %s; %s\n", file, problem.c_str(), WhatIsMissedWithout(file));
  std::fflush(stderr);
  return true;
}

void ForgetReportedDataFiles() { Reported().clear(); }

std::string DescribeRefusedRecord(const RecordReadResult& read, uint32_t length) {
  // A long system error text is cut to fit these 128 bytes, still with its NUL.
  char text[128];
  switch (read.outcome) {
    case RecordRead::kRead: return {};
    case RecordRead::kMissing: return "is missing";
    case RecordRead::kUnreadable:
      std::snprintf(text, sizeof text, "cannot be read (%s)", std::strerror(read.error));
      return text;
    case RecordRead::kWrongLength:
      std::snprintf(text, sizeof text, "is damaged (its length word is %u, not %u)",
                    read.lengthWord, length);
      return text;
    case RecordRead::kWrongMagic: return "is damaged (it does not begin with its magic)";
    case RecordRead::kCutShort:
      std::snprintf(text, sizeof text, "is damaged (it ends before its %u-byte record does)",
                    length);
      return text;
  }
  return {};
}

RecordReadResult InspectScrambledFile(const char* path, uint32_t length) {
  // Starts as cut short, so the size test at the end only has to change the outcome when the file
  // is long enough.
  RecordReadResult result{RecordRead::kCutShort, 0, 0};
  uint8_t word[4] = {};
  int64_t size = 0;
  if (ReadFileHead(path, word, 4, &size, &result) < 4) return result;
  // The word is built from its lowest byte up, so bytes 64, 0, 0, 0 give 64 whatever the host's
  // byte order.
  result.lengthWord = static_cast<uint32_t>(word[0]) | static_cast<uint32_t>(word[1]) << 8 |
                      static_cast<uint32_t>(word[2]) << 16 | static_cast<uint32_t>(word[3]) << 24;
  if (result.lengthWord != length) {
    result.outcome = RecordRead::kWrongLength;
    return result;
  }
  // Extra bytes after the record are accepted: for length 64, any size from 68 passes. The 64-bit
  // sum cannot wrap.
  if (size >= 4 + static_cast<int64_t>(length)) result.outcome = RecordRead::kRead;
  return result;
}
