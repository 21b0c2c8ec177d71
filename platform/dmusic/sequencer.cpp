#include "platform/dmusic/sequencer.h"

#include <algorithm>
#include <cmath>

namespace platform::dmusic {
namespace {

// Marks older than this many frames behind the newest rendered one are dropped: the mixer
// never plays that far behind what it has pulled.
constexpr std::uint64_t kRememberedFrames = 1u << 16;
// Music time is reached when within this much of it: frame counts times the tempo's step
// land a rounding error short of whole music times.
constexpr double kReached = 1e-6;

}  // namespace

void Sequencer::Start(std::shared_ptr<const SmfSong> song, std::int32_t start,
                      std::uint32_t repeats, MidiSynth* synth) {
  song_ = std::move(song);
  length_ = song_->length;
  repeats_ = repeats;
  rendered_ = 0;
  marks_.clear();
  time_ = std::clamp<std::int32_t>(start, 0, song_->length - 1);
  next_ = 0;
  tempo_ = 0;
  if (synth) synth->Reset();
  for (; next_ < song_->events.size() && song_->events[next_].time < time_; ++next_) {
    const SmfEvent& e = song_->events[next_];
    const std::uint8_t kind = e.status & 0xF0;
    if (synth && kind != 0x80 && kind != 0x90 && kind != 0xA0)
      synth->Send(e.status, e.data1, e.data2);
  }
  while (tempo_ + 1 < song_->tempos.size() && song_->tempos[tempo_ + 1].time <= time_) ++tempo_;
  Remember(PerFrame());
}

void Sequencer::Stop(MidiSynth* synth) {
  song_.reset();
  if (synth) synth->AllNotesOff();
}

double Sequencer::PerFrame() const {
  return kMusicTicksPerQuarter * 1e6 /
         (static_cast<double>(song_->tempos[tempo_].microsPerQuarter) * rate_);
}

void Sequencer::Remember(double perFrame) {
  if (!marks_.empty() && marks_.back().frame == rendered_) marks_.pop_back();
  marks_.push_back({rendered_, time_, perFrame});
  std::size_t drop = 0;
  while (drop + 1 < marks_.size() && marks_[drop + 1].frame + kRememberedFrames <= rendered_)
    ++drop;
  marks_.erase(marks_.begin(), marks_.begin() + static_cast<std::ptrdiff_t>(drop));
}

std::size_t Sequencer::Render(MidiSynth* synth, float* out, std::size_t frames) {
  std::size_t done = 0;
  while (done < frames && song_) {
    const std::vector<SmfEvent>& events = song_->events;
    for (; next_ < events.size() && events[next_].time <= time_ + kReached; ++next_)
      if (synth) synth->Send(events[next_].status, events[next_].data1, events[next_].data2);
    if (time_ + kReached >= song_->length) {
      if (repeats_ == 0) {
        Stop(synth);
        break;
      }
      if (repeats_ != kRepeatForever) --repeats_;
      time_ = std::max(0.0, std::fmod(time_ - song_->length, static_cast<double>(song_->length)));
      next_ = 0;
      tempo_ = 0;
      Remember(PerFrame());
      continue;
    }
    bool tempoChanged = false;
    while (tempo_ + 1 < song_->tempos.size() &&
           song_->tempos[tempo_ + 1].time <= time_ + kReached) {
      ++tempo_;
      tempoChanged = true;
    }
    const double perFrame = PerFrame();
    if (tempoChanged) Remember(perFrame);
    double boundary = song_->length;
    if (next_ < events.size()) boundary = std::min<double>(boundary, events[next_].time);
    if (tempo_ + 1 < song_->tempos.size())
      boundary = std::min<double>(boundary, song_->tempos[tempo_ + 1].time);
    const double steps = std::ceil((boundary - time_ - kReached) / perFrame);
    const std::size_t n =
        std::min<std::size_t>(frames - done, steps < 1 ? 1 : static_cast<std::size_t>(steps));
    if (synth)
      synth->Render(out + 2 * done, n);
    else
      std::fill(out + 2 * done, out + 2 * (done + n), 0.0f);
    // From the mark, not by adding step after step, so that no rounding piles up.
    const Mark& mark = marks_.back();
    rendered_ += n;
    time_ = mark.time + static_cast<double>(rendered_ - mark.frame) * mark.perFrame;
    done += n;
  }
  return done;
}

std::int32_t Sequencer::TimeAt(std::uint64_t frame) const {
  if (marks_.empty()) return 0;
  auto it = std::upper_bound(marks_.begin(), marks_.end(), frame,
                             [](std::uint64_t f, const Mark& m) { return f < m.frame; });
  const Mark& m = it == marks_.begin() ? marks_.front() : *(it - 1);
  const double time =
      m.time + static_cast<double>(frame > m.frame ? frame - m.frame : 0) * m.perFrame;
  // A song that has ended stays at its last moment; a running one wraps.
  const double last = static_cast<double>(length_ - 1);
  if (!song_) return static_cast<std::int32_t>(std::clamp(time, 0.0, last));
  return static_cast<std::int32_t>(
      std::clamp(std::fmod(time, static_cast<double>(length_)), 0.0, last));
}

}  // namespace platform::dmusic
