// Loading a sound: a WAV from a resource of the program or a file, or an entry of a sound
// pack, into one secondary buffer that holds the whole sound.
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/audio/sound.h"
#include "engine/audio/sound_module.h"
#include "engine/audio/wave_data.h"
#include "engine/core/app.h"
#include "platform/win32.h"

namespace {

// Whole sounds only: a buffer holds at most this many bytes.
constexpr long kMaxWaveFile = DSBSIZE_MAX;

// The bytes of a resource named so, of type "WAVE" first, then RT_RCDATA.
bool ReadResource(const char* name, std::vector<std::uint8_t>* out) {
  // The order decides when a name exists under both types: "WAVE" wins.
  const LPCSTR types[] = {"WAVE", RT_RCDATA};
  for (LPCSTR type : types) {
    HRSRC found = FindResourceA(nullptr, name, type);
    if (!found) continue;
    HGLOBAL loaded = LoadResource(nullptr, found);
    const auto* bytes = static_cast<const std::uint8_t*>(loaded ? LockResource(loaded) : nullptr);
    if (!bytes) continue;
    // The bytes are copied because the locked resource memory belongs to the module and is
    // read-only.
    out->assign(bytes, bytes + SizeofResource(nullptr, found));
    return true;
  }
  return false;
}

// The whole file; false when it cannot be opened. A file too large for a buffer reads as empty.
bool ReadWholeFile(const char* name, std::vector<std::uint8_t>* out) {
  std::FILE* f = PlatformFopen(name, "rb");
  if (!f) return false;
  out->clear();
  if (std::fseek(f, 0, SEEK_END) == 0) {
    const long length = std::ftell(f);
    // A length of zero, a failed ftell (-1) or an oversized file skips the read, and out stays
    // empty although the function returns true.
    if (length > 0 && length <= kMaxWaveFile && std::fseek(f, 0, SEEK_SET) == 0) {
      out->resize(static_cast<std::size_t>(length));
      // The second resize trims the vector to what fread delivered, so a short read leaves no
      // made-up zero bytes at the end.
      out->resize(std::fread(out->data(), 1, out->size(), f));
    }
  }
  std::fclose(f);
  return true;
}

// Fill callback for a WAV already in memory; context has to point to at least size readable bytes.
void CopyInto(void* destination, std::uint32_t size, void* context) {
  std::memcpy(destination, context, size);
}

// Fill callback that reads on from the file's current position. If 600 of 1000 bytes arrive, the
// last 400 are zeroed instead of keeping whatever the buffer held.
void ReadInto(void* destination, std::uint32_t size, void* context) {
  const std::size_t got = std::fread(destination, 1, size, static_cast<std::FILE*>(context));
  if (got < size) std::memset(static_cast<char*>(destination) + got, 0, size - got);
}

}  // namespace

bool VornSound::CreateBuffer(const void* format, std::uint32_t dataSize, const char* indent,
                             void (*fill)(void* destination, std::uint32_t size, void* context),
                             void* context) {
  IDirectSound8* device = vorn_sound::Device();
  DSBUFFERDESC desc{};
  desc.dwSize = 36;
  // DirectSound accepts SetFX, SetVolume and SetPan only on a buffer created with the matching
  // control flag.
  desc.dwFlags = DSBCAPS_CTRLFX | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_LOCSOFTWARE;
  desc.dwBufferBytes = dataSize;
  desc.lpwfxFormat = static_cast<LPWAVEFORMATEX>(const_cast<void*>(format));
  IDirectSoundBuffer* first = nullptr;
  if (!device || FAILED(device->CreateSoundBuffer(&desc, &first, nullptr))) {
    VornApp::Log("%sエラー : サウンドバッファの生成に失敗\n", indent);
    return false;
  }
  void* second = nullptr;
  const HRESULT queried = first->QueryInterface(IID_IDirectSoundBuffer8, &second);
  // The queried interface holds a reference of its own, so the first one is given up whether or
  // not the query worked.
  first->Release();
  if (FAILED(queried)) {
    VornApp::Log("%sエラー : IDirectSoundBuffer8の取得に失敗\n", indent);
    return false;
  }
  auto* buffer = static_cast<IDirectSoundBuffer8*>(second);
  void* area = nullptr;
  DWORD areaSize = 0;
  // Locking the entire buffer from offset 0 yields one unbroken area, so no second pointer is
  // asked for.
  if (FAILED(buffer->Lock(0, dataSize, &area, &areaSize, nullptr, nullptr, DSBLOCK_ENTIREBUFFER))) {
    VornApp::Log("%sエラー : バッファのロックに失敗\n", indent);
    buffer->Release();
    return false;
  }
  fill(area, areaSize, context);
  buffer->Unlock(area, areaSize, nullptr, 0);
  // The member is set only once the data is in place; the failing paths above release the local
  // pointer themselves. From here the destructor owns the release.
  buffer_ = buffer;
  return true;
}

