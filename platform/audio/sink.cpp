// Output sinks of the mixer: the SDL audio device, pulled by SDL's own thread, or the null
// sink, which renders only when a test asks for samples.
#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/audio/mixer.h"
#include "platform/audio/mixer_internal.h"
#include "platform/dsound.h"
#include "platform/testing/audio.h"

namespace platform::audio {
namespace {

struct Sink {
  std::mutex lock;
  bool started = false;
  bool nullSink = false;
  SDL_AudioDeviceID device = 0;
};

Sink& TheSink() {
  static auto* sink = new Sink();  // never destroyed, like the voice list
  return *sink;
}

void SDLCALL FillCallback(void*, Uint8* stream, int len) {
  MixInto(reinterpret_cast<float*>(stream),
          static_cast<std::size_t>(len) / (sizeof(float) * kOutputChannels));
}

SDL_AudioDeviceID OpenDevice() {
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(kOutputRate);
  want.format = AUDIO_F32SYS;
  want.channels = static_cast<Uint8>(kOutputChannels);
  want.samples = 1024;
  want.callback = FillCallback;
  SDL_AudioSpec have{};
  return SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
}

// The ALSA library prints its own failures (no card, no "default" device) straight to stderr
// while SDL probes it. The sink reports a missing device itself in one line, so the library's
// printer is replaced by a silent one before SDL loads it (dlopen hands SDL the same instance).
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsaErrorPrinter() {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (alsa == nullptr) return;
  auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (set == nullptr) return;
  set(IgnoreAlsaError);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kLeakChecked = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kLeakChecked = true;
#else
constexpr bool kLeakChecked = false;
#endif
#else
constexpr bool kLeakChecked = false;
#endif

// At the end of the process, after the engine's workers have stopped, the mix stops: once the
// device is paused SDL no longer calls into the mixer. Closing the device makes SDL's audio
// thread wait out two buffer periods for the sound to drain (46 ms at 1024 frames), which
// nobody hears at exit; so a plain build leaves the paused device to the end of the process.
// Under the sanitizers the device is closed and SDL's audio layer shut down, so that SDL's own
// audio thread and allocations end with it and the leak check sees SDL too.
void CloseOutputAtExit() {
  Sink& s = TheSink();
  std::lock_guard<std::mutex> hold(s.lock);
  if (s.device != 0) SDL_PauseAudioDevice(s.device, 1);
  if (!kLeakChecked) return;
  if (s.device != 0) SDL_CloseAudioDevice(s.device);
  s.device = 0;
  SDL_AudioQuit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace

void EnsureSinkStarted() {
  Sink& s = TheSink();
  std::lock_guard<std::mutex> hold(s.lock);
  if (s.started) return;
  s.started = true;
  if (s.nullSink) return;
  // With no usable sound card the mix still runs in real time through SDL's dummy driver, so
  // that positions advance and streams end as they would with one.
  SDL_AudioDeviceID device = 0;
  // SIGINT/SIGTERM keep their default meaning: SDL's handlers would only queue a quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SilenceAlsaErrorPrinter();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) device = OpenDevice();
  if (device == 0) {
    std::fprintf(stderr, "audio: no sound device could be opened (%s); playing on without sound\n",
                 SDL_GetError());
    if (SDL_AudioInit("dummy") == 0) device = OpenDevice();
  }
  if (device == 0) return;
  static const bool closes_at_exit = std::atexit(CloseOutputAtExit) == 0;
  (void)closes_at_exit;
  s.device = device;
  SDL_PauseAudioDevice(device, 0);
}

}  // namespace platform::audio

namespace platform {

void StartSoundOutput() { audio::EnsureSinkStarted(); }

}  // namespace platform

namespace platform::testing {

void UseNullAudioSink() {
  auto& s = audio::TheSink();
  std::lock_guard<std::mutex> hold(s.lock);
  s.nullSink = true;
  if (s.device != 0) {
    SDL_CloseAudioDevice(s.device);
    s.device = 0;
  }
}

bool UsingNullAudioSink() {
  auto& s = audio::TheSink();
  std::lock_guard<std::mutex> hold(s.lock);
  return s.nullSink;
}

std::uint32_t AudioOutputRate() { return audio::kOutputRate; }

std::vector<float> RenderAudio(std::size_t frames) {
  std::vector<float> out(frames * audio::kOutputChannels);
  audio::MixInto(out.data(), frames);
  return out;
}

}  // namespace platform::testing
