// The multimedia stream: a movie file opened as a picture stream delivered into surface
// samples and a sound stream played through the mixer, both following one stream clock.
#include <memory>
#include <string>

#include "platform/amstream.h"
#include "platform/dshow/av_library.h"
#include "platform/dshow/movie_controls.h"
#include "platform/dshow/movie_picture.h"
#include "platform/dshow/movie_sound.h"
#include "platform/dshow/movie_surface.h"
#include "platform/dshow/movie_track.h"
#include "platform/win32_file.h"
#include "platform/win32_text.h"
#include "platform/win32_time.h"

namespace platform::dshow {
namespace {

// The platform clock in stream units.
std::int64_t ClockNow() {
  LARGE_INTEGER count{}, rate{};
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&rate);
  // The product is formed in 128 bits: at a counter rate of 1 GHz, the count times 10000000 would
  // pass 64 bits after about 15 minutes.
  return static_cast<std::int64_t>(static_cast<__int128>(count.QuadPart) * 10000000 /
                                   rate.QuadPart);
}

// What the streams and samples of one multimedia stream share.
struct Movie {
  // Set by OpenFile, and null until then or when no video stream was added.
  std::unique_ptr<MovieTrack> video;
  std::unique_ptr<MovieSound> sound;
  std::int64_t duration = 0;
  bool running = false;
  std::int64_t base = 0;     // stream time when the clock last started or moved
  std::int64_t started = 0;  // platform time of that moment
  // Bumped by every seek: samples restart their decoding when it changes.
  unsigned seeks = 0;

  // With base 20000000 and the clock started 30000000 units ago this gives 50000000; while stopped
  // it stays at base.
  std::int64_t Now() const { return running ? base + (ClockNow() - started) : base; }
};

// Shows the movie's pictures in one surface. current_ is the picture last taken for showing and
// ahead_ the next one, decoded but not yet due; Update swaps them as the clock passes. The shared
// Movie lets a sample outlive the stream that made it.
class Sample final : public ComObject<IDirectDrawStreamSample> {
 public:
  Sample(std::shared_ptr<Movie> movie, MemorySurface* surface)
      : movie_(std::move(movie)),
        surface_(surface),
        current_(Av()->av_frame_alloc()),
        ahead_(Av()->av_frame_alloc()) {}

  HRESULT STDMETHODCALLTYPE Update(DWORD flags, HANDLE event, PAPCFUNC apc, DWORD_PTR) override {
    const AvLibrary& av = *Av();
    if (flags != 0 || event || apc) return E_INVALIDARG;
    if (!current_ || !ahead_) return E_OUTOFMEMORY;
    Movie& movie = *movie_;
    // seen_seeks_ starts at ~0u, unlike the movie's 0, so the first Update also seeks, to the
    // current base. The picture track is moved here and not in MultiMediaStream::Seek, which only
    // bumps the counter for it.
    if (seen_seeks_ != movie.seeks) {
      seen_seeks_ = movie.seeks;
      movie.video->Seek(movie.base);
      shown_ = have_ahead_ = ended_ = false;
    }
    // The clock is read once, so a slow decode cannot make the loop chase a moving time.
    const std::int64_t now = movie.Now();
    bool fresh = false;
    while (!ended_) {
      if (!have_ahead_) {
        const AVFrame* next = movie.video->Next();
        if (!next) {
          ended_ = true;
          break;
        }
        // After a swap ahead_ holds the old picture, and av_frame_ref needs an empty frame to
        // fill.
        av.av_frame_unref(ahead_);
        if (av.av_frame_ref(ahead_, next) < 0) return E_OUTOFMEMORY;
        have_ahead_ = true;
      }
      // The first picture after a seek is taken whatever its time, so the surface need not wait
      // for one. With pictures at 0, 400000 and 800000 and the clock at 500000, the loop takes the
      // first two, keeps the third in ahead_ and converts only the second.
      if (shown_ && movie.video->TimeOf(ahead_) > now) break;
      std::swap(current_, ahead_);
      have_ahead_ = false;
      shown_ = fresh = true;
    }
    // Pictures that were overtaken in the loop are not converted. When nothing new came due, the
    // surface keeps the pixels it has.
    if (fresh && !picture_.Convert(current_, surface_->format(), surface_->bits(),
                                   surface_->pitch(), surface_->width(), surface_->height()))
      return E_FAIL;
    // Every picture but the first after a seek is taken once its time has come, so the time test
    // delays the end only when that first picture lies ahead of the clock and is also the last.
    return ended_ && now >= movie.video->TimeOf(current_) ? MS_S_ENDOFSTREAM : S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetSurface(IDirectDrawSurface** surface, RECT* rect) override {
    if (surface) {
      // The caller gets a reference of its own; the sample's is dropped in the destructor.
      surface_->AddRef();
      *surface = surface_;
    }
    if (rect) *rect = {0, 0, surface_->width(), surface_->height()};
    return S_OK;
  }

 protected:
  ~Sample() override {
    Av()->av_frame_free(&current_);
    Av()->av_frame_free(&ahead_);
    surface_->Release();
  }
  void* FindInterface(REFIID iid) override {
    // The casts matter: a void pointer must hold the address of the very interface asked for.
    if (iid == IID_IDirectDrawStreamSample) return static_cast<IDirectDrawStreamSample*>(this);
    if (iid == IID_IStreamSample) return static_cast<IStreamSample*>(this);
    return nullptr;
  }

 private:
  std::shared_ptr<Movie> movie_;
  MemorySurface* surface_;
  PictureConverter picture_;
  AVFrame* current_;
  AVFrame* ahead_;
  unsigned seen_seeks_ = ~0u;
  bool shown_ = false;
  bool have_ahead_ = false;
  bool ended_ = false;
};

class VideoStream final : public ComObject<IDirectDrawMediaStream> {
 public:
  explicit VideoStream(std::shared_ptr<Movie> movie) : movie_(std::move(movie)) {}

