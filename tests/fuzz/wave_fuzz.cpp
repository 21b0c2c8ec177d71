// Fuzz target of RIFF WAVE files, read both ways the program reads them: by the sound
// effects' reader and by the movie/music decoder. An accepted file's data lies within the
// file; the decoder's every frame can be read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/data/wave_file.h"
#include "platform/dshow.h"
#include "platform/dshow/decoder.h"
#include "tests/fuzz/memory_file.h"

// The decoder's other format is not under test here.
std::unique_ptr<platform::dshow::Decoder> platform::dshow::OpenMp3Decoder(const std::string&,
                                                                          HRESULT* error) {
  *error = VFW_E_UNSUPPORTED_STREAM;
  return nullptr;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::SetFile("sound.wav", data, size);

  WAVEFORMATEX* format = nullptr;
  uint32_t formatSize = 0, dataSize = 0;
  uint8_t* samples = nullptr;
  if (ReadWaveFile("sound.wav", &format, &formatSize, &samples, &dataSize) == 0) {
    if (format == nullptr || samples == nullptr || dataSize == 0 || dataSize > size ||
        formatSize != sizeof(WAVEFORMATEX) + format->cbSize)
      __builtin_trap();
    // Every byte handed out is initialised (MemorySanitizer-free check: touch them all).
    volatile uint8_t sum = 0;
    for (uint32_t i = 0; i < dataSize; ++i) sum = static_cast<uint8_t>(sum + samples[i]);
    std::free(format);
    std::free(samples);
  } else if (format != nullptr || samples != nullptr || formatSize != 0 || dataSize != 0) {
    __builtin_trap();
  }

  HRESULT error = S_OK;
  std::unique_ptr<platform::dshow::Decoder> decoder =
      platform::dshow::DecodeWave(std::vector<unsigned char>(data, data + size), &error);
  if (decoder == nullptr) {
    if (error == S_OK) __builtin_trap();
    return 0;
  }
  const uint32_t channels = decoder->channels();
  if (channels < 1 || channels > 2 || decoder->length() == 0 || error != S_OK) __builtin_trap();
  std::vector<float> frames(256 * channels);
  uint64_t total = 0;
  for (size_t n; (n = decoder->Read(frames.data(), 256)) > 0;) total += n;
  if (total != decoder->length()) __builtin_trap();
  return 0;
}
