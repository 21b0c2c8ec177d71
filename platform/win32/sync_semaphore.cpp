/*
 * Implements counting semaphores as kernel objects whose count is guarded by the shared kernel
 * lock. Creation checks the range, so the count starts between 0 and the maximum. A release raises
 * the count under the lock and then wakes the waiters, and a successful wait lowers it by one
 * through Take.
 */
#include <memory>

#include "platform/win32/handle.h"
#include "platform/win32_thread.h"

namespace k = platform::kernel;

namespace {

class SemaphoreObject final : public k::Object {
 public:
  SemaphoreObject(LONG count, LONG maximum) : count_(count), maximum_(maximum) {}

  bool Waitable() const override { return true; }
  bool Signalled(DWORD) override { return count_ > 0; }
  void Take(DWORD) override { --count_; }

  // Raises the count by release unless that would pass the maximum.
  bool Release(LONG release, LONG* previous) {
    // Subtracting avoids the overflow that adding could cause: with count 3 and maximum 5, a
    // release of 3 exceeds the 2 left and changes nothing.
    if (release <= 0 || release > maximum_ - count_) return false;
    if (previous != nullptr) *previous = count_;
    count_ += release;
    return true;
  }

 private:
  LONG count_;
  const LONG maximum_;
};

}  // namespace

HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES, LONG initial_count, LONG maximum_count, LPCSTR) {
  if (maximum_count <= 0 || initial_count < 0 || initial_count > maximum_count) {
    k::SetError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return k::Insert(std::make_shared<SemaphoreObject>(initial_count, maximum_count));
}

BOOL ReleaseSemaphore(HANDLE semaphore, LONG release_count, LPLONG previous_count) {
  auto object = k::FindAs<SemaphoreObject>(semaphore);
  if (object == nullptr) {
    k::SetError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  bool released;
  {
    std::lock_guard<std::mutex> hold(k::Lock());
    released = object->Release(release_count, previous_count);
  }
  if (!released) {
    k::SetError(ERROR_TOO_MANY_POSTS);
    return FALSE;
  }
  // Notified after the lock is dropped, so a woken waiter can acquire it at once.
  k::Changed().notify_all();
  return TRUE;
}