  HRESULT STDMETHODCALLTYPE GetInformation(MSPID* purpose, STREAM_TYPE* type) override {
    if (purpose) *purpose = MSPID_PrimaryVideo;
    if (type) *type = STREAMTYPE_READ;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CreateSample(IDirectDrawSurface* surface, const RECT* rect, DWORD flags,
                                         IDirectDrawStreamSample** sample) override {
    if (!sample) return E_POINTER;
    *sample = nullptr;
    if (surface || rect || flags != 0) return E_INVALIDARG;
    // The track appears only when OpenFile succeeds with a video stream added; the surface size
    // comes from its codec.
    if (!movie_->video) return MS_E_NOTINIT;
    if (const HRESULT fail = Controls().createSample.load(); FAILED(fail)) return fail;
    const AVCodecContext* codec = movie_->video->codec();
    // The sample takes over the new surface's first reference. The format is settled here, and
    // later display changes do not reach this surface.
    auto* memory = new MemorySurface(codec->width, codec->height, CurrentMovieFormat());
    *sample = new Sample(movie_, memory);
    return S_OK;
  }

 protected:
  void* FindInterface(REFIID iid) override {
    if (iid == IID_IDirectDrawMediaStream) return static_cast<IDirectDrawMediaStream*>(this);
    if (iid == IID_IMediaStream) return static_cast<IMediaStream*>(this);
    return nullptr;
  }

 private:
  std::shared_ptr<Movie> movie_;
};

class AudioStream final : public ComObject<IMediaStream> {
 public:
  HRESULT STDMETHODCALLTYPE GetInformation(MSPID* purpose, STREAM_TYPE* type) override {
    if (purpose) *purpose = MSPID_PrimaryAudio;
    if (type) *type = STREAMTYPE_READ;
    return S_OK;
  }

