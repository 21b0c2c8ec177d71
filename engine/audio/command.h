// The command ring through which the main thread drives a media worker thread: 64 slots of
// VornCommand with one event each, a critical section (the module's lock, also held by the
// worker while it runs a command) and a drained event.
//
// Commands run in the order they were posted. A poster that finds all 64 slots pending waits
// for the worker to free one; a pending command is never overwritten. "Drained" means that no
// posted command is pending or running.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/win32.h"

struct VornCommand {
  std::uint32_t valid;  // 1 = a command is present
  std::uint32_t code;   // the worker's command code
  void* target;         // the object the command acts on; null for quit
  char argument[256];   // NUL-terminated path, or a u32 flag / f32 in the first 4 bytes
};

class VornCommandRing {
 public:
  static constexpr std::uint32_t kSlots = 64;

  // Called for each command on the worker, with the lock held.
  using Handler = void (*)(const VornCommand& command, void* context);

  // Creates the events and the lock and empties the ring; false when an event cannot be made.
  bool Create();
  // Closes the events and deletes the lock. The ring must be idle.
  void Destroy();
  bool created() const { return created_; }

  // Copies the command into the next free slot (valid set to 1), waiting while the ring is
  // full. Never call from the worker.
  void Post(const VornCommand& command);
  // Convenience: a command with a zero-filled argument of which the first size bytes are set.
  void Post(std::uint32_t code, void* target, const void* argument, std::size_t size);

  // Worker: waits for the oldest pending command, runs handler on it under the lock, then
  // frees its slot. Returns the code that ran.
  std::uint32_t RunNext(Handler handler, void* context);

  // Blocks until no command is pending.
  void WaitDrained();
  // Commands posted and not yet finished.
  std::uint32_t pending();

  void Lock();
  void Unlock();

 private:
  VornCommand slot_[kSlots] = {};
  HANDLE slot_event_[kSlots] = {};
  HANDLE drained_ = nullptr;
  HANDLE space_ = nullptr;
  CRITICAL_SECTION lock_ = {};
  std::uint32_t write_ = 0;
  std::uint32_t read_ = 0;
  std::uint32_t count_ = 0;
  bool created_ = false;
};

// Holds a ring's lock for a scope.
class VornCommandLock {
 public:
  explicit VornCommandLock(VornCommandRing& ring) : ring_(ring) { ring_.Lock(); }
  ~VornCommandLock() { ring_.Unlock(); }
  VornCommandLock(const VornCommandLock&) = delete;
  VornCommandLock& operator=(const VornCommandLock&) = delete;

 private:
  VornCommandRing& ring_;
};

// Holds a ring's lock for a scope while the ring exists: the lock of a module's object list,
// which needs none while the module is not running (then no second thread exists).
class VornListLock {
 public:
  explicit VornListLock(VornCommandRing& ring) : ring_(ring), held_(ring.created()) {
    if (held_) ring_.Lock();
  }
  ~VornListLock() {
    if (held_) ring_.Unlock();
  }
  VornListLock(const VornListLock&) = delete;
  VornListLock& operator=(const VornListLock&) = delete;

 private:
  VornCommandRing& ring_;
  bool held_;
};

// A module's worker thread around its ring. The worker gets a pointer to the ready event's
// handle, creates the ring, signals the event and then runs commands until the quit code.
// Returns the thread once the worker is ready, or null when it could not make its ring (it has
// ended then).
HANDLE StartCommandWorker(DWORD(WINAPI* proc)(LPVOID), VornCommandRing& ring);
// Posts the quit code, waits for the worker to end, closes its handle and nulls *worker.
void StopCommandWorker(HANDLE* worker, VornCommandRing& ring, std::uint32_t quitCode);
