// Cost of mixing one 1/60 s frame of sound: every voice of the game's 26 effects (47 static
// buffers, looping) plus one MP3 track decoded as it plays, through the platform mixer, with
// the effects at the output rate (copied) and at 22,050 Hz like the demo data (resampled); and,
// side by side, the same work done with SDL's own SDL_MixAudioFormat on samples already in the
// output format (the MP3 decoded with libmpg123 in the same loop).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <mpg123.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/dsound_buffer.h"
#include "platform/audio/mixer.h"
#include "platform/dshow.h"
#include "platform/dsound.h"
#include "platform/testing.h"
#include "platform/win32.h"

namespace {

// Exactly 735 sample frames, with no remainder to carry between iterations.
constexpr std::size_t kFrame = 44100 / 60;
// Voices per effect, 47 in all. Both benchmarks loop over a literal 26, which must match the
// number of entries here.
constexpr int kEffectVoices[] = {5, 3, 1, 1, 1, 3, 3, 1, 1, 3, 3, 1, 3,
                                 2, 2, 2, 2, 1, 2, 1, 1, 1, 1, 1, 1, 1};
// Half a second at 44,100 Hz, a full second at 22,050 Hz.
constexpr std::size_t kEffectFrames = 22050;

// The committed test track.
const std::string kTrack = std::string(HALVORINTH_SOURCE_DIR) + "/tests/fixtures/audio/tone.mp3";

// Share of a 1/60 s frame that one iteration took, in percent.
class FrameShare {
 public:
  // Timing starts at construction, so the object must be created after the setup, right before the
  // loop.
  FrameShare() : start_(SDL_GetPerformanceCounter()) {}
  void Report(benchmark::State& state) const {
    const double took = static_cast<double>(SDL_GetPerformanceCounter() - start_) /
                        static_cast<double>(SDL_GetPerformanceFrequency());
    // A run stopped by SkipWithError can have no iterations; the test avoids dividing by zero.
    const double per_iteration =
        state.iterations() ? took / static_cast<double>(state.iterations()) : 0.0;
    // An iteration of 1 ms gives 0.001 * 60 * 100 = 6 percent.
    state.counters["frame_percent"] = per_iteration * 60.0 * 100.0;
  }

 private:
  Uint64 start_;
};

int TotalVoices() {
  int n = 0;
  for (int v : kEffectVoices) n += v;
  return n;
}

std::vector<std::int16_t> EffectSamples(int index) {
  std::vector<std::int16_t> s(kEffectFrames);
  // The step per sample grows with the index, from 0.01 to 0.085 radians, so each effect has its
  // own pitch.
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<std::int16_t>(2000 * std::sin(i * (0.01 + 0.003 * index)));
  return s;
}

// state.range(0): the effects' sample rate.
void PlatformMixer(benchmark::State& state) {
  const auto rate = static_cast<DWORD>(state.range(0));
  platform::testing::UseNullAudioSink();
  CoInitialize(nullptr);
  IDirectSound* ds = nullptr;
  DirectSoundCreate(nullptr, &ds, nullptr);
  // There is no window here; the handle is just a non-null value.
  ds->SetCooperativeLevel(reinterpret_cast<HWND>(std::uintptr_t{1}), DSSCL_PRIORITY);
  std::vector<IDirectSoundBuffer*> buffers;
  for (int e = 0; e < 26; ++e) {
    const std::vector<std::int16_t> samples = EffectSamples(e);
    for (int v = 0; v < kEffectVoices[e]; ++v) {
      IDirectSoundBuffer* b = FilledSoundBuffer(
          ds, samples, rate,
          DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME);
      // In hundredths of a decibel: -6 dB scales the amplitude by about 0.5, matching the half
      // volume of the SDL baseline. It relies on DSBCAPS_CTRLVOLUME above.
      b->SetVolume(-600);
      // Looping keeps every voice sounding however many iterations the library chooses.
      b->Play(0, 0, DSBPLAY_LOOPING);
      buffers.push_back(b);
    }
  }
  void* p = nullptr;
  CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, &p);
  auto* graph = static_cast<IGraphBuilder*>(p);
  // Widens the path one char at a time, which holds for ASCII paths.
  const std::u16string wide(kTrack.begin(), kTrack.end());
  if (FAILED(graph->RenderFile(wide.c_str(), nullptr))) state.SkipWithError("track not rendered");
  IMediaControl* control = nullptr;
  IMediaSeeking* seeking = nullptr;
  IMediaEventEx* events = nullptr;
  // Each interface obtained here carries its own reference and is released separately from the
  // graph at the end.
  graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
  graph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking));
  graph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events));
  control->Run();

  std::vector<float> out(kFrame * 2);
  const FrameShare share;
  for (auto _ : state) {
    platform::audio::MixInto(out.data(), kFrame);
    benchmark::DoNotOptimize(out.data());
    LONG code;
    LONG_PTR a, b;
    // The zero timeout polls without waiting. An event sends the track back to its start, so that
    // MP3 decoding stays in the measured load.
    if (events->GetEvent(&code, &a, &b, 0) == S_OK) {
      LONGLONG zero = 0;
      seeking->SetPositions(&zero, AM_SEEKING_AbsolutePositioning, nullptr,
                            AM_SEEKING_NoPositioning);
    }
  }
  share.Report(state);
  state.counters["voices"] = TotalVoices() + 1;
  // Playback stops before the interfaces go, and COM is closed only after the last release.
  control->Stop();
  events->Release();
  seeking->Release();
  control->Release();
  graph->Release();
  for (auto* b : buffers) b->Release();
  ds->Release();
  CoUninitialize();
}
// The argument arrives as state.range(0). At 22,050 Hz a 735-frame output block spans 367.5 source
// frames, hence the resampling.
BENCHMARK(PlatformMixer)->Arg(44100)->Arg(22050)->Unit(benchmark::kMicrosecond);

