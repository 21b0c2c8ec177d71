// The one clock behind every time function: CLOCK_MONOTONIC, or the tests' virtual clock.
#include <sched.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/testing/base.h"
#include "platform/win32_time.h"

namespace {

constexpr uint64_t kNsPerMs = 1000000;
constexpr int64_t kCountsPerSecond = 10000000;  // performance counter: 100 ns per count

std::atomic<bool> g_virtual{false};
std::atomic<uint64_t> g_virtualNs{0};
std::atomic<uint64_t> g_sleptMs{0};

// The virtual date: GetLocalTime reports g_dateBase (seconds since 1970, read as local time)
// plus the virtual time elapsed since g_dateSetAtNs.
std::mutex g_dateMutex;
int64_t g_dateBaseMs = 946684800000;  // 2000-01-01 00:00:00.000
uint64_t g_dateSetAtNs = 0;

uint64_t MonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

// Milliseconds since 1970 of the virtual date (read as local time) at the current virtual time.
int64_t VirtualDateMs() {
  std::lock_guard<std::mutex> lock(g_dateMutex);
  return g_dateBaseMs + static_cast<int64_t>((g_virtualNs.load() - g_dateSetAtNs) / kNsPerMs);
}

uint64_t NowNs() {
  return g_virtual.load(std::memory_order_acquire) ? g_virtualNs.load() : MonotonicNs();
}

void FillSystemTime(const tm& t, unsigned ms, LPSYSTEMTIME out) {
  out->wYear = static_cast<WORD>(t.tm_year + 1900);
  out->wMonth = static_cast<WORD>(t.tm_mon + 1);
  out->wDayOfWeek = static_cast<WORD>(t.tm_wday);
  out->wDay = static_cast<WORD>(t.tm_mday);
  out->wHour = static_cast<WORD>(t.tm_hour);
  out->wMinute = static_cast<WORD>(t.tm_min);
  out->wSecond = static_cast<WORD>(t.tm_sec);
  out->wMilliseconds = static_cast<WORD>(ms);
}

}  // namespace

DWORD timeGetTime() { return static_cast<DWORD>(NowNs() / kNsPerMs); }

DWORD GetTickCount() { return timeGetTime(); }

MMRESULT timeBeginPeriod(UINT uPeriod) { return uPeriod == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR; }

MMRESULT timeEndPeriod(UINT uPeriod) { return uPeriod == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR; }

BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency) {
  if (!lpFrequency) return FALSE;
  lpFrequency->QuadPart = kCountsPerSecond;
  return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount) {
  if (!lpPerformanceCount) return FALSE;
  lpPerformanceCount->QuadPart = static_cast<LONGLONG>(NowNs() / (1000000000 / kCountsPerSecond));
  return TRUE;
}

void Sleep(DWORD dwMilliseconds) {
  if (g_virtual.load(std::memory_order_acquire)) {
    g_virtualNs.fetch_add(dwMilliseconds * kNsPerMs);
    g_sleptMs.fetch_add(dwMilliseconds);
    sched_yield();  // a thread polling with Sleep still lets the others run
    return;
  }
  if (dwMilliseconds == 0) {
    sched_yield();
    return;
  }
  timespec left{static_cast<time_t>(dwMilliseconds / 1000),
                static_cast<long>((dwMilliseconds % 1000) * kNsPerMs)};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void GetLocalTime(LPSYSTEMTIME lpSystemTime) {
  if (!lpSystemTime) return;
  tm t{};
  if (g_virtual.load(std::memory_order_acquire)) {
    const int64_t ms = VirtualDateMs();
    time_t secs = static_cast<time_t>(ms / 1000);
    gmtime_r(&secs, &t);
    FillSystemTime(t, static_cast<unsigned>(ms % 1000), lpSystemTime);
    return;
  }
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  localtime_r(&ts.tv_sec, &t);
  FillSystemTime(t, static_cast<unsigned>(ts.tv_nsec / 1000000), lpSystemTime);
}

// The C runtime's time() reads the same clock, so that seeds taken from the time follow a
// test's virtual clock too: the seconds of the virtual date, else of the system's wall clock.
// Defined here, it takes the C library's place in every program (the platform libraries are
// linked whole), as rand and srand do.
extern "C" time_t time(time_t* out) noexcept {
  time_t now;
  if (g_virtual.load(std::memory_order_acquire)) {
    now = static_cast<time_t>(VirtualDateMs() / 1000);
  } else {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    now = ts.tv_sec;
  }
  if (out) *out = now;
  return now;
}

namespace platform::testing {

void UseVirtualClock(bool on) {
  if (on) {
    g_virtualNs.store(0);
    g_sleptMs.store(0);
    std::lock_guard<std::mutex> lock(g_dateMutex);
    g_dateBaseMs = 946684800000;
    g_dateSetAtNs = 0;
  }
  g_virtual.store(on, std::memory_order_release);
}

bool IsVirtualClock() { return g_virtual.load(std::memory_order_acquire); }

void AdvanceClock(uint32_t milliseconds) { g_virtualNs.fetch_add(milliseconds * kNsPerMs); }

void AdvanceClockNanoseconds(uint64_t nanoseconds) { g_virtualNs.fetch_add(nanoseconds); }

uint64_t SleptMilliseconds() { return g_sleptMs.load(); }

void SetVirtualLocalTime(const SYSTEMTIME& now) {
  tm t{};
  t.tm_year = now.wYear - 1900;
  t.tm_mon = now.wMonth - 1;
  t.tm_mday = now.wDay;
  t.tm_hour = now.wHour;
  t.tm_min = now.wMinute;
  t.tm_sec = now.wSecond;
  std::lock_guard<std::mutex> lock(g_dateMutex);
  g_dateBaseMs = static_cast<int64_t>(timegm(&t)) * 1000 + now.wMilliseconds;
  g_dateSetAtNs = g_virtualNs.load();
}

}  // namespace platform::testing

namespace {

// PLATFORM_TEST_VIRTUAL_CLOCK=1 runs a whole program on the virtual clock from its first
// instruction: frames never sleep and time() starts at the default virtual date, so that a
// scripted run repeats exactly.
struct ClockFromEnvironment {
  ClockFromEnvironment() {
    const char* value = std::getenv("PLATFORM_TEST_VIRTUAL_CLOCK");
    if (value && std::strcmp(value, "1") == 0) platform::testing::UseVirtualClock(true);
  }
};
const ClockFromEnvironment g_clockFromEnvironment;

}  // namespace
