// Standard MIDI File bytes built in memory for the music tests, and a scale of single notes
// whose square-wave sound tells which note plays.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace smf_test {

using Bytes = std::vector<std::uint8_t>;

inline void Append(Bytes& to, const Bytes& from) { to.insert(to.end(), from.begin(), from.end()); }

inline Bytes Vlq(std::uint32_t v) {
  Bytes out{static_cast<std::uint8_t>(v & 0x7F)};
  while (v >>= 7) out.insert(out.begin(), static_cast<std::uint8_t>(0x80 | (v & 0x7F)));
  return out;
}

inline Bytes Be32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

// One event: its delta time, then its bytes as they stand in the file.
inline Bytes Ev(std::uint32_t delta, std::initializer_list<std::uint8_t> bytes) {
  Bytes out = Vlq(delta);
  out.insert(out.end(), bytes);
  return out;
}
inline Bytes Tempo(std::uint32_t delta, std::uint32_t micros) {
  return Ev(delta, {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(micros >> 16),
                    static_cast<std::uint8_t>(micros >> 8), static_cast<std::uint8_t>(micros)});
}
inline Bytes End(std::uint32_t delta) { return Ev(delta, {0xFF, 0x2F, 0x00}); }

inline Bytes Chunk(const char* id, const Bytes& body, std::uint32_t statedLength) {
  Bytes out(id, id + 4);
  Append(out, Be32(statedLength));
  Append(out, body);
  return out;
}
inline Bytes Chunk(const char* id, const Bytes& body) {
  return Chunk(id, body, static_cast<std::uint32_t>(body.size()));
}

inline Bytes Header(std::uint16_t format, std::uint16_t tracks, std::uint16_t division) {
  return Chunk("MThd",
               {0, static_cast<std::uint8_t>(format), static_cast<std::uint8_t>(tracks >> 8),
                static_cast<std::uint8_t>(tracks), static_cast<std::uint8_t>(division >> 8),
                static_cast<std::uint8_t>(division)});
}

// A file of the given tracks, each a list of events (End is not added).
inline Bytes File(std::uint16_t format, std::uint16_t division,
                  std::initializer_list<Bytes> tracks) {
  Bytes out = Header(format, static_cast<std::uint16_t>(tracks.size()), division);
  for (const Bytes& t : tracks) Append(out, Chunk("MTrk", t));
  return out;
}

// 96 ticks to the quarter note: at 120 a minute a quarter lasts 22,050 frames of the mix and
// spans 768 of music time.
inline constexpr std::uint16_t kDivision = 96;
inline constexpr std::size_t kQuarterFrames = 22050;

// A format-0 scale: `count` quarter notes of channel 1 at full velocity, keys 60, 62, 64, ...,
// each ending where the next begins; the song is `count` quarters long.
inline std::uint8_t ScaleKey(std::size_t n) { return static_cast<std::uint8_t>(60 + 2 * n); }
inline Bytes Scale(std::size_t count) {
  Bytes track;
  for (std::size_t n = 0; n < count; ++n) {
    Append(track, Ev(0, {0x90, ScaleKey(n), 127}));
    Append(track, Ev(kDivision, {0x80, ScaleKey(n), 0}));
  }
  Append(track, End(0));
  return File(0, kDivision, {track});
}

}  // namespace smf_test
