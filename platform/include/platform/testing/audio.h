// Test controls of the audio output: the null sink renders the mix only when a test asks, so
// a test reads exactly the samples that would have gone to the sound card.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32_types.h"

namespace platform::testing {

// Routes the mixer to the null sink (closing the SDL device if it was open). Call before any
// sound is created; it stays in effect for the rest of the process.
void UseNullAudioSink();
bool UsingNullAudioSink();

// Output format of the mix: interleaved float, this many frames per second, two channels.
std::uint32_t AudioOutputRate();

// Renders the next `frames` frames of the mix (frames × 2 floats, left then right).
std::vector<float> RenderAudio(std::size_t frames);

// Number of voices that exist / are playing in the mixer.
std::size_t AudioVoiceCount();
std::size_t AudioPlayingVoiceCount();

// One effect in force in a voice's effect slot, with the parameters it runs with.
struct AudioEffectSettings {
  std::size_t voice = 0;  // the voice's place among the mixer's voices, oldest first
  std::string name;       // "echo", "chorus", "flanger", "compressor", "distortion", "gargle",
                          // "param_eq" or "i3dl2_reverb"
  std::vector<std::pair<std::string, double>> parameters;
  // The named parameter's value (NaN when the effect has no such parameter).
  double Get(const std::string& parameter) const {
    for (const auto& [key, value] : parameters)
      if (key == parameter) return value;
    return __builtin_nan("");
  }
};
// Every effect in force, voice by voice (a voice's chain in its order).
std::vector<AudioEffectSettings> AudioEffectsInForce();

}  // namespace platform::testing

namespace platform::testing {

// DirectSound failures on demand: DirectSoundCreate returns DSERR_NODRIVER; the priority
// cooperative level is refused (DSSCL_NORMAL still works); the next `count` secondary buffers
// are created and then every further CreateSoundBuffer fails (a negative count: never fails).
void FailDirectSoundCreate(bool fail);
void RefuseDirectSoundPriority(bool refuse);
void FailSoundBuffersAfter(int count);
// Secondary buffers that exist now.
int LiveSoundBufferCount();

// The next creation of the DirectSound class (CoCreateInstance of CLSID_DirectSound8) fails
// with `result`; REGDB_E_CLASSNOTREG stands for DirectSound not being installed.
void FailDirectSoundClass(HRESULT result);

// DirectSound calls that can be made to fail.
enum class DirectSoundCall {
  kInitialize,        // IDirectSound8::Initialize
  kCooperativeLevel,  // SetCooperativeLevel, whatever the level: times 1 refuses a first
                      // priority request only, times 2 that and the normal level after it
  kCompact,           // IDirectSound8::Compact
  kPrimaryBuffer,     // CreateSoundBuffer of the primary buffer
  kSecondaryBuffer,   // CreateSoundBuffer of a secondary buffer
  kQueryBuffer8,      // a secondary buffer's QueryInterface for IID_IDirectSoundBuffer8
  kLock,              // a secondary buffer's Lock
  kPrimaryFormat,     // the primary buffer's SetFormat, refused as a format the card cannot take
};
// The next `times` calls of that kind fail.
void FailDirectSoundCall(DirectSoundCall call, int times = 1);
// Every Play, Stop, GetStatus, SetVolume and SetPan of a secondary buffer waits this long in real
// time first: it slows whatever thread drives the buffers (0: no delay).
void SlowDirectSoundBuffers(unsigned milliseconds);
// The secondary buffers whose Play was called since the last call, in the order of the calls
// (the log is kept from program start).
// Each entry is the buffer's IDirectSoundBuffer pointer.
std::vector<const void*> TakeDirectSoundPlays();
// Clears every DirectSound failure and the slowing.
void ResetDirectSound();

}  // namespace platform::testing
