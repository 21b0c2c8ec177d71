// MP3 encoding of the placeholder music (libmp3lame) and decoding for the checks
// (libmpg123, the decoder the game's own player uses).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mkdata {

// Mono 16-bit samples to a constant-bit-rate MP3 stream without tags, so the bytes depend on
// the samples alone. False with a reason when the encoder refuses.
bool EncodeMp3(const std::vector<int16_t>& samples, uint32_t rate, uint32_t kbps,
               std::vector<uint8_t>* mp3, std::string* error);

struct DecodedMp3 {
  long rate = 0;
  int channels = 0;
  std::vector<int16_t> samples;  // interleaved when stereo
};

// Decodes a whole MP3 stream held in memory. False when the decoder finds no audio or
// reports an error.
bool DecodeMp3(const std::vector<uint8_t>& mp3, DecodedMp3* decoded);

}  // namespace mkdata
