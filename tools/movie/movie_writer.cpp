/*
 * WriteAvi encodes painted pictures and PCM samples and muxes them into an AVI held in a byte
 * vector. Each picture is painted as BGRA, converted to YUV, encoded and followed by the sound due
 * by its end; Writer::Encode passes the resulting packets to the muxer. The muxer's output reaches
 * the vector through WritePacket and SeekFile, which share one MemoryFile position. Streams must
 * exist before the header is written, and the encoders are drained before the trailer. Writer owns
 * the FFmpeg objects, so an early return releases them.
 */
#include "tools/movie/movie_writer.h"

#include <algorithm>
#include <cstring>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace movie_writer {
namespace {

// The output file in memory; the AVI muxer seeks back to fill in its header.
struct MemoryFile {
  std::vector<std::uint8_t>* bytes;
  std::int64_t at = 0;
};

int WritePacket(void* opaque, std::uint8_t* data, int size) {
  auto* f = static_cast<MemoryFile*>(opaque);
  const std::size_t end = static_cast<std::size_t>(f->at) + static_cast<std::size_t>(size);
  // The vector grows only when a write passes its end, so going back to patch four header bytes
  // leaves the data after them in place.
  if (f->bytes->size() < end) f->bytes->resize(end);
  std::memcpy(f->bytes->data() + f->at, data, static_cast<std::size_t>(size));
  f->at = static_cast<std::int64_t>(end);
  return size;
}

std::int64_t SeekFile(void* opaque, std::int64_t offset, int whence) {
  auto* f = static_cast<MemoryFile*>(opaque);
  const auto size = static_cast<std::int64_t>(f->bytes->size());
  // AVSEEK_FORCE is only a hint bit on top of whence; AVSEEK_SIZE asks for the length and must not
  // move the position.
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return size;
    case SEEK_SET: f->at = offset; break;
    case SEEK_CUR: f->at += offset; break;
    case SEEK_END: f->at = size + offset; break;
    default: return -1;
  }
  return f->at;
}

struct Writer {
  AVFormatContext* format = nullptr;
  AVIOContext* io = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  SwsContext* sws = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;

  ~Writer() {
    av_packet_free(&packet);
    av_frame_free(&frame);
    sws_freeContext(sws);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    // avio_context_free leaves the buffer alone, and FFmpeg may have replaced the one first given,
    // so the current pointer is freed here.
    if (io) av_free(io->buffer);
    avio_context_free(&io);
    avformat_free_context(format);
  }

  // Sends one frame (null: flush) and writes every packet it gives.
  bool Encode(AVCodecContext* codec, AVStream* stream, const AVFrame* input) {
    if (avcodec_send_frame(codec, input) < 0) return false;
    for (;;) {
      const int got = avcodec_receive_packet(codec, packet);
      // EAGAIN means the encoder wants more input; EOF comes once a flush has drained it. Both end
      // the loop as success.
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
      if (got < 0) return false;
      // The muxer may choose its own stream time base when the header is written, so packet times
      // are converted from the codec's units.
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      if (av_interleaved_write_frame(format, packet) < 0) return false;
    }
  }
};

// setup runs before avcodec_open2 because size, format and time base must be set by then. A failed
// open frees the context and sets it to null, so callers need just one null test.
AVCodecContext* OpenEncoder(AVCodecID id, const std::function<void(AVCodecContext*)>& setup) {
  const AVCodec* codec = avcodec_find_encoder(id);
  if (!codec) return nullptr;
  AVCodecContext* context = avcodec_alloc_context3(codec);
  if (!context) return nullptr;
  context->flags |= AV_CODEC_FLAG_BITEXACT | AV_CODEC_FLAG_GLOBAL_HEADER;
  context->thread_count = 1;
  setup(context);
  if (avcodec_open2(context, codec, nullptr) < 0) avcodec_free_context(&context);
  return context;
}

bool Fail(std::string* error, const char* why) {
  if (error) *error = why;
  return false;
}

}  // namespace

