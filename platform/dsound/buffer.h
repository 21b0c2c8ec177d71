// Internal: the buffer classes behind IDirectSoundBuffer.
#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/dsound.h"

namespace platform::dsound {

// Calls that a test can make fail (platform/testing/audio.h).
enum Failable {
  kFailInitialize,
  kFailCooperativeLevel,
  kFailCompact,
  kFailPrimary,
  kFailSecondary,
  kFailQuery8,
  kFailLock,
  kFailPrimaryFormat,
  kFailableCount
};

struct Controls {
  std::atomic<bool> fail_create{false};
  std::atomic<bool> refuse_priority{false};
  std::atomic<int> buffers_left{-1};
  std::atomic<int> live_buffers{0};
  std::atomic<HRESULT> class_failure{S_OK};
  std::atomic<int> fail_next[kFailableCount] = {};
  std::atomic<unsigned> slow_ms{0};
};
Controls& TheControls();
// Notes a secondary buffer's Play in the log the tests read.
void NotePlay(const IDirectSoundBuffer* buffer);

// True (once per armed failure) when the call should fail now.
bool TakeFailure(Failable call);
// Holds a secondary buffer's call back while the buffers are slowed.
void SlowDown();

// True for the formats a secondary buffer accepts; *pcm gets the plain PCM form of it.
bool IsPlayableFormat(const WAVEFORMATEX& format, WAVEFORMATEX* pcm = nullptr);

HRESULT CreateSecondaryBuffer(const DSBUFFERDESC& desc, LPDIRECTSOUNDBUFFER* out);
// level: the device's cooperative level; the primary format can be set only above normal.
HRESULT CreatePrimaryBuffer(const DSBUFFERDESC& desc, DWORD level, LPDIRECTSOUNDBUFFER* out);

}  // namespace platform::dsound
