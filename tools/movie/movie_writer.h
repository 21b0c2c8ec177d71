// Writes small AVI movies in memory: MJPEG pictures and 16-bit PCM sound, muxed with FFmpeg's
// bit-exact flags, so the same pictures and samples give the same bytes on every run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace movie_writer {

struct MovieSpec {
  int width = 320;
  int height = 240;
  int fps = 30;
  int frames = 0;  // 0: no picture stream
  int sampleRate = 22050;
  int channels = 2;  // with no samples: no sound stream
  int quality = 3;   // JPEG quantiser scale, 1 (best) to 31
};

// Paints picture `index` as width × height BGRA pixels (rows width × 4 bytes apart).
using PaintFrame = std::function<void(int index, std::uint8_t* bgra)>;

// samples: interleaved in spec.channels; empty for a movie without sound. False with a reason
// when the movie cannot be made.
bool WriteAvi(const MovieSpec& spec, const PaintFrame& paint,
              const std::vector<std::int16_t>& samples, std::vector<std::uint8_t>* out,
              std::string* error);

}  // namespace movie_writer
