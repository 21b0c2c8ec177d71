// The one effect a sound or a piece of music carries on its buffer.
#pragma once
#include <cstdint>

#include "platform/dsound.h"

// Replaces the effect chain of a stopped buffer with one effect of this class and, for the
// reverb, sets its preset. Results are not looked at: a refused effect leaves none.
void VornSetOneEffect(IDirectSoundBuffer8* buffer, const GUID& effectClass,
                      const std::uint32_t* reverbPreset);
