// Readers of the sound module's two sources of samples: a RIFF WAVE image in memory and an
// entry of a sound pack file. Both are bounded by the bytes they are given and never read
// outside them.
//
// Sound pack: the magic "ZSD\0", then entries back to back up to the end of the file: a
// 32-byte zero-padded name, a u32 data size, an 18-byte WAVEFORMATEX and the samples.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/winmm_mmio.h"

namespace vorn_wave {

// The chunks of a RIFF WAVE image that a sound needs: the last "fmt " before the first "data".
struct WaveChunks {
  const std::uint8_t* format = nullptr;
  std::uint32_t formatSize = 0;
  const std::uint8_t* data = nullptr;
  std::uint32_t dataSize = 0;
};

// Walks "RIFF" <size> "WAVE" and the chunks after it; a chunk of odd size is followed by one
// pad byte. True when a non-empty "data" chunk lies wholly inside the image and a "fmt " chunk
// came before it; false for anything else (no RIFF header, data before fmt, a chunk running
// past the end).
bool FindWaveChunks(const std::uint8_t* bytes, std::size_t size, WaveChunks* out);

// The buffer format from a format chunk, by its tag: PCM takes the 16-byte PCM form with no
// extra bytes, WAVE_FORMAT_EXTENSIBLE the 40-byte extensible form whole, any other tag the
// 18-byte WAVEFORMATEX with its extra bytes zero. False when the chunk is shorter than its
// tag's form.
bool BuildWaveFormat(const std::uint8_t* chunk, std::uint32_t size, WAVEFORMATEXTENSIBLE* out);

inline constexpr std::size_t kPackNameBytes = 32;
inline constexpr std::size_t kPackEntryHeader = kPackNameBytes + 4 + sizeof(WAVEFORMATEX);

enum class PackSearch {
  kFound,     // the stream stands at the entry's format; the data follows it
  kBadMagic,  // the stream does not begin with "ZSD\0"
  kNoEntry,   // no entry of that name, or its data is empty or longer than the bytes left
};

// Reads the magic and searches the entries for `name` (compared with the stored name over at
// most 32 bytes, case-sensitively). On kFound *dataSize is the entry's data size.
PackSearch FindPackEntry(std::FILE* pack, const char* name, std::uint32_t* dataSize);

}  // namespace vorn_wave
