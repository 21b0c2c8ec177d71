/*
 * Turns a whole MIDI file held in memory into one song. ReadSmf walks the chunks and hands each
 * track to ReadTrack, which reads through a Cursor bounded to that chunk and converts ticks to
 * music time. Events and tempos of the tracks are appended in file order and sorted by time at the
 * end. Malformed input ends the reading with false, and the caller's song is written only on
 * success.
 */
#include "platform/dmusic/smf.h"

#include <algorithm>
#include <cstring>

namespace platform::dmusic {
namespace {

// Music times stay far inside a 32-bit signed range, so that sums of two never overflow.
constexpr std::uint64_t kMaxMusicTime = 0x3FFFFFFF;

struct Cursor {
  const std::uint8_t* p;
  const std::uint8_t* end;
  bool Byte(std::uint8_t* out) {
    if (p == end) return false;
    *out = *p++;
    return true;
  }
  // A variable-length quantity of at most four bytes.
  bool Vlq(std::uint32_t* out) {
    // Seven bits per byte, highest first, and a set top bit means another byte follows: 0x81 0x48
    // gives 1 * 128 + 72 = 200. Four bytes hold 28 bits, so v cannot overflow.
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      std::uint8_t b;
      if (!Byte(&b)) return false;
      v = (v << 7) | (b & 0x7F);
      if (!(b & 0x80)) {
        *out = v;
        return true;
      }
    }
    return false;
  }
  bool Skip(std::uint32_t n) {
    // Compares with the bytes left instead of forming p + n, which could point past the buffer.
    if (static_cast<std::size_t>(end - p) < n) return false;
    p += n;
    return true;
  }
};

std::uint32_t Big32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}
std::uint16_t Big16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

struct TrackResult {
  std::vector<SmfEvent> events;
  std::vector<SmfTempo> tempos;
  std::int32_t end = 0;
};

bool ToMusicTime(std::uint64_t ticks, std::uint32_t division, std::int32_t* out) {
  // Rounds down: tick 240 at division 480 becomes 240 * 768 / 480 = 384. ReadSmf has already
  // refused a division of zero.
  const std::uint64_t t = ticks * kMusicTicksPerQuarter / division;
  if (t > kMaxMusicTime) return false;
  *out = static_cast<std::int32_t>(t);
  return true;
}

bool ReadTrack(Cursor c, std::uint32_t division, TrackResult* track) {
  std::uint64_t ticks = 0;
  std::uint8_t running = 0;
  for (;;) {
    std::uint32_t delta;
    if (!c.Vlq(&delta)) return false;
    // Ticks are summed unscaled and converted afresh for each event, so rounding does not
    // accumulate.
    ticks += delta;
    std::int32_t time;
    if (!ToMusicTime(ticks, division, &time)) return false;
    std::uint8_t first;
    if (!c.Byte(&first)) return false;
    if (first == 0xFF) {
      running = 0;
      std::uint8_t type;
      std::uint32_t length;
      if (!c.Byte(&type) || !c.Vlq(&length)) return false;
      const std::uint8_t* body = c.p;
      if (!c.Skip(length)) return false;
      if (type == 0x2F) {
        track->end = time;
        return true;
      }
      if (type == 0x51 && length == 3) {
        const std::uint32_t micros =
            (std::uint32_t{body[0]} << 16) | (std::uint32_t{body[1]} << 8) | body[2];
        if (micros > 0) track->tempos.push_back({time, micros});
      }
      continue;
    }
    if (first == 0xF0 || first == 0xF7) {
      running = 0;
      std::uint32_t length;
      if (!c.Vlq(&length) || !c.Skip(length)) return false;
      continue;
    }
    std::uint8_t status = first;
    std::uint8_t data1 = 0, data2 = 0;
    // Running status: a data byte in the status position reuses the last channel status, so 90 3C
    // 64, a delta of 00, then 3E 64 is two note-ons. Meta and system exclusive events clear it,
    // and a data byte straight after them fails.
    if (first < 0x80) {
      if (!running) return false;
      status = running;
      data1 = first;
    } else {
      if (first >= 0xF0) return false;
      running = status;
      if (!c.Byte(&data1)) return false;
    }
    const std::uint8_t kind = status & 0xF0;
    // Program change (0xC0) and channel pressure (0xD0) carry one data byte, so data2 stays 0 for
    // them.
    if (kind != 0xC0 && kind != 0xD0 && !c.Byte(&data2)) return false;
    if ((data1 | data2) & 0x80) return false;
    track->events.push_back({time, status, data1, data2});
  }
}

}  // namespace

bool ReadSmf(const std::uint8_t* data, std::size_t size, SmfSong* song) {
  if (!data || size < 14 || size > kMaxSmfBytes || std::memcmp(data, "MThd", 4) != 0) return false;
  const std::uint32_t headerLength = Big32(data + 4);
  if (headerLength < 6 || headerLength > size - 8) return false;
  const std::uint16_t format = Big16(data + 8);
  const std::uint16_t tracks = Big16(data + 10);
  const std::uint16_t division = Big16(data + 12);
  if (format > 1 || tracks == 0 || (format == 0 && tracks != 1)) return false;
  if (division == 0 || (division & 0x8000)) return false;

  SmfSong out;
  std::vector<SmfTempo> tempos;
  std::int32_t end = 0;
  std::size_t at = 8 + headerLength;
  unsigned found = 0;
  while (found < tracks) {
    if (size - at < 8) return false;
    const std::uint32_t length = Big32(data + at + 4);
    // Keeps at within size after the step below, so size - at cannot wrap round.
    if (length > size - at - 8) return false;
    const std::uint8_t* body = data + at + 8;
    if (std::memcmp(data + at, "MTrk", 4) == 0) {
      TrackResult track;
      if (!ReadTrack(Cursor{body, body + length}, division, &track)) return false;
      // Appending track after track and sorting stably keeps, at one time, the track order.
      out.events.insert(out.events.end(), track.events.begin(), track.events.end());
      tempos.insert(tempos.end(), track.tempos.begin(), track.tempos.end());
      end = std::max(end, track.end);
      ++found;
    }
    // Chunks of other kinds are stepped over without counting, and bytes after the last announced
    // track are not looked at.
    at += 8 + std::size_t{length};
  }
  std::stable_sort(out.events.begin(), out.events.end(),
                   [](const SmfEvent& a, const SmfEvent& b) { return a.time < b.time; });
  std::stable_sort(tempos.begin(), tempos.end(),
                   [](const SmfTempo& a, const SmfTempo& b) { return a.time < b.time; });
  if (tempos.empty() || tempos.front().time != 0)
    out.tempos.push_back({0, kDefaultMicrosPerQuarter});
  // Of several tempos at one time the last wins, which after the stable sort is the one from the
  // latest track.
  for (const SmfTempo& t : tempos) {
    if (!out.tempos.empty() && out.tempos.back().time == t.time)
      out.tempos.back() = t;
    else
      out.tempos.push_back(t);
  }
  if (!out.events.empty()) end = std::max(end, out.events.back().time);
  out.length = std::max<std::int32_t>(end, 1);
  *song = std::move(out);
  return true;
}

}  // namespace platform::dmusic
