// Streamed sounds: a slot with one looping buffer of 4 seconds, refilled 2 seconds at a time
// from its pack entry. The pack is opened for each read and closed again, so no file stays
// open between frames.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/core/sound_pack.h"
#include "game/core/sound_slot_store.h"
#include "game/data/sound_pack_file.h"
#include "platform/win32.h"

namespace {

constexpr uint32_t kStreamMinSeconds = 5;

// Reads n bytes at `offset` of the slot's pack; *next is the file position after them.
bool ReadPack(const SoundStream& stream, uint32_t offset, uint8_t* out, uint32_t n,
              uint32_t* next) {
  FILE* pack = PlatformFopen(stream.packPath, "rb");
  if (!pack) return false;
  bool ok = std::fseek(pack, static_cast<long>(offset), SEEK_SET) == 0 &&
            std::fread(out, 1, n, pack) == n;
  const long at = std::ftell(pack);
  std::fclose(pack);
  if (!ok || at < 0) return false;
  *next = static_cast<uint32_t>(at);
  return true;
}

// The buffer starts over with the first chunk written and the second one due.
void RewindStream(SoundStream& stream, uint32_t readPosition) {
  stream.writtenStart = 0;
  stream.writeCursor = stream.chunkSize;
  stream.readPosition = readPosition;
  stream.consumed = stream.chunkSize;
  stream.wrapMarker = -1;
  stream.lastPlayPosition = 0;
  stream.endCountdown = 0;
}

// True when the play cursor has moved past the start of the latest chunk written, so that the
// chunk after it may overwrite what was played.
bool RefillDue(const SoundStream& stream, uint32_t play) {
  const int64_t p = play, b = stream.writtenStart, m = stream.wrapMarker,
                l = stream.lastPlayPosition;
  if (m == -1) return p >= b || p < l;
  return b >= m ? p >= b : (b <= p && p < m);
}

// Length of the next chunk: a whole chunk while two remain; then the rest in two halves (whole
// sample frames), so the last writes never fall behind the play cursor.
uint32_t NextChunk(const SoundStream& stream) {
  const uint32_t left = stream.dataSize - stream.consumed;
  if (left < stream.chunkSize) return left;
  if (left < 2 * stream.chunkSize) {
    const uint32_t align = stream.blockAlign ? stream.blockAlign : 1;
    return left / 2 / align * align;
  }
  return stream.chunkSize;
}

// One refill of one playing stream: false when its pack could not be read.
bool RefillStream(int32_t slot, SoundSlot& s) {
  SoundStream& stream = s.stream;
  DWORD play = 0;
  if (FAILED(s.voices[0]->GetCurrentPosition(&play, nullptr)) || !RefillDue(stream, play))
    return true;
  stream.lastPlayPosition = play;
  if (stream.endCountdown != 0 && --stream.endCountdown == 0) {
    StopSoundSlot(slot, kSoundAllVoices);
    return true;
  }
  // After the last samples one chunk of silence is written; nothing is read for it, so the
  // end cannot be reached a second time.
  const bool silent = stream.endCountdown == 1;
  const uint32_t n = silent ? stream.chunkSize : NextChunk(stream);
  std::vector<uint8_t> chunk(silent ? 0 : n);
  if (!silent) {
    uint32_t next = 0;
    if (n > 0 && !ReadPack(stream, stream.readPosition, chunk.data(), n, &next)) return false;
    if (n > 0) stream.readPosition = next;
    stream.consumed += n;
    if (stream.consumed >= stream.dataSize) {
      stream.readPosition = stream.loopStart;
      stream.consumed = stream.loopStart - stream.dataStart;
      if (!s.looping) stream.endCountdown = 2;
    }
  }
  if (n > 0)
    WriteSoundBuffer(s.voices[0], stream.writeCursor, silent ? nullptr : chunk.data(), n,
                     stream.silence);
  stream.wrapMarker = stream.writeCursor < stream.writtenStart ? static_cast<int32_t>(play) : -1;
  stream.writtenStart = stream.writeCursor;
  stream.writeCursor += n;
  if (stream.writeCursor >= stream.bufferSize) stream.writeCursor -= stream.bufferSize;
  return true;
}

}  // namespace

