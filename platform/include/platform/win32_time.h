// Time. Every function here reads one clock: CLOCK_MONOTONIC, or the virtual clock of
// platform/testing/base.h while a test has switched it on (then Sleep advances the virtual
// clock instead of sleeping). Thread-safe. The C runtime's time() follows the same switch: the
// wall clock, or the virtual date that GetLocalTime reports.
#pragma once

#include "platform/win32_types.h"

typedef UINT MMRESULT;
#define TIMERR_NOERROR 0
#define TIMERR_NOCANDO 97

typedef struct _SYSTEMTIME {
  WORD wYear;
  WORD wMonth;      // 1-12
  WORD wDayOfWeek;  // 0 = Sunday
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
} SYSTEMTIME, *LPSYSTEMTIME;

// Milliseconds since the clock started; wraps at 2^32.
DWORD timeGetTime();
DWORD GetTickCount();
// Timer resolution requests: always granted (TIMERR_NOERROR); 0 gives TIMERR_NOCANDO.
MMRESULT timeBeginPeriod(UINT uPeriod);
MMRESULT timeEndPeriod(UINT uPeriod);

// The performance counter runs at 10,000,000 counts per second. Both always succeed (TRUE)
// for a non-null argument.
BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);
BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);

// Sleep(0) yields the rest of the time slice.
void Sleep(DWORD dwMilliseconds);

// Local wall-clock time. Under the virtual clock: the virtual date set by the test (default
// 2000-01-01 00:00:00.000, a Saturday) plus the virtual time elapsed since it was set.
void GetLocalTime(LPSYSTEMTIME lpSystemTime);