bool WriteAvi(const MovieSpec& spec, const PaintFrame& paint,
              const std::vector<std::int16_t>& samples, std::vector<std::uint8_t>* out,
              std::string* error) {
  out->clear();
  av_log_set_level(AV_LOG_ERROR);
  Writer w;
  MemoryFile file{out};
  if (avformat_alloc_output_context2(&w.format, nullptr, "avi", nullptr) < 0)
    return Fail(error, "no AVI muxer");
  w.format->flags |= AVFMT_FLAG_BITEXACT;
  constexpr int kBuffer = 1 << 16;
  auto* buffer = static_cast<std::uint8_t*>(av_malloc(kBuffer));
  w.io = avio_alloc_context(buffer, kBuffer, 1, &file, nullptr, WritePacket, SeekFile);
  if (!w.io) return Fail(error, "out of memory");
  w.format->pb = w.io;
  w.format->flags |= AVFMT_FLAG_CUSTOM_IO;

  if (spec.frames > 0) {
    w.video = OpenEncoder(AV_CODEC_ID_MJPEG, [&](AVCodecContext* c) {
      c->width = spec.width;
      c->height = spec.height;
      c->pix_fmt = AV_PIX_FMT_YUVJ420P;
      c->time_base = {1, spec.fps};
      c->framerate = {spec.fps, 1};
      c->flags |= AV_CODEC_FLAG_QSCALE;
      // The encoder takes quality in lambda units: with FF_QP2LAMBDA at 118, a quality of 3
      // becomes 354.
      c->global_quality = FF_QP2LAMBDA * spec.quality;
    });
    if (!w.video) return Fail(error, "no MJPEG encoder");
    w.videoStream = avformat_new_stream(w.format, nullptr);
    if (!w.videoStream || avcodec_parameters_from_context(w.videoStream->codecpar, w.video) < 0)
      return Fail(error, "no picture stream");
    w.videoStream->time_base = w.video->time_base;
  }
  if (!samples.empty()) {
    w.audio = OpenEncoder(AV_CODEC_ID_PCM_S16LE, [&](AVCodecContext* c) {
      c->sample_fmt = AV_SAMPLE_FMT_S16;
      c->sample_rate = spec.sampleRate;
      av_channel_layout_default(&c->ch_layout, spec.channels);
      c->time_base = {1, spec.sampleRate};
    });
    if (!w.audio) return Fail(error, "no PCM encoder");
    w.audioStream = avformat_new_stream(w.format, nullptr);
    if (!w.audioStream || avcodec_parameters_from_context(w.audioStream->codecpar, w.audio) < 0)
      return Fail(error, "no sound stream");
    w.audioStream->time_base = w.audio->time_base;
  }
  AVDictionary* options = nullptr;
  av_dict_set(&options, "fflags", "bitexact", 0);
  const int header = avformat_write_header(w.format, &options);
  // FFmpeg leaves unused entries in the dictionary, so it is freed before the result is tested.
  av_dict_free(&options);
  if (header < 0) return Fail(error, "cannot write the header");

  w.frame = av_frame_alloc();
  w.packet = av_packet_alloc();
  if (!w.frame || !w.packet) return Fail(error, "out of memory");
  // Pictures and sound are interleaved by time: each picture, then the sound up to its end.
  const int chunk = std::max(1, spec.sampleRate / std::max(1, spec.fps));
  std::size_t soundFrames = samples.size() / static_cast<std::size_t>(std::max(1, spec.channels));
  std::size_t soundAt = 0;
  std::vector<std::uint8_t> bgra(static_cast<std::size_t>(spec.width) * spec.height * 4);
  auto sendSound = [&](std::size_t until) {
    // Sound shorter than the pictures simply stops; no silence is added.
    until = std::min(until, soundFrames);
    while (w.audio && soundAt < until) {
      const int n =
          static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(chunk), until - soundAt));
      // Pictures and sound reuse this frame; unref drops the old buffer and resets the fields
      // before new ones are set.
      av_frame_unref(w.frame);
      w.frame->format = AV_SAMPLE_FMT_S16;
      w.frame->nb_samples = n;
      w.frame->sample_rate = spec.sampleRate;
      if (av_channel_layout_copy(&w.frame->ch_layout, &w.audio->ch_layout) < 0 ||
          av_frame_get_buffer(w.frame, 0) < 0)
        return false;
      std::memcpy(w.frame->data[0], samples.data() + soundAt * spec.channels,
                  static_cast<std::size_t>(n) * spec.channels * sizeof(std::int16_t));
      w.frame->pts = static_cast<std::int64_t>(soundAt);
      if (!w.Encode(w.audio, w.audioStream, w.frame)) return false;
      soundAt += static_cast<std::size_t>(n);
    }
    return true;
  };
  for (int i = 0; i < spec.frames; ++i) {
    // bgra is not cleared between pictures, so pixels that paint leaves alone keep the previous
    // picture's colour.
    paint(i, bgra.data());
    av_frame_unref(w.frame);
    w.frame->format = AV_PIX_FMT_YUVJ420P;
    w.frame->width = spec.width;
    w.frame->height = spec.height;
    if (av_frame_get_buffer(w.frame, 0) < 0) return Fail(error, "out of memory");
    w.sws = sws_getCachedContext(w.sws, spec.width, spec.height, AV_PIX_FMT_BGRA, spec.width,
                                 spec.height, AV_PIX_FMT_YUVJ420P,
                                 SWS_BILINEAR | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr,
                                 nullptr);
    const std::uint8_t* planes[4] = {bgra.data(), nullptr, nullptr, nullptr};
    const int pitches[4] = {spec.width * 4, 0, 0, 0};
    if (!w.sws || sws_scale(w.sws, planes, pitches, 0, spec.height, w.frame->data,
                            w.frame->linesize) != spec.height)
      return Fail(error, "cannot convert a picture");
    w.frame->pts = i;
    w.frame->quality = w.video->global_quality;
    if (!w.Encode(w.video, w.videoStream, w.frame)) return Fail(error, "cannot encode a picture");
    // The limit is counted from the start, so rounding does not build up: at 22050 Hz and 24 fps
    // the first limits are 918, 1837, 2756 and 3675.
    if (!sendSound(static_cast<std::size_t>(i + 1) * spec.sampleRate / spec.fps))
      return Fail(error, "cannot encode the sound");
  }
  // Sends the sound that outlasts the last picture, or all of it when there are no pictures.
  if (!sendSound(soundFrames)) return Fail(error, "cannot encode the sound");
  if ((w.video && !w.Encode(w.video, w.videoStream, nullptr)) ||
      (w.audio && !w.Encode(w.audio, w.audioStream, nullptr)))
    return Fail(error, "cannot finish the streams");
  if (av_write_trailer(w.format) < 0) return Fail(error, "cannot write the index");
  // Whatever still sits in the I/O buffer goes through WritePacket into out here.
  avio_flush(w.io);
  return true;
}

}  // namespace movie_writer
