#include "platform/dshow/movie_track.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/dshow.h"
#include "platform/dshow/av_library.h"
#include "platform/testing/media.h"

namespace platform::dshow {
namespace {

constexpr AVRational kStreamTime = {1, 10000000};  // 100 ns

// The bound on a picture's sides: MovieTrack::kMaxSide, or a lower one a test set.
std::atomic<int> pictureSideBound{MovieTrack::kMaxSide};

int MaxSide() { return pictureSideBound.load(std::memory_order_relaxed); }

bool WithinBounds(const AVCodecParameters* p, TrackKind kind) {
  if (kind == TrackKind::kVideo)
    return p->width > 0 && p->height > 0 && p->width <= MaxSide() && p->height <= MaxSide();
  return p->ch_layout.nb_channels > 0 && p->ch_layout.nb_channels <= MovieTrack::kMaxChannels &&
         p->sample_rate >= 1000 && p->sample_rate <= 192000;
}

// The container called `name`, or null when the library has none of that name. The library's
// table of containers does not change, so the last name asked for is answered from memory:
// looking one up walks the table comparing names, a good part of opening a small movie.
const AVInputFormat* NamedContainer(const AvLibrary& av, const char* name) {
  static std::mutex mutex;
  static std::string last;
  static const AVInputFormat* found = nullptr;
  std::lock_guard<std::mutex> lock(mutex);
  if (found == nullptr || last != name) {
    found = av.av_find_input_format(name);
    last = name;
  }
  return found;
}

}  // namespace

std::unique_ptr<MovieTrack> MovieTrack::Open(const std::string& path, TrackKind kind,
                                             HRESULT* error) {
  const AvLibrary* loaded = Av();
  if (!loaded) {
    *error = VFW_E_UNSUPPORTED_STREAM;
    return nullptr;
  }
  const AvLibrary& av = *loaded;
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    *error = HRESULT_FROM_WIN32_FILE_NOT_FOUND;
    return nullptr;
  }
  *error = VFW_E_INVALID_FILE_FORMAT;
  if (info.st_size > kMaxFileBytes) return nullptr;
  std::unique_ptr<MovieTrack> track(new MovieTrack());
  if (av.avformat_open_input(&track->format_, path.c_str(), nullptr, nullptr) < 0) return nullptr;
  return Finish(std::move(track), kind, error);
}

int MovieTrack::ReadBytes(void* opaque, std::uint8_t* buffer, int size) {
  Bytes& b = *static_cast<Bytes*>(opaque);
  const std::int64_t n = std::min<std::int64_t>(size, b.size - std::min(b.at, b.size));
  if (n <= 0) return AVERROR_EOF;
  std::memcpy(buffer, b.data + b.at, static_cast<std::size_t>(n));
  b.at += n;
  return static_cast<int>(n);
}

std::int64_t MovieTrack::SeekBytes(void* opaque, std::int64_t offset, int whence) {
  Bytes& b = *static_cast<Bytes*>(opaque);
  if (whence & AVSEEK_SIZE) return b.size;
  const std::int64_t base = (whence & ~AVSEEK_FORCE) == SEEK_CUR   ? b.at
                            : (whence & ~AVSEEK_FORCE) == SEEK_END ? b.size
                                                                   : 0;
  if (offset > b.size - base || base + offset < 0) return AVERROR(EINVAL);
  b.at = base + offset;
  return b.at;
}

std::unique_ptr<MovieTrack> MovieTrack::OpenBytes(const std::uint8_t* data, std::size_t size,
                                                  const char* container, TrackKind kind,
                                                  HRESULT* error) {
  const AvLibrary& av = *Av();
  av.av_log_set_level(AV_LOG_QUIET);
  *error = VFW_E_INVALID_FILE_FORMAT;
  if (static_cast<std::uint64_t>(size) > static_cast<std::uint64_t>(kMaxFileBytes)) return nullptr;
  const AVInputFormat* named = container ? NamedContainer(av, container) : nullptr;
  if (container && !named) return nullptr;
  std::unique_ptr<MovieTrack> track(new MovieTrack());
  track->bytes_ = Bytes{data, static_cast<std::int64_t>(size), 0};
  constexpr int kBlock = 4096;
  auto* block = static_cast<std::uint8_t*>(av.av_malloc(kBlock));
  if (block)
    track->io_ =
        av.avio_alloc_context(block, kBlock, 0, &track->bytes_, &ReadBytes, nullptr, &SeekBytes);
  if (!track->io_) {
    av.av_free(block);
    return nullptr;
  }
  track->format_ = av.avformat_alloc_context();
  if (!track->format_) return nullptr;
  track->format_->pb = track->io_;
  track->format_->flags |= AVFMT_FLAG_CUSTOM_IO;
  // A failed open frees the context it was given.
  if (av.avformat_open_input(&track->format_, nullptr, named, nullptr) < 0) return nullptr;
  return Finish(std::move(track), kind, error);
}

