#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "fixtures/movie/movie_fixture.h"
#include "platform/dshow.h"
#include "platform/dshow/movie_track.h"

namespace {

using platform::dshow::MovieTrack;
using platform::dshow::TrackKind;

// A movie read from memory opens as the container it is named as, whichever container was
// named before it: the name is looked up anew whenever it changes.
TEST(MovieTrackTest, BytesOpenAsTheContainerNamedEachTime) {
  const std::vector<std::uint8_t> movie = movie_fixture::MovieBytes({32, 24, 3, 440, 0.2});
  struct Case {
    const char* container;
    HRESULT error;
  };
  // clang-format off
  const Case cases[] = {
      {"avi", S_OK},
      {"avi", S_OK},
      {"no such container", VFW_E_INVALID_FILE_FORMAT},
      {"avi", S_OK},
      {"wav", VFW_E_INVALID_FILE_FORMAT},  // a container there is, which this file is not
      {"wav", VFW_E_INVALID_FILE_FORMAT},
      {nullptr, S_OK},  // whichever the bytes look like
      {"avi", S_OK},
  };
  // clang-format on
  for (const Case& c : cases)
    for (TrackKind kind : {TrackKind::kVideo, TrackKind::kAudio}) {
      const char* name = c.container ? c.container : "(probed)";
      HRESULT error = E_FAIL;
      std::unique_ptr<MovieTrack> track =
          MovieTrack::OpenBytes(movie.data(), movie.size(), c.container, kind, &error);
      EXPECT_EQ(error, c.error) << name;
      ASSERT_EQ(track != nullptr, c.error == S_OK) << name;
      if (track) {
        EXPECT_NE(track->Next(), nullptr) << name;
      }
    }
}

}  // namespace
