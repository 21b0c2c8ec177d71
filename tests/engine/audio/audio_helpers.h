// Shared by the audio module's tests: the committed tone fixture, its direct decoding and
// measurements of the mixed output.
#pragma once
#include <mpg123.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>
#include "support/build_folders.h"

namespace audio_test {

// Two seconds of a 440 Hz sine at half scale, 44,100 Hz mono (see tests/platform/dshow).
inline const std::string& TonePath() {
  static const std::string path = SourceFolder() + "/tests/fixtures/audio/tone.mp3";
  return path;
}

// The tone decoded by libmpg123 directly, as float.
inline std::vector<float> DecodeTone() {
  mpg123_init();
  mpg123_handle* h = mpg123_new(nullptr, nullptr);
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  mpg123_format_none(h);
  mpg123_format(h, 44100, MPG123_MONO, MPG123_ENC_FLOAT_32);
  std::vector<float> all;
  if (mpg123_open(h, TonePath().c_str()) == MPG123_OK) {
    float buf[4096];
    size_t done = 0;
    for (;;) {
      const int r = mpg123_read(h, reinterpret_cast<unsigned char*>(buf), sizeof buf, &done);
      all.insert(all.end(), buf, buf + done / sizeof(float));
      if (r != MPG123_OK && r != MPG123_NEW_FORMAT) break;
    }
  }
  mpg123_close(h);
  mpg123_delete(h);
  return all;
}

// RMS of one channel (0 left, 1 right) of interleaved stereo frames [from, to).
inline double Rms(const std::vector<float>& out, std::size_t from, std::size_t to, int channel) {
  double sum = 0;
  for (std::size_t i = from; i < to; ++i)
    sum += double(out[2 * i + channel]) * out[2 * i + channel];
  return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

inline double GainOf(int hundredths_db) {
  return hundredths_db <= -10000 ? 0.0 : std::pow(10.0, hundredths_db / 2000.0);
}

}  // namespace audio_test
