/*
 * Feeds a movie's sound track to a mixer voice as interleaved floats at the track's own rate, in
 * mono or stereo. The voice pulls through Read, which copies out of pending_ and has Refill decode
 * and convert one more frame when that runs out. Seek moves the track and sets skip_to_, and
 * Refill then drops sound until that frame is reached. These methods share their state, and Seek
 * changes it under the mixer lock.
 */
#include "platform/dshow/movie_sound.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/audio/mixer_internal.h"
#include "platform/dshow/av_library.h"

namespace platform::dshow {

std::unique_ptr<MovieSound> MovieSound::Create(std::unique_ptr<MovieTrack> track) {
  std::unique_ptr<MovieSound> sound(new MovieSound(std::move(track)));
  // On failure the constructor returns early with swr_ or voice_ still null, which is the only
  // sign of it.
  if (!sound->swr_ || !sound->voice_) return nullptr;
  return sound;
}

MovieSound::MovieSound(std::unique_ptr<MovieTrack> track) : track_(std::move(track)) {
  const AvLibrary& av = *Av();
  const AVCodecContext* codec = track_->codec();
  rate_ = static_cast<std::uint32_t>(codec->sample_rate);
  channels_ = codec->ch_layout.nb_channels == 1 ? 1 : 2;
  AVChannelLayout out{}, in{};
  av.av_channel_layout_default(&out, static_cast<int>(channels_));
  if (av.av_channel_layout_copy(&in, &codec->ch_layout) < 0) return;
  const int made = av.swr_alloc_set_opts2(&swr_, &out, AV_SAMPLE_FMT_FLT, codec->sample_rate, &in,
                                          codec->sample_fmt, codec->sample_rate, 0, nullptr);
  av.av_channel_layout_uninit(&in);
  if (made < 0 || av.swr_init(swr_) < 0) {
    av.swr_free(&swr_);
    return;
  }
  voice_ = audio::Voice::CreateStream(rate_, channels_, this);
}

MovieSound::~MovieSound() {
  audio::Voice::Destroy(voice_);  // after this the mixer no longer calls Read
  Av()->swr_free(&swr_);
}

bool MovieSound::Refill() {
  const AvLibrary& av = *Av();
  const AVFrame* frame = track_->Next();
  if (!frame) return false;
  // This is an upper bound that counts samples the resampler still holds; the vector is cut to the
  // real count after the conversion.
  const int room = av.swr_get_out_samples(swr_, frame->nb_samples);
  pending_.resize(static_cast<std::size_t>(std::max(room, 0)) * channels_);
  std::uint8_t* to[1] = {reinterpret_cast<std::uint8_t*>(pending_.data())};
  const int made = av.swr_convert(
      swr_, to, room, const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
  pending_.resize(static_cast<std::size_t>(std::max(made, 0)) * channels_);
  taken_ = 0;
  // After a seek the decoder restarts at a packet before the target: drop what comes earlier.
  // A damaged file's stamps may lie anywhere: the frame number is kept within 2^62 either way,
  // so that the sums below cannot overflow.
  constexpr std::int64_t kFar = std::int64_t{1} << 62;
  const std::int64_t first = std::clamp<std::int64_t>(
      Av()->av_rescale_rnd(track_->TimeOf(frame), rate_, 10000000, AV_ROUND_ZERO), -kFar, kFar);
  if (skip_to_ > 0) {
    const std::int64_t length = static_cast<std::int64_t>(pending_.size() / channels_);
    // At 44100 Hz a seek to 5000000 gives skip_to_ 22050. A frame of 1024 starting at 20480 ends
    // at 21504 and is dropped whole; the next ends at 22528, so its first 546 frames are skipped,
    // 1092 floats in stereo.
    if (first + length <= skip_to_) {
      taken_ = pending_.size();
      return true;
    }
    if (first < skip_to_) taken_ = static_cast<std::size_t>(skip_to_ - first) * channels_;
    skip_to_ = 0;
  }
  return true;
}

std::size_t MovieSound::Read(float* out, std::size_t frames) {
  std::size_t done = 0;
  while (done < frames) {
    // A frame dropped whole leaves nothing to copy, so the loop goes round again; a short count is
    // returned only when Refill fails.
    if (taken_ >= pending_.size() && !Refill()) break;
    const std::size_t have = (pending_.size() - taken_) / channels_;
    const std::size_t n = std::min(have, frames - done);
    std::memcpy(out + done * channels_, pending_.data() + taken_, n * channels_ * sizeof(float));
    taken_ += n * channels_;
    done += n;
  }
  return done;
}

void MovieSound::Seek(std::int64_t time) {
  std::lock_guard<std::recursive_mutex> mixing(audio::MixerLock());
  track_->Seek(time);
  // Initialising again discards the samples buffered from before the seek.
  Av()->swr_init(swr_);
  pending_.clear();
  taken_ = 0;
  skip_to_ = std::clamp<std::int64_t>(Av()->av_rescale_rnd(time, rate_, 10000000, AV_ROUND_ZERO), 0,
                                      std::int64_t{1} << 62);
  voice_->SetPosition(static_cast<std::size_t>(skip_to_));
  if (running_) voice_->Play(false);
}

void MovieSound::Run() {
  running_ = true;
  voice_->Play(false);
}

void MovieSound::Stop() {
  running_ = false;
  voice_->Stop();
}

}  // namespace platform::dshow
