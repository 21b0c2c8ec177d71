// The waveaudio device: a RIFF WAVE file decoded whole when it is opened, played on the
// mixer's wave-output line.
#include <filesystem>
#include <system_error>

#include "platform/dshow/decoder.h"
#include "platform/winmm/mci_device.h"

namespace platform::winmm {
namespace {

// The largest file the device opens.
constexpr std::uintmax_t kMaxWaveBytes = 256u << 20;

class WaveAudio final : public MciDevice {
 public:
  WaveAudio(MCIDEVICEID id, std::uint32_t rate, std::uint32_t channels,
            std::shared_ptr<const std::vector<float>> samples)
      : MciDevice(id, Kind::kWaveAudio),
        rate_(rate),
        channels_(channels),
        samples_(std::move(samples)) {}

  // Samples are interleaved, so dividing by the channel count gives frames: 88200 stereo samples
  // are 44100 frames, one second at 44100 Hz.
  std::uint32_t Length() override { return MillisecondsOf(samples_->size() / channels_, rate_); }

 protected:
  std::unique_ptr<audio::StreamSource> OpenSource(std::uint32_t from, std::uint32_t to,
                                                  std::uint32_t* rate,
                                                  std::uint32_t* channels) override {
    *rate = rate_;
    *channels = channels_;
    const std::size_t first = FramesOf(from, rate_);
    // An end at or past the length takes the exact frame count, because going through whole
    // milliseconds could cut off the last fraction of one. The caller must keep the start no later
    // than the end, as the unsigned run length would otherwise wrap.
    const std::size_t last = to >= Length() ? samples_->size() / channels_ : FramesOf(to, rate_);
    return std::make_unique<RunSource>(
        channels_, std::vector<RunSource::Run>{{samples_, first, last - first}});
  }
  audio::Line line() const override { return audio::Line::kWaveOut; }

 private:
  std::uint32_t rate_, channels_;
  std::shared_ptr<const std::vector<float>> samples_;
};

}  // namespace

std::unique_ptr<MciDevice> OpenWaveAudio(MCIDEVICEID id, const std::string& path, MCIERROR* error) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) {
    *error = MCIERR_FILE_NOT_FOUND;
    return nullptr;
  }
  *error = MCIERR_INVALID_FILE;
  // The error is already set, so the early returns from here on report an invalid file without
  // setting it again.
  if (size > kMaxWaveBytes) return nullptr;
  HRESULT hr = 0;
  std::unique_ptr<dshow::Decoder> decoder = dshow::OpenWaveDecoder(path, &hr);
  // Refusing zero channels also protects Length and OpenSource, which divide by the channel count.
  if (!decoder || decoder->channels() == 0 || decoder->channels() > 2) return nullptr;
  auto samples = std::make_shared<std::vector<float>>(decoder->length() * decoder->channels());
  const std::size_t got = decoder->Read(samples->data(), decoder->length());
  // The buffer was sized from the decoder's stated length; trimming it to the frames really read
  // keeps undecoded zeros out of Length and playback.
  samples->resize(got * decoder->channels());
  *error = 0;
  return std::make_unique<WaveAudio>(id, decoder->rate(), decoder->channels(), std::move(samples));
}

}  // namespace platform::winmm
