// The virtual CD drive: a door, and a disc of tracks laid back to back from position 0. It
// plays the tracks' samples (or silence) on the mixer's CD-audio line.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/dshow/decoder.h"
#include "platform/winmm/mci_device.h"

namespace platform::winmm {
namespace {

// 256 MiB, compared with the size on disk before the file is opened for decoding.
constexpr std::uintmax_t kMaxTrackBytes = 256u << 20;

// The drive outlives the devices opened on it. Disc and door are separate: opening the door keeps
// the tracks, and closing it makes the same disc ready again.
struct Drive {
  std::vector<DiscTrack> tracks;
  bool disc = false;
  bool doorOpen = false;
};

Drive& TheDrive() {
  static Drive drive;
  return drive;
}

// At most nine digits are accepted, so a valid number stays within 999999999 and fits 32 bits. The
// returned value means nothing when *ok is false.
std::uint32_t ParseTrack(const std::string& text, bool* ok) {
  std::uint32_t n = 0;
  *ok = !text.empty() && text.size() < 10;
  for (char c : text) {
    if (c < '0' || c > '9') *ok = false;
    n = n * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return n;
}

class CdAudio final : public MciDevice {
 public:
  explicit CdAudio(MCIDEVICEID id) : MciDevice(id, Kind::kCdAudio) {}

  bool Ready() override { return TheDrive().disc && !TheDrive().doorOpen; }
  std::uint32_t Length() override {
    std::uint32_t total = 0;
    for (const DiscTrack& t : TheDrive().tracks) total += t.milliseconds;
    return total;
  }
  const char* Mode() override {
    // The door is tested first, because an open door also makes Ready false and would otherwise
    // read as "not ready".
    if (TheDrive().doorOpen) return "open";
    if (!Ready()) return "not ready";
    return MciDevice::Mode();
  }

  // Answers the items that depend on the disc. The keyword error for the rest is what sends the
  // interpreter on to its general items.
  MCIERROR Status(const std::vector<std::string>& item, std::string* reply) override {
    if (item.size() == 2 && item[0] == "media" && item[1] == "present") {
      *reply = Ready() ? "true" : "false";
      return 0;
    }
    if (item.size() == 1 && item[0] == "ready") {
      *reply = Ready() ? "true" : "false";
      return 0;
    }
    const bool tracks =
        item.size() == 3 && item[0] == "number" && item[1] == "of" && item[2] == "tracks";
    const bool ofTrack =
        item.size() == 3 && (item[0] == "length" || item[0] == "position") && item[1] == "track";
    // This test comes before the readiness test so that general items such as "mode" still get an
    // answer with no disc in the drive.
    if (!tracks && !ofTrack) return MCIERR_UNRECOGNIZED_KEYWORD;
    if (!Ready()) return MCIERR_DEVICE_NOT_READY;
    const std::vector<DiscTrack>& disc = TheDrive().tracks;
    if (tracks) {
      *reply = std::to_string(disc.size());
      return 0;
    }
    bool ok = false;
    const std::uint32_t n = ParseTrack(item[2], &ok);
    if (!ok) return MCIERR_BAD_INTEGER;
    if (n < 1 || n > disc.size()) return MCIERR_OUTOFRANGE;
    std::uint32_t position = 0;
    // A track starts where the lengths before it end. With tracks of 180000, 200000 and 150000 ms,
    // track 3 has position 380000 and length 150000.
    for (std::uint32_t t = 1; t < n; ++t) position += disc[t - 1].milliseconds;
    *reply = std::to_string(item[0] == "length" ? disc[n - 1].milliseconds : position);
    return 0;
  }

  MCIERROR Set(const std::vector<std::string>& item) override {
    if (item.size() != 2 || item[0] != "door") return MCIERR_UNRECOGNIZED_KEYWORD;
    if (item[1] == "open") {
      // Ejecting ends the playback, keeps the position reached and reports an abort to a waiting
      // window. Closing the door does not start it again.
      Halt();
      TheDrive().doorOpen = true;
      return 0;
    }
    if (item[1] == "closed") {
      TheDrive().doorOpen = false;
      return 0;
    }
    return MCIERR_UNRECOGNIZED_KEYWORD;
  }

 protected:
  // Cuts the range into one run per track it crosses. With tracks of 3000 and 5000 ms, playing
  // 2000 to 6000 gives the last 1000 ms of the first track and the first 3000 ms of the second.
  std::unique_ptr<audio::StreamSource> OpenSource(std::uint32_t from, std::uint32_t to,
                                                  std::uint32_t* rate,
                                                  std::uint32_t* channels) override {
    *rate = audio::kOutputRate;
    *channels = 2;
    std::vector<RunSource::Run> runs;
    std::uint32_t start = 0;
    for (const DiscTrack& t : TheDrive().tracks) {
      const std::uint32_t end = start + t.milliseconds;
      // Strict comparisons leave out a track that only touches the range at its edge.
      if (end > from && start < to) {
        const std::uint32_t a = std::max(from, start), b = std::min(to, end);
        // The run's length is the difference of two rounded offsets, so that ranges which meet in
        // time also meet in frames. At 44100 frames a second, 9 to 10 ms is frames 396 to 441,
        // which is 45 frames, where converting 1 ms alone would give 44.
        const std::size_t first = FramesOf(a - start, *rate);
        runs.push_back({t.samples, first, FramesOf(b - start, *rate) - first});
      }
      start = end;
    }
    return std::make_unique<RunSource>(2, std::move(runs));
  }
  audio::Line line() const override { return audio::Line::kCompactDisc; }
};

}  // namespace

// Halt the CD device before calling this, as its range was checked against the old tracks. A
// stream still open keeps its samples alive through its own shared pointers.
void SetDisc(std::vector<DiscTrack> tracks, bool present) {
  TheDrive().tracks = std::move(tracks);
  TheDrive().disc = present;
}

bool DiscPresent() { return TheDrive().disc; }
bool DoorOpen() { return TheDrive().doorOpen; }
void SetDoorOpen(bool open) { TheDrive().doorOpen = open; }

std::shared_ptr<const std::vector<float>> LoadTrackSamples(const std::string& path) {
  if (path.empty()) return nullptr;
  std::error_code ec;
  // The error_code form reports a missing file through ec instead of throwing.
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxTrackBytes) return nullptr;
  HRESULT hr = 0;
  std::unique_ptr<dshow::Decoder> decoder = dshow::OpenWaveDecoder(path, &hr);
  if (!decoder || decoder->channels() == 0 || decoder->channels() > 2 || decoder->rate() == 0)
    return nullptr;
  const std::uint32_t channels = decoder->channels();
  std::vector<float> in(decoder->length() * channels);
  // The decoder may deliver fewer frames than it announced; the buffer is cut to what was read.
  in.resize(decoder->Read(in.data(), decoder->length()) * channels);
  const std::size_t frames = in.size() / channels;
  // Linear interpolation to the output rate; an output-rate file comes through unchanged.
  const std::size_t outFrames = static_cast<std::size_t>(static_cast<std::uint64_t>(frames) *
                                                         audio::kOutputRate / decoder->rate());
  auto out = std::make_shared<std::vector<float>>(outFrames * 2);
  const double step = static_cast<double>(decoder->rate()) / audio::kOutputRate;
  // Each output frame is a blend of two input frames. If the input has half the output rate, step
  // is 0.5 and output frame 3 falls at 1.5, halfway between input frames 1 and 2.
  for (std::size_t i = 0; i < outFrames; ++i) {
    const double at = static_cast<double>(i) * step;
    const std::size_t a = static_cast<std::size_t>(at);
    // The last input frame has no successor and is blended with itself. An empty input gives
    // outFrames 0, so frames - 1 is not reached with frames at 0.
    const std::size_t b = std::min(a + 1, frames - 1);
    const float f = static_cast<float>(at - static_cast<double>(a));
    for (std::uint32_t c = 0; c < 2; ++c) {
      // A mono file feeds both output channels from its one channel.
      const std::uint32_t from = channels == 1 ? 0 : c;
      const float x = in[a * channels + from], y = in[b * channels + from];
      (*out)[2 * i + c] = x + (y - x) * f;
    }
  }
  return out;
}

// Opening succeeds without a disc; readiness is checked by the commands that need it. The device
// starts in msf, where the base class starts in milliseconds.
std::unique_ptr<MciDevice> OpenCdAudio(MCIDEVICEID id, MCIERROR* error) {
  *error = 0;
  auto device = std::make_unique<CdAudio>(id);
  device->set_msf(true);
  return device;
}

}  // namespace platform::winmm
