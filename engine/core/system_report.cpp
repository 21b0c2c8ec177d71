// The start-up machine description.
#include "engine/core/system_report.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/core/app.h"
#include "engine/core/system.h"
#include "platform/win32.h"

namespace {

void (*g_measurementWork)() = nullptr;

// Runs without a null check because CPULines creates this thread only when work is set.
DWORD WINAPI RunMeasurementWork(LPVOID) {
  g_measurementWork();
  return 0;
}

// The separate declaration carries the attribute, which lets the compiler check the arguments
// against the format.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char buf[1024];
  va_list args;
  va_start(args, format);
  // Output past 1023 bytes is cut, which bounds each formatted piece of the report.
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  return buf;
}

const char* Mark(bool present) { return present ? "○" : "×"; }

bool Bit(uint32_t word, int bit) { return ((word >> bit) & 1) != 0; }

// The suite bits are tested from the most specific down, since a system can set several: one with
// both the datacenter and enterprise bits is reported as DataCenter. Needs the extended version
// structure, which holds the product type and suite mask.
std::string NtEdition(const OSVERSIONINFOEXA& v) {
  if (v.wProductType == VER_NT_WORKSTATION)
    return (v.wSuiteMask & VER_SUITE_PERSONAL) ? " - Home Edition" : " - Professional";
  if (v.wSuiteMask & VER_SUITE_DATACENTER) return " - DataCenter Server";
  if (v.wSuiteMask & VER_SUITE_ENTERPRISE)
    return v.dwMajorVersion == 4 ? " - Advanced Server" : " - Enterprise Server";
  if (v.wSuiteMask == VER_SUITE_BLADE) return " - Web Server";
  return " - Server";
}

}  // namespace

namespace vorn_system_report {

std::string DirectoryAndMemoryLines() {
  uint64_t total = 0, available = 0;
  VornSystem::GetMemoryStatus(&total, &available);
  // Byte counts are divided by 1024 * 1024: 536870912 bytes print as 512.000MB.
  return Format("  ■ Directory  : %s\n", VornApp::GetExeDirectory()) +
         Format("  ■ RAM        : Total %.3lfMB / Free %.3lfMB\n",
                static_cast<double>(total) / 1048576.0, static_cast<double>(available) / 1048576.0);
}

std::string OSLine() {
  OSVERSIONINFOEXA v{};
  v.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
  // The size field tells Windows which structure it was given. Systems that know only the shorter
  // one refuse the first call, so it is repeated with the shorter size; the extended fields then
  // stay zero and no edition is added.
  bool extended = GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&v)) != FALSE;
  if (!extended) {
    v = OSVERSIONINFOEXA{};
    v.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    if (!GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&v))) return "  ■ OS         : Unknown\n";
  }
  // Guarantees an end to the service-pack text before it is printed with %s.
  v.szCSDVersion[sizeof v.szCSDVersion - 1] = '\0';
  std::string name, version = Format("Version %d.%d", static_cast<int>(v.dwMajorVersion),
                                     static_cast<int>(v.dwMinorVersion));
  std::string build;
  switch (v.dwPlatformId) {
    case VER_PLATFORM_WIN32s:
      version =
          Format("Windows 3.1 ( Build %d %s )", static_cast<int>(v.dwBuildNumber), v.szCSDVersion);
      break;
    case VER_PLATFORM_WIN32_WINDOWS: {
      // On the Windows 95 family this text is a space followed by a release letter, so the letter
      // is at index 1.
      const char letter = v.szCSDVersion[1];
      if (v.dwMinorVersion == 0) {
        name = "Windows95";
        if (letter == 'B' || letter == 'C') name += " - OSR2 ";
      } else if (v.dwMinorVersion >= 90) {
        name = "WindowsMe";
      } else {
        name = "Windows98";
        if (letter == 'A') name += " - SE ";
      }
      // On this family the high word repeats the version and the low word is the build: 0x040A08AE
      // prints as 1034 / 2222.
      build = Format("( Build %d / %d )", static_cast<int>(v.dwBuildNumber >> 16),
                     static_cast<int>(v.dwBuildNumber & 0xFFFF));
      break;
    }
    case VER_PLATFORM_WIN32_NT:
      if (v.dwMajorVersion == 3)
        name = "WindowsNT3.5";
      else if (v.dwMajorVersion == 4)
        name = "WindowsNT4";
      else if (v.dwMajorVersion == 5 && v.dwMinorVersion == 0)
        name = "Windows2000";
      else if (v.dwMajorVersion == 5 && v.dwMinorVersion == 1)
        name = "WindowsXP";
      if (extended) name += NtEdition(v);
      build = Format("( Build %d / %s )", static_cast<int>(v.dwBuildNumber), v.szCSDVersion);
      break;
    default: name = Format("Windows ( %d )", static_cast<int>(v.dwPlatformId)); break;
  }
  return Format("  ■ OS         : %s / %s / %s\n", name.c_str(), version.c_str(), build.c_str());
}

