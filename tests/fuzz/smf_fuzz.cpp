// Fuzz target of the Standard MIDI File reader. A file it takes must come out well ordered
// (events and tempos by time, inside the song's length, the first tempo at 0), and the
// sequencer must play it looped for a second of frames without fault.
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
  Sequencer sequencer(44100);
  sequencer.Start(song, song->length / 2, kRepeatForever, nullptr);
  std::vector<float> out(2 * 4096);
  for (int block = 0; block < 11; ++block)
    if (sequencer.Render(nullptr, out.data(), 4096) != 4096) __builtin_trap();
  const std::int32_t seek = sequencer.TimeAt(44100);
  if (seek < 0 || seek >= song->length) __builtin_trap();
  return 0;
}
