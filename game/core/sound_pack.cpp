// Pack entries as whole sounds, the pack builder, and the format change that reloads the slots.
#include "game/core/sound_pack.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/core/run_state.h"
#include "game/core/sound_slot_store.h"
#include "game/data/sound_pack_file.h"
#include "game/data/wave_file.h"
#include "platform/win32.h"

namespace {

// "<program folder><name>", or false when it does not fit a path.
bool ProgramPath(const char* name, char (&out)[MAX_PATH]) {
  // snprintf returns the length the whole path needs, so a result of MAX_PATH or more means the
  // text was cut off and the path is refused.
  const int n = std::snprintf(out, sizeof(out), "%s%s", GameDirectory, name);
  return n >= 0 && n < static_cast<int>(sizeof(out));
}

uint32_t RateInHz(int32_t rate) {
  switch (rate) {
    case 8: return 8000;
    case 11: return 11025;
    case 22: return 22050;
    case 44: return 44100;
    default: return static_cast<uint32_t>(rate);
  }
}

}  // namespace

int32_t LoadPackedSound(const char* name, int32_t voices) {
  if (!Sound.ready || !name) return -1;
  // The sign only picks the slot's form: 4 and -4 both ask for four voices, but only 4 gives the
  // multi-voice form.
  const int32_t count = voices < 0 ? -voices : voices;
  if (count > kSoundVoiceMax) return -1;
  const int32_t slot = PickSoundSlot(name, count);
  // Sound.path can hold more than a stream slot's packPath, so whole entries keep to the same
  // 258-character limit.
  if (slot < 0 || std::strlen(Sound.path) > kSoundPackPathMax) return -1;
  FILE* pack = PlatformFopen(Sound.path, "rb");
  if (!pack) return -1;
  SoundPackEntry entry;
  uint8_t* data = nullptr;
  bool ok = FindSoundPackEntry(pack, name, &entry) == 0;
  if (ok) {
    // malloc(0) may return null, which would pass for a failure, so an empty entry asks for one
    // byte.
    data = static_cast<uint8_t*>(std::malloc(entry.dataSize ? entry.dataSize : 1));
    ok = data && std::fread(data, 1, entry.dataSize, pack) == entry.dataSize;
  }
  std::fclose(pack);
  ok = ok &&
       StoreSoundSlot(slot, name, voices,
                      {entry.format, entry.dataSize, kEffectBufferFlags, data, entry.dataSize}, 1);
  std::free(entry.format);
  std::free(data);
  return ok ? slot : -1;
}

int32_t SetSoundFormat(int32_t channels, int32_t rate, int32_t bits) {
  if (!Sound.ready) return 1;
  // Only the voices go: each slot's name, origin, settings and stream fields must survive, because
  // the loop below rebuilds the sounds from them.
  for (SoundSlot& s : SoundSlots)
    if (s.inUse) ReleaseSoundVoices(s);
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = static_cast<WORD>(channels);
  format.nSamplesPerSec = RateInHz(rate);
  format.wBitsPerSample = static_cast<WORD>(bits);
  // Bytes per sample frame: 16-bit stereo gives 16 / 8 * 2 = 4, and at 22,050 Hz that makes 88,200
  // bytes per second.
  format.nBlockAlign = static_cast<WORD>(bits / 8 * channels);
  format.nAvgBytesPerSec = format.nBlockAlign * format.nSamplesPerSec;
  if (!Sound.primary || FAILED(Sound.primary->SetFormat(&format))) return 0;

  // Loose files overwrite the shared path with their own; packed entries come from the pack it
  // named when the format changed.
  char shared[sizeof(Sound.path)];
  std::memcpy(shared, Sound.path, sizeof(shared));
  // While this is set, a load goes into currentSlot instead of a free slot and keeps the stored
  // frequency, volume and pan. It has to be cleared after the loop, or the next ordinary load
  // would replace the last slot reloaded.
  Sound.reloading = true;
  for (int32_t slot = 0; slot < kSoundSlotCount; ++slot) {
    SoundSlot& s = SoundSlots[slot];
    if (!s.inUse) continue;
    Sound.currentSlot = slot;
    const int32_t voices = s.multiVoice ? s.voiceCount : -s.voiceCount;
    // Streams are tested first because they are also stored with origin 1 and would otherwise be
    // loaded whole.
    if (s.stream.dataSize != 0) {
      std::snprintf(Sound.path, sizeof(Sound.path), "%s", s.stream.packPath);
      // The loader wants an offset into the data, while the slot holds pack file positions:
      // loopStart 5,000 with dataStart 1,000 gives 4,000.
      LoadPackedSoundStream(s.name, s.stream.loopStart - s.stream.dataStart);
    } else if (s.origin == 0) {
      LoadSoundFile(s.name, voices);
    } else {
      std::memcpy(Sound.path, shared, sizeof(shared));
      LoadPackedSound(s.name, voices);
    }
  }
  Sound.reloading = false;
  std::memcpy(Sound.path, shared, sizeof(shared));
  return 1;
}

int32_t AppendToSoundPack(const char* packName, const char* wavName) {
  char wavPath[MAX_PATH], packPath[MAX_PATH];
  if (!packName || !wavName || !ProgramPath(wavName, wavPath) || !ProgramPath(packName, packPath))
    return 0;
  WAVEFORMATEX* format = nullptr;
  uint32_t formatSize = 0, dataSize = 0;
  uint8_t* data = nullptr;
  // A WAV that cannot be read adds nothing: the pack keeps only whole entries.
  if (ReadWaveFile(wavPath, &format, &formatSize, &data, &dataSize) != 0) return 0;
  const char* slash = std::strrchr(wavName, '\\');
  const char* entryName = slash ? slash + 1 : wavName;
  // Checked before the pack is opened, since append mode would create a missing pack even for a
  // refused name.
  bool ok = std::strlen(entryName) <= kSoundPackNameMax;
  FILE* pack = ok ? PlatformFopen(packPath, "ab") : nullptr;
  if (pack) {
    ok = WriteSoundPackEntry(pack, entryName, format, formatSize, data, dataSize);
    // fclose stands first so that it runs even after a failed write; its own result counts because
    // buffered bytes may only reach the disk here.
    ok = std::fclose(pack) == 0 && ok;
  } else {
    ok = false;
  }
  std::free(format);
  std::free(data);
  return ok ? 1 : 0;
}

int32_t BuildSoundPack(const char* packName, const char* folder, int32_t deleteFirst) {
  char packPath[MAX_PATH], pattern[MAX_PATH];
  if (!packName || !folder || !ProgramPath(packName, packPath)) return 0;
  // Entries are only ever appended, so building again without deleting adds every WAV a second
  // time.
  if (deleteFirst) DeleteFileA(packPath);
  const std::string relative = std::string(folder) + "\\*.WAV";
  if (!ProgramPath(relative.c_str(), pattern)) return 0;
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA(pattern, &found);
  // A folder with no match counts as success, and no pack is created for it.
  if (find == INVALID_HANDLE_VALUE) return 1;
  int32_t result = 1;
  do {
    std::string name = std::string(folder) + "\\" + found.cFileName;
    CharUpperBuffA(name.data(), static_cast<DWORD>(name.size()));
    if (AppendToSoundPack(packName, name.c_str()) == 0) result = 0;
  } while (FindNextFileA(find, &found));
  FindClose(find);
  return result;
}
