/*
 * An event is one flag in a kernel object. CreateEventA inserts the object, ignoring the name, and
 * SetEvent and ResetEvent both go through SetState. That writes the flag under k::Lock() and
 * announces a set through k::Changed().
 */
#include <memory>

#include "platform/win32/handle.h"
#include "platform/win32_thread.h"

namespace k = platform::kernel;

namespace {

class EventObject final : public k::Object {
 public:
  EventObject(bool manual_reset, bool set) : manual_reset_(manual_reset), set_(set) {}

  bool Waitable() const override { return true; }
  bool Signalled(DWORD) override { return set_; }
  // An auto-reset event lets exactly one waiter through per set.
  void Take(DWORD) override {
    if (!manual_reset_) set_ = false;
  }
  void Set(bool set) { set_ = set; }

 private:
  const bool manual_reset_;
  bool set_;
};

BOOL SetState(HANDLE event, bool set) {
  auto object = k::FindAs<EventObject>(event);
  if (object == nullptr) {
    k::SetError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  {
    std::lock_guard<std::mutex> hold(k::Lock());
    object->Set(set);
  }
  // Notified after the lock is released, so that a woken thread need not wait for this one to let
  // go of it. A reset satisfies no wait and wakes nobody.
  if (set) k::Changed().notify_all();
  return TRUE;
}

}  // namespace

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manual_reset, BOOL initial_state, LPCSTR) {
  return k::Insert(std::make_shared<EventObject>(manual_reset != FALSE, initial_state != FALSE));
}

BOOL SetEvent(HANDLE event) { return SetState(event, true); }

BOOL ResetEvent(HANDLE event) { return SetState(event, false); }
