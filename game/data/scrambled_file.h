// ScrambledFile: the container of every data file of the game's own ("config.dat",
// "system.dat", the replays, "stg.dat", "stg2.dat").
//
// On disk: a u32 little-endian length L, then the L bytes of one fixed-size record, each stored
// as the nibble swap of (byte XOR ((L + i) & 0xFF)). No magic, no checksum. A reader always knows
// the size it expects and refuses any other.
#pragma once

#include <cstdint>

// Writes the record whole (temporary file, flush, rename; see platform::SaveFileWhole).
// 1 on success; 0 when the file cannot be created or written, leaving an old file as it was.
uint32_t WriteScrambledFile(const char* path, const void* record, uint32_t length);

// Reads a record of exactly `length` bytes into `destination`: 1 on success. 0 when the file
// cannot be opened, its length word differs or it ends before the record does; the
// destination is then untouched.
uint32_t ReadScrambledFile(const char* path, void* destination, uint32_t length);

// Writes one line on stderr saying why the data file at `path` was not used (it cannot be
// opened, or is damaged) and that the defaults stand in for it.
void ReportDataFallback(const char* path);
// The byte transform on its own, for buffers already in memory. `length` is the record's L.
void ScrambleRecord(const uint8_t* plain, uint8_t* stored, uint32_t length);
void UnscrambleRecord(const uint8_t* stored, uint8_t* plain, uint32_t length);
