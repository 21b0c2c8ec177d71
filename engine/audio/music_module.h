// Internal to the music module: what the music object shares with the module's worker.
#pragma once

#include "engine/core/object.h"
#include "platform/dmusic.h"

namespace vornmusic {

// The module's loader (null when it could not be made) and the DirectMusic and DirectSound
// objects every performance is attached to (worker thread only).
IDirectMusicLoader8* Loader();
IDirectMusic** SharedMusic();
IDirectSound** SharedSound();

// The music list, and the module lock around changes to it: held while the module runs, a
// no-op while it does not (then no second thread exists).
VornObjectList& List();
class ListLock {
 public:
  ListLock();
  ~ListLock();
  ListLock(const ListLock&) = delete;
  ListLock& operator=(const ListLock&) = delete;

 private:
  bool held_;
};

}  // namespace vornmusic
