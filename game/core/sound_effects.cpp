/*
 * Plays sound effects from a table of slots, each holding one or more DirectSound buffers (voices)
 * with the same samples. InitSound creates the device and sets Sound.ready, without which the slot
 * functions do nothing. LoadSoundEffects loads the effect list through LoadSoundFile and
 * StoreSoundSlot and keeps the slot numbers in SoundEffectHandles; PlayRequestedSe goes from an
 * effect id to its slot and on to PlaySoundSlot. Frequency, pan and volume changes pass through
 * ForVoices to the Apply functions, which keep the clamped value in the slot so that a reload can
 * set it again.
 */
#include "game/core/sound_effects.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/core/game_math.h"
#include "game/core/run_state.h"
#include "game/core/sound_pack.h"
#include "game/core/sound_slot_store.h"
#include "game/data/data_file_report.h"
#include "game/data/sound_effect_files.h"
#include "platform/crt.h"
#include "platform/win32.h"

SoundLayer Sound;
SoundSlot SoundSlots[kSoundSlotCount];
// No effect has a slot until LoadSoundEffects has loaded it.
int32_t SoundEffectHandles[kSoundEffectTableSize] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                     -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                     -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
uint8_t SePlayFlags[kSoundEffectTableSize];

namespace {

// Calls op(slot, voice index) for each voice the selector names.
template <class Op>
void ForVoices(int32_t slot, int32_t voice, Op op) {
  SoundSlot* s = LoadedSoundSlot(slot);
  if (!s) return;
  // A number from 0 up names one voice, kSoundNextVoice the one whose turn is next, and any other
  // negative value all voices. Voices without a buffer are skipped, so the operations can use the
  // pointer unchecked.
  if (voice >= 0) {
    if (voice < s->voiceCount && s->voices[voice]) op(*s, voice);
    return;
  }
  if (voice == kSoundNextVoice) {
    if (s->voices[s->nextVoice]) op(*s, s->nextVoice);
    return;
  }
  for (int32_t v = 0; v < s->voiceCount; ++v)
    if (s->voices[v]) op(*s, v);
}

// The value comes in as 64 bits so that a large step count reaches the clamp without overflowing
// first. The lower limit also keeps out 0, which DirectSound takes as a request for the buffer's
// original frequency.
void ApplyFrequency(SoundSlot& s, int32_t v, int64_t hz) {
  s.frequency[v] =
      static_cast<uint32_t>(std::clamp<int64_t>(hz, DSBFREQUENCY_MIN, DSBFREQUENCY_MAX));
  s.voices[v]->SetFrequency(s.frequency[v]);
}

void ApplyPan(SoundSlot& s, int32_t v, int64_t pan) {
  s.pan[v] = static_cast<int32_t>(std::clamp<int64_t>(pan, DSBPAN_LEFT, DSBPAN_RIGHT));
  s.voices[v]->SetPan(s.pan[v]);
}

// DirectSound volume is attenuation in hundredths of a decibel: 0 is the loudest, and one step of
// 100 is 1 dB.
void ApplyVolume(SoundSlot& s, int32_t v, int64_t volume) {
  s.volume[v] = static_cast<int32_t>(std::clamp<int64_t>(volume, DSBVOLUME_MIN, DSBVOLUME_MAX));
  s.voices[v]->SetVolume(s.volume[v]);
}

void StartVoice(SoundSlot& s, int32_t v, DWORD flags = 0) {
  IDirectSoundBuffer* b = s.voices[v];
  if (!b) return;
  // Play on a buffer that is already playing does not restart it, so the voice is stopped and
  // rewound first.
  b->Stop();
  b->SetCurrentPosition(0);
  b->Play(0, 0, flags);
}

// A sound the program carries as a resource of type "WAVE" or RT_RCDATA under the sound's
// name: a whole canonical WAV image, its 16-byte format at byte 20, the data size at byte 40
// and the samples from byte 44. The bytes stay the program's; nothing is copied.
struct WaveResource {
  WAVEFORMATEX format;
  const uint8_t* data;
  uint32_t dataSize;
};

constexpr uint32_t kResourceFormatAt = 20;
constexpr uint32_t kResourceDataSizeAt = 40;
constexpr uint32_t kResourceDataAt = 44;

bool FindWaveResource(const char* name, WaveResource* out) {
  HRSRC found = FindResourceA(nullptr, name, "WAVE");
  if (!found) found = FindResourceA(nullptr, name, RT_RCDATA);
  if (!found) return false;
  const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, found)));
  const uint32_t size = SizeofResource(nullptr, found);
  // At least 44 bytes are needed for the header reads below, and this also keeps the unsigned
  // subtraction in the next check from wrapping.
  if (!bytes || size < kResourceDataAt) return false;
  uint32_t dataSize = 0;
  std::memcpy(&dataSize, bytes + kResourceDataSizeAt, sizeof dataSize);
  // A data size past the resource's end would read beyond it.
  if (dataSize > size - kResourceDataAt) return false;
  // The two bytes after the 16-byte format begin the "data" tag, not an extension size.
  std::memset(&out->format, 0, sizeof out->format);
  std::memcpy(&out->format, bytes + kResourceFormatAt, 16);
  out->format.cbSize = 0;
  out->data = bytes + kResourceDataAt;
  out->dataSize = dataSize;
  return true;
}

