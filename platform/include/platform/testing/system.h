// Test controls of the machine facts (platform/win32_system.h) and of list-box windows.
// Each injection holds until it is cleared or ResetSystemInfo is called.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/win32_system.h"

namespace platform::testing {

// The answers GetVersionExA gives. With `extendedFails` the extended record is refused (only the
// basic one is filled); with `basicFails` as well, every call fails.
struct FakeVersion {
  OSVERSIONINFOEXA info{};
  bool extendedFails = false;
  bool basicFails = false;
};
void SetVersionInfo(const FakeVersion& version);

// Physical memory GlobalMemoryStatus(Ex) reports, in bytes.
void SetMemoryStatus(uint64_t totalPhysical, uint64_t availablePhysical);

// GetUserNameA answers with this name, or fails with ERROR_NOT_LOGGED_ON when `fails`.
void SetUserName(const std::string& name, bool fails = false);

// A processor: whether CPUID exists, its answers by leaf (leaves not listed answer 0 in every
// register), and the time-stamp counter's rate in ticks per millisecond of the platform clock
// (0: no counter; the counter then reads 0). With the virtual clock, Sleep(1000) advances the
// counter by exactly 1000 * ticksPerMillisecond.
struct FakeProcessor {
  bool hasCpuId = true;
  std::map<uint32_t, std::vector<uint32_t>> leaves;
  uint64_t ticksPerMillisecond = 0;
};
void SetProcessor(const FakeProcessor& processor);

// Back to the machine's own answers for everything above.
void ResetSystemInfo();

// Registers the system's window classes ("LISTBOX") again, after ResetWindowSystem has
// forgotten every class. Registering an existing class changes nothing.
void RegisterSystemWindowClasses();

// Every live window of class "LISTBOX", in no particular order.
std::vector<HWND> ListBoxWindows();
// The lines of a window of class "LISTBOX" in order (empty for any other handle).
std::vector<std::string> ListBoxLines(HWND listBox);
// The index of the line at the top of its view (moved by WM_VSCROLL).
int ListBoxTopIndex(HWND listBox);

}  // namespace platform::testing
