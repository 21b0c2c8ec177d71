// Shared between the mixer and its sinks; not for other areas.
#pragma once
#include <cstddef>
#include <mutex>

namespace platform::audio {

// The mixer lock: voices, their samples and the voice list. Recursive so that a stream
// source's end notification may touch its own voice.
std::recursive_mutex& MixerLock();

// Opens the output on first use: the SDL device, unless the null sink was chosen.
void EnsureSinkStarted();

// Voices currently playing (caller holds the mixer lock).
std::size_t CountPlaying();

}  // namespace platform::audio
