// RIFF file reading over a file held in memory.
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "platform/win32_file.h"
#include "platform/winmm_mmio.h"

// What an HMMIO handle really points to. The file is loaded whole when opened, so later calls work
// on memory and do no disk access.
struct HMMIO__ {
  std::vector<char> data;
  std::size_t pos = 0;
  std::vector<char> buffer;
  std::size_t bufferOffset = 0;  // file offset of buffer[0] while the buffer is handed out
};

namespace {

HMMIO__* FileOf(HMMIO h) { return reinterpret_cast<HMMIO__*>(h); }

bool ReadFourcc(HMMIO__* f, FOURCC* out) {
  // The size is tested first because the subtraction is unsigned and would wrap for fewer than
  // four bytes.
  if (f->data.size() < 4 || f->pos > f->data.size() - 4) return false;
  std::memcpy(out, f->data.data() + f->pos, 4);
  f->pos += 4;
  return true;
}

// Hands out a window that starts at the current position but leaves that position alone;
// mmioSetInfo later moves it by how far pchNext went. At position 100 of a 300-byte file with an
// 8192-byte buffer, 200 bytes are copied, pchEndRead is 200 bytes in and lDiskOffset is 300.
void FillBuffer(HMMIO__* f, MMIOINFO* info) {
  f->bufferOffset = f->pos;
  const std::size_t left = f->pos < f->data.size() ? f->data.size() - f->pos : 0;
  const std::size_t n = std::min(left, f->buffer.size());
  if (n > 0) std::memcpy(f->buffer.data(), f->data.data() + f->pos, n);
  info->pchBuffer = f->buffer.data();
  info->pchNext = f->buffer.data();
  info->pchEndRead = f->buffer.data() + n;
  info->pchEndWrite = f->buffer.data() + f->buffer.size();
  info->lBufOffset = static_cast<LONG>(f->bufferOffset);
  info->lDiskOffset = static_cast<LONG>(f->bufferOffset + n);
}

}  // namespace

HMMIO mmioOpen(LPSTR filename, LPMMIOINFO info, DWORD flags) {
  auto fail = [info](UINT error) -> HMMIO {
    if (info) info->wErrorRet = error;
    return nullptr;
  };
  if (!filename || (flags & (MMIO_WRITE | MMIO_READWRITE))) return fail(MMIOERR_CANNOTOPEN);
  FILE* stream = PlatformFopen(filename, "rb");
  if (!stream) return fail(MMIOERR_FILENOTFOUND);
  const int64_t length = PlatformFileLength(stream);
  auto* f = new (std::nothrow) HMMIO__();
  if (!f || length < 0 || length > 0x7FFFFFFF) {
    std::fclose(stream);
    delete f;
    return fail(f ? MMIOERR_CANNOTREAD : MMIOERR_OUTOFMEMORY);
  }
  f->data.resize(static_cast<std::size_t>(length));
  // An empty file opens successfully without a read; otherwise a short read fails the open.
  const bool ok =
      f->data.empty() || std::fread(f->data.data(), 1, f->data.size(), stream) == f->data.size();
  std::fclose(stream);
  if (!ok) {
    delete f;
    return fail(MMIOERR_CANNOTREAD);
  }
  // The caller's structure can set the size of the direct-access buffer; without a positive size
  // the default applies.
  f->buffer.resize(info && info->cchBuffer > 0 ? static_cast<std::size_t>(info->cchBuffer)
                                               : MMIO_DEFAULTBUFFER);
  if (info) info->wErrorRet = MMSYSERR_NOERROR;
  return reinterpret_cast<HMMIO>(f);
}

MMRESULT mmioClose(HMMIO file, UINT) {
  if (!file) return MMIOERR_CANNOTCLOSE;
  delete FileOf(file);
  return MMSYSERR_NOERROR;
}

// Returns fewer bytes than asked for near the end and 0 at or past it; -1 is kept for bad
// arguments.
LONG mmioRead(HMMIO file, HPSTR buffer, LONG count) {
  HMMIO__* f = FileOf(file);
  if (!f || count < 0 || (!buffer && count > 0)) return -1;
  const std::size_t left = f->pos < f->data.size() ? f->data.size() - f->pos : 0;
  const std::size_t n = std::min(left, static_cast<std::size_t>(count));
  if (n > 0) std::memcpy(buffer, f->data.data() + f->pos, n);
  f->pos += n;
  return static_cast<LONG>(n);
}

LONG mmioSeek(HMMIO file, LONG offset, int origin) {
  HMMIO__* f = FileOf(file);
  if (!f) return -1;
  int64_t base = 0;
  if (origin == SEEK_CUR)
    base = static_cast<int64_t>(f->pos);
  else if (origin == SEEK_END)
    base = static_cast<int64_t>(f->data.size());
  else if (origin != SEEK_SET)
    return -1;
  // Worked out in 64 bits so the sum can't overflow before the range check. A position past the
  // end of the data is allowed, and reads there return 0.
  const int64_t to = base + offset;
  if (to < 0 || to > 0x7FFFFFFF) return -1;
  f->pos = static_cast<std::size_t>(to);
  return static_cast<LONG>(to);
}