 protected:
  void* FindInterface(REFIID iid) override {
    return iid == IID_IMediaStream ? static_cast<IMediaStream*>(this) : nullptr;
  }
};

// Hands out a stream with a reference when the out pointer is given.
HRESULT HandStream(IMediaStream* stream, IMediaStream** out) {
  if (out) {
    stream->AddRef();
    *out = stream;
  }
  return S_OK;
}

// Calls must come in order: Initialize, AddMediaStream for each wanted stream, OpenFile, and then
// state, time and seeking. initialized_ and opened_ enforce this, and both stay set once set.
class MultiMediaStream final : public ComObject<IAMMultiMediaStream> {
 public:
  HRESULT STDMETHODCALLTYPE Initialize(STREAM_TYPE type, DWORD flags,
                                       IGraphBuilder* graph) override {
    if (initialized_) return E_UNEXPECTED;
    if (type != STREAMTYPE_READ || flags != 0 || graph) return E_INVALIDARG;
    initialized_ = true;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE AddMediaStream(IUnknown* object, const MSPID* purpose, DWORD flags,
                                           IMediaStream** stream) override {
    if (stream) *stream = nullptr;
    if (!purpose) return E_POINTER;
    if (!initialized_ || opened_) return E_UNEXPECTED;
    if (*purpose == MSPID_PrimaryVideo) {
      if (video_ || flags != 0) return E_INVALIDARG;
      if (object) {
        void* ddraw = nullptr;
        // The reference gained here is kept in ddraw_ until the destructor.
        if (FAILED(object->QueryInterface(IID_IDirectDraw, &ddraw))) return E_NOINTERFACE;
        ddraw_ = static_cast<IDirectDraw*>(ddraw);
      }
      video_ = new VideoStream(movie_);
      return HandStream(video_, stream);
    }
    if (*purpose == MSPID_PrimaryAudio) {
      if (audio_ || object || (flags & ~AMMSF_ADDDEFAULTRENDERER) != 0) return E_INVALIDARG;
      // Without this flag OpenFile still opens the sound track, and fails if it cannot, but
      // nothing is played.
      render_sound_ = (flags & AMMSF_ADDDEFAULTRENDERER) != 0;
      audio_ = new AudioStream();
      return HandStream(audio_, stream);
    }
    return MS_E_PURPOSEID;
  }

  HRESULT STDMETHODCALLTYPE OpenFile(LPCWSTR file, DWORD flags) override {
    if (!file) return E_POINTER;
    if (!initialized_ || opened_ || flags != 0) return E_UNEXPECTED;
    if (const HRESULT fail = Controls().openFile.load(); FAILED(fail)) return fail;
    std::string native;
    if (!NativePath(Utf16ToCp932(file).c_str(), true, &native))
      return HRESULT_FROM_WIN32_FILE_NOT_FOUND;
    HRESULT error = S_OK;
    // Tracks are opened into locals, so a failure leaves movie_ without tracks and opened_ false,
    // and OpenFile may be called again.
    std::unique_ptr<MovieTrack> video, sound;
    if (video_ && !(video = MovieTrack::Open(native, TrackKind::kVideo, &error))) return error;
    if (audio_ && !(sound = MovieTrack::Open(native, TrackKind::kAudio, &error))) return error;
    // Taken before sound is moved away below; the picture track's length wins when both are there.
    const std::int64_t duration = video ? video->duration() : sound ? sound->duration() : 0;
    if (sound && render_sound_) {
      movie_->sound = MovieSound::Create(std::move(sound));
      if (!movie_->sound) return E_OUTOFMEMORY;
    }
    movie_->video = std::move(video);
    movie_->duration = duration;
    opened_ = true;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetMediaStream(REFMSPID purpose, IMediaStream** stream) override {
    if (!stream) return E_POINTER;
    *stream = nullptr;
    if (purpose == MSPID_PrimaryVideo && video_) return HandStream(video_, stream);
    if (purpose == MSPID_PrimaryAudio && audio_) return HandStream(audio_, stream);
    return MS_E_NOSTREAM;
  }

  HRESULT STDMETHODCALLTYPE SetState(STREAM_STATE state) override {
    if (!opened_) return MS_E_NOTINIT;
    Movie& movie = *movie_;
    if (state == STREAMSTATE_RUN && !movie.running) {
      movie.started = ClockNow();
      movie.running = true;
      if (movie.sound) movie.sound->Run();
    } else if (state == STREAMSTATE_STOP && movie.running) {
      // Now must be read while running is still true, otherwise it would return the old base and
      // the time played would be lost.
      movie.base = movie.Now();
      movie.running = false;
      if (movie.sound) movie.sound->Stop();
    } else if (state != STREAMSTATE_RUN && state != STREAMSTATE_STOP) {
      return E_INVALIDARG;
    }
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetTime(STREAM_TIME* now) override {
    if (!now) return E_POINTER;
    if (!opened_) return MS_E_NOTINIT;
    *now = movie_->Now();
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetDuration(STREAM_TIME* duration) override {
    if (!duration) return E_POINTER;
    if (!opened_) return MS_E_NOTINIT;
    *duration = movie_->duration;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Seek(STREAM_TIME time) override {
    if (!opened_) return MS_E_NOTINIT;
    Movie& movie = *movie_;
    // Clamped to 0 through duration: in a movie of 600000000 units a seek to 700000000 lands on
    // 600000000.
    movie.base = time < 0 ? 0 : time > movie.duration ? movie.duration : time;
    // Restarting the moment keeps a running clock from adding the time played before the seek.
    movie.started = ClockNow();
    ++movie.seeks;
    if (movie.sound) movie.sound->Seek(movie.base);
    return S_OK;
  }

 protected:
  ~MultiMediaStream() override {
    if (video_) video_->Release();
    if (audio_) audio_->Release();
    if (ddraw_) ddraw_->Release();
  }
  void* FindInterface(REFIID iid) override {
    if (iid == IID_IAMMultiMediaStream) return static_cast<IAMMultiMediaStream*>(this);
    if (iid == IID_IMultiMediaStream) return static_cast<IMultiMediaStream*>(this);
    return nullptr;
  }

 private:
  std::shared_ptr<Movie> movie_ = std::make_shared<Movie>();
  VideoStream* video_ = nullptr;
  AudioStream* audio_ = nullptr;
  IDirectDraw* ddraw_ = nullptr;
  bool initialized_ = false;
  bool opened_ = false;
  bool render_sound_ = false;
};

HRESULT CreateMultiMediaStream(REFIID iid, void** object) {
  return HandOut(static_cast<IAMMultiMediaStream*>(new MultiMediaStream()), iid, object);
}

// The comma expression runs the registration while this constant is initialised, before any caller
// needs the class, and its value is just true.
const bool registered = (RegisterComClass(CLSID_AMMultiMediaStream, CreateMultiMediaStream), true);

}  // namespace
}  // namespace platform::dshow
