// Facts about the machine: operating-system version, physical memory, the user's name, the
// processor's identification (CPUID) and its time-stamp counter.
//
// This system reports itself as the newest platform version the engine knows by name (an NT
// workstation 5.1), with the kernel's release as the service text; memory comes from the kernel,
// the user name from the process's account. Tests replace each answer through
// platform/testing/system.h.
#pragma once

#include <cstdint>

#include "platform/win32_types.h"

#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2

#define VER_NT_WORKSTATION 1
#define VER_NT_DOMAIN_CONTROLLER 2
#define VER_NT_SERVER 3

#define VER_SUITE_SMALLBUSINESS 0x0001
#define VER_SUITE_ENTERPRISE 0x0002
#define VER_SUITE_BACKOFFICE 0x0004
#define VER_SUITE_TERMINAL 0x0010
#define VER_SUITE_DATACENTER 0x0080
#define VER_SUITE_PERSONAL 0x0200
#define VER_SUITE_BLADE 0x0400

#ifndef ERROR_NOT_LOGGED_ON
#define ERROR_NOT_LOGGED_ON 1245L
#endif

#ifndef SM_CLEANBOOT
#define SM_CLEANBOOT 67
#endif

typedef struct _OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
} OSVERSIONINFOA, *LPOSVERSIONINFOA;

typedef struct _OSVERSIONINFOEXA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
} OSVERSIONINFOEXA, *LPOSVERSIONINFOEXA;

// dwOSVersionInfoSize selects the record: sizeof(OSVERSIONINFOEXA) fills the extended one,
// sizeof(OSVERSIONINFOA) the basic one; any other size fails with ERROR_INVALID_PARAMETER.
BOOL GetVersionExA(LPOSVERSIONINFOA info);

typedef struct _MEMORYSTATUS {
  DWORD dwLength;
  DWORD dwMemoryLoad;
  SIZE_T dwTotalPhys;
  SIZE_T dwAvailPhys;
  SIZE_T dwTotalPageFile;
  SIZE_T dwAvailPageFile;
  SIZE_T dwTotalVirtual;
  SIZE_T dwAvailVirtual;
} MEMORYSTATUS, *LPMEMORYSTATUS;

typedef struct _MEMORYSTATUSEX {
  DWORD dwLength;
  DWORD dwMemoryLoad;
  DWORDLONG ullTotalPhys;
  DWORDLONG ullAvailPhys;
  DWORDLONG ullTotalPageFile;
  DWORDLONG ullAvailPageFile;
  DWORDLONG ullTotalVirtual;
  DWORDLONG ullAvailVirtual;
  DWORDLONG ullAvailExtendedVirtual;
} MEMORYSTATUSEX, *LPMEMORYSTATUSEX;

// Physical memory, swap as the page file, the address space as virtual memory.
void GlobalMemoryStatus(LPMEMORYSTATUS status);
// dwLength must be sizeof(MEMORYSTATUSEX).
BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX status);

// The account name with its terminator. *size holds the buffer size and receives the length
// written including the terminator; a small buffer fails with ERROR_INSUFFICIENT_BUFFER and
// *size set to the size needed.
BOOL GetUserNameA(LPSTR buffer, LPDWORD size);

// The system's list-box window class "LISTBOX": a window that keeps lines of text, adds one
// with LB_ADDSTRING (lParam: the text; returns its index), empties with LB_RESETCONTENT and
// scrolls a line at a time with WM_VSCROLL (SB_LINEUP, SB_LINEDOWN in the low word of wParam).
// On a display it draws its lines; without one it only keeps them.
#ifndef WM_VSCROLL
#define WM_VSCROLL 0x0115
#endif
#ifndef SB_LINEUP
#define SB_LINEUP 0
#define SB_LINEDOWN 1
#endif
#ifndef LB_ADDSTRING
#define LB_ADDSTRING 0x0180
#define LB_RESETCONTENT 0x0184
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_GETTOPINDEX 0x018E
#define LB_ERR (-1)
#endif
#ifndef LBS_NOINTEGRALHEIGHT
#define LBS_NOINTEGRALHEIGHT 0x0100L
#endif

namespace platform {

// True when the processor answers CPUID (the identification flag of the flags register can be
// toggled); false on processors without it, where CpuId leaves all four registers 0.
bool HasCpuId();
// The registers EAX, EBX, ECX, EDX that CPUID returns for `leaf` (sub-leaf 0).
void CpuId(uint32_t leaf, uint32_t regs[4]);
// The processor's time-stamp counter (0 on processors without one).
uint64_t ReadTimeStampCounter();

}  // namespace platform
