// LZSS codec of the picture archives: 4096-byte window (zero-filled, writing from 4080),
// groups of eight tokens behind a flag byte (bit set = literal), references of 3-18 bytes
// to absolute window positions.
#pragma once

#include <cstdint>

// Called between the steps of a long operation with 0; the result is ignored.
typedef uint32_t (*VornProgressCallback)(uint32_t);

class VornLzss {
 public:
  static constexpr uint32_t kWindowSize = 4096;
  static constexpr uint32_t kStartPosition = 4080;
  static constexpr uint32_t kLookAhead = 16;
  // Runs of this many bytes or fewer are emitted as literals.
  static constexpr uint32_t kThreshold = 2;

  // Expands the stream of sourceSize bytes into *destination until exactly size bytes are
  // written. Returns 1; 0 when size is 0 (nothing written) or when the stream runs out of
  // bytes before size bytes are produced (the destination then holds a partial picture
  // that the caller must not use).
  static uint32_t Decode(const uint8_t* source, uint32_t sourceSize, uint8_t** destination,
                         uint32_t size, VornProgressCallback callback);

  // Compresses size bytes into a buffer it allocates (free it with FreeOutput) and stores
  // through *destination, with its length in *outputSize. Returns 1 on success; 0 with
  // *destination null when the input is under 9 bytes or the output would not be at least
  // 9 bytes shorter than the input.
  static uint32_t Encode(const uint8_t* source, uint8_t** destination, uint32_t size,
                         uint32_t* outputSize, VornProgressCallback callback);
  static void FreeOutput(uint8_t* output);
};