int32_t LoadPackedSoundStream(const char* name, uint32_t loopOffset) {
  if (!Sound.ready || !name) return -1;
  const int32_t slot = PickSoundSlot(name, 1);
  if (slot < 0 || std::strlen(Sound.path) > kSoundPackPathMax) return -1;
  char packPath[kSoundPackPathMax + 1];
  std::memcpy(packPath, Sound.path, std::strlen(Sound.path) + 1);
  FILE* pack = PlatformFopen(packPath, "rb");
  if (!pack) return -1;
  SoundPackEntry entry;
  if (FindSoundPackEntry(pack, name, &entry) != 0) {
    std::fclose(pack);
    return -1;
  }
  const uint32_t perSecond = entry.format->nAvgBytesPerSec;
  // A format without a byte rate cannot be measured in seconds: it does not stream.
  if (perSecond == 0 || uint64_t{perSecond} * 4 > DSBSIZE_MAX) {
    std::fclose(pack);
    std::free(entry.format);
    return -1;
  }
  if (entry.dataSize / perSecond < kStreamMinSeconds) {
    std::fclose(pack);
    std::free(entry.format);
    return LoadPackedSound(name, 1);
  }
  const uint32_t chunkSize = 2 * perSecond;
  std::vector<uint8_t> chunk(chunkSize);
  const bool read = std::fread(chunk.data(), 1, chunkSize, pack) == chunkSize;
  const long next = std::ftell(pack);
  std::fclose(pack);
  const bool ok =
      read && next >= 0 &&
      StoreSoundSlot(slot, name, 1,
                     {entry.format, 4 * perSecond, kStreamBufferFlags, chunk.data(), chunkSize}, 1);
  const WAVEFORMATEX format = *entry.format;
  std::free(entry.format);
  if (!ok) return -1;

  SoundStream& stream = SoundSlots[slot].stream;
  stream.dataStart = entry.dataOffset;
  // A loop point beyond the data would read past the entry: it loops to the start instead.
  stream.loopStart = entry.dataOffset + (loopOffset < entry.dataSize ? loopOffset : 0);
  stream.dataSize = entry.dataSize;
  stream.chunkSize = chunkSize;
  stream.bufferSize = 4 * perSecond;
  stream.blockAlign = format.nBlockAlign;
  stream.silence = format.wBitsPerSample == 8 ? 0x80 : 0;
  std::memcpy(stream.packPath, packPath, sizeof(packPath));
  RewindStream(stream, static_cast<uint32_t>(next));
  return slot;
}

int32_t RestartSoundStream(int32_t slot) {
  SoundSlot* s = LoadedSoundSlot(slot);
  if (!s || s->stream.dataSize == 0 || !s->voices[0]) return 0;
  SoundStream& stream = s->stream;
  std::vector<uint8_t> chunk(stream.chunkSize);
  uint32_t next = 0;
  if (!ReadPack(stream, stream.dataStart, chunk.data(), stream.chunkSize, &next)) return 0;
  RewindStream(stream, next);
  return WriteSoundBuffer(s->voices[0], 0, chunk.data(), stream.chunkSize, 0) ? 1 : 0;
}

int32_t RefillSoundStreams() {
  if (!Sound.ready) return 1;
  int32_t result = 1;
  for (int32_t slot = 0; slot < kSoundSlotCount; ++slot) {
    SoundSlot& s = SoundSlots[slot];
    if (!s.inUse || s.stream.dataSize == 0 || !s.voices[0]) continue;
    DWORD status = 0;
    if (FAILED(s.voices[0]->GetStatus(&status)) || !(status & DSBSTATUS_PLAYING)) continue;
    // One unreadable pack does not hold back the other streams.
    if (!RefillStream(slot, s)) result = 0;
  }
  return result;
}