// Names an effect file whose load failed when the file is to blame: it is missing, or it is
// not a WAV file the reader takes. Without a device every load fails and nothing is said.
void ReportLostSoundFile(const char* relative) {
  if (!Sound.ready) return;
  MakeSoundPath(relative);
  const char* name = relative;
  while (*name == '\\') ++name;
  if (GetFileAttributesA(Sound.path) == INVALID_FILE_ATTRIBUTES) {
    ReportDataFileOnce(name, "is missing");
    return;
  }
  WAVEFORMATEX* format = nullptr;
  uint32_t formatSize = 0;
  uint8_t* data = nullptr;
  uint32_t dataSize = 0;
  // The file is read again just to learn whether it can be read; the result is thrown away. A file
  // that reads well is not reported, since the failure then came from somewhere else.
  if (ReadWaveFile(Sound.path, &format, &formatSize, &data, &dataSize) != 0) {
    ReportDataFileOnce(name, "is damaged (it is not a RIFF WAVE file the game can read)");
    return;
  }
  std::free(format);
  std::free(data);
}

// Wipes the voice pointers too, so callers must release or save them beforehand. One voice is the
// resting count, which keeps nextVoice 0 within range.
void ClearSlot(SoundSlot& s) {
  std::memset(&s, 0, sizeof(s));
  s.voiceCount = 1;
}

}  // namespace

// The common gate for slot calls: no device, a number out of range (such as the -1 of a failed
// load) or an unused slot all give null.
SoundSlot* LoadedSoundSlot(int32_t slot) {
  if (!Sound.ready || slot < 0 || slot >= kSoundSlotCount || !SoundSlots[slot].inUse)
    return nullptr;
  return &SoundSlots[slot];
}

void ReleaseSoundVoices(SoundSlot& s) {
  // Taken by reference so that the slot's own pointer becomes null; a second call then finds
  // nothing to release.
  for (IDirectSoundBuffer*& b : s.voices) {
    if (!b) continue;
    b->Stop();
    b->Release();
    b = nullptr;
  }
}

// Copies data into the buffer, or writes `fill` throughout when data is null. Sound buffers are
// circular, so Lock may return two pieces: 200 bytes at offset 900 of a 1000-byte buffer give 100
// at the end and 100 at the start. Returns false if locking or unlocking fails.
bool WriteSoundBuffer(IDirectSoundBuffer* b, uint32_t offset, const uint8_t* data, uint32_t size,
                      uint8_t fill) {
  void* p1 = nullptr;
  void* p2 = nullptr;
  DWORD n1 = 0, n2 = 0;
  if (FAILED(b->Lock(offset, size, &p1, &n1, &p2, &n2, 0))) return false;
  n1 = std::min<DWORD>(n1, size);
  n2 = p2 ? std::min<DWORD>(n2, size - n1) : 0;
  if (data) {
    std::memcpy(p1, data, n1);
    if (n2 > 0) std::memcpy(p2, data + n1, n2);
  } else {
    std::memset(p1, fill, n1);
    if (n2 > 0) std::memset(p2, fill, n2);
  }
  return SUCCEEDED(b->Unlock(p1, n1, p2, n2));
}

// Returns 1 when the device exists and 0 otherwise. Neither a refused priority level nor a missing
// primary buffer counts as failure.
int32_t InitSound() {
  Sound.ready = false;
  if (FAILED(DirectSoundCreate(nullptr, &Sound.device, nullptr))) {
    Sound.device = nullptr;
    return 0;
  }
  if (FAILED(Sound.device->SetCooperativeLevel(GameWindowHandle, DSSCL_PRIORITY)))
    Sound.device->SetCooperativeLevel(GameWindowHandle, DSSCL_NORMAL);
  DSBUFFERDESC desc{};
  desc.dwSize = 36;
  desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
  if (FAILED(Sound.device->CreateSoundBuffer(&desc, &Sound.primary, nullptr)))
    Sound.primary = nullptr;
  // The pointers are dropped without Release, so voices from an earlier session must have been
  // released by ReleaseAllSounds before this runs.
  for (SoundSlot& s : SoundSlots) std::fill(std::begin(s.voices), std::end(s.voices), nullptr);
  Sound.ready = true;
  return 1;
}