// Needs buffer_ to be set already. Setting loaded_ opens the gate that DoPlay and the level and
// effect calls check. Volume 0 is full level (no attenuation) and pan 0 is the centre.
void VornSound::MarkLoaded() {
  loaded_ = 1;
  playing_ = loop_ = paused_ = 0;
  buffer_->SetCurrentPosition(0);
  buffer_->SetVolume(0);
  buffer_->SetPan(0);
  VornApp::Log("Complete\n");
}

std::uint32_t VornSound::LoadWave(const char* name) {
  VornApp::SetCurrentDirectoryToExe();
  std::vector<std::uint8_t> bytes;
  const bool fromResource = ReadResource(name, &bytes);
  VornApp::Log("%s / ", name);
  // A resource takes precedence over a file of the same name; the file is tried only when no
  // resource was found.
  if (!fromResource && !ReadWholeFile(name, &bytes)) return 0;
  vorn_wave::WaveChunks chunks;
  WAVEFORMATEXTENSIBLE format;
  if (!vorn_wave::FindWaveChunks(bytes.data(), bytes.size(), &chunks) ||
      !vorn_wave::BuildWaveFormat(chunks.format, chunks.formatSize, &format)) {
    VornApp::Log(" エラー : ウェーブデータの取得に失敗\n");
    return 0;
  }
  // 1048576 is 1024 * 1024, so 524288 bytes are logged as 0.500MB; a rate of 44100 is logged as
  // 44.1KHz.
  VornApp::Log("DataSize %.3lfMB / ", chunks.dataSize / 1048576.0);
  VornApp::Log("%dBit %.1lfKHz / ", static_cast<int>(format.Format.wBitsPerSample),
               format.Format.nSamplesPerSec * 0.001);
  if (!CreateBuffer(&format, chunks.dataSize, " ", CopyInto,
                    const_cast<std::uint8_t*>(chunks.data)))
    return 0;
  MarkLoaded();
  return 1;
}

// The steps share the pack's file position: the search has to leave it at the entry's format, the
// fread below moves it past that, and ReadInto carries on with the sample data.
std::uint32_t VornSound::LoadWaveFromPack(const char* packFile, const char* entry) {
  VornApp::Log("%s in %s / ", entry, packFile);
  VornApp::SetCurrentDirectoryToExe();
  std::FILE* pack = PlatformFopen(packFile, "rb");
  if (!pack) {
    VornApp::Log("  エラー : パックファイルが開けません\n");
    return 0;
  }
  std::uint32_t dataSize = 0;
  const vorn_wave::PackSearch found = vorn_wave::FindPackEntry(pack, entry, &dataSize);
  // Room for the extensible form, so that a stored tag can never make DirectSound read past
  // the 18 bytes the pack holds.
  WAVEFORMATEXTENSIBLE format{};
  bool ok = false;
  // The order of the tests matters: the format is read only after the magic was accepted and the
  // entry found, since || stops at kNoEntry.
  if (found == vorn_wave::PackSearch::kBadMagic) {
    VornApp::Log("  エラー : パックファイルが不正です\n");
  } else if (found == vorn_wave::PackSearch::kNoEntry ||
             std::fread(&format.Format, 1, sizeof(WAVEFORMATEX), pack) != sizeof(WAVEFORMATEX)) {
    VornApp::Log("  エラー : データの取得に失敗\n");
  } else {
    ok = CreateBuffer(&format, dataSize, "  ", ReadInto, pack);
  }
  // The pack has to stay open until CreateBuffer returns, because ReadInto reads from it. Each
  // outcome after the open passes through this one close.
  std::fclose(pack);
  if (!ok) return 0;
  MarkLoaded();
  return 1;
}
