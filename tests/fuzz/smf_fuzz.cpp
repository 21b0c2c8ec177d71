// Fuzz target of the Standard MIDI File reader. A file it takes must come out well ordered
// (events and tempos by time, inside the song's length, the first tempo at 0), and the
// sequencer must play it looped for 12,288 frames without fault and tell the music time of a
// frame played and of one beyond. (A song a few ticks long loops at every frame: the frames
// played bound what a run costs, and a quarter of a second plays every branch a second does.)
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/dmusic/sequencer.h"
#include "platform/dmusic/smf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace platform::dmusic;
  auto song = std::make_shared<SmfSong>();
  if (!ReadSmf(data, size, song.get())) return 0;
  if (song->length < 1 || song->tempos.empty() || song->tempos.front().time != 0) __builtin_trap();
  for (std::size_t i = 0; i < song->events.size(); ++i) {
    const SmfEvent& e = song->events[i];
    if (e.time < 0 || e.time > song->length || (i > 0 && song->events[i - 1].time > e.time))
      __builtin_trap();
    if (e.status < 0x80 || e.status >= 0xF0 || (e.data1 | e.data2) >= 0x80) __builtin_trap();
  }
  for (std::size_t i = 1; i < song->tempos.size(); ++i)
    if (song->tempos[i - 1].time >= song->tempos[i].time || song->tempos[i].microsPerQuarter == 0)
      __builtin_trap();
  // One sequencer and one buffer serve every run: Start resets all that playing depends on, and
  // the sequencer's list of tempo marks keeps its room instead of growing anew each run (a song
  // a few ticks long leaves a mark at every loop).
  static Sequencer sequencer(44100);
  static std::vector<float> out(2 * 4096);
  sequencer.Start(song, song->length / 2, kRepeatForever, nullptr);
  for (int block = 0; block < 3; ++block)
    if (sequencer.Render(nullptr, out.data(), 4096) != 4096) __builtin_trap();
  for (const std::uint32_t frame : {5000u, 44100u}) {
    const std::int32_t seek = sequencer.TimeAt(frame);
    if (seek < 0 || seek >= song->length) __builtin_trap();
  }
  return 0;
}
