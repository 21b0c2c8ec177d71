// "demo\\music\\": MIDI tunes for programs built on the engine's music module (the game itself
// plays none of them): a format-0 tune on one track and a format-1 tune on five tracks with a
// tempo change, several programs and drums on channel 10. Every note ends before its tune does
// and each tune is a whole number of bars, so both loop seamlessly.
#include <algorithm>
#include <cstring>

#include "platform/dmusic/smf.h"
#include "tools/mkdata/modules.h"

namespace mkdata {
namespace {

const char kFormat0[] = "demo\\music\\tune0.mid";
const char kFormat1[] = "demo\\music\\tune1.mid";

constexpr int kDivision = 480;
constexpr int kBar = 4 * kDivision;

struct Note {
  int start, length;  // ticks
  uint8_t channel, key, velocity;
};

void PutVlq(std::vector<uint8_t>* b, uint32_t v) {
  uint8_t bytes[5];
  int n = 0;
  do {
    bytes[n++] = v & 0x7F;
    v >>= 7;
  } while (v);
  while (n > 1) b->push_back(0x80 | bytes[--n]);
  b->push_back(bytes[0]);
}

void PutBig(std::vector<uint8_t>* b, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) b->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

struct Timed {
  int tick;
  int order;  // at one tick: tempo, program, note off, note on
  std::vector<uint8_t> bytes;
};

// One MTrk chunk of the notes, program changes (tick, channel << 8 | program) and tempos
// (tick, microseconds a quarter), ending at `end` ticks.
std::vector<uint8_t> TrackChunk(const std::vector<Note>& notes,
                                const std::vector<std::pair<int, uint16_t>>& programs,
                                const std::vector<std::pair<int, uint32_t>>& tempos, int end) {
  std::vector<Timed> events;
  for (const auto& [tick, micros] : tempos)
    events.push_back(
        {tick,
         0,
         {0xFF, 0x51, 0x03, uint8_t(micros >> 16), uint8_t(micros >> 8), uint8_t(micros)}});
  for (const auto& [tick, packed] : programs)
    events.push_back({tick, 1, {uint8_t(0xC0 | (packed >> 8)), uint8_t(packed & 0x7F)}});
  for (const Note& n : notes) {
    events.push_back({n.start + n.length, 2, {uint8_t(0x80 | n.channel), n.key, 0}});
    events.push_back({n.start, 3, {uint8_t(0x90 | n.channel), n.key, n.velocity}});
  }
  std::stable_sort(events.begin(), events.end(), [](const Timed& a, const Timed& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
  });
  std::vector<uint8_t> body;
  int at = 0;
  for (const Timed& e : events) {
    PutVlq(&body, static_cast<uint32_t>(e.tick - at));
    body.insert(body.end(), e.bytes.begin(), e.bytes.end());
    at = e.tick;
  }
  PutVlq(&body, static_cast<uint32_t>(end - at));
  body.insert(body.end(), {0xFF, 0x2F, 0x00});
  std::vector<uint8_t> chunk{'M', 'T', 'r', 'k'};
  PutBig(&chunk, static_cast<uint32_t>(body.size()), 4);
  chunk.insert(chunk.end(), body.begin(), body.end());
  return chunk;
}

std::vector<uint8_t> Header(int format, int tracks) {
  std::vector<uint8_t> b{'M', 'T', 'h', 'd'};
  PutBig(&b, 6, 4);
  PutBig(&b, static_cast<uint32_t>(format), 2);
  PutBig(&b, static_cast<uint32_t>(tracks), 2);
  PutBig(&b, kDivision, 2);
  return b;
}

// A melody of quarter notes (slightly detached), one key per beat.
std::vector<Note> Melody(uint8_t channel, const std::vector<uint8_t>& keys) {
  std::vector<Note> notes;
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (keys[i])
      notes.push_back({static_cast<int>(i) * kDivision, kDivision * 7 / 8, channel, keys[i], 96});
  return notes;
}

// Kick on beats 1 and 3, snare on 2 and 4, closed hi-hat on every eighth, for `bars` bars.
std::vector<Note> Drums(int bars) {
  std::vector<Note> notes;
  for (int beat = 0; beat < 4 * bars; ++beat) {
    notes.push_back(
        {beat * kDivision, kDivision / 4, 9, static_cast<uint8_t>(beat % 2 ? 38 : 36), 110});
    for (int half = 0; half < 2; ++half)
      notes.push_back({beat * kDivision + half * kDivision / 2, kDivision / 8, 9, 42, 70});
  }
  return notes;
}

// Whole-bar chords of three notes.
std::vector<Note> Chords(uint8_t channel, const std::vector<std::vector<uint8_t>>& bars) {
  std::vector<Note> notes;
  for (std::size_t b = 0; b < bars.size(); ++b)
    for (uint8_t key : bars[b])
      notes.push_back({static_cast<int>(b) * kBar, kBar - kDivision / 4, channel, key, 64});
  return notes;
}

std::vector<uint8_t> Format0Tune() {
  constexpr int kBars = 2;
  std::vector<Note> notes = Melody(0, {72, 74, 76, 79, 77, 76, 74, 72});
  for (const Note& n : Melody(1, {48, 0, 55, 0, 53, 0, 48, 0})) notes.push_back(n);
  for (const Note& n : Drums(kBars)) notes.push_back(n);
  std::vector<uint8_t> file = Header(0, 1);
  const std::vector<uint8_t> track = TrackChunk(notes, {{0, 0x000}, {0, 0x100 | 33}}, {{0, 600000}},
                                                kBars * kBar);  // 100 a minute
  file.insert(file.end(), track.begin(), track.end());
  return file;
}

std::vector<uint8_t> Format1Tune() {
  constexpr int kBars = 4;
  std::vector<uint8_t> file = Header(1, 5);
  // 120 a minute for two bars, then 140.
  const std::vector<std::vector<uint8_t>> tracks = {
      TrackChunk({}, {}, {{0, 500000}, {2 * kBar, 428571}}, kBars * kBar),
      TrackChunk(Melody(0, {76, 79, 81, 79, 76, 74, 72, 74, 76, 79, 84, 83, 81, 79, 76, 72}),
                 {{0, 73}}, {}, kBars * kBar),
      TrackChunk(Melody(1, {45, 0, 52, 0, 41, 0, 48, 0, 43, 0, 50, 0, 45, 0, 52, 0}),
                 {{0, 0x100 | 33}}, {}, kBars * kBar),
      TrackChunk(Chords(2, {{57, 60, 64}, {53, 57, 60}, {55, 59, 62}, {57, 60, 64}}),
                 {{0, 0x200 | 0}}, {}, kBars * kBar),
      TrackChunk(Drums(kBars), {}, {}, kBars * kBar),
  };
  for (const auto& t : tracks) file.insert(file.end(), t.begin(), t.end());
  return file;
}

bool Generate(std::vector<DataFile>* files, std::string*) {
  files->push_back({kFormat0, Format0Tune()});
  files->push_back({kFormat1, Format1Tune()});
  return true;
}

void Check(const std::string& folder, Problems* problems) {
  const struct {
    const char* name;
    uint8_t format;
    bool tempoChange;
  } tunes[] = {{kFormat0, 0, false}, {kFormat1, 1, true}};
  for (const auto& t : tunes) {
    std::vector<uint8_t> bytes;
    platform::dmusic::SmfSong song;
    if (!ReadWholeFile(JoinPath(folder, t.name), &bytes) || bytes.size() < 10 ||
        !platform::dmusic::ReadSmf(bytes.data(), bytes.size(), &song)) {
      problems->push_back(std::string(t.name) + ": missing or not a readable MIDI file");
      continue;
    }
    if (bytes[9] != t.format) problems->push_back(std::string(t.name) + ": wrong format");
    if ((song.tempos.size() > 1) != t.tempoChange)
      problems->push_back(std::string(t.name) + ": wrong tempo map");
    const bool drums =
        std::any_of(song.events.begin(), song.events.end(),
                    [](const platform::dmusic::SmfEvent& e) { return e.status == 0x99; });
    if (!drums) problems->push_back(std::string(t.name) + ": no drums on channel 10");
    if (song.length % (4 * platform::dmusic::kMusicTicksPerQuarter) != 0)
      problems->push_back(std::string(t.name) + ": not a whole number of bars");
  }
}

}  // namespace

Module DemoMusicModule() { return {"demo music", Generate, Check}; }

}  // namespace mkdata
