// Cost of the standard sound effects: one 1/60 s frame of the mix with eight looping voices,
// one per effect (reverb included), beside the same eight voices without effects.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/dsound_buffer.h"
#include "platform/audio/mixer.h"
#include "platform/dsound.h"
#include "platform/testing.h"

namespace {

// Everything but the mixing is set up before the timed loop: eight buffers are filled, given their
// effect when the argument is 1, and started looping. Each iteration then only pulls the next 735
// frames from the mixer into one reused array. The null sink is chosen before the device is
// created, and the buffers are released before the device.
constexpr std::size_t kFrame = 44100 / 60;

const GUID* const kEffects[] = {&GUID_DSFX_STANDARD_I3DL2REVERB, &GUID_DSFX_STANDARD_ECHO,
                                &GUID_DSFX_STANDARD_CHORUS,      &GUID_DSFX_STANDARD_COMPRESSOR,
                                &GUID_DSFX_STANDARD_DISTORTION,  &GUID_DSFX_STANDARD_FLANGER,
                                &GUID_DSFX_STANDARD_GARGLE,      &GUID_DSFX_STANDARD_PARAMEQ};

// state.range(0): 1 with the effects, 0 without.
void EightVoices(benchmark::State& state) {
  const bool with_effects = state.range(0) != 0;
  platform::testing::UseNullAudioSink();
  IDirectSound* ds = nullptr;
  DirectSoundCreate(nullptr, &ds, nullptr);
  ds->SetCooperativeLevel(reinterpret_cast<HWND>(std::uintptr_t{1}), DSSCL_PRIORITY);
  std::vector<IDirectSoundBuffer8*> buffers;
  for (int e = 0; e < 8; ++e) {
    // One second of sound, so a voice wraps round every 60 mixed frames (44100 / 735).
    std::vector<std::int16_t> samples(44100);
    for (std::size_t i = 0; i < samples.size(); ++i)
      samples[i] = static_cast<std::int16_t>(6000 * std::sin(i * (0.01 + 0.003 * e)));
    IDirectSoundBuffer* b = FilledSoundBuffer(
        ds, samples, 44100,
        DSBCAPS_CTRLFX | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_LOCSOFTWARE);
    void* b8 = nullptr;
    b->QueryInterface(IID_IDirectSoundBuffer8, &b8);
    // QueryInterface took its own reference, so b8 alone keeps the buffer alive from here.
    b->Release();
    auto* buffer = static_cast<IDirectSoundBuffer8*>(b8);
    if (with_effects) {
      DSEFFECTDESC fx{32, 0, *kEffects[e], 0, 0};
      // DirectSound accepts SetFX only on a stopped buffer, so this has to come before Play.
      if (buffer->SetFX(1, &fx, nullptr) != DS_OK) state.SkipWithError("SetFX failed");
    }
    // In hundredths of a decibel: -6 dB about halves the 6000 peak, so eight dry voices sum to at
    // most some 24000, within 16-bit range.
    buffer->SetVolume(-600);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    buffers.push_back(buffer);
  }
  std::vector<float> out(kFrame * 2);
  for (auto _ : state) {
    platform::audio::MixInto(out.data(), kFrame);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["voices"] = 8;
  for (auto* b : buffers) b->Release();
  ds->Release();
}
BENCHMARK(EightVoices)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
