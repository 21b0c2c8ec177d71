/*
 * Runs the transport of a device on the clock rather than on the sound: position and end come from
 * timeGetTime, and the voice only accompanies them. Play and Resume fix a range and a start time,
 * and Position and Poll compare the elapsed time with it. Poll must be called for a playback to
 * end, which is why the methods that change or report the state call it first. A playback's
 * notification is held until it finishes, is aborted or is superseded, and survives a pause.
 */
#include "platform/winmm/mci_device.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/win32_time.h"
#include "platform/win32_window.h"

namespace platform::winmm {

std::size_t RunSource::Read(float* out, std::size_t frames) {
  std::size_t written = 0;
  while (written < frames && run_ < runs_.size()) {
    const Run& r = runs_[run_];
    const std::size_t n = std::min(frames - written, r.frames - done_);
    float* o = out + written * channels_;
    // Silence is laid down first and samples are copied over it. A run of 100 frames with 60
    // frames of samples gives those 60 and then 40 of silence.
    std::fill(o, o + n * channels_, 0.0f);
    if (r.samples) {
      const std::size_t have = r.samples->size() / channels_;
      const std::size_t at = r.first + done_;
      if (at < have) {
        const std::size_t copy = std::min(n, have - at);
        std::memcpy(o, r.samples->data() + at * channels_, copy * channels_ * sizeof(float));
      }
    }
    written += n;
    done_ += n;
    // A run of zero frames also passes here at once, so it cannot stall the loop. A short count is
    // returned only when the last run is used up.
    if (done_ == r.frames) {
      ++run_;
      done_ = 0;
    }
  }
  return written;
}

std::size_t FramesOf(std::uint32_t ms, std::uint32_t rate) {
  // The product needs 64 bits: ten minutes at 44100 is already beyond 32. The result rounds down.
  return static_cast<std::size_t>(std::uint64_t{ms} * rate / 1000);
}

std::uint32_t MillisecondsOf(std::size_t frames, std::uint32_t rate) {
  return rate ? static_cast<std::uint32_t>(std::uint64_t{frames} * 1000 / rate) : 0;
}

// The limit is enforced while reading, so memory stays bounded whatever size the file claims.
// After a failed read *out may hold part of the file.
bool ReadBoundedFile(const std::string& path, std::size_t limit, std::vector<std::uint8_t>* out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  out->clear();
  std::uint8_t chunk[65536];
  std::size_t n;
  bool ok = true;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    if (out->size() + n > limit) {
      ok = false;
      break;
    }
    out->insert(out->end(), chunk, chunk + n);
  }
  ok = ok && !std::ferror(f);
  std::fclose(f);
  return ok;
}

MciDevice::~MciDevice() { StopSound(); }

MCIERROR MciDevice::Status(const std::vector<std::string>&, std::string*) {
  return MCIERR_UNRECOGNIZED_KEYWORD;
}

MCIERROR MciDevice::Set(const std::vector<std::string>&) { return MCIERR_UNRECOGNIZED_KEYWORD; }

const char* MciDevice::Mode() {
  Poll();
  if (playing_) return "playing";
  return paused_ ? "paused" : "stopped";
}

// The unsigned difference stays right when the millisecond clock wraps. Playing 5000 to 8000, the
// position is 6500 after 1500 ms and stays at 8000 once 3000 ms have passed.
std::uint32_t MciDevice::Position() {
  if (!playing_) return position_;
  const std::uint32_t elapsed = timeGetTime() - started_;
  return elapsed >= to_ - from_ ? to_ : from_ + elapsed;
}

void MciDevice::Poll() {
  if (!playing_ || timeGetTime() - started_ < to_ - from_) return;
  playing_ = false;
  position_ = to_;
  StopSound();
  Notify(MCI_NOTIFY_SUCCESSFUL);
}

// The window is forgotten after one message, so each playback reports at most once.
void MciDevice::Notify(WPARAM code) {
  if (!notify_) return;
  PostMessageA(notify_, MM_MCINOTIFY, code, static_cast<LPARAM>(id_));
  notify_ = nullptr;
}

MCIERROR MciDevice::Play(const std::uint32_t* from, const std::uint32_t* to, HWND notify) {
  if (!Ready()) return MCIERR_DEVICE_NOT_READY;
  // A playback that has just run out reports success here, before it could be taken for
  // superseded.
  Poll();
  const std::uint32_t length = Length();
  const std::uint32_t start = from ? *from : Position();
  const std::uint32_t end = to ? *to : length;
  // Checked before anything changes, so a refused play leaves the current one running.
  if (start > length || end > length || start > end) return MCIERR_OUTOFRANGE;
  // Tells the previous window, before notify_ is overwritten below.
  Notify(notify ? MCI_NOTIFY_SUPERSEDED : MCI_NOTIFY_ABORTED);
  StopSound();
  playing_ = true;
  paused_ = false;
  from_ = start;
  to_ = end;
  started_ = timeGetTime();
  notify_ = notify;
  StartSound(start, end);
  Poll();  // an empty range ends at once
  return 0;
}

MCIERROR MciDevice::Stop() {
  if (!Ready()) return MCIERR_DEVICE_NOT_READY;
  Poll();
  position_ = Position();
  playing_ = false;
  paused_ = false;
  StopSound();
  Notify(MCI_NOTIFY_ABORTED);
  return 0;
}

// The range end and the window are kept, so that Resume can finish the same playback and report
// it.
MCIERROR MciDevice::Pause() {
  if (!Ready()) return MCIERR_DEVICE_NOT_READY;
  Poll();
  if (!playing_) return 0;
  position_ = Position();
  playing_ = false;
  paused_ = true;
  StopSound();
  return 0;
}

MCIERROR MciDevice::Resume() {
  if (!Ready()) return MCIERR_DEVICE_NOT_READY;
  if (!paused_) return 0;
  paused_ = false;
  playing_ = true;
  // The rest of the range becomes a new one: 0 to 9000 paused at 4000 goes on as 4000 to 9000.
  from_ = position_;
  started_ = timeGetTime();
  StartSound(from_, to_);
  Poll();
  return 0;
}

MCIERROR MciDevice::Seek(std::uint32_t to) {
  if (!Ready()) return MCIERR_DEVICE_NOT_READY;
  if (to > Length()) return MCIERR_OUTOFRANGE;
  Halt();
  // Set after Halt, which writes the old playback's position.
  position_ = to;
  return 0;
}

// Like Stop but without the readiness test, so it also works once the disc is gone or the door is
// open.
void MciDevice::Halt() {
  Poll();
  if (playing_) position_ = Position();
  playing_ = false;
  paused_ = false;
  StopSound();
  Notify(MCI_NOTIFY_ABORTED);
}

void MciDevice::StartSound(std::uint32_t from, std::uint32_t to) {
  std::uint32_t rate = 0, channels = 0;
  source_ = OpenSource(from, to, &rate, &channels);
  // Without a source or a voice the playback goes on silently and still ends on time.
  if (!source_) return;
  voice_ = audio::Voice::CreateStream(rate, channels, source_.get());
  if (!voice_) {
    source_.reset();
    return;
  }
  voice_->SetLine(line());
  voice_->Play(false);
}

void MciDevice::StopSound() {
  // The voice goes first, because it was created on a plain pointer to the source.
  audio::Voice::Destroy(voice_);
  voice_ = nullptr;
  source_.reset();
}

}  // namespace platform::winmm
