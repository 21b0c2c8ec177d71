/*
 * Creates a recursive mutex inside the caller's own CRITICAL_SECTION bytes, so the owning thread
 * may enter again; initialization must come first, deletion last, and each enter needs a matching
 * leave.
 */
#include <mutex>
#include <new>

#include "platform/win32_thread.h"

namespace {

using Lock = std::recursive_mutex;
static_assert(sizeof(Lock) <= sizeof(CRITICAL_SECTION::Opaque));
static_assert(alignof(Lock) <= alignof(CRITICAL_SECTION));

Lock* LockOf(LPCRITICAL_SECTION section) {
  // The mutex was made by placement new in storage declared differently, hence launder.
  return std::launder(reinterpret_cast<Lock*>(section->Opaque));
}

}  // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION section) { new (section->Opaque) Lock; }

void EnterCriticalSection(LPCRITICAL_SECTION section) { LockOf(section)->lock(); }

void LeaveCriticalSection(LPCRITICAL_SECTION section) { LockOf(section)->unlock(); }

void DeleteCriticalSection(LPCRITICAL_SECTION section) { LockOf(section)->~Lock(); }
