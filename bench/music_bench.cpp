// Cost of one 1/60 s frame of MIDI music: the format-1 demo tune (five tracks, drums, a tempo
// change) looped through the sequencer and the General MIDI synthesiser with the soundfont,
// beside the square-wave test synthesiser on the same sequence. One piece, one core.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/dmusic/sequencer.h"
#include "platform/dmusic/smf.h"
#include "tools/mkdata/modules.h"

namespace {

constexpr std::size_t kFrame = 44100 / 60;

// The demo tune as mkdata writes it.
std::shared_ptr<platform::dmusic::SmfSong> DemoTune() {
  std::vector<mkdata::DataFile> files;
  std::string error;
  mkdata::DemoMusicModule().generate(&files, &error);
  auto song = std::make_shared<platform::dmusic::SmfSong>();
  for (const mkdata::DataFile& f : files)
    if (f.name == "demo\\music\\tune1.mid")
      platform::dmusic::ReadSmf(f.bytes.data(), f.bytes.size(), song.get());
  return song;
}

void RenderFrames(benchmark::State& state, std::unique_ptr<platform::dmusic::MidiSynth> synth) {
  if (!synth) {
    state.SkipWithError("no synthesiser (is the soundfont installed?)");
    return;
  }
  platform::dmusic::Sequencer sequencer(44100);
  sequencer.Start(DemoTune(), 0, platform::dmusic::kRepeatForever, synth.get());
  std::vector<float> out(2 * kFrame);
  for (auto _ : state) {
    sequencer.Render(synth.get(), out.data(), kFrame);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["frames"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_DemoTuneFrameFluidSynth(benchmark::State& state) {
  RenderFrames(state, platform::dmusic::CreateFluidSynth(44100));
}
BENCHMARK(BM_DemoTuneFrameFluidSynth)->Unit(benchmark::kMicrosecond);

void BM_DemoTuneFrameSquareSynth(benchmark::State& state) {
  RenderFrames(state, platform::dmusic::CreateSquareSynth(44100));
}
BENCHMARK(BM_DemoTuneFrameSquareSynth)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