std::string UserAndBootLines() {
  std::string lines;
  char user[512];
  // On entry, size is the capacity of the buffer. If the call fails, the user line is left out and
  // the boot line still follows.
  DWORD size = sizeof user;
  if (GetUserNameA(user, &size)) lines += Format("  ■ User Name  : %s\n", user);
  switch (GetSystemMetrics(SM_CLEANBOOT)) {
    case 0: lines += "  ■ Boot Mode  : Normal Boot\n"; break;
    case 1: lines += "  ■ Boot Mode  : Safe Mode\n"; break;
    case 2: lines += "  ■ Boot Mode  : Safe Mode with Network\n"; break;
    default: break;
  }
  return lines;
}

void SetWorkDuringClockMeasurement(void (*work)()) { g_measurementWork = work; }

// Gathers everything first and formats it at the end. All values start at zero, so without CPUID
// the name is "UnKnown", the clock is 0MHz, the feature marks read × and the one-second wait is
// skipped.
std::string CPULines() {
  char vendor[13] = {};
  char brand[49] = {};
  uint32_t signature = 0, features = 0, extended = 0;
  bool hasExtendedLeaf = false;
  const bool cpuid = platform::HasCpuId();
  if (cpuid) {
    uint32_t r[4];
    platform::CpuId(0, r);
    // CPUID returns the vendor text in EBX, EDX, ECX order, hence registers 1, 3, 2: "Genu",
    // "ineI", "ntel". The 13th byte stays zero and ends the string.
    std::memcpy(vendor + 0, &r[1], 4);
    std::memcpy(vendor + 4, &r[3], 4);
    std::memcpy(vendor + 8, &r[2], 4);
    platform::CpuId(1, r);
    signature = r[0];
    features = r[3];
    platform::CpuId(0x80000000u, r);
    const uint32_t highest = r[0];
    // Leaf 0x80000000 reports the highest extended leaf. Each later leaf is read only if that
    // number reaches it.
    if (highest >= 0x80000001u) {
      hasExtendedLeaf = true;
      platform::CpuId(0x80000001u, r);
      extended = r[3];
    }
    if (highest >= 0x80000004u) {
      // Three leaves of 16 bytes fill 48 of the 49 bytes; the last stays zero as terminator.
      for (uint32_t leaf = 0; leaf < 3; ++leaf) {
        platform::CpuId(0x80000002u + leaf, r);
        std::memcpy(brand + 16 * leaf, r, 16);
      }
    }
  }
  const bool tsc = Bit(features, 4);
  const bool sse = Bit(features, 25);
  uint64_t hz = 0;
  if (tsc) {
    const uint64_t start = platform::ReadTimeStampCounter();
    // The work runs on a thread of the platform's, which also frees what the libraries under
    // it keep for each thread that called them.
    HANDLE helper = g_measurementWork
                        ? CreateThread(nullptr, 0, RunMeasurementWork, nullptr, 0, nullptr)
                        : nullptr;
    Sleep(1000);
    // Ticks over one second approximate the frequency in hertz: 2400000000 prints as 2400MHz. This
    // reading must come before the wait for the helper, or work lasting longer than the second
    // would inflate the clock.
    hz = platform::ReadTimeStampCounter() - start;
    if (helper) {
      // There is no time limit, so work that does not return holds up start-up here.
      WaitForSingleObject(helper, INFINITE);
      CloseHandle(helper);
    }
  }
  std::string name = (brand[0] && vendor[0]) ? std::string(brand) + " - " + vendor : "UnKnown";

  std::string lines =
      Format("  ■ CPU        : %s %dMHz\n", name.c_str(), static_cast<int>(hz / 1000000));
  // The signature is split into bit fields: 0x0673 gives type 0, family 6, model 7, stepping 3.
  // The extended family and model bits are not added in.
  lines += Format("                : Type %d, Family %d, Model %d, Stepping %d\n",
                  static_cast<int>((signature >> 12) & 3), static_cast<int>((signature >> 8) & 15),
                  static_cast<int>((signature >> 4) & 15), static_cast<int>(signature & 15));
  lines += Format("                : FPU    %s    : CPUID  %s    : MMX    %s\n",
                  Mark(Bit(features, 0)), Mark(cpuid), Mark(Bit(features, 23)));
  // With the extended leaf, its bit 22 decides MMX2; without it, the SSE bit stands in, as SSE
  // includes those instructions.
  lines += Format("                : MMX2   %s    : SSE    %s    : SSE2   %s\n",
                  Mark(hasExtendedLeaf ? Bit(extended, 22) : sse), Mark(sse), Mark(false));
  lines += Format("                : 3DNow  %s    : E3DNow %s    : CMOV   %s\n",
                  Mark(Bit(extended, 31)), Mark(Bit(extended, 30)), Mark(Bit(features, 15)));
  lines += Format("                : FCMOV  %s    : TSC    %s\n", Mark(false), Mark(tsc));
  return lines;
}

// The text is passed as an argument, not as the format, so a percent sign in a directory name
// prints as it is.
void LogDirectoryAndMemory() { VornApp::Log("%s", DirectoryAndMemoryLines().c_str()); }

void LogUserAndBootMode() { VornApp::Log("%s", UserAndBootLines().c_str()); }

}  // namespace vorn_system_report

void VornApp::LogOSInfo() { Log("%s", vorn_system_report::OSLine().c_str()); }

// Blocks its caller for at least a second when there is a time-stamp counter, and longer if the
// helper's work takes longer.
void VornApp::LogCPUInfo() { Log("%s", vorn_system_report::CPULines().c_str()); }
