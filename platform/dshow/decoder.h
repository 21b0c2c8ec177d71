// Internal: the sources a filter graph plays. A decoder reads one file and hands out its
// samples as interleaved float frames.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32_types.h"

namespace platform::dshow {

class Decoder {
 public:
  virtual ~Decoder() = default;
  virtual std::uint32_t rate() const = 0;
  virtual std::uint32_t channels() const = 0;  // 1 or 2
  virtual std::uint64_t length() const = 0;    // frames
  // Up to `frames` frames from the current position; fewer at the end of the file.
  virtual std::size_t Read(float* out, std::size_t frames) = 0;
  // Moves the read position (clamped to the length).
  virtual void Seek(std::uint64_t frame) = 0;
};

// Opens `path` (a name on disk) as a RIFF WAVE file (by its header) or else as MP3. On
// failure returns null and sets *error (VFW_E_UNSUPPORTED_STREAM, VFW_E_INVALID_FILE_FORMAT, ...).
std::unique_ptr<Decoder> OpenWaveDecoder(const std::string& path, HRESULT* error);
// The same for the bytes of a whole RIFF WAVE file (the samples are copied out of them).
std::unique_ptr<Decoder> DecodeWave(const std::vector<unsigned char>& file, HRESULT* error);
std::unique_ptr<Decoder> OpenMp3Decoder(const std::string& path, HRESULT* error);
// The same over the `size` bytes of a whole MP3 file at `data`, which must outlive the decoder.
std::unique_ptr<Decoder> OpenMp3Bytes(const std::uint8_t* data, std::size_t size, HRESULT* error);
std::unique_ptr<Decoder> OpenDecoder(const std::string& path, HRESULT* error);

}  // namespace platform::dshow
