// ScrambledFile: the container of every data file of the game's own ("config.dat",
// "system.dat", the replays, "stg.dat", "stg2.dat").
//
// On disk: a u32 little-endian length L, then the L bytes of one fixed-size record, each stored
// as the nibble swap of (byte XOR ((L + i) & 0xFF)). No magic, no checksum. A reader always knows
// the size it expects and refuses any other.
#pragma once

#include <cstddef>
#include <cstdint>

// Writes the record whole (temporary file, flush, rename; see platform::SaveFileWhole).
// 1 on success; 0 when the file cannot be created or written, leaving an old file as it was.
uint32_t WriteScrambledFile(const char* path, const void* record, uint32_t length);

// Reads a record of exactly `length` bytes into `destination`: 1 on success. 0 when the file
// cannot be opened, its length word differs or it ends before the record does; the
// destination is then untouched.
uint32_t ReadScrambledFile(const char* path, void* destination, uint32_t length);

// What a read of a record found.
enum class RecordRead : uint8_t {
  kRead,         // the record was read
  kMissing,      // there is no such file
  kUnreadable,   // the file exists but cannot be opened (`error` says why)
  kWrongLength,  // its length word is not the record's (`lengthWord`)
  kWrongMagic,   // a container with a magic (ZSD) whose first four bytes are not it
  kCutShort,     // it ends inside the length word or the record
};
struct RecordReadResult {
  RecordRead outcome;
  uint32_t lengthWord;  // as stored, when the file held one
  int error;            // errno of a file that could not be opened
};
// Reads up to `want` bytes from the start of the file at `path` into `head` and its length into
// *size: how many were read, or -1 when it cannot be opened (result->outcome is then kMissing or
// kUnreadable, result->error its errno). The header checks of the data-file reports start here.
int64_t ReadFileHead(const char* path, uint8_t* head, size_t want, int64_t* size,
                     RecordReadResult* result);
// ReadScrambledFile that says why a record was refused.
RecordReadResult ReadScrambledRecord(const char* path, void* destination, uint32_t length);
// ReadScrambledRecord without the unscrambling: the record's bytes as stored go to `stored`,
// whose bytes are unspecified when the read fails.
RecordReadResult ReadStoredRecord(const char* path, uint8_t* stored, uint32_t length);

// Start-up's answer to a refused data file, before its defaults are set: a missing file is
// passed over in silence; a damaged one (wrong length word, cut short) is first kept aside
// whole as "<path>.bad" (replacing an older copy) so that the next save cannot lose it; then
// one stderr line names the file, the reason, and the copy (or that it could not be made).
void ReportRefusedDataFile(const char* path, const RecordReadResult& read, uint32_t length);

// The byte transform on its own, for buffers already in memory. `length` is the record's L.
void ScrambleRecord(const uint8_t* plain, uint8_t* stored, uint32_t length);
void UnscrambleRecord(const uint8_t* stored, uint8_t* plain, uint32_t length);
// Bytes `first` to `first + count - 1` of a record of `length` bytes alone: `stored` points at
// the first of them as stored, `plain` where their plain bytes go.
void UnscrambleRecordPart(const uint8_t* stored, uint8_t* plain, uint32_t length, uint32_t first,
                          uint32_t count);
