// Test controls of the platform base: the virtual clock, injected save failures and module
// load failures. Production code never calls these.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32_time.h"

namespace platform::testing {

// Switches every time function of the platform to a virtual clock (true) or back to the real
// one (false). Switching on starts the virtual clock at 0 ms with the default virtual date.
// While virtual, Sleep(n) advances the clock by n ms and returns at once.
// A program started with PLATFORM_TEST_VIRTUAL_CLOCK=1 in its environment runs on the virtual
// clock from start-up (as after UseVirtualClock(true)).
void UseVirtualClock(bool on);
bool IsVirtualClock();
void AdvanceClock(uint32_t milliseconds);
void AdvanceClockNanoseconds(uint64_t nanoseconds);
// Sum of the milliseconds passed to Sleep while the clock was virtual (reset by
// UseVirtualClock(true)).
uint64_t SleptMilliseconds();
// The date GetLocalTime reports at the current virtual time (wDayOfWeek is computed).
void SetVirtualLocalTime(const SYSTEMTIME& now);

// Makes every whole-file write (PlatformFopen "w"/"wb", SaveFileWhole, CopyFileA) fail once
// `bytes` bytes of that file have been written, until called again with a negative value.
void FailWritesAfter(int64_t bytes);

// Makes LoadLibraryA of this module name (compared case-insensitively with the file name, as
// the lookup does) or GetProcAddress of this export name fail until ClearModuleFailures.
void FailLoadLibrary(const char* moduleName);
void FailGetProcAddress(const char* procName);
void ClearModuleFailures();

// GetModuleFileNameA of the program reports this file (a native path) instead of the running
// binary, so that the program's folder is another one; null or "" returns to the binary.
void SetProgramPath(const char* path);

}  // namespace platform::testing
