// RIFF WAVE files: PCM (8, 16, 24, 32 bits) and 32-bit float, held in memory as float.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/dshow.h"
#include "platform/dshow/decoder.h"

namespace platform::dshow {
namespace {

// The samples are converted before construction, so Read is a plain copy. Read and Seek both keep
// pos_ at or below length(), which is why the subtraction in Read cannot wrap.
class WaveDecoder final : public Decoder {
 public:
  WaveDecoder(std::uint32_t rate, std::uint32_t channels, std::vector<float> samples)
      : rate_(rate), channels_(channels), samples_(std::move(samples)) {}
  std::uint32_t rate() const override { return rate_; }
  std::uint32_t channels() const override { return channels_; }
  // samples_ holds single values, not frames: six stereo values are three frames.
  std::uint64_t length() const override { return samples_.size() / channels_; }
  std::size_t Read(float* out, std::size_t frames) override {
    const std::size_t n = std::min<std::size_t>(frames, length() - pos_);
    std::memcpy(out, samples_.data() + pos_ * channels_, n * channels_ * sizeof(float));
    pos_ += n;
    return n;
  }
  void Seek(std::uint64_t frame) override {
    pos_ = static_cast<std::size_t>(std::min(frame, length()));
  }

 private:
  std::uint32_t rate_;
  std::uint32_t channels_;
  std::vector<float> samples_;
  std::size_t pos_ = 0;
};

// Built from shifts, so the host's byte order does not matter. The top byte is made unsigned first
// because, as an int, a value of 0x80 or more would be shifted into the sign bit.
std::uint32_t U32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
}
std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

bool ReadAll(const std::string& path, std::vector<unsigned char>* out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  unsigned char chunk[65536];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out->insert(out->end(), chunk, chunk + n);
  // fread returns 0 both at the end and on an error; only ferror tells them apart.
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

}  // namespace

// Compares bytes 0 to 3 and 8 to 11 and ignores the size between them. A file that is too short or
// cannot be opened gives false, so OpenDecoder then tries it as MP3.
bool LooksLikeWave(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  unsigned char head[12] = {};
  const bool ok = std::fread(head, 1, 12, f) == 12;
  std::fclose(f);
  return ok && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0;
}

std::unique_ptr<Decoder> OpenWaveDecoder(const std::string& path, HRESULT* error) {
  std::vector<unsigned char> file;
  if (!ReadAll(path, &file)) {
    *error = VFW_E_INVALID_FILE_FORMAT;
    return nullptr;
  }
  return DecodeWave(file, error);
}

std::unique_ptr<Decoder> DecodeWave(const std::vector<unsigned char>& file, HRESULT* error) {
  *error = VFW_E_INVALID_FILE_FORMAT;
  if (file.size() < 12) return nullptr;
  // The size in the header leaves out its own first 8 bytes: 36 means an end at 44. The walk stops
  // at this end or at the real one, whichever comes first.
  const std::size_t riffEnd = std::min<std::size_t>(file.size(), std::size_t{U32(&file[4])} + 8);
  const unsigned char* fmt = nullptr;
  std::size_t fmtSize = 0;
  const unsigned char* data = nullptr;
  std::size_t dataSize = 0;
  // Chunks are only noted here, so fmt may follow data, and a repeated chunk replaces the earlier
  // one. A 16-byte fmt chunk at 12 puts the next header at 12 + 8 + 16 = 36. Odd sizes are
  // followed by a pad byte, so a size of 5 advances by 14.
  for (std::size_t at = 12; at + 8 <= riffEnd;) {
    const std::size_t size = U32(&file[at + 4]);
    if (size > riffEnd - at - 8) return nullptr;  // a chunk that runs past the file
    if (std::memcmp(&file[at], "fmt ", 4) == 0) fmt = &file[at + 8], fmtSize = size;
    if (std::memcmp(&file[at], "data", 4) == 0) data = &file[at + 8], dataSize = size;
    at += 8 + size + (size & 1);
  }
  if (!fmt || fmtSize < 16 || !data) return nullptr;
  const std::uint16_t tag = U16(fmt), channels = U16(fmt + 2), align = U16(fmt + 12),
                      bits = U16(fmt + 14);
  const std::uint32_t rate = U32(fmt + 4);
  const bool pcm = tag == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  const bool flt = tag == 3 && bits == 32;
  // The align test ties the frame size to the other fields: 16-bit stereo needs 2 * 16 / 8 = 4. It
  // also keeps align from being zero in the division below.
  if ((!pcm && !flt) || channels < 1 || channels > 2 || rate < 100 || rate > 200000 ||
      align != channels * bits / 8) {
    *error = VFW_E_UNSUPPORTED_STREAM;
    return nullptr;
  }
  const std::size_t bytes = bits / 8;
  // Dividing first drops an incomplete last frame: 10 bytes of 16-bit stereo give 10 / 4 * 2 = 4
  // samples.
  const std::size_t count = dataSize / align * channels;
  if (count == 0) return nullptr;  // a data chunk shorter than one frame holds no sound
  std::vector<float> samples(count);
  // PCM is scaled to -1 up to just under 1, and float is copied unchanged. 8-bit samples are
  // unsigned with silence at 128, so 0 becomes -1. 24-bit samples are placed in the top three
  // bytes to bring their sign to bit 31, then share the 32-bit divisor: 0x400000 becomes
  // 0x40000000 and gives 0.5.
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char* p = data + i * bytes;
    if (flt)
      std::memcpy(&samples[i], p, 4);
    else if (bits == 8)
      samples[i] = (p[0] - 128) / 128.0f;
    else if (bits == 16)
      samples[i] = static_cast<std::int16_t>(U16(p)) / 32768.0f;
    else if (bits == 24)
      samples[i] = static_cast<std::int32_t>(
                       static_cast<std::uint32_t>(p[0] << 8 | p[1] << 16 | p[2] << 24)) /
                   2147483648.0f;
    else
      samples[i] = static_cast<std::int32_t>(U32(p)) / 2147483648.0f;
  }
  *error = S_OK;
  return std::make_unique<WaveDecoder>(rate, channels, std::move(samples));
}

std::unique_ptr<Decoder> OpenDecoder(const std::string& path, HRESULT* error) {
  if (LooksLikeWave(path)) return OpenWaveDecoder(path, error);
  return OpenMp3Decoder(path, error);
}

}  // namespace platform::dshow