std::unique_ptr<MovieTrack> MovieTrack::Finish(std::unique_ptr<MovieTrack> track, TrackKind kind,
                                               HRESULT* error) {
  const AvLibrary& av = *Av();
  if (av.avformat_find_stream_info(track->format_, nullptr) < 0) return nullptr;
  const AVMediaType type = kind == TrackKind::kVideo ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO;
  const AVCodec* decoder = nullptr;
  track->stream_ = av.av_find_best_stream(track->format_, type, -1, -1, &decoder, 0);
  *error = VFW_E_UNSUPPORTED_STREAM;
  if (track->stream_ < 0 || !decoder) return nullptr;
  AVStream* stream = track->format_->streams[track->stream_];
  if (!WithinBounds(stream->codecpar, kind)) {
    *error = VFW_E_INVALID_FILE_FORMAT;
    return nullptr;
  }
  for (unsigned i = 0; i < track->format_->nb_streams; ++i)
    if (static_cast<int>(i) != track->stream_) track->format_->streams[i]->discard = AVDISCARD_ALL;
  track->codec_ = av.avcodec_alloc_context3(decoder);
  track->frame_ = av.av_frame_alloc();
  track->packet_ = av.av_packet_alloc();
  if (!track->codec_ || !track->frame_ || !track->packet_) return nullptr;
  if (av.avcodec_parameters_to_context(track->codec_, stream->codecpar) < 0) return nullptr;
  track->codec_->thread_count = 1;
  // Pictures are held to the bounds when the decoder asks for their memory, before it is taken
  // and cleared: a picture's own size may be far beyond the container's.
  if (kind == TrackKind::kVideo) {
    track->codec_->opaque = track.get();
    track->codec_->get_buffer2 = &TakePicture;
  }
  if (av.avcodec_open2(track->codec_, decoder, nullptr) < 0) return nullptr;
  track->start_ = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
  if (track->format_->duration != AV_NOPTS_VALUE && track->format_->duration > 0)
    track->duration_ = av.av_rescale_q(track->format_->duration, AV_TIME_BASE_Q, kStreamTime);
  else if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
    track->duration_ = av.av_rescale_q(stream->duration, stream->time_base, kStreamTime);
  // A stream whose first frame does not decode (a file cut short, a broken codec) is refused.
  const AVFrame* first = track->Next();
  if (track->oversized_) {
    *error = VFW_E_INVALID_FILE_FORMAT;
    return nullptr;
  }
  if (!first || (kind == TrackKind::kVideo &&
                 (first->width != track->codec_->width || first->height != track->codec_->height)))
    return nullptr;
  // The picture's own size may differ from the one the container gave: Next hands out none
  // beyond the bounds, and an empty one is refused here.
  if (kind == TrackKind::kVideo && (first->width <= 0 || first->height <= 0)) {
    *error = VFW_E_INVALID_FILE_FORMAT;
    return nullptr;
  }
  track->Seek(0);
  *error = S_OK;
  return track;
}

int MovieTrack::TakePicture(AVCodecContext* codec, AVFrame* frame, int flags) {
  if (codec->width > MaxSide() || codec->height > MaxSide()) {
    static_cast<MovieTrack*>(codec->opaque)->oversized_ = true;
    return AVERROR(EINVAL);
  }
  return Av()->avcodec_default_get_buffer2(codec, frame, flags);
}

MovieTrack::~MovieTrack() {
  const AvLibrary& av = *Av();
  av.av_packet_free(&packet_);
  av.av_frame_free(&frame_);
  av.avcodec_free_context(&codec_);
  av.avformat_close_input(&format_);
  if (io_) av.av_freep(&io_->buffer);
  av.avio_context_free(&io_);
}

bool MovieTrack::ReadPacket() {
  const AvLibrary& av = *Av();
  for (;;) {
    av.av_packet_unref(packet_);
    if (av.av_read_frame(format_, packet_) < 0) return false;
    if (packet_->stream_index == stream_) return true;
  }
}

const AVFrame* MovieTrack::Next() {
  const AvLibrary& av = *Av();
  while (!ended_) {
    const int got = av.avcodec_receive_frame(codec_, frame_);
    // A decoder may give a picture a size of its own after asking for its memory.
    if (got == 0 && frame_->width <= MaxSide() && frame_->height <= MaxSide()) return frame_;
    if (got == 0) {
      oversized_ = true;
      break;
    }
    if (got != AVERROR(EAGAIN)) break;
    if (draining_) break;
    if (!ReadPacket()) {
      draining_ = true;
      av.avcodec_send_packet(codec_, nullptr);
      continue;
    }
    const int sent = av.avcodec_send_packet(codec_, packet_);
    if (sent < 0 && sent != AVERROR(EAGAIN)) break;
  }
  ended_ = true;
  return nullptr;
}

std::int64_t MovieTrack::TimeOf(const AVFrame* frame) const {
  const AvLibrary& av = *Av();
  std::int64_t pts = frame->best_effort_timestamp;
  if (pts == AV_NOPTS_VALUE) pts = frame->pts;
  if (pts == AV_NOPTS_VALUE) return 0;
  // A damaged stamp may lie anywhere: the distance from the start is taken without overflow
  // and kept within 2^62 ticks of the stream's base either way.
  constexpr __int128 kFar = __int128{1} << 62;
  const __int128 since = std::clamp(static_cast<__int128>(pts) - start_, -kFar, kFar);
  return av.av_rescale_q(static_cast<std::int64_t>(since), format_->streams[stream_]->time_base,
                         kStreamTime);
}

void MovieTrack::Seek(std::int64_t time) {
  const AvLibrary& av = *Av();
  const AVRational base = format_->streams[stream_]->time_base;
  const std::int64_t target = start_ + av.av_rescale_q(time < 0 ? 0 : time, kStreamTime, base);
  if (av.av_seek_frame(format_, stream_, target, AVSEEK_FLAG_BACKWARD) < 0)
    av.av_seek_frame(format_, stream_, start_, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
  av.avcodec_flush_buffers(codec_);
  av.av_packet_unref(packet_);
  draining_ = false;
  ended_ = false;
}

}  // namespace platform::dshow

namespace platform::testing {

void BoundMoviePictures(int side) {
  const int bound =
      side > 0 && side < dshow::MovieTrack::kMaxSide ? side : dshow::MovieTrack::kMaxSide;
  dshow::pictureSideBound.store(bound, std::memory_order_relaxed);
}

}  // namespace platform::testing
