// Internal: one open MCI device. The base keeps the transport (stopped, playing, paused), the
// position on the platform clock and the pending notification; a device kind supplies its
// media (length, whether it is ready) and the stream its sound plays from. Every call comes
// under the MCI lock.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/winmm_mci.h"

namespace platform::winmm {

// A stream of sample runs played back to back: each run is a stretch of shared samples (at
// the source's rate and channel count) or, where the samples end or are missing, silence.
class RunSource final : public audio::StreamSource {
 public:
  struct Run {
    std::shared_ptr<const std::vector<float>> samples;  // null: silence
    std::size_t first = 0;                              // frame of `samples`
    std::size_t frames = 0;
  };
  RunSource(std::uint32_t channels, std::vector<Run> runs)
      : channels_(channels), runs_(std::move(runs)) {}
  std::size_t Read(float* out, std::size_t frames) override;

 private:
  std::uint32_t channels_;
  std::vector<Run> runs_;
  std::size_t run_ = 0, done_ = 0;  // the run being read and the frames of it read
};

// Frames of `ms` milliseconds at `rate`, and back.
std::size_t FramesOf(std::uint32_t ms, std::uint32_t rate);
std::uint32_t MillisecondsOf(std::size_t frames, std::uint32_t rate);

class MciDevice {
 public:
  enum class Kind { kCdAudio, kWaveAudio, kSequencer };
  MciDevice(MCIDEVICEID id, Kind kind) : id_(id), kind_(kind) {}
  virtual ~MciDevice();
  MciDevice(const MciDevice&) = delete;
  MciDevice& operator=(const MciDevice&) = delete;

  MCIDEVICEID id() const { return id_; }
  Kind kind() const { return kind_; }

  // The media: its length in ms and whether it can be played at all.
  virtual std::uint32_t Length() = 0;
  virtual bool Ready() { return true; }
  // The device-specific status items ("media present", "number of tracks", "length track n"
  // ...): MCIERR_UNRECOGNIZED_KEYWORD when the item is not one of this kind's.
  virtual MCIERROR Status(const std::vector<std::string>& item, std::string* reply);
  // "set" items beyond the time format.
  virtual MCIERROR Set(const std::vector<std::string>& item);
  virtual const char* Mode();

  MCIERROR Play(const std::uint32_t* from, const std::uint32_t* to, HWND notify);
  MCIERROR Stop();
  MCIERROR Pause();
  MCIERROR Resume();
  MCIERROR Seek(std::uint32_t to);
  // Ends the transport and aborts a pending notification (close, eject).
  void Halt();
  // The position now, in ms.
  std::uint32_t Position();
  // Ends a playback whose time has run out, with its notification.
  void Poll();

  // Time format: milliseconds, or msf ("mm:ss:ff") where the kind allows it.
  bool msf() const { return msf_; }
  void set_msf(bool msf) { msf_ = msf; }

 protected:
  // The stream that plays [from, to) ms, its rate and channels, and its mixer line.
  virtual std::unique_ptr<audio::StreamSource> OpenSource(std::uint32_t from, std::uint32_t to,
                                                          std::uint32_t* rate,
                                                          std::uint32_t* channels) = 0;
  virtual audio::Line line() const = 0;
  bool playing() const { return playing_; }
  // Silences the device without touching its transport or notification.
  void StopSound();

 private:
  void StartSound(std::uint32_t from, std::uint32_t to);
  void Notify(WPARAM code);

  MCIDEVICEID id_;
  Kind kind_;
  bool msf_ = false;
  bool playing_ = false;
  bool paused_ = false;
  std::uint32_t position_ = 0;  // while not playing
  std::uint32_t from_ = 0, to_ = 0, started_ = 0;
  HWND notify_ = nullptr;
  std::unique_ptr<audio::StreamSource> source_;
  audio::Voice* voice_ = nullptr;
};

// The device kinds. Null with *error set when the media cannot be opened.
std::unique_ptr<MciDevice> OpenCdAudio(MCIDEVICEID id, MCIERROR* error);
std::unique_ptr<MciDevice> OpenWaveAudio(MCIDEVICEID id, const std::string& path, MCIERROR* error);
std::unique_ptr<MciDevice> OpenSequencer(MCIDEVICEID id, const std::string& path, MCIERROR* error);

// Guards every device, the device table and the virtual drive.
std::recursive_mutex& MciLock();

// The virtual CD drive's disc: track lengths and their samples at the output rate, stereo
// (null: silence).
struct DiscTrack {
  std::uint32_t milliseconds = 0;
  std::shared_ptr<const std::vector<float>> samples;
};
void SetDisc(std::vector<DiscTrack> tracks, bool present);
bool DiscPresent();
bool DoorOpen();
void SetDoorOpen(bool open);
// A track's WAV file as samples at the output rate, stereo; null for "" or a file that cannot
// be read.
std::shared_ptr<const std::vector<float>> LoadTrackSamples(const std::string& path);

// Reads a whole file of at most `limit` bytes; false when missing, unreadable or larger.
bool ReadBoundedFile(const std::string& path, std::size_t limit, std::vector<std::uint8_t>* out);

}  // namespace platform::winmm
