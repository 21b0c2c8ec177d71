// Standard MIDI Files (formats 0 and 1, division in ticks per quarter note) read into one
// time-ordered list of channel messages in music time, with the tempo map and the length.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::dmusic {

// Music time of the segments: ticks per quarter note.
inline constexpr std::int32_t kMusicTicksPerQuarter = 768;
// The tempo until the file sets one: 120 quarter notes a minute.
inline constexpr std::uint32_t kDefaultMicrosPerQuarter = 500000;
// The largest file the reader takes.
inline constexpr std::size_t kMaxSmfBytes = 16u << 20;

struct SmfEvent {
  std::int32_t time;  // music time
  std::uint8_t status, data1, data2;
};

struct SmfTempo {
  std::int32_t time;
  std::uint32_t microsPerQuarter;
};

struct SmfSong {
  // Channel messages ordered by time; at one time, by track, then by their order in the track.
  std::vector<SmfEvent> events;
  // Tempo changes ordered by time; the first is at time 0.
  std::vector<SmfTempo> tempos;
  // The latest end of track, at least 1.
  std::int32_t length = 1;
};

// False for anything but a well-formed format 0 or 1 file: a format-2 file, SMPTE division,
// a chunk or an event reaching past the data, a track without its end, a data byte where a
// status is needed, more tracks announced than present.
bool ReadSmf(const std::uint8_t* data, std::size_t size, SmfSong* song);

}  // namespace platform::dmusic
