// The RIFF WAVE reader. Every chunk it uses must lie inside the RIFF chunk, and the RIFF chunk
// inside the file: a truncated file or one whose sizes claim more than it holds is an error,
// never a partial or oversized read.
#include "game/data/wave_file.h"

#include <cstdlib>
#include <cstring>

#include "platform/winmm.h"

namespace {

// Owns the file handle and both buffers until the read succeeds, so each early return in
// ReadWaveFile releases whatever was acquired by then.
struct WaveRead {
  HMMIO file = nullptr;
  WAVEFORMATEX* format = nullptr;
  uint8_t* data = nullptr;

  ~WaveRead() {
    std::free(format);
    std::free(data);
    if (file) mmioClose(file, 0);
  }
};

// The chunk's data lies within [0, end).
bool Fits(const MMCKINFO& chunk, uint64_t end) {
  return uint64_t{chunk.dwDataOffset} + chunk.cksize <= end;
}

}  // namespace

// Returns 0 with two malloc'd blocks that the caller must free, or 1 with the outputs null and
// zero, since they are filled in only after the last check has passed.
int32_t ReadWaveFile(const char* path, WAVEFORMATEX** format, uint32_t* formatSize, uint8_t** data,
                     uint32_t* dataSize) {
  *format = nullptr;
  *formatSize = 0;
  *data = nullptr;
  *dataSize = 0;
  WaveRead r;
  r.file = mmioOpen(const_cast<char*>(path), nullptr, MMIO_ALLOCBUF | MMIO_READ);
  if (!r.file) return 1;
  const LONG fileSize = mmioSeek(r.file, 0, SEEK_END);
  if (fileSize < 0 || mmioSeek(r.file, 0, SEEK_SET) != 0) return 1;

  MMCKINFO riff{};
  if (mmioDescend(r.file, &riff, nullptr, 0) != MMSYSERR_NOERROR) return 1;
  if (riff.ckid != FOURCC_RIFF || riff.fccType != mmioFOURCC('W', 'A', 'V', 'E')) return 1;
  // The RIFF size counts the four bytes of the form type, so a value below 4 cannot be valid.
  if (riff.cksize < 4 || !Fits(riff, static_cast<uint64_t>(fileSize))) return 1;
  const uint64_t riffEnd = uint64_t{riff.dwDataOffset} + riff.cksize;

  MMCKINFO fmt{};
  fmt.ckid = mmioFOURCC('f', 'm', 't', ' ');
  if (mmioDescend(r.file, &fmt, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) return 1;
  if (fmt.cksize < sizeof(PCMWAVEFORMAT) || !Fits(fmt, riffEnd)) return 1;
  PCMWAVEFORMAT pcm;
  if (mmioRead(r.file, reinterpret_cast<HPSTR>(&pcm), sizeof(pcm)) !=
      static_cast<LONG>(sizeof(pcm)))
    return 1;
  WORD extra = 0;
  // A PCM chunk may be just 16 bytes with no extra-byte count, so `extra` stays 0 and the caller
  // still gets an 18-byte format. Other tags must store the count, and the chunk must hold that
  // many bytes: a count of 32 needs at least 50.
  if (pcm.wf.wFormatTag != WAVE_FORMAT_PCM) {
    if (fmt.cksize < sizeof(WAVEFORMATEX) ||
        mmioRead(r.file, reinterpret_cast<HPSTR>(&extra), sizeof(extra)) !=
            static_cast<LONG>(sizeof(extra)))
      return 1;
    if (sizeof(WAVEFORMATEX) + uint32_t{extra} > fmt.cksize) return 1;
  }
  const uint32_t fmtBytes = sizeof(WAVEFORMATEX) + extra;
  r.format = static_cast<WAVEFORMATEX*>(std::malloc(fmtBytes));
  if (!r.format) return 1;
  std::memcpy(r.format, &pcm, sizeof(pcm));
  r.format->cbSize = extra;
  if (extra > 0 &&
      mmioRead(r.file, reinterpret_cast<HPSTR>(r.format) + sizeof(WAVEFORMATEX), extra) != extra)
    return 1;

  if (mmioAscend(r.file, &fmt, 0) != MMSYSERR_NOERROR) return 1;
  // Goes back to the first chunk after the form type, so that the data chunk is found even when it
  // comes before the format chunk.
  if (mmioSeek(r.file, static_cast<LONG>(riff.dwDataOffset + 4), SEEK_SET) < 0) return 1;
  MMCKINFO chunk{};
  chunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
  if (mmioDescend(r.file, &chunk, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) return 1;
  if (chunk.cksize == 0 || !Fits(chunk, riffEnd)) return 1;
  r.data = static_cast<uint8_t*>(std::malloc(chunk.cksize));
  if (!r.data) return 1;

  MMIOINFO info;
  if (mmioGetInfo(r.file, &info, 0) != MMSYSERR_NOERROR) return 1;
  // Copies straight out of the mmio buffer, which mmioAdvance refills when it is used up. If a
  // refill brings no bytes, the file has ended early and the read fails.
  for (uint32_t i = 0; i < chunk.cksize; ++i) {
    if (info.pchNext == info.pchEndRead) {
      if (mmioAdvance(r.file, &info, MMIO_READ) != MMSYSERR_NOERROR ||
          info.pchNext == info.pchEndRead)
        return 1;
    }
    r.data[i] = static_cast<uint8_t>(*info.pchNext++);
  }
  if (mmioSetInfo(r.file, &info, 0) != MMSYSERR_NOERROR) return 1;

  *format = r.format;
  *formatSize = fmtBytes;
  *data = r.data;
  *dataSize = chunk.cksize;
  // The caller owns both blocks now; without these resets the destructor would free them on
  // return.
  r.format = nullptr;
  r.data = nullptr;
  return 0;
}
