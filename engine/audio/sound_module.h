// Internal to the sound module: what the sound object shares with the module's worker.
#pragma once

#include "engine/core/object.h"
#include "platform/dsound.h"

namespace vornsound {

// The DirectSound object while the worker has one (worker thread only).
IDirectSound8* Device();

// The sound list, and the sound lock around changes to it: held while the module runs, a
// no-op while it does not (then no second thread exists).
VornObjectList& Sounds();
class ListLock {
 public:
  ListLock();
  ~ListLock();
  ListLock(const ListLock&) = delete;
  ListLock& operator=(const ListLock&) = delete;

 private:
  bool held_;
};

// The address of a sound as the log shows it.
unsigned IdOf(const void* p);

}  // namespace vornsound