// Returns each slot to its cleared state but carries the voice pointers across, because ClearSlot
// would wipe them. As inUse is cleared, LoadedSoundSlot no longer finds the slot until something
// is stored in it.
void ResetSoundSlots() {
  for (SoundSlot& s : SoundSlots) {
    IDirectSoundBuffer* voices[kSoundVoiceMax];
    std::copy(std::begin(s.voices), std::end(s.voices), voices);
    ClearSlot(s);
    std::copy(std::begin(voices), std::end(voices), s.voices);
  }
}

void ReleaseAllSounds() {
  if (!Sound.ready) return;
  for (SoundSlot& s : SoundSlots) {
    // Voices go first, then the primary buffer, and last the device that made them. Clearing
    // Sound.ready at the end turns a second call into a no-op.
    ReleaseSoundVoices(s);
    ClearSlot(s);
  }
  if (Sound.primary) Sound.primary->Release();
  if (Sound.device) Sound.device->Release();
  Sound.primary = nullptr;
  Sound.device = nullptr;
  Sound.ready = false;
}

void ReleaseSoundSlot(int32_t slot) {
  SoundSlot* s = LoadedSoundSlot(slot);
  if (!s) return;
  ReleaseSoundVoices(*s);
  ClearSlot(*s);
}

void MakeSoundPath(const char* name) {
  std::snprintf(Sound.path, sizeof(Sound.path), "%s%s", GameDirectory, name);
}

// Returns the first unused slot, or -1 when there is none. Names are not compared, so loading a
// file twice takes two slots. During a reload, the current slot is used again even though it is in
// use.
int32_t PickSoundSlot(const char* name, int32_t voiceCount) {
  if (voiceCount == 0) return -1;
  // A name that does not fit its slot fails before anything is made.
  if (!Sound.reloading) {
    if (std::strlen(name) > kSoundNameMax) return -1;
    for (int32_t i = 0; i < kSoundSlotCount; ++i)
      if (!SoundSlots[i].inUse) return i;
    return -1;
  }
  return Sound.currentSlot >= 0 && Sound.currentSlot < kSoundSlotCount ? Sound.currentSlot : -1;
}

bool StoreSoundSlot(int32_t slot, const char* name, int32_t voices, const SoundVoiceSource& source,
                    int32_t origin) {
  // The sign of `voices` only decides multiVoice: 3 and -3 both make three buffers, but just 3
  // sets the flag, and 1 does not. The count must not exceed kSoundVoiceMax, which LoadSoundFile
  // checks beforehand.
  const int32_t count = voices < 0 ? -voices : voices;
  const bool reloading = Sound.reloading;
  SoundSlot& s = SoundSlots[slot];
  // New buffers are collected here first, so a failure halfway releases them and leaves the slot
  // as it was.
  IDirectSoundBuffer* made[kSoundVoiceMax] = {};
  bool ok = true;
  for (int32_t v = 0; v < count && ok; ++v) {
    DSBUFFERDESC desc{};
    desc.dwSize = 36;
    desc.dwFlags = source.flags;
    desc.dwBufferBytes = source.bufferBytes;
    desc.lpwfxFormat = const_cast<WAVEFORMATEX*>(source.format);
    ok = SUCCEEDED(Sound.device->CreateSoundBuffer(&desc, &made[v], nullptr)) && made[v] &&
         WriteSoundBuffer(made[v], 0, source.data, source.dataBytes, 0);
  }
  if (!ok) {
    for (IDirectSoundBuffer* b : made)
      if (b) b->Release();
    return false;
  }

  s.voiceCount = count;
  s.multiVoice = voices > 1;
  if (!reloading) s.nextVoice = 0;
  for (int32_t v = 0; v < count; ++v) {
    s.voices[v] = made[v];
    // A first load takes the frequency from the new buffer and keeps it as the base for later
    // resets. A reload does the opposite and applies the slot's saved settings to the new buffers.
    if (!reloading) {
      DWORD hz = 0;
      made[v]->GetFrequency(&hz);
      s.frequency[v] = hz;
      s.loadedFrequency = hz;
      s.volume[v] = 0;
      s.pan[v] = 0;
    } else {
      made[v]->SetVolume(s.volume[v]);
      made[v]->SetFrequency(s.frequency[v]);
      made[v]->SetPan(s.pan[v]);
    }
  }
  s.inUse = true;
  s.origin = origin;
  std::memset(&s.stream, 0, sizeof(s.stream));
  if (!reloading) {
    std::memset(s.name, 0, sizeof(s.name));
    // The copy leaves out the terminator; the zeros written just before supply it.
    std::memcpy(s.name, name, std::strlen(name));
  }
  return true;
}

