// Buffered RIFF file reading (the mmio functions) and the wave-format records stored in RIFF
// WAVE files.
//
// mmioOpen reads the whole file when it opens it; the handle then serves reads, seeks, chunk
// descents and the direct buffer access of mmioGetInfo / mmioAdvance / mmioSetInfo from memory.
// Only reading is supported: MMIO_WRITE and MMIO_READWRITE opens fail.
#pragma once

#include "platform/win32_types.h"

typedef DWORD FOURCC;
typedef char* HPSTR;
typedef LONG(CALLBACK* LPMMIOPROC)(LPSTR info, UINT message, LPARAM param1, LPARAM param2);
PLATFORM_DECLARE_HANDLE(HMMIO);
typedef UINT MMRESULT;

constexpr FOURCC mmioFOURCC(char a, char b, char c, char d) {
  return static_cast<FOURCC>(static_cast<BYTE>(a)) |
         (static_cast<FOURCC>(static_cast<BYTE>(b)) << 8) |
         (static_cast<FOURCC>(static_cast<BYTE>(c)) << 16) |
         (static_cast<FOURCC>(static_cast<BYTE>(d)) << 24);
}
#define FOURCC_RIFF mmioFOURCC('R', 'I', 'F', 'F')
#define FOURCC_LIST mmioFOURCC('L', 'I', 'S', 'T')

#define MMSYSERR_NOERROR 0u
#define MMIOERR_BASE 256u
#define MMIOERR_FILENOTFOUND (MMIOERR_BASE + 1)
#define MMIOERR_OUTOFMEMORY (MMIOERR_BASE + 2)
#define MMIOERR_CANNOTOPEN (MMIOERR_BASE + 3)
#define MMIOERR_CANNOTCLOSE (MMIOERR_BASE + 4)
#define MMIOERR_CANNOTREAD (MMIOERR_BASE + 5)
#define MMIOERR_CANNOTWRITE (MMIOERR_BASE + 6)
#define MMIOERR_CANNOTSEEK (MMIOERR_BASE + 7)
#define MMIOERR_CANNOTEXPAND (MMIOERR_BASE + 8)
#define MMIOERR_CHUNKNOTFOUND (MMIOERR_BASE + 9)
#define MMIOERR_UNBUFFERED (MMIOERR_BASE + 10)

// mmioOpen flags.
#define MMIO_READ 0x00000000u
#define MMIO_WRITE 0x00000001u
#define MMIO_READWRITE 0x00000002u
#define MMIO_ALLOCBUF 0x00010000u
#define MMIO_DEFAULTBUFFER 8192
// mmioDescend flags.
#define MMIO_FINDCHUNK 0x0010u
#define MMIO_FINDRIFF 0x0020u
#define MMIO_FINDLIST 0x0040u
// mmioAdvance direction.
#define MMIO_EMPTYBUF 0x0010u

#ifndef SEEK_SET
#define SEEK_SET 0
#define SEEK_CUR 1
#define SEEK_END 2
#endif

typedef struct _MMIOINFO {
  DWORD dwFlags;
  FOURCC fccIOProc;
  LPMMIOPROC pIOProc;
  UINT wErrorRet;
  HANDLE htask;
  LONG cchBuffer;
  HPSTR pchBuffer;
  HPSTR pchNext;
  HPSTR pchEndRead;
  HPSTR pchEndWrite;
  LONG lBufOffset;
  LONG lDiskOffset;
  DWORD adwInfo[3];
  DWORD dwReserved1;
  DWORD dwReserved2;
  HMMIO hmmio;
} MMIOINFO, *LPMMIOINFO;
typedef const MMIOINFO* LPCMMIOINFO;

typedef struct _MMCKINFO {
  FOURCC ckid;
  DWORD cksize;
  FOURCC fccType;
  DWORD dwDataOffset;
  DWORD dwFlags;
} MMCKINFO, *LPMMCKINFO;
typedef const MMCKINFO* LPCMMCKINFO;

// Opens a file for reading. info may be null; when given, its wErrorRet receives the error of
// a failed open (MMIOERR_FILENOTFOUND, MMIOERR_CANNOTREAD, MMIOERR_OUTOFMEMORY). Null on failure.
HMMIO mmioOpen(LPSTR filename, LPMMIOINFO info, DWORD flags);
inline HMMIO mmioOpenA(LPSTR filename, LPMMIOINFO info, DWORD flags) {
  return mmioOpen(filename, info, flags);
}
MMRESULT mmioClose(HMMIO file, UINT flags);
// Bytes read (0 at the end of the file), or -1.
LONG mmioRead(HMMIO file, HPSTR buffer, LONG count);
// The new position, or -1 when it would lie before the start of the file.
LONG mmioSeek(HMMIO file, LONG offset, int origin);

// Reads the chunk header at the current position (with MMIO_FINDCHUNK / FINDRIFF / FINDLIST:
// the first chunk of that id, and form type for RIFF and LIST, from there to the end of
// `parent` or of the file) and leaves the position at the chunk's data (after the form type of
// a RIFF or LIST chunk). MMIOERR_CHUNKNOTFOUND when none is found. Chunk sizes are reported as
// the file states them; they are not checked against the file.
MMRESULT mmioDescend(HMMIO file, LPMMCKINFO chunk, LPCMMCKINFO parent, UINT flags);
// Moves to the end of the chunk (past its pad byte when its size is odd).
MMRESULT mmioAscend(HMMIO file, LPMMCKINFO chunk, UINT flags);

// Direct buffer access: mmioGetInfo hands out the I/O buffer (pchNext .. pchEndRead holds the
// bytes at the current position); mmioAdvance refills it from where pchNext stands (at the end
// of the file pchNext == pchEndRead after it); mmioSetInfo takes the position back from pchNext.
MMRESULT mmioGetInfo(HMMIO file, LPMMIOINFO info, UINT flags);
MMRESULT mmioSetInfo(HMMIO file, LPCMMIOINFO info, UINT flags);
MMRESULT mmioAdvance(HMMIO file, LPMMIOINFO info, UINT flags);

// Wave formats as RIFF WAVE files store them.
#define WAVE_FORMAT_PCM 1
#define WAVE_FORMAT_IEEE_FLOAT 3
#define WAVE_FORMAT_EXTENSIBLE 0xFFFE

#pragma pack(push, 1)
typedef struct waveformat_tag {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
} WAVEFORMAT, *LPWAVEFORMAT;

typedef struct pcmwaveformat_tag {
  WAVEFORMAT wf;
  WORD wBitsPerSample;
} PCMWAVEFORMAT, *LPPCMWAVEFORMAT;

typedef struct tWAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
} WAVEFORMATEX, *LPWAVEFORMATEX;
#pragma pack(pop)
typedef const WAVEFORMATEX* LPCWAVEFORMATEX;

// The extensible form: a WAVEFORMATEX with cbSize 22 followed by these fields; SubFormat names
// the sample coding (KSDATAFORMAT_SUBTYPE_PCM for integer PCM).
#pragma pack(push, 1)
typedef struct {
  WAVEFORMATEX Format;
  WORD wValidBitsPerSample;
  DWORD dwChannelMask;
  GUID SubFormat;
} WAVEFORMATEXTENSIBLE, *PWAVEFORMATEXTENSIBLE;
#pragma pack(pop)

static_assert(sizeof(PCMWAVEFORMAT) == 16 && sizeof(WAVEFORMATEX) == 18 &&
              sizeof(WAVEFORMATEXTENSIBLE) == 40);
