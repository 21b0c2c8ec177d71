// Machine facts from Linux, each replaceable by a test.
#include <pwd.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#include <x86intrin.h>
#define HALVORINTH_X86 1
#endif

#include "platform/testing/system.h"
#include "platform/win32_file.h"
#include "platform/win32_system.h"
#include "platform/win32_time.h"

namespace {

// Answers set by tests. An empty optional means the real machine is asked, so each fact can be
// replaced independently of the others.
struct Injected {
  std::optional<platform::testing::FakeVersion> version;
  std::optional<std::pair<uint64_t, uint64_t>> memory;
  std::optional<std::pair<std::string, bool>> user;
  std::optional<platform::testing::FakeProcessor> processor;
};

std::mutex& InjectedMutex() {
  static std::mutex m;
  return m;
}

// The caller must hold InjectedMutex() for as long as it uses the returned reference.
Injected& Fakes() {
  static Injected fakes;
  return fakes;
}

// The machine's own version answer: the newest workstation the engine names, with the kernel's
// release as the service text.
OSVERSIONINFOEXA MachineVersion() {
  OSVERSIONINFOEXA v{};
  v.dwMajorVersion = 5;
  v.dwMinorVersion = 1;
  v.dwBuildNumber = 2600;
  v.dwPlatformId = VER_PLATFORM_WIN32_NT;
  v.wProductType = VER_NT_WORKSTATION;
  struct utsname name;
  if (uname(&name) == 0) {
    const std::string text = std::string(name.sysname) + " " + name.release;
    // The copy leaves out the last byte, which is still zero from the initialization above, so a
    // long release text is cut but stays terminated.
    std::strncpy(v.szCSDVersion, text.c_str(), sizeof v.szCSDVersion - 1);
  }
  return v;
}

// The kernel counts memory in units of mem_unit bytes; the counts are widened to 64 bits before
// scaling so the product cannot wrap in a 32-bit long. Buffer memory counts as available. If the
// query fails, both results are 0.
void MachineMemory(uint64_t* total, uint64_t* available) {
  struct sysinfo info;
  if (sysinfo(&info) != 0) {
    *total = *available = 0;
    return;
  }
  *total = static_cast<uint64_t>(info.totalram) * info.mem_unit;
  *available = static_cast<uint64_t>(info.freeram + info.bufferram) * info.mem_unit;
}

bool MachineUserName(std::string* out) {
  struct passwd pw;
  struct passwd* found = nullptr;
  char buf[4096];
  // A user without an entry gives a return value of 0 with found left null, so both are tested.
  // The name points into buf and must be copied before returning. USER is the fallback.
  if (getpwuid_r(geteuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_name) {
    *out = found->pw_name;
    return true;
  }
  if (const char* env = std::getenv("USER"); env && *env) {
    *out = env;
    return true;
  }
  return false;
}

// Gives the injected pair if there is one. The lock is released before the machine is queried.
void Memory(uint64_t* total, uint64_t* available) {
  {
    std::lock_guard<std::mutex> lock(InjectedMutex());
    if (Fakes().memory) {
      *total = Fakes().memory->first;
      *available = Fakes().memory->second;
      return;
    }
  }
  MachineMemory(total, available);
}

}  // namespace

BOOL GetVersionExA(LPOSVERSIONINFOA info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The size field filled in by the caller is what tells the two structure layouts apart; any
  // other size is refused.
  const bool extended = info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXA);
  if (!extended && info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  OSVERSIONINFOEXA v;
  {
    std::lock_guard<std::mutex> lock(InjectedMutex());
    if (Fakes().version) {
      const auto& fake = *Fakes().version;
      // With extendedFails alone, a caller that retries with the basic structure succeeds;
      // basicFails refuses both sizes.
      if (fake.basicFails || (extended && fake.extendedFails)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
      v = fake.info;
    } else {
      v = MachineVersion();
    }
  }
  // The copy below overwrites the caller's size field too, so the caller's own value is put in
  // first.
  v.dwOSVersionInfoSize = info->dwOSVersionInfoSize;
  // The basic structure has the same layout as the start of the extended one, so a shorter copy
  // fills it correctly and writes nothing past its end.
  std::memcpy(info, &v, extended ? sizeof(OSVERSIONINFOEXA) : sizeof(OSVERSIONINFOA));
  return TRUE;
}

void GlobalMemoryStatus(LPMEMORYSTATUS status) {
  if (!status) return;
  uint64_t total = 0, available = 0;
  Memory(&total, &available);
  *status = MEMORYSTATUS{};
  status->dwLength = sizeof(MEMORYSTATUS);
  // With 1000 bytes in total and 250 available this gives 100 - 25 = 75 percent. A total of 0, as
  // after a failed query, would divide by zero and reports a load of 0 instead.
  status->dwMemoryLoad = total ? static_cast<DWORD>(100 - available * 100 / total) : 0;
  status->dwTotalPhys = static_cast<SIZE_T>(total);
  status->dwAvailPhys = static_cast<SIZE_T>(available);
  status->dwTotalPageFile = static_cast<SIZE_T>(total);
  status->dwAvailPageFile = static_cast<SIZE_T>(available);
  // The virtual figures are a fixed size and are not measured; total and available are equal.
  status->dwTotalVirtual = static_cast<SIZE_T>(0x7FFE0000u);
  status->dwAvailVirtual = static_cast<SIZE_T>(0x7FFE0000u);
}

BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX status) {
  // The caller must set dwLength before the call; it is checked here and left unchanged.
  if (!status || status->dwLength != sizeof(MEMORYSTATUSEX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  MEMORYSTATUS basic;
  // Going through the basic call makes both functions use the same source, including injected
  // memory values.
  GlobalMemoryStatus(&basic);
  status->dwMemoryLoad = basic.dwMemoryLoad;
  status->ullTotalPhys = basic.dwTotalPhys;
  status->ullAvailPhys = basic.dwAvailPhys;
  status->ullTotalPageFile = basic.dwTotalPageFile;
  status->ullAvailPageFile = basic.dwAvailPageFile;
  status->ullTotalVirtual = basic.dwTotalVirtual;
  status->ullAvailVirtual = basic.dwAvailVirtual;
  status->ullAvailExtendedVirtual = 0;
  return TRUE;
}

BOOL GetUserNameA(LPSTR buffer, LPDWORD size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string name;
  bool ok;
  {
    std::lock_guard<std::mutex> lock(InjectedMutex());
    if (Fakes().user) {
      // The second member of the pair is the failure flag, so true means that the lookup must
      // fail.
      ok = !Fakes().user->second;
      name = Fakes().user->first;
    } else {
      ok = MachineUserName(&name);
    }
  }
  if (!ok) {
    SetLastError(ERROR_NOT_LOGGED_ON);
    return FALSE;
  }
  // The size includes the terminator: "abc" needs 4. A null or smaller buffer is left untouched
  // and *size receives 4, so the caller can allocate and call again.
  const DWORD needed = static_cast<DWORD>(name.size() + 1);
  if (!buffer || *size < needed) {
    *size = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, name.c_str(), needed);
  *size = needed;
  return TRUE;
}

namespace platform {

bool HasCpuId() {
  {
    std::lock_guard<std::mutex> lock(InjectedMutex());
    if (Fakes().processor) return Fakes().processor->hasCpuId;
  }
#ifdef HALVORINTH_X86
  // A highest leaf of 0 is how the compiler's helper reports a missing CPUID instruction.
  return __get_cpuid_max(0, nullptr) != 0;
#else
  return false;
#endif
}

void CpuId(uint32_t leaf, uint32_t regs[4]) {
  // Cleared first, so that an unknown leaf, a fake without CPUID and other processor families
  // answer zeros.
  regs[0] = regs[1] = regs[2] = regs[3] = 0;
  {
    std::lock_guard<std::mutex> lock(InjectedMutex());
    if (Fakes().processor) {
      const auto& p = *Fakes().processor;
      auto it = p.leaves.find(leaf);
      if (p.hasCpuId && it != p.leaves.end())
        for (size_t i = 0; i < 4 && i < it->second.size(); ++i) regs[i] = it->second[i];
      return;
    }
  }
#ifdef HALVORINTH_X86
  // Leaves beyond the processor's highest one answer garbage on some models: report 0 instead.
  const uint32_t highest = __get_cpuid_max(leaf & 0x80000000u, nullptr);
  // Basic and extended leaves have separate limits, chosen by the top bit. If the highest extended
  // leaf is 0x80000004, a request for 0x80000005 returns the zeros set above.
  if (highest == 0 || leaf > highest) return;
  // The subleaf is fixed at 0, since the interface has no parameter for it.
  __cpuid_count(leaf, 0, regs[0], regs[1], regs[2], regs[3]);
#else
  (void)leaf;
#endif
}

uint64_t ReadTimeStampCounter() {
  {
    std::lock_guard<std::mutex> lock(InjectedMutex());
    if (Fakes().processor) {
      // Follows timeGetTime, so fake ticks and milliseconds agree: 5000 ms at 3000 ticks each
      // gives 15000000. The cast makes the multiplication 64-bit.
      return static_cast<uint64_t>(timeGetTime()) * Fakes().processor->ticksPerMillisecond;
    }
  }
#ifdef HALVORINTH_X86
  return __rdtsc();
#else
  return 0;
#endif
}

}  // namespace platform

namespace platform::testing {

void SetVersionInfo(const FakeVersion& version) {
  std::lock_guard<std::mutex> lock(InjectedMutex());
  Fakes().version = version;
}

void SetMemoryStatus(uint64_t totalPhysical, uint64_t availablePhysical) {
  std::lock_guard<std::mutex> lock(InjectedMutex());
  Fakes().memory = std::make_pair(totalPhysical, availablePhysical);
}

void SetUserName(const std::string& name, bool fails) {
  std::lock_guard<std::mutex> lock(InjectedMutex());
  Fakes().user = std::make_pair(name, fails);
}

void SetProcessor(const FakeProcessor& processor) {
  std::lock_guard<std::mutex> lock(InjectedMutex());
  Fakes().processor = processor;
}

void ResetSystemInfo() {
  std::lock_guard<std::mutex> lock(InjectedMutex());
  // Empties the four optionals together, so later calls ask the machine again.
  Fakes() = Injected{};
}

}  // namespace platform::testing