// Tries the file under GameDirectory first, then a resource with the bare name. Returns the slot,
// or -1 on any failure.
int32_t LoadSoundFile(const char* name, int32_t voices) {
  if (!Sound.ready || !name) return -1;
  const int32_t count = voices < 0 ? -voices : voices;
  if (count > kSoundVoiceMax) {
    MessageBoxA(GameWindowHandle, "ミックス数が多すぎます", "SoundError", MB_OK);
    return -1;
  }
  const int32_t slot = PickSoundSlot(name, count);
  if (slot < 0) return -1;
  MakeSoundPath(name);
  WAVEFORMATEX* format = nullptr;
  uint32_t formatSize = 0;
  uint8_t* data = nullptr;
  uint32_t dataSize = 0;
  if (ReadWaveFile(Sound.path, &format, &formatSize, &data, &dataSize) != 0) {
    WaveResource resource{};
    if (!FindWaveResource(name, &resource)) return -1;
    return StoreSoundSlot(slot, name, voices,
                          {&resource.format, resource.dataSize, kEffectBufferFlags, resource.data,
                           resource.dataSize},
                          0)
               ? slot
               : -1;
  }
  const bool ok =
      StoreSoundSlot(slot, name, voices, {format, dataSize, kEffectBufferFlags, data, dataSize}, 0);
  // Can be freed now, as StoreSoundSlot has copied the samples into each voice. The resource
  // branch has nothing to free.
  std::free(format);
  std::free(data);
  return ok ? slot : -1;
}

void PlaySoundSlot(int32_t slot, int32_t voice) {
  SoundSlot* s = LoadedSoundSlot(slot);
  if (!s) return;
  if (s->stream.dataSize != 0) {
    // A stream always starts again from its first chunk and loops its one buffer.
    RestartSoundStream(slot);
    StartVoice(*s, 0, DSBPLAY_LOOPING);
  } else if (voice >= 0) {
    if (voice < s->voiceCount) StartVoice(*s, voice);
  } else {
    // Several voices played in turn may carry changed settings from earlier calls, so all are put
    // back to the loaded frequency, centre pan and full volume first.
    if (voice == kSoundNextVoice && s->multiVoice) {
      ResetSoundFrequency(slot, kSoundAllVoices);
      ResetSoundPan(slot, kSoundAllVoices);
      ResetSoundVolume(slot, kSoundAllVoices);
      DrawRandom();  // drawn and discarded: the generator's sequence depends on it
    }
    // Voices take turns, so a new start can overlap one still sounding. With three voices and
    // nextVoice 2, voice 2 plays and the turn goes back to 0.
    const int32_t v = s->nextVoice;
    StartVoice(*s, v);
    s->nextVoice = v + 1 >= s->voiceCount ? 0 : v + 1;
  }
  s->looping = false;
}

void StopSoundSlot(int32_t slot, int32_t voice) {
  ForVoices(slot, voice, [](SoundSlot& s, int32_t v) {
    s.voices[v]->Stop();
    // Stop leaves the position where it was, so without the rewind a later Play would go on from
    // there.
    s.voices[v]->SetCurrentPosition(0);
  });
}

// Each voice is judged by its own status, so one call can pause some voices of a slot and resume
// others.
void ToggleSoundPause(int32_t slot, int32_t voice) {
  ForVoices(slot, voice, [](SoundSlot& s, int32_t v) {
    IDirectSoundBuffer* b = s.voices[v];
    DWORD status = 0;
    b->GetStatus(&status);
    if (status & DSBSTATUS_PLAYING) {
      DWORD play = 0;
      b->GetCurrentPosition(&play, nullptr);
      s.pausedPosition[v] = play;
      b->Stop();
    } else {
      b->SetCurrentPosition(s.pausedPosition[v]);
      // Streams are tested separately because PlaySoundSlot clears `looping` for them too,
      // although their buffer loops.
      b->Play(0, 0, s.looping || s.stream.dataSize != 0 ? DSBPLAY_LOOPING : 0);
    }
  });
}

