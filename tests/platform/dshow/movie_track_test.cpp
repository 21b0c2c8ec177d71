#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fixtures/movie/movie_fixture.h"
#include "platform/dshow.h"
#include "platform/dshow/movie_track.h"
#include "platform/testing/media.h"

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

// The movie's `n`th picture (from 0) made to say it is `height` rows high, its coded data left
// as it is (a picture says less than it holds).
void SetPictureHeight(std::vector<std::uint8_t>* movie, int n, int height) {
  std::vector<std::uint8_t>& m = *movie;
  for (std::size_t i = 0; i + 9 <= m.size(); ++i)
    if (m[i] == 0xFF && m[i + 1] == 0xC0 && n-- == 0) {  // start of frame: length, depth, height
      m[i + 5] = static_cast<std::uint8_t>(height >> 8);
      m[i + 6] = static_cast<std::uint8_t>(height);
      return;
    }
  FAIL() << "no such picture";
}

// The picture height the container gives (its stream format, a bitmap header) set to `height`.
void SetContainerHeight(std::vector<std::uint8_t>* movie, int height) {
  std::vector<std::uint8_t>& m = *movie;
  for (std::size_t i = 0; i + 20 <= m.size(); ++i)
    if (m[i] == 's' && m[i + 1] == 't' && m[i + 2] == 'r' && m[i + 3] == 'f') {
      for (int b = 0; b < 4; ++b) m[i + 16 + b] = static_cast<std::uint8_t>(height >> (8 * b));
      return;
    }
  FAIL() << "no stream format";
}

// A picture beyond the bounds is refused as soon as the decoder meets it, before its memory is
// taken: as the first picture the open fails as a file outside the bounds, and later on it ends
// the stream as a damaged packet does. The container claims small pictures throughout. A lower
// bound a test sets is held the same way.
TEST(MovieTrackTest, PicturesBeyondTheBoundsAreRefusedWhenDecoded) {
  struct Case {
    int over;         // how far the pictures as coded are beyond the bound
    bool smallFirst;  // the first says it is 24 rows high
    HRESULT error;
    int frames;  // that Next() hands out after opening
  };
  // clang-format off
  const Case cases[] = {
      {1, false, VFW_E_INVALID_FILE_FORMAT, 0},
      {1, true,  S_OK,                      1},
      {0, true,  S_OK,                      3},
  };
  // clang-format on
  for (const int bound : {MovieTrack::kMaxSide, 64}) {
    platform::testing::BoundMoviePictures(bound);
    for (const Case& c : cases) {
      std::vector<std::uint8_t> movie = movie_fixture::MovieBytes({8, bound + c.over, 3, 0, 0});
      SetContainerHeight(&movie, 24);
      if (c.smallFirst) SetPictureHeight(&movie, 0, 24);
      HRESULT error = E_FAIL;
      std::unique_ptr<MovieTrack> track =
          MovieTrack::OpenBytes(movie.data(), movie.size(), "avi", TrackKind::kVideo, &error);
      EXPECT_EQ(error, c.error) << bound << " " << c.over << " " << c.smallFirst;
      if (!track) continue;
      int frames = 0;
      while (const AVFrame* frame = track->Next()) {
        EXPECT_LE(frame->height, bound);
        ++frames;
      }
      EXPECT_EQ(frames, c.frames) << bound << " " << c.over << " " << c.smallFirst;
    }
  }
  platform::testing::BoundMoviePictures(0);
}

}  // namespace
