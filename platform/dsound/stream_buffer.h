// Internal: a buffer whose sound is pulled from a stream source instead of written by Lock, as
// the buffer of a music audiopath. It takes volume, pan, status and the effect chain like a
// secondary buffer; Lock is refused.
#pragma once
#include <memory>

#include "platform/audio/mixer.h"
#include "platform/dsound.h"

namespace platform::dsound {

// A stopped buffer over a new stream voice of `source` (kept alive as long as the buffer);
// *voice gets the voice, which lives as long as the buffer. Volume, pan and effect control.
HRESULT CreateStreamBuffer(std::shared_ptr<audio::StreamSource> source, std::uint32_t rate,
                           std::uint32_t channels, IDirectSoundBuffer8** buffer,
                           audio::Voice** voice);

}  // namespace platform::dsound
