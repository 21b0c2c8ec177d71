// Internal: the buffer classes behind IDirectSoundBuffer.
#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/dsound.h"

namespace platform::dsound {

struct Controls {
  std::atomic<bool> fail_create{false};
  std::atomic<bool> refuse_priority{false};
  std::atomic<int> buffers_left{-1};
  std::atomic<int> live_buffers{0};
};
Controls& TheControls();

// True for the formats a secondary buffer accepts.
bool IsPlayableFormat(const WAVEFORMATEX& format);

HRESULT CreateSecondaryBuffer(const DSBUFFERDESC& desc, LPDIRECTSOUNDBUFFER* out);
HRESULT CreatePrimaryBuffer(const DSBUFFERDESC& desc, LPDIRECTSOUNDBUFFER* out);

}  // namespace platform::dsound
