// The game's sound pack: WAVs one after another up to the end of the file, no header, no count.
// An entry, little-endian: u32 data size D, the name (upper case, NUL-terminated, at most 127
// characters), u32 format size F (18 + the format's extra bytes), the F format bytes, the D
// sample bytes.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/dsound.h"

constexpr uint32_t kSoundPackNameMax = 127;

// A found entry: its format (malloc'd, at least sizeof(WAVEFORMATEX) bytes, cbSize never more
// than the stored extra bytes), and where its samples lie in the pack.
struct SoundPackEntry {
  WAVEFORMATEX* format;
  uint32_t formatSize;
  uint32_t dataOffset;
  uint32_t dataSize;
};

// Searches the open pack from its start for the first entry whose stored name equals `name`
// upper-cased (ASCII letters; two-byte characters as they are). Every entry walked over must
// lie wholly inside the file: a name not terminated within 128 bytes, a format under 18 bytes
// or a format or data running past the end ends the search. 0 found (the stream stands at the
// entry's first sample byte; the caller frees entry->format), -1 not found or damaged.
int32_t FindSoundPackEntry(FILE* pack, const char* name, SoundPackEntry* entry);

// Writes one entry at the stream's position. False when the name is too long or a write fails.
bool WriteSoundPackEntry(FILE* pack, const char* name, const WAVEFORMATEX* format,
                         uint32_t formatSize, const uint8_t* data, uint32_t dataSize);
