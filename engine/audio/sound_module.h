// Internal to the sound module: what the sound object shares with the module's worker.
#pragma once

#include "engine/audio/command.h"
#include "engine/core/object.h"
#include "platform/dsound.h"

namespace vorn_sound {

// The DirectSound object while the worker has one (worker thread only).
IDirectSound8* Device();

// The sound list, and the ring whose lock guards changes to it (VornListLock).
VornObjectList& Sounds();
VornCommandRing& Ring();

// The address of a sound as the log shows it.
unsigned IdOf(const void* p);

}  // namespace vorn_sound
