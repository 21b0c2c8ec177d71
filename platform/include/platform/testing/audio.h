// Test controls of the audio output: the null sink renders the mix only when a test asks, so
// a test reads exactly the samples that would have gone to the sound card.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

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

}  // namespace platform::testing
