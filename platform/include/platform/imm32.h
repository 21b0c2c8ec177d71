// Input Method Manager: the input context of a window, its open and conversion state, the
// composition in progress and the candidate list, for programs that draw these themselves.
//
// The input method is the display's text input. Committed text reaches the window as WM_CHAR,
// one message per CP932 byte; the composition before it is committed is what the functions
// below report. All windows share the one input context of the process.
//
// What is reported while composing (the display tells only the text and its cursor):
//   ImmGetOpenStatus         TRUE while a composition is in progress, else FALSE;
//   ImmGetConversionStatus   always IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE | IME_CMODE_ROMAN
//                            (full-width hiragana typed as romaji) and IME_SMODE_PHRASEPREDICT;
//   GCS_COMPSTR              the composition in CP932, without a terminator;
//   GCS_CURSORPOS            the cursor as a CP932 byte offset into that string;
//   GCS_COMPCLAUSE           one clause over the whole string: the DWORDs {0, length};
//   ImmGetCandidateListA     no candidates (0): the display offers none.
#pragma once

#include "platform/win32_types.h"

PLATFORM_DECLARE_HANDLE(HIMC);

// Candidate list: the header, dwCount offsets (from the start of the block) and the
// NUL-terminated candidate strings. dwSize counts the whole block.
typedef struct tagCANDIDATELIST {
  DWORD dwSize;
  DWORD dwStyle;
  DWORD dwCount;
  DWORD dwSelection;
  DWORD dwPageStart;
  DWORD dwPageSize;
  DWORD dwOffset[1];
} CANDIDATELIST, *LPCANDIDATELIST;

#define IME_CAND_UNKNOWN 0x0000
#define IME_CAND_READ 0x0001

// ImmGetCompositionString indices.
#define GCS_COMPREADSTR 0x0001
#define GCS_COMPSTR 0x0008
#define GCS_COMPCLAUSE 0x0020
#define GCS_CURSORPOS 0x0080
#define GCS_RESULTSTR 0x0800

// Conversion modes.
#define IME_CMODE_ALPHANUMERIC 0x0000
#define IME_CMODE_NATIVE 0x0001
#define IME_CMODE_KATAKANA 0x0002
#define IME_CMODE_FULLSHAPE 0x0008
#define IME_CMODE_ROMAN 0x0010
#define IME_CMODE_NOCONVERSION 0x0100

// Sentence modes.
#define IME_SMODE_NONE 0x0000
#define IME_SMODE_PLAURALCLAUSE 0x0001
#define IME_SMODE_SINGLECONVERT 0x0002
#define IME_SMODE_AUTOMATIC 0x0004
#define IME_SMODE_PHRASEPREDICT 0x0008

#define IMM_ERROR_NODATA (-1)
#define IMM_ERROR_GENERAL (-2)

// The input method's default window of a live window: a message-only stand-in that takes
// WM_CLOSE (which hides the input method's own interface; the stand-in has none to hide). It is
// destroyed with its owner. Null for a handle that is not a live window.
HWND ImmGetDefaultIMEWnd(HWND hwnd);

// The input context of a live window, or null; ImmReleaseContext gives it back (TRUE for the
// context ImmGetContext returned).
HIMC ImmGetContext(HWND hwnd);
BOOL ImmReleaseContext(HWND hwnd, HIMC himc);

// Each of these fails (FALSE, 0 or IMM_ERROR_GENERAL) for a context that is not the process's.
BOOL ImmGetOpenStatus(HIMC himc);
BOOL ImmGetConversionStatus(HIMC himc, LPDWORD conversion, LPDWORD sentence);

// GCS_COMPSTR and GCS_COMPCLAUSE: with a buffer length of 0 the size in bytes the data needs;
// otherwise the data is copied when it fits whole and its size returned, and IMM_ERROR_GENERAL
// is returned (nothing copied) when it does not. With no composition both give 0.
// GCS_CURSORPOS: the cursor offset itself; the buffer is not used. Other indices: IMM_ERROR_NODATA.
LONG ImmGetCompositionStringA(HIMC himc, DWORD index, LPVOID buffer, DWORD bufferLength);
inline LONG ImmGetCompositionString(HIMC himc, DWORD index, LPVOID buffer, DWORD bufferLength) {
  return ImmGetCompositionStringA(himc, index, buffer, bufferLength);
}

// Candidate list `index` (only 0 exists): with a buffer length of 0 the size in bytes of the
// whole block; otherwise the block is copied when it fits and its size returned, else 0.
// 0 when there are no candidates.
DWORD ImmGetCandidateListA(HIMC himc, DWORD index, LPCANDIDATELIST list, DWORD bufferLength);
inline DWORD ImmGetCandidateList(HIMC himc, DWORD index, LPCANDIDATELIST list, DWORD bufferLength) {
  return ImmGetCandidateListA(himc, index, list, bufferLength);
}
