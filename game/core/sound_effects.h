// The game's own sound-effect layer: one DirectSound device, its primary buffer and a bank of
// 70 sound slots, each holding one sound as up to 10 static buffers (its voices) that play
// round robin. On top of it the 26 effects of stage play and the menus, each started at most
// once per frame through PlayRequestedSe.
//
// Main thread only. Every operation does nothing (loaders return -1) until InitSound has made
// the device, and again after ReleaseAllSounds.
#pragma once

#include <cstdint>

#include "game/data/sound_effect_files.h"
#include "game/data/wave_file.h"
#include "platform/dsound.h"

constexpr int kSoundSlotCount = 70;
constexpr int kSoundVoiceMax = 10;
constexpr int kSoundNameMax = 30;

// Selectors of the per-voice operations: a voice number 0 or above; the voice the next
// round-robin play will use; any other negative number selects every voice of the slot.
constexpr int32_t kSoundNextVoice = -2;
constexpr int32_t kSoundAllVoices = -1;

constexpr int kSoundPackPathMax = 258;

// Streaming state of a slot; data size 0 for a sound held whole in its buffers. Offsets are
// in the pack file, cursors in the slot's one looping buffer.
struct SoundStream {
  uint32_t dataStart;     // the entry's first sample byte
  uint32_t loopStart;     // data start + loop offset
  uint32_t readPosition;  // next byte to read
  uint32_t dataSize;
  uint32_t consumed;      // sample bytes read, counted from data start
  uint32_t writtenStart;  // where the latest chunk went
  uint32_t writeCursor;   // where the next chunk goes
  uint32_t chunkSize;     // 2 s of samples
  uint32_t bufferSize;    // 4 s of samples
  int32_t wrapMarker;     // -1, or the play cursor seen when the write cursor wrapped
  uint32_t lastPlayPosition;
  uint8_t endCountdown;  // 2 when the data ran out; a refill at 1 writes silence; 0 stops
  uint8_t silence;       // the byte of a silent sample (0x80 for 8-bit samples)
  uint16_t blockAlign;
  char packPath[kSoundPackPathMax + 1];
};

struct SoundSlot {
  bool inUse;
  int32_t voiceCount;  // 1 to 10; 1 when free
  IDirectSoundBuffer* voices[kSoundVoiceMax];
  char name[kSoundNameMax + 1];
  int32_t origin;  // 0 WAV file, 1 sound pack
  bool multiVoice;
  int32_t nextVoice;
  uint32_t loadedFrequency;
  uint32_t frequency[kSoundVoiceMax];
  int32_t volume[kSoundVoiceMax];
  int32_t pan[kSoundVoiceMax];
  uint32_t pausedPosition[kSoundVoiceMax];
  bool looping;
  SoundStream stream;
};

struct SoundLayer {
  bool ready;
  IDirectSound* device;
  IDirectSoundBuffer* primary;
  char path[512];  // MakeSoundPath's result
  bool reloading;  // a loader refills slot `currentSlot` and keeps its settings
  int32_t currentSlot;
};

extern SoundLayer Sound;
extern SoundSlot SoundSlots[kSoundSlotCount];

// Slot of each effect (-1: none or not loaded) and its may-start-now flag.
extern int32_t SoundEffectHandles[kSoundEffectTableSize];
extern uint8_t SePlayFlags[kSoundEffectTableSize];

// Device, cooperative level (priority, else normal) and primary buffer: 1 ok, 0 no sound.
int32_t InitSound();
// Every slot to its start state (not in use, one voice, nothing loaded).
void ResetSoundSlots();
// Stops and releases every voice, the primary buffer and the device, and leaves the layer
// not ready: later calls do nothing.
void ReleaseAllSounds();
void ReleaseSoundSlot(int32_t slot);
// Sound.path = the program's folder + name.
void MakeSoundPath(const char* name);

// Loads "<program folder><name>" into a free slot with |voices| voices (1 to 10): the slot, or
// -1 (nothing is kept of a failed load).
int32_t LoadSoundFile(const char* name, int32_t voices);

void PlaySoundSlot(int32_t slot, int32_t voice);
void StopSoundSlot(int32_t slot, int32_t voice);
void ToggleSoundPause(int32_t slot, int32_t voice);
uint32_t GetSoundStatus(int32_t slot);
void StepSoundFrequency(int32_t slot, int32_t steps, int32_t voice);
void ResetSoundFrequency(int32_t slot, int32_t voice);
void SetSoundFrequency(int32_t slot, int32_t steps, int32_t voice);
void StepSoundPan(int32_t slot, int32_t steps, int32_t voice);
void ResetSoundPan(int32_t slot, int32_t voice);
void SetSoundPan(int32_t slot, int32_t steps, int32_t voice);
void PanSoundLeft(int32_t slot, int32_t voice);
void PanSoundRight(int32_t slot, int32_t voice);
void StepSoundVolume(int32_t slot, int32_t steps, int32_t voice);
void ResetSoundVolume(int32_t slot, int32_t voice);

void LoadSoundEffects();
void ResetSePlayFlags();
// Starts the effect unless sound is off or it already started since its flag was last set.
void PlayRequestedSe(int32_t id);
void ReleaseSoundEffects();
