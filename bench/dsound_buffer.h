// A mono 16-bit DirectSound buffer filled with the given samples, for the sound benchmarks.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/dsound.h"

// Creates the buffer, copies the samples in under a lock and hands the caller the one reference to
// release, or null when creation fails.
inline IDirectSoundBuffer* FilledSoundBuffer(IDirectSound* ds,
                                             const std::vector<std::int16_t>& samples, DWORD rate,
                                             DWORD flags) {
  WAVEFORMATEX f{WAVE_FORMAT_PCM, 1, rate, rate * 2, 2, 16, 0};
  DSBUFFERDESC desc{36, flags, static_cast<DWORD>(samples.size() * 2), 0, &f, {}};
  IDirectSoundBuffer* b = nullptr;
  if (ds->CreateSoundBuffer(&desc, &b, nullptr) != DS_OK) return nullptr;
  void *p1, *p2;
  DWORD n1, n2;
  b->Lock(0, desc.dwBufferBytes, &p1, &n1, &p2, &n2, 0);
  // A lock from offset 0 over the whole length does not wrap, so the first region takes every
  // sample.
  std::memcpy(p1, samples.data(), n1);
  b->Unlock(p1, n1, p2, n2);
  return b;
}
