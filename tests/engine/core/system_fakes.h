// Machines the system report tests describe: a version record and a processor answering
// CPUID like a real one.
#pragma once

#include <cstring>

#include "platform/testing.h"
#include "platform/win32.h"

namespace system_fakes {

using platform::testing::FakeProcessor;
using platform::testing::FakeVersion;

inline FakeVersion Version(DWORD platformId, DWORD major, DWORD minor, DWORD build, const char* csd,
                           BYTE productType = VER_NT_WORKSTATION, WORD suite = 0) {
  FakeVersion v;
  v.info.dwPlatformId = platformId;
  v.info.dwMajorVersion = major;
  v.info.dwMinorVersion = minor;
  v.info.dwBuildNumber = build;
  std::strncpy(v.info.szCSDVersion, csd, sizeof v.info.szCSDVersion - 1);
  v.info.wProductType = productType;
  v.info.wSuiteMask = suite;
  return v;
}

// A processor answering CPUID like a real one: leaf 0 vendor in EBX, EDX, ECX.
inline FakeProcessor Processor(bool brand, bool extendedLeaf) {
  FakeProcessor p;
  uint32_t v[3];
  std::memcpy(v, "GenuineTestX", 12);
  p.leaves[0] = {1, v[0], v[2], v[1]};
  // Type 0, family 6, model 8, stepping 3; FPU, TSC, CMOV, MMX, SSE.
  p.leaves[1] = {0x0683, 0, 0, (1u << 0) | (1u << 4) | (1u << 15) | (1u << 23) | (1u << 25)};
  if (extendedLeaf) {
    p.leaves[0x80000000u] = {brand ? 0x80000004u : 0x80000001u, 0, 0, 0};
    p.leaves[0x80000001u] = {0, 0, 0, (1u << 31)};  // 3DNow only
  }
  if (brand) {
    char text[48] = "Test Processor 1000";
    for (uint32_t i = 0; i < 3; ++i) {
      uint32_t r[4];
      std::memcpy(r, text + 16 * i, 16);
      p.leaves[0x80000002u + i] = {r[0], r[1], r[2], r[3]};
    }
  }
  p.ticksPerMillisecond = 1000000;  // 1000 MHz
  return p;
}

}  // namespace system_fakes
