/*
 * Implements blocking waits on one or several kernel objects with the shared kernel lock and its
 * condition variable. Handles are resolved once, then a loop tests the objects and takes them
 * under the same lock hold, sleeping between rounds. A single-object wait runs the same loop with
 * a count of one.
 */
#include <chrono>
#include <memory>

#include "platform/win32/thread_object.h"

namespace k = platform::kernel;

namespace {

// How often a waiter looks again at objects another process may release.
constexpr auto kPollInterval = std::chrono::milliseconds(10);

DWORD Fail(DWORD error) {
  k::SetError(error);
  return WAIT_FAILED;
}

}  // namespace

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL wait_all,
                             DWORD milliseconds) {
  if (objects == nullptr || count == 0 || count > MAXIMUM_WAIT_OBJECTS)
    return Fail(ERROR_INVALID_PARAMETER);
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  const bool forever = milliseconds == INFINITE;
  const DWORD self = k::CurrentThreadId();

  // These references keep the objects alive while a condition wait has released the lock.
  std::shared_ptr<k::Object> held[MAXIMUM_WAIT_OBJECTS];
  std::unique_lock<std::mutex> hold(k::Lock());
  bool polling = false;
  for (DWORD i = 0; i < count; ++i) {
    held[i] = k::FindLocked(objects[i]);
    if (held[i] == nullptr || !held[i]->Waitable()) return Fail(ERROR_INVALID_HANDLE);
    // Taking the same object twice in one wait for all has no meaning.
    for (DWORD j = 0; wait_all && j < i; ++j)
      if (held[j] == held[i]) return Fail(ERROR_INVALID_PARAMETER);
    polling = polling || held[i]->NeedsPolling();
  }

  for (;;) {
    // A suspended thread must not take an object, so this comes before the tests in each round;
    // the time limit is not looked at until the thread is resumed.
    if (k::SelfSuspendedLocked()) {
      k::Changed().wait(hold, [] { return !k::SelfSuspendedLocked(); });
      continue;
    }
    if (!wait_all) {
      for (DWORD i = 0; i < count; ++i) {
        if (held[i]->Signalled(self)) {
          held[i]->Take(self);
          return WAIT_OBJECT_0 + i;
        }
      }
    } else {
      DWORD ready = 0;
      while (ready < count && held[ready]->Signalled(self)) ++ready;
      // Nothing is taken until the whole set is ready, so a partly ready set stays available to
      // other threads.
      if (ready == count) {
        for (DWORD i = 0; i < count; ++i) held[i]->Take(self);
        return WAIT_OBJECT_0;
      }
    }
    // Tested after the objects, so a timeout of 0 still makes one attempt.
    if (!forever && Clock::now() >= deadline) return WAIT_TIMEOUT;
    if (polling) {
      Clock::time_point next = Clock::now() + kPollInterval;
      k::Changed().wait_until(hold, forever || next < deadline ? next : deadline);
    } else if (forever) {
      k::Changed().wait(hold);
    } else {
      k::Changed().wait_until(hold, deadline);
    }
  }
}

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds) {
  return WaitForMultipleObjects(1, &object, FALSE, milliseconds);
}
