// MP3 files through libmpg123, always decoded to float at the file's own rate.
#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/dshow.h"
#include "platform/dshow/decoder.h"

namespace platform::dshow {
namespace {

// Owns a handle that OpenMp3 has already opened and locked to one format, so rate and channels
// hold for the whole stream.
class Mp3Decoder final : public Decoder {
 public:
  // Bytes in memory as the stream mpg123 reads (OpenMp3Bytes); they stay the caller's.
  struct Bytes {
    const std::uint8_t* data = nullptr;
    off_t size = 0;
    off_t at = 0;
  };

  // A length that mpg123 cannot tell arrives negative and is stored as 0, and Seek then clamps
  // each target to frame 0.
  explicit Mp3Decoder(mpg123_handle* h, long rate, int channels, off_t length,
                      std::unique_ptr<Bytes> bytes)
      : bytes_(std::move(bytes)),
        h_(h),
        rate_(static_cast<std::uint32_t>(rate)),
        channels_(static_cast<std::uint32_t>(channels)),
        length_(length > 0 ? static_cast<std::uint64_t>(length) : 0) {}
  // bytes_ is destroyed after this body, so the reader's data is still there while mpg123 closes.
  ~Mp3Decoder() override {
    mpg123_close(h_);
    mpg123_delete(h_);
  }
  // Copies what is left, up to size, and returns 0 at the end. With 100 bytes and at = 90, a
  // request for 64 gives 10 and the next one gives 0.
  static ssize_t ReadBytes(void* handle, void* buffer, size_t size) {
    Bytes& b = *static_cast<Bytes*>(handle);
    const off_t n = std::min<off_t>(static_cast<off_t>(size), b.size - std::min(b.at, b.size));
    if (n > 0) std::memcpy(buffer, b.data + b.at, static_cast<size_t>(n));
    b.at += n;
    return static_cast<ssize_t>(n);
  }
  // A target outside the data returns -1 and leaves the position alone; the end itself is allowed.
  // With 100 bytes, SEEK_END and -10 gives 90, while SEEK_CUR and 20 from there fails because 20 >
  // 100 - 90.
  static off_t SeekBytes(void* handle, off_t offset, int whence) {
    Bytes& b = *static_cast<Bytes*>(handle);
    const off_t base = whence == SEEK_CUR ? b.at : whence == SEEK_END ? b.size : 0;
    if (offset > b.size - base || base + offset < 0) return -1;
    b.at = base + offset;
    return b.at;
  }
  std::uint32_t rate() const override { return rate_; }
  std::uint32_t channels() const override { return channels_; }
  std::uint64_t length() const override { return length_; }

  std::size_t Read(float* out, std::size_t frames) override {
    std::size_t got = 0;
    const std::size_t frameBytes = sizeof(float) * channels_;
    // One call may deliver less than asked, or only announce a format without samples, so the loop
    // goes on until out is full or the stream ends. done is in bytes: 1024 bytes of stereo float
    // are 128 frames, and the next write starts 256 floats further on.
    while (got < frames && !ended_) {
      size_t done = 0;
      const int r = mpg123_read(h_, reinterpret_cast<unsigned char*>(out + got * channels_),
                                (frames - got) * frameBytes, &done);
      got += done / frameBytes;
      // A decoding error ends the stream just as its normal end does: the caller sees only a short
      // count. Seek clears the mark, so reading can go on from another place.
      if (r == MPG123_DONE || (r != MPG123_OK && r != MPG123_NEW_FORMAT))
        ended_ = true;
      else if (done == 0 && r == MPG123_OK)
        ended_ = true;
    }
    return got;
  }

  void Seek(std::uint64_t frame) override {
    frame = std::min(frame, length_);
    mpg123_seek(h_, static_cast<off_t>(frame), SEEK_SET);
    ended_ = false;
  }

 private:
  std::unique_ptr<Bytes> bytes_;
  mpg123_handle* h_;
  std::uint32_t rate_;
  std::uint32_t channels_;
  std::uint64_t length_;
  bool ended_ = false;
};

// Opens the file (by path, or over `bytes` when given) and takes its format.
std::unique_ptr<Decoder> OpenMp3(const std::string& path, std::unique_ptr<Mp3Decoder::Bytes> bytes,
                                 HRESULT* error) {
  static std::once_flag init;
  std::call_once(init, [] { mpg123_init(); });
  *error = VFW_E_UNSUPPORTED_STREAM;
  int err = MPG123_OK;
  mpg123_handle* h = mpg123_new(nullptr, &err);
  if (!h) {
    *error = E_OUTOFMEMORY;
    return nullptr;
  }
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  // Drops the default formats and then allows float alone at each rate the library knows, so the
  // output keeps the file's own rate.
  mpg123_format_none(h);
  const long* rates = nullptr;
  size_t count = 0;
  mpg123_rates(&rates, &count);
  for (size_t i = 0; i < count; ++i)
    mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
  long rate = 0;
  int channels = 0, encoding = 0;
  const int opened =
      bytes ? (mpg123_replace_reader_handle(h, &Mp3Decoder::ReadBytes, &Mp3Decoder::SeekBytes,
                                            nullptr) == MPG123_OK
                   ? mpg123_open_handle(h, bytes.get())
                   : MPG123_ERR)
            : mpg123_open(h, path.c_str());
  // A failure here leaves *error at the unsupported-stream value set above. The handle has no
  // owner yet, so it is released by hand.
  if (opened != MPG123_OK || mpg123_getformat(h, &rate, &channels, &encoding) != MPG123_OK ||
      encoding != MPG123_ENC_FLOAT_32 || channels < 1 || channels > 2 || rate <= 0) {
    mpg123_close(h);
    mpg123_delete(h);
    return nullptr;
  }
  // Lock the format so that a stray header later in the file cannot change it mid-stream.
  mpg123_format_none(h);
  mpg123_format(h, rate, channels, MPG123_ENC_FLOAT_32);
  // Walks the whole file so that mpg123_length counts real frames; without the scan it may be an
  // estimate.
  mpg123_scan(h);
  const off_t length = mpg123_length(h);
  *error = S_OK;
  // Moving the unique_ptr does not move the Bytes object, so the address given to mpg123 as its
  // reader handle stays valid.
  return std::make_unique<Mp3Decoder>(h, rate, channels, length, std::move(bytes));
}

}  // namespace

std::unique_ptr<Decoder> OpenMp3Decoder(const std::string& path, HRESULT* error) {
  return OpenMp3(path, nullptr, error);
}

std::unique_ptr<Decoder> OpenMp3Bytes(const std::uint8_t* data, std::size_t size, HRESULT* error) {
  auto bytes = std::make_unique<Mp3Decoder::Bytes>();
  bytes->data = data;
  bytes->size = static_cast<off_t>(size);
  return OpenMp3(std::string(), std::move(bytes), error);
}

}  // namespace platform::dshow
