// Internal to the music module: what the music object shares with the module's worker.
#pragma once

#include "engine/audio/command.h"
#include "engine/core/object.h"
#include "platform/dmusic.h"

namespace vornmusic {

// The module's loader (null when it could not be made) and the DirectMusic and DirectSound
// objects every performance is attached to (worker thread only).
IDirectMusicLoader8* Loader();
IDirectMusic** SharedMusic();
IDirectSound** SharedSound();

// The music list, and the ring whose lock (the module lock) guards changes to it
// (VornListLock).
VornObjectList& List();
VornCommandRing& Ring();

}  // namespace vornmusic
