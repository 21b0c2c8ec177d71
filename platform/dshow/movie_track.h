// Internal: one stream of a movie file (its picture or its sound), demuxed and decoded with
// FFmpeg's libraries. Each stream opens the file on its own, so the mixer thread pulling sound
// never waits for the main thread decoding pictures, and each can seek alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/win32_types.h"

struct AVFormatContext;
struct AVIOContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace platform::dshow {

enum class TrackKind { kVideo, kAudio };

class MovieTrack {
 public:
  // Opens the best stream of the kind and decodes its first frame. Null on failure, with
  // *error: HRESULT_FROM_WIN32_FILE_NOT_FOUND, VFW_E_INVALID_FILE_FORMAT (not a movie, too big,
  // a picture or sound outside the bounds below) or VFW_E_UNSUPPORTED_STREAM (no such stream,
  // or it does not decode).
  static std::unique_ptr<MovieTrack> Open(const std::string& path, TrackKind kind, HRESULT* error);
  // The same over the `size` bytes of a whole movie file at `data`, which must outlive the
  // track (a file that is not there cannot happen: the errors are the other two). The bytes
  // are read as the container named `container` ("avi"; null: whichever its start looks like).
  static std::unique_ptr<MovieTrack> OpenBytes(const std::uint8_t* data, std::size_t size,
                                               const char* container, TrackKind kind,
                                               HRESULT* error);
  ~MovieTrack();
  MovieTrack(const MovieTrack&) = delete;
  MovieTrack& operator=(const MovieTrack&) = delete;

  // The next decoded frame (owned by the track, valid until the next call), or null at the
  // end of the stream. A damaged packet ends the stream, and so does a picture beyond the
  // bounds below.
  const AVFrame* Next();
  // The frame's start in 100 ns units from the start of the stream.
  std::int64_t TimeOf(const AVFrame* frame) const;
  // Restarts decoding at the last key frame at or before `time` (100 ns units).
  void Seek(std::int64_t time);

  // The whole file's length in 100 ns units (0 when unknown).
  std::int64_t duration() const { return duration_; }
  const AVCodecContext* codec() const { return codec_; }

  // Bounds on what a movie may hold.
  static constexpr std::int64_t kMaxFileBytes = std::int64_t{1} << 31;
  static constexpr int kMaxSide = 4096;
  static constexpr int kMaxChannels = 8;

 private:
  MovieTrack() = default;
  // The rest of opening, once the container is open in format_.
  static std::unique_ptr<MovieTrack> Finish(std::unique_ptr<MovieTrack> track, TrackKind kind,
                                            HRESULT* error);
  bool ReadPacket();
  // The decoder's request for a picture's memory: refused for a picture beyond the bounds.
  static int TakePicture(AVCodecContext* codec, AVFrame* frame, int flags);

  struct Bytes {
    const std::uint8_t* data = nullptr;
    std::int64_t size = 0;
    std::int64_t at = 0;
  };
  static int ReadBytes(void* opaque, std::uint8_t* buffer, int size);
  static std::int64_t SeekBytes(void* opaque, std::int64_t offset, int whence);

  Bytes bytes_;                // read through io_ by OpenBytes
  AVIOContext* io_ = nullptr;  // OpenBytes only
  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  int stream_ = -1;
  std::int64_t start_ = 0;  // stream start, in the stream's time base
  std::int64_t duration_ = 0;
  bool draining_ = false;
  bool ended_ = false;
  bool oversized_ = false;  // the decoder met a picture beyond the bounds
};

}  // namespace platform::dshow
