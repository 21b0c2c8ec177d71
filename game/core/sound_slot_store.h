// Internal to the sound-effect layer: filling a slot with new voices, shared by the loaders of
// loose WAV files, pack entries and streams.
#pragma once

#include <cstdint>

#include "game/core/sound_effects.h"

constexpr DWORD kEffectBufferFlags =
    DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;

// The samples a slot's voices start with: each voice is a buffer of bufferBytes whose first
// dataBytes are the data.
struct SoundVoiceSource {
  const WAVEFORMATEX* format;
  uint32_t bufferBytes;
  DWORD flags;
  const uint8_t* data;
  uint32_t dataBytes;
};

// The slot a load fills: the reload slot while reloading, else the first free one; -1 when
// there is none, the voice count is 0, or a new name does not fit a slot.
int32_t PickSoundSlot(const char* name, int32_t voiceCount);

// Makes |voices| voices (more than one is the multi-voice form) from the source into the slot:
// new settings, or while reloading the slot's stored frequency, volume and pan. On failure
// nothing of the slot changes. The stream is cleared; the caller of a stream sets it after.
bool StoreSoundSlot(int32_t slot, const char* name, int32_t voices, const SoundVoiceSource& source,
                    int32_t origin);

// Writes size bytes at offset, across the buffer's end when it gets there: the data, or the
// `fill` byte when data is null.
bool WriteSoundBuffer(IDirectSoundBuffer* buffer, uint32_t offset, const uint8_t* data,
                      uint32_t size, uint8_t fill);

// The slot when the layer is ready and the slot is in use.
SoundSlot* LoadedSoundSlot(int32_t slot);
void ReleaseSoundVoices(SoundSlot& slot);