// Walks sibling chunks from the current position until one matches. On success the position is
// just past the header, and past the type as well for RIFF and LIST. A failed search doesn't
// restore the starting position, so a caller who wants to search again must seek first.
MMRESULT mmioDescend(HMMIO file, LPMMCKINFO chunk, LPCMMCKINFO parent, UINT flags) {
  HMMIO__* f = FileOf(file);
  if (!f || !chunk) return MMIOERR_CHUNKNOTFOUND;
  // The search terms are read out of the caller's structure first, as a match overwrites it.
  const FOURCC want_id = chunk->ckid;
  const FOURCC want_type = chunk->fccType;
  std::size_t end = f->data.size();
  // The search stays inside the parent, and inside the file when the parent claims more than there
  // is.
  if (parent) end = std::min<std::size_t>(end, std::size_t{parent->dwDataOffset} + parent->cksize);
  for (;;) {
    // Guarantees the eight header bytes, which is why the results of the next two reads are not
    // tested.
    if (f->pos >= end || end - f->pos < 8) return MMIOERR_CHUNKNOTFOUND;
    MMCKINFO found{};
    ReadFourcc(f, &found.ckid);
    ReadFourcc(f, &found.cksize);
    found.dwDataOffset = static_cast<DWORD>(f->pos);
    const bool hasType = found.ckid == FOURCC_RIFF || found.ckid == FOURCC_LIST;
    if (hasType && !ReadFourcc(f, &found.fccType)) return MMIOERR_CHUNKNOTFOUND;
    // With none of the find flags set, the next chunk matches whatever it is.
    bool match = true;
    if (flags & MMIO_FINDCHUNK)
      match = found.ckid == want_id;
    else if (flags & MMIO_FINDRIFF)
      match = found.ckid == FOURCC_RIFF && found.fccType == want_type;
    else if (flags & MMIO_FINDLIST)
      match = found.ckid == FOURCC_LIST && found.fccType == want_type;
    if (match) {
      *chunk = found;
      return MMSYSERR_NOERROR;
    }
    // Chunks are padded to even length: data at offset 20 with size 5 puts the next header at 26.
    // The data offset lies before the type field, which counts as part of the size.
    const std::size_t next = std::size_t{found.dwDataOffset} + found.cksize + (found.cksize & 1);
    if (next > end) return MMIOERR_CHUNKNOTFOUND;
    f->pos = next;
  }
}

MMRESULT mmioAscend(HMMIO file, LPMMCKINFO chunk, UINT) {
  HMMIO__* f = FileOf(file);
  if (!f || !chunk) return MMIOERR_CANNOTSEEK;
  // Goes to the chunk's end from its recorded offset and size, with the same padding as
  // mmioDescend, so it doesn't matter how much of the chunk was read.
  const std::size_t end = std::size_t{chunk->dwDataOffset} + chunk->cksize + (chunk->cksize & 1);
  if (end > 0x7FFFFFFF) return MMIOERR_CANNOTSEEK;
  f->pos = end;
  return MMSYSERR_NOERROR;
}

MMRESULT mmioGetInfo(HMMIO file, LPMMIOINFO info, UINT) {
  HMMIO__* f = FileOf(file);
  if (!f || !info) return MMIOERR_CANNOTREAD;
  std::memset(info, 0, sizeof(*info));
  info->dwFlags = MMIO_ALLOCBUF;
  info->cchBuffer = static_cast<LONG>(f->buffer.size());
  info->hmmio = file;
  // The pointers handed out lead into the file object's own buffer, so they are good only until
  // mmioClose.
  FillBuffer(f, info);
  return MMSYSERR_NOERROR;
}

MMRESULT mmioSetInfo(HMMIO file, LPCMMIOINFO info, UINT) {
  HMMIO__* f = FileOf(file);
  if (!f || !info) return MMIOERR_CANNOTREAD;
  // Turns the caller's progress into a file position: a window from offset 100 with pchNext 40
  // bytes in gives 140. A pointer outside the buffer leaves the position as it was.
  if (info->pchNext >= f->buffer.data() && info->pchNext <= f->buffer.data() + f->buffer.size())
    f->pos = f->bufferOffset + static_cast<std::size_t>(info->pchNext - f->buffer.data());
  return MMSYSERR_NOERROR;
}

MMRESULT mmioAdvance(HMMIO file, LPMMIOINFO info, UINT flags) {
  HMMIO__* f = FileOf(file);
  if (!f || !info) return MMIOERR_CANNOTREAD;
  if (flags & MMIO_WRITE) return MMIOERR_CANNOTWRITE;
  // Must come before the refill, which starts at the position set here. Once the data runs out,
  // pchNext and pchEndRead come back equal, which tells the caller to stop.
  mmioSetInfo(file, info, 0);
  FillBuffer(f, info);
  return MMSYSERR_NOERROR;
}
