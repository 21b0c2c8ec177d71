/*
 * Feeds a mixer voice from a sequencer and a synthesiser. Play rewinds the voice, starts the song
 * under the lock and sets the voice going; Read then pulls frames until the sequencer goes
 * inactive. Play, Stop and Detach each raise a number that tells callers whether their playback is
 * still current.
 */
#include "platform/dmusic/path_renderer.h"

namespace platform::dmusic {

void PathRenderer::Attach(audio::Voice* voice) { voice_ = voice; }

void PathRenderer::Detach() {
  if (voice_) voice_->Stop();
  voice_ = nullptr;
  std::lock_guard<std::mutex> hold(lock_);
  sequencer_.Stop(synth_.get());
  ++playback_;
}

bool PathRenderer::EnsureSynth() {
  std::lock_guard<std::mutex> hold(lock_);
  if (!synth_) synth_ = CreateSynth(audio::kOutputRate);
  return synth_ != nullptr;
}

std::uint64_t PathRenderer::Play(std::shared_ptr<const SmfSong> song, std::int32_t start,
                                 std::uint32_t repeats) {
  // The result is not needed: without a synthesiser the sequencer renders zeros and music time
  // still advances.
  EnsureSynth();
  if (voice_) {
    voice_->Stop();
    // The sequencer counts frames from 0 after Start, so the voice must too, or TimeAt would be
    // off.
    voice_->SetPosition(0);
  }
  std::uint64_t number;
  {
    std::lock_guard<std::mutex> hold(lock_);
    sequencer_.Start(std::move(song), start, repeats, synth_.get());
    number = ++playback_;
  }
  if (voice_) voice_->Play(false);
  return number;
}

std::int32_t PathRenderer::Stop() {
  std::uint64_t frame = 0;
  if (voice_) {
    voice_->Stop();
    frame = voice_->Position();
  }
  std::lock_guard<std::mutex> hold(lock_);
  // Must come before the sequencer's Stop, which drops the song; TimeAt wraps looped time only
  // while it has one.
  const std::int32_t seek = sequencer_.TimeAt(frame);
  sequencer_.Stop(synth_.get());
  ++playback_;
  return seek;
}

std::int32_t PathRenderer::Seek() {
  const std::uint64_t frame = voice_ ? voice_->Position() : 0;
  std::lock_guard<std::mutex> hold(lock_);
  return sequencer_.TimeAt(frame);
}

std::uint64_t PathRenderer::playback() {
  std::lock_guard<std::mutex> hold(lock_);
  return playback_;
}

std::size_t PathRenderer::Read(float* out, std::size_t frames) {
  std::lock_guard<std::mutex> hold(lock_);
  if (!sequencer_.active()) return 0;
  return sequencer_.Render(synth_.get(), out, frames);
}

}  // namespace platform::dmusic