// Reports voice 0 only; 0 means not loaded as well as not playing.
uint32_t GetSoundStatus(int32_t slot) {
  SoundSlot* s = LoadedSoundSlot(slot);
  DWORD status = 0;
  if (s && s->voices[0]) s->voices[0]->GetStatus(&status);
  return status;
}

// Moves from the current value: 22050 Hz with 3 steps becomes 22350, and a second call makes it
// 22650. SetSoundFrequency counts from the loaded frequency and would stay at 22350.
void StepSoundFrequency(int32_t slot, int32_t steps, int32_t voice) {
  ForVoices(slot, voice, [steps](SoundSlot& s, int32_t v) {
    ApplyFrequency(s, v, int64_t{s.frequency[v]} + steps * int64_t{100});
  });
}

void ResetSoundFrequency(int32_t slot, int32_t voice) {
  ForVoices(slot, voice, [](SoundSlot& s, int32_t v) { ApplyFrequency(s, v, s.loadedFrequency); });
}

void SetSoundFrequency(int32_t slot, int32_t steps, int32_t voice) {
  ForVoices(slot, voice, [steps](SoundSlot& s, int32_t v) {
    ApplyFrequency(s, v, int64_t{s.loadedFrequency} + steps * int64_t{100});
  });
}

void StepSoundPan(int32_t slot, int32_t steps, int32_t voice) {
  ForVoices(slot, voice, [steps](SoundSlot& s, int32_t v) {
    ApplyPan(s, v, int64_t{s.pan[v]} + steps * int64_t{100});
  });
}

void ResetSoundPan(int32_t slot, int32_t voice) {
  ForVoices(slot, voice, [](SoundSlot& s, int32_t v) { ApplyPan(s, v, 0); });
}

// Counts from the centre, unlike StepSoundPan: -5 steps always gives -500, towards the left.
void SetSoundPan(int32_t slot, int32_t steps, int32_t voice) {
  ForVoices(slot, voice,
            [steps](SoundSlot& s, int32_t v) { ApplyPan(s, v, steps * int64_t{100}); });
}

void PanSoundLeft(int32_t slot, int32_t voice) {
  ForVoices(slot, voice, [](SoundSlot& s, int32_t v) { ApplyPan(s, v, DSBPAN_LEFT); });
}

void PanSoundRight(int32_t slot, int32_t voice) {
  ForVoices(slot, voice, [](SoundSlot& s, int32_t v) { ApplyPan(s, v, DSBPAN_RIGHT); });
}

void StepSoundVolume(int32_t slot, int32_t steps, int32_t voice) {
  ForVoices(slot, voice, [steps](SoundSlot& s, int32_t v) {
    ApplyVolume(s, v, int64_t{s.volume[v]} + steps * int64_t{100});
  });
}

void ResetSoundVolume(int32_t slot, int32_t voice) {
  ForVoices(slot, voice, [](SoundSlot& s, int32_t v) { ApplyVolume(s, v, 0); });
}

void LoadSoundEffects() {
  // Ids that the file list does not mention keep -1 and stay silent.
  std::fill(std::begin(SoundEffectHandles), std::end(SoundEffectHandles), -1);
  for (const SoundEffectFile& e : kSoundEffectFiles)
    if ((SoundEffectHandles[e.id] = LoadSoundFile(e.file, e.voices)) < 0)
      ReportLostSoundFile(e.file);
}

// A flag of 1 lets its effect start once; PlayRequestedSe then clears it. Two requests for the
// same id between two resets therefore sound once.
void ResetSePlayFlags() { std::fill(std::begin(SePlayFlags), std::end(SePlayFlags), 1); }

void PlayRequestedSe(int32_t id) {
  if (RunState.soundOn == 0) return;
  if (id < 0 || id >= kSoundEffectTableSize || SePlayFlags[id] == 0) return;
  // An effect whose load failed has no slot and is skipped.
  const int32_t slot = SoundEffectHandles[id];
  // With kSoundAllVoices, PlaySoundSlot still starts just the next voice in turn, but skips the
  // settings reset and the random draw made for kSoundNextVoice.
  if (slot >= 0 && slot < kSoundSlotCount) PlaySoundSlot(slot, kSoundAllVoices);
  SePlayFlags[id] = 0;
}

void ReleaseSoundEffects() {
  // Entries of -1 are ignored by ReleaseSoundSlot. The handles keep their old numbers afterwards.
  for (int32_t slot : SoundEffectHandles) ReleaseSoundSlot(slot);
}
