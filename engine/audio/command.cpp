/*
 * Carries commands from posting threads to one worker in order, and starts and stops that worker.
 * Post fills the slot at write_ and signals its event; RunNext waits on the event at read_, runs
 * the handler and gives the slot back. The lock covers the indices and the count as well as the
 * handler's run, so a poster can be held up by a long command. The worker's own procedure must
 * create the ring and signal readiness before anything is posted.
 */
#include "engine/audio/command.h"

#include "engine/audio/command_object.h"
#include "engine/core/app.h"

#include <cstring>

bool VornCommandRing::Create() {
  InitializeCriticalSection(&lock_);
  std::memset(slot_, 0, sizeof(slot_));
  write_ = read_ = count_ = 0;
  bool ok = true;
  for (HANDLE& event : slot_event_) {
    event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ok = ok && event != nullptr;
  }
  // Nothing is pending yet: drained, and room for every slot.
  drained_ = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  space_ = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  // Set before the check because Destroy returns at once on a ring that is not marked as created.
  created_ = true;
  if (!ok || !drained_ || !space_) {
    Destroy();
    return false;
  }
  return true;
}

void VornCommandRing::Destroy() {
  if (!created_) return;
  for (HANDLE& event : slot_event_) {
    if (event) CloseHandle(event);
    event = nullptr;
  }
  if (drained_) CloseHandle(drained_);
  if (space_) CloseHandle(space_);
  drained_ = space_ = nullptr;
  DeleteCriticalSection(&lock_);
  created_ = false;
}

void VornCommandRing::Post(const VornCommand& command) {
  EnterCriticalSection(&lock_);
  // A full ring: wait for the worker to free a slot rather than overwrite a pending command.
  while (count_ == kSlots) {
    // Reset under the lock, under which the worker also sets it, so a slot freed after the unlock
    // still ends the wait. Keeping the lock while waiting would stop the worker from freeing one.
    ResetEvent(space_);
    LeaveCriticalSection(&lock_);
    WaitForSingleObject(space_, INFINITE);
    EnterCriticalSection(&lock_);
  }
  slot_[write_] = command;
  slot_[write_].valid = 1;
  SetEvent(slot_event_[write_]);
  // kSlots is a power of two, so the mask wraps the index: 63 + 1 = 64, and 64 & 63 = 0.
  write_ = (write_ + 1) & (kSlots - 1);
  ++count_;
  ResetEvent(drained_);
  LeaveCriticalSection(&lock_);
}

void VornCommandRing::Post(std::uint32_t code, void* target, const void* argument,
                           std::size_t size) {
  VornCommand command;
  std::memset(&command, 0, sizeof(command));
  command.valid = 1;
  command.code = code;
  command.target = target;
  if (argument && size > 0)
    std::memcpy(command.argument, argument,
                size < sizeof(command.argument) ? size : sizeof(command.argument));
  Post(command);
}

std::uint32_t VornCommandRing::RunNext(Handler handler, void* context) {
  // Only the worker moves read_, so it may look at it outside the lock.
  WaitForSingleObject(slot_event_[read_], INFINITE);
  EnterCriticalSection(&lock_);
  ResetEvent(slot_event_[read_]);
  const VornCommand command = slot_[read_];
  slot_[read_].valid = 0;
  read_ = (read_ + 1) & (kSlots - 1);
  if (command.valid) handler(command, context);
  // Counted down only after the handler, so drained_ means finished and not merely taken.
  --count_;
  SetEvent(space_);
  if (count_ == 0) SetEvent(drained_);
  LeaveCriticalSection(&lock_);
  return command.code;
}

// Must not be called with the ring's lock held while commands are pending: the worker needs that
// lock to finish them.
void VornCommandRing::WaitDrained() { WaitForSingleObject(drained_, INFINITE); }

std::uint32_t VornCommandRing::pending() {
  EnterCriticalSection(&lock_);
  const std::uint32_t n = count_;
  LeaveCriticalSection(&lock_);
  return n;
}

void VornCommandRing::Lock() { EnterCriticalSection(&lock_); }
void VornCommandRing::Unlock() { LeaveCriticalSection(&lock_); }

HANDLE StartCommandWorker(DWORD(WINAPI* proc)(LPVOID), VornCommandRing& ring) {
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE worker = CreateThread(nullptr, 0, proc, &ready, 0, nullptr);
  if (worker) {
    WaitForSingleObject(ready, INFINITE);
    // A ring that is still not created after the ready signal means the worker is ending, so its
    // end is awaited and null returned.
    if (!ring.created()) {
      WaitForSingleObject(worker, INFINITE);
      CloseHandle(worker);
      worker = nullptr;
    }
  }
  CloseHandle(ready);
  return worker;
}

void StopCommandWorker(HANDLE* worker, VornCommandRing& ring, std::uint32_t quitCode) {
  if (!*worker) return;
  // Goes to the back of the ring, so commands posted earlier still run.
  ring.Post(quitCode, nullptr, nullptr, 0);
  WaitForSingleObject(*worker, INFINITE);
  CloseHandle(*worker);
  *worker = nullptr;
}

void StartWorkerModule(VornWorkerModule& module, const char* banner, DWORD(WINAPI* proc)(LPVOID)) {
  VornApp::Log("%s", banner);
  if (!module.worker) module.worker = StartCommandWorker(proc, module.ring);
}

void StopWorkerModule(VornWorkerModule& module, const char* banner, std::uint32_t quitCode) {
  VornApp::Log("%s", banner);
  StopCommandWorker(&module.worker, module.ring, quitCode);
}
