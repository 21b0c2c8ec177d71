// The one table of kernel handles of the process, and the lock under which every waitable
// object changes state. Internal to platform/win32.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>

#include "platform/win32_types.h"

namespace platform::kernel {

// Guards the handle table and the state of every waitable object. A change that can satisfy a
// wait is followed by Changed().notify_all() (after or before unlocking; either is fine).
std::mutex& Lock();
std::condition_variable& Changed();

// A kernel object. The table holds one reference per open handle; a wait holds one while it
// waits, so closing a handle never pulls an object out from under a waiter.
class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  // The rest is called with Lock() held.
  virtual bool Waitable() const { return false; }
  // Whether a wait by thread_id would be satisfied now.
  virtual bool Signalled(DWORD thread_id) {
    (void)thread_id;
    return false;
  }
  // What a satisfied wait does to the object (reset, count down, take ownership).
  virtual void Take(DWORD thread_id) { (void)thread_id; }
  // True when the object can become signalled without a notification of Changed() (another
  // process releases it): waiters then look again every few milliseconds.
  virtual bool NeedsPolling() const { return false; }
};

// A new handle for the object (never null, never INVALID_HANDLE_VALUE, never reused).
HANDLE Insert(std::shared_ptr<Object> object);
// The object of an open handle, or null.
std::shared_ptr<Object> Find(HANDLE handle);
// As Find, with Lock() already held.
std::shared_ptr<Object> FindLocked(HANDLE handle);
template <class T>
std::shared_ptr<T> FindAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(Find(handle));
}
// Closes the handle; false when it was not open. The object dies with its last reference,
// outside the lock.
bool Remove(HANDLE handle);
std::size_t Count();

// The calling thread's id (assigned on first use for threads not made by CreateThread).
DWORD CurrentThreadId();
// A fresh id, and the adoption of one by a thread CreateThread starts.
DWORD NewThreadId();
void AdoptThreadId(DWORD id);
// Sets the calling thread's last-error code.
void SetError(DWORD code);

}  // namespace platform::kernel

namespace platform {

// Handles of other kinds in this library (files and the like): CloseHandle calls close(object)
// once, when the handle is closed.
HANDLE OpenForeignHandle(void* object, void (*close)(void* object));
// The object of a handle made by OpenForeignHandle with this same close function, else null.
void* ForeignHandleObject(HANDLE handle, void (*close)(void* object));

}  // namespace platform
