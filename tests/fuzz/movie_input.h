// The movie fuzz programs' input: the whole of a movie file, read as AVI (the container the
// game's movie comes in; naming it spares the library trying every other format first).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/dshow.h"
#include "platform/dshow/movie_track.h"

namespace fuzz {

inline void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// The file's track of `kind`, or null when it has none that plays; a refusal says why with a
// failure code.
inline std::unique_ptr<platform::dshow::MovieTrack> OpenMovieTrack(
    const uint8_t* data, size_t size, platform::dshow::TrackKind kind) {
  HRESULT error = S_OK;
  std::unique_ptr<platform::dshow::MovieTrack> track =
      platform::dshow::MovieTrack::OpenBytes(data, size, "avi", kind, &error);
  Check(track ? error == S_OK
              : error == VFW_E_INVALID_FILE_FORMAT || error == VFW_E_UNSUPPORTED_STREAM);
  return track;
}

}  // namespace fuzz
