// The sequencer device: a Standard MIDI File played by the platform's sequencer and
// synthesiser on the mixer's synthesizer line.
#include <algorithm>
#include <cstdio>

#include "platform/dmusic/sequencer.h"
#include "platform/dmusic/smf.h"
#include "platform/dmusic/synth.h"
#include "platform/winmm/mci_device.h"

namespace platform::winmm {
namespace {

// Milliseconds from the start of the song to music time `tick`, by the tempo map.
double MillisecondsAt(const dmusic::SmfSong& song, double tick) {
  double ms = 0;
  for (std::size_t i = 0; i < song.tempos.size(); ++i) {
    const double from = song.tempos[i].time;
    // Relies on the tempo map being in ascending time order: the first entry at or after the tick
    // ends the sum.
    if (tick <= from) break;
    const double to =
        i + 1 < song.tempos.size() ? std::min<double>(tick, song.tempos[i + 1].time) : tick;
    // Each stretch is timed at its own tempo: at 500000 microseconds per quarter, a stretch of one
    // quarter adds 500 ms.
    ms += (to - from) * song.tempos[i].microsPerQuarter / dmusic::kMusicTicksPerQuarter / 1000.0;
  }
  return ms;
}

// The music time reached after `ms` milliseconds.
std::int32_t TickAt(const dmusic::SmfSong& song, std::uint32_t ms) {
  double left = ms;
  for (std::size_t i = 0; i < song.tempos.size(); ++i) {
    const double perMs = dmusic::kMusicTicksPerQuarter * 1000.0 / song.tempos[i].microsPerQuarter;
    // The last tempo has no end, so its span is whatever time is left and the test below succeeds
    // there; the return after the loop is reached just for an empty tempo map. The result can lie
    // beyond the song's length, which OpenSource caps.
    const double span =
        i + 1 < song.tempos.size() ? (song.tempos[i + 1].time - song.tempos[i].time) / perMs : left;
    if (left <= span) return static_cast<std::int32_t>(song.tempos[i].time + left * perMs);
    left -= span;
  }
  return song.length;
}

class SongSource final : public audio::StreamSource {
 public:
  SongSource(std::shared_ptr<const dmusic::SmfSong> song, std::int32_t start,
             dmusic::MidiSynth* synth)
      : sequencer_(audio::kOutputRate), synth_(synth) {
    sequencer_.Start(std::move(song), start, 0, synth_);
  }
  // The synthesiser is borrowed from the device and outlives this source, so notes still sounding
  // are released here; otherwise they could carry over into the next source opened on it.
  ~SongSource() override {
    if (synth_) synth_->AllNotesOff();
  }
  std::size_t Read(float* out, std::size_t frames) override {
    return sequencer_.Render(synth_, out, frames);
  }

 private:
  dmusic::Sequencer sequencer_;
  dmusic::MidiSynth* synth_;
};

class Sequencer final : public MciDevice {
 public:
  Sequencer(MCIDEVICEID id, std::shared_ptr<const dmusic::SmfSong> song)
      : MciDevice(id, Kind::kSequencer),
        song_(std::move(song)),
        synth_(dmusic::CreateSynth(audio::kOutputRate)) {}
  // The sound goes before the synthesiser it renders with.
  ~Sequencer() override { StopSound(); }

  std::uint32_t Length() override {
    return static_cast<std::uint32_t>(MillisecondsAt(*song_, song_->length));
  }

 protected:
  std::unique_ptr<audio::StreamSource> OpenSource(std::uint32_t from, std::uint32_t,
                                                  std::uint32_t* rate,
                                                  std::uint32_t* channels) override {
    *rate = audio::kOutputRate;
    *channels = 2;
    // A start at or past the end is pulled back to the tick before the song's length. The end
    // position goes unused here, so the source does not stop at it by itself.
    const std::int32_t start = std::min(TickAt(*song_, from), song_->length - 1);
    return std::make_unique<SongSource>(song_, start, synth_.get());
  }
  audio::Line line() const override { return audio::Line::kSynthesizer; }

 private:
  std::shared_ptr<const dmusic::SmfSong> song_;
  std::unique_ptr<dmusic::MidiSynth> synth_;  // may be null: the song plays silent
};

}  // namespace

std::unique_ptr<MciDevice> OpenSequencer(MCIDEVICEID id, const std::string& path, MCIERROR* error) {
  std::vector<std::uint8_t> bytes;
  std::FILE* probe = std::fopen(path.c_str(), "rb");
  // The file is opened here just to tell a missing file from one that can't be loaded or parsed,
  // since the two reading steps below share one error code.
  if (!probe) {
    *error = MCIERR_FILE_NOT_FOUND;
    return nullptr;
  }
  std::fclose(probe);
  auto song = std::make_shared<dmusic::SmfSong>();
  if (!ReadBoundedFile(path, dmusic::kMaxSmfBytes, &bytes) ||
      !dmusic::ReadSmf(bytes.data(), bytes.size(), song.get())) {
    *error = MCIERR_INVALID_FILE;
    return nullptr;
  }
  *error = 0;
  return std::make_unique<Sequencer>(id, std::move(song));
}

}  // namespace platform::winmm
