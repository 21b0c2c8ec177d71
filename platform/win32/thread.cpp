/*
 * Runs Win32-style threads on detached POSIX threads and keeps their state in shared objects.
 * CreateThread gives the new thread its own reference; RunThread adopts the id, waits out an
 * initial suspension, calls the routine and publishes the exit code. Suspension is cooperative:
 * SuspendThread raises a count under the kernel lock, and the target stops when it next reaches
 * ThreadCheckPoint or a wait. ResumeThread lowers the count and wakes the sleepers when it reaches
 * zero.
 */
#include <SDL.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <memory>

#include "platform/testing/kernel.h"
#include "platform/win32/thread_object.h"

namespace platform::kernel {
namespace {

// The object of the calling thread when CreateThread started it. The thread's own start
// routine holds a reference until the routine has returned.
thread_local ThreadObject* t_self = nullptr;

constexpr SIZE_T kStackGranule = 64 * 1024;
constexpr SIZE_T kSmallestStack = 1024 * 1024;
// The suspend count the original platform refuses to go beyond.
constexpr DWORD kMaximumSuspendCount = 127;

// Thread creations still to fail (test control).
std::atomic<int> g_failCreations{0};

// Uses up one pending failure atomically. A failed exchange reloads left, so concurrent callers
// cannot consume the same one; with a count of 2, two calls return true and the third false.
bool TakeInjectedFailure() {
  int left = g_failCreations.load();
  while (left > 0 && !g_failCreations.compare_exchange_weak(left, left - 1)) {
  }
  return left > 0;
}

void* RunThread(void* start) {
  std::shared_ptr<ThreadObject> self(
      std::move(*static_cast<std::shared_ptr<ThreadObject>*>(start)));
  delete static_cast<std::shared_ptr<ThreadObject>*>(start);
  AdoptThreadId(self->id);
  t_self = self.get();
  // A thread created suspended stops here before its routine runs; t_self must be set first, or
  // the check would see no suspension.
  platform::ThreadCheckPoint();
  DWORD exitCode = self->routine(self->parameter);
  // SDL keeps per-thread data (its error text) for any thread that called it, and frees it by
  // itself only on threads SDL started; ours free it here.
  SDL_TLSCleanup();
  {
    std::lock_guard<std::mutex> hold(Lock());
    // Both fields change under one lock hold, so a reader that sees finished also sees the final
    // code.
    self->exitCode = exitCode;
    self->finished = true;
  }
  Changed().notify_all();
  t_self = nullptr;
  return nullptr;
}

// Rounds up to whole granules, then applies the minimum: 1100000 bytes become 17 granules, 1114112
// bytes, while 4096 is raised to 1 MiB.
SIZE_T StackSizeFor(SIZE_T requested) {
  SIZE_T size = (requested + kStackGranule - 1) / kStackGranule * kStackGranule;
  return std::max(size, kSmallestStack);
}

}  // namespace

bool SelfSuspendedLocked() { return t_self != nullptr && t_self->suspendCount > 0; }

}  // namespace platform::kernel

namespace k = platform::kernel;

void platform::ThreadCheckPoint() {
  std::unique_lock<std::mutex> hold(k::Lock());
  k::Changed().wait(hold, [] { return !k::SelfSuspendedLocked(); });
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stack_size, LPTHREAD_START_ROUTINE routine,
                    LPVOID parameter, DWORD flags, LPDWORD thread_id) {
  if (routine == nullptr) {
    k::SetError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (k::TakeInjectedFailure()) {
    k::SetError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  DWORD id = k::NewThreadId();
  auto object = std::make_shared<k::ThreadObject>(routine, parameter, id,
                                                  (flags & CREATE_SUSPENDED) != 0 ? 1u : 0u);
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) {
    k::SetError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  bool stackOk =
      stack_size == 0 || pthread_attr_setstacksize(&attributes, k::StackSizeFor(stack_size)) == 0;
  // The reference crosses the void pointer in a heap cell. RunThread frees the cell once the
  // thread has started; otherwise it is deleted below.
  auto* start = new std::shared_ptr<k::ThreadObject>(object);
  pthread_t thread;
  bool started = stackOk && pthread_create(&thread, &attributes, k::RunThread, start) == 0;
  pthread_attr_destroy(&attributes);
  if (!started) {
    delete start;
    k::SetError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (thread_id != nullptr) *thread_id = id;
  return k::Insert(std::move(object));
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode) {
  auto object = k::FindAs<k::ThreadObject>(thread);
  if (object == nullptr || exitCode == nullptr) {
    k::SetError(object == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> hold(k::Lock());
  *exitCode = object->finished ? object->exitCode : STILL_ACTIVE;
  return TRUE;
}

DWORD SuspendThread(HANDLE thread) {
  auto object = k::FindAs<k::ThreadObject>(thread);
  if (object == nullptr) {
    k::SetError(ERROR_INVALID_HANDLE);
    return static_cast<DWORD>(-1);
  }
  DWORD previous;
  {
    std::lock_guard<std::mutex> hold(k::Lock());
    previous = object->suspendCount;
    // Refused without changing the count, which therefore stays within 0 to 127.
    if (previous >= k::kMaximumSuspendCount) {
      k::SetError(ERROR_INVALID_PARAMETER);
      return static_cast<DWORD>(-1);
    }
    object->suspendCount = previous + 1;
  }
  // A thread that suspends itself stops here, until another thread resumes it.
  if (object.get() == k::t_self) platform::ThreadCheckPoint();
  return previous;
}

DWORD ResumeThread(HANDLE thread) {
  auto object = k::FindAs<k::ThreadObject>(thread);
  if (object == nullptr) {
    k::SetError(ERROR_INVALID_HANDLE);
    return static_cast<DWORD>(-1);
  }
  DWORD previous;
  {
    std::lock_guard<std::mutex> hold(k::Lock());
    previous = object->suspendCount;
    if (previous > 0) object->suspendCount = previous - 1;
  }
  // Only the step from 1 to 0 lets a thread continue; going from 2 to 1 leaves it suspended, so
  // nobody is woken.
  if (previous == 1) k::Changed().notify_all();
  return previous;
}

void platform::testing::FailThreadCreations(int count) { k::g_failCreations = std::max(count, 0); }
