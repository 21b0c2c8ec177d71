// The kernel object behind a thread handle. Internal to platform/win32.
#pragma once

#include "platform/win32/handle.h"
#include "platform/win32_thread.h"

namespace platform::kernel {

class ThreadObject final : public Object {
 public:
  ThreadObject(LPTHREAD_START_ROUTINE routine, LPVOID parameter, DWORD id, DWORD suspendCount)
      : routine(routine), parameter(parameter), id(id), suspendCount(suspendCount) {}

  bool Waitable() const override { return true; }
  bool Signalled(DWORD) override { return finished; }

  const LPTHREAD_START_ROUTINE routine;
  const LPVOID parameter;
  const DWORD id;
  // Guarded by Lock().
  DWORD suspendCount;
  bool finished = false;
  DWORD exitCode = STILL_ACTIVE;
};

// With Lock() held: whether the calling thread has been suspended (always false for threads
// CreateThread did not start).
bool SelfSuspendedLocked();

}  // namespace platform::kernel