void SdlMixAudioFormatBaseline(benchmark::State& state) {
  // The voices already in the output format (float stereo, 44,100 Hz), volume applied by SDL.
  std::vector<std::vector<float>> voices;
  // One read position per voice, counted in stereo frames rather than floats.
  std::vector<std::size_t> positions;
  for (int e = 0; e < 26; ++e) {
    const std::vector<std::int16_t> samples = EffectSamples(e);
    std::vector<float> stereo(samples.size() * 2);
    // Mono is doubled to both channels and scaled to the float range: 2000 becomes about 0.061.
    for (std::size_t i = 0; i < samples.size(); ++i)
      stereo[2 * i] = stereo[2 * i + 1] = samples[i] / 32768.0f;
    for (int v = 0; v < kEffectVoices[e]; ++v) {
      voices.push_back(stereo);
      positions.push_back(0);
    }
  }
  mpg123_init();
  mpg123_handle* h = mpg123_new(nullptr, nullptr);
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  // Clearing the accepted formats and adding just one makes the decoder deliver mono floats at
  // 44,100 Hz, the layout that track expects.
  mpg123_format_none(h);
  mpg123_format(h, 44100, MPG123_MONO, MPG123_ENC_FLOAT_32);
  if (mpg123_open(h, kTrack.c_str()) != MPG123_OK) state.SkipWithError("track not opened");
  std::vector<float> out(kFrame * 2), track(kFrame), track_stereo(kFrame * 2);
  const int volume = SDL_MIX_MAXVOLUME / 2;
  const FrameShare share;
  for (auto _ : state) {
    // SDL_MixAudioFormat adds to its destination, so the previous frame must be cleared first.
    std::fill(out.begin(), out.end(), 0.0f);
    for (std::size_t v = 0; v < voices.size(); ++v) {
      std::size_t left = kFrame, at = 0;
      while (left > 0) {
        // Stops at the voice's end; the loop then continues from its start. With 22,050 frames and
        // blocks of 735, the end falls exactly on every 30th block, so one pass is enough; other
        // lengths may need two.
        const std::size_t n = std::min(left, voices[v].size() / 2 - positions[v]);
        SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data() + 2 * at),
                           reinterpret_cast<const Uint8*>(voices[v].data() + 2 * positions[v]),
                           AUDIO_F32SYS, static_cast<Uint32>(n * 2 * sizeof(float)), volume);
        positions[v] = (positions[v] + n) % (voices[v].size() / 2);
        at += n;
        left -= n;
      }
    }
    size_t done = 0;
    // Any result but MPG123_OK, the end of the track included, rewinds for the next iteration.
    // Samples this read did deliver are still mixed, since done counts them.
    if (mpg123_read(h, reinterpret_cast<unsigned char*>(track.data()), kFrame * sizeof(float),
                    &done) != MPG123_OK)
      mpg123_seek(h, 0, SEEK_SET);
    for (std::size_t i = 0; i < done / sizeof(float); ++i)
      track_stereo[2 * i] = track_stereo[2 * i + 1] = track[i];
    // done is in mono bytes, so stereo takes twice as many: 2,940 become 5,880. After a short
    // read, the stale tail of track_stereo stays out of the mix.
    SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data()),
                       reinterpret_cast<const Uint8*>(track_stereo.data()), AUDIO_F32SYS,
                       static_cast<Uint32>(done * 2), SDL_MIX_MAXVOLUME);
    benchmark::DoNotOptimize(out.data());
  }
  share.Report(state);
  state.counters["voices"] = static_cast<double>(voices.size() + 1);
  mpg123_close(h);
  mpg123_delete(h);
}
BENCHMARK(SdlMixAudioFormatBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
