// Internal: the music classes behind the interfaces of platform/dmusic.h, and the test
// controls they obey.
#pragma once
#include <atomic>
#include <memory>

#include "platform/dmusic.h"
#include "platform/dmusic/path_renderer.h"
#include "platform/dmusic/smf.h"

namespace platform::dmusic {

enum Failable { kFailInitAudio, kFailCreateAudioPath, kFailGetObjectInPath, kFailableCount };
// True (once per armed failure) when the call should fail now.
bool TakeFailure(Failable call);
// The armed failure of a class's creation, cleared as it is taken (S_OK when none).
HRESULT TakeClassFailure(const CLSID& clsid);
bool SquareSynthSelected();

class Segment final : public ComObject<IDirectMusicSegment> {
 public:
  explicit Segment(std::shared_ptr<const SmfSong> song) : song_(std::move(song)) {}

  HRESULT STDMETHODCALLTYPE GetLength(MUSIC_TIME* length) override;
  HRESULT STDMETHODCALLTYPE SetRepeats(DWORD repeats) override;
  HRESULT STDMETHODCALLTYPE GetRepeats(DWORD* repeats) override;
  HRESULT STDMETHODCALLTYPE SetStartPoint(MUSIC_TIME start) override;
  HRESULT STDMETHODCALLTYPE GetStartPoint(MUSIC_TIME* start) override;
  HRESULT STDMETHODCALLTYPE Download(IUnknown* performanceOrPath) override;
  HRESULT STDMETHODCALLTYPE Unload(IUnknown* performanceOrPath) override;

  const std::shared_ptr<const SmfSong>& song() const { return song_; }
  MUSIC_TIME start() const { return start_; }
  DWORD repeats() const { return repeats_; }

 protected:
  void* FindInterface(REFIID iid) override;

 private:
  std::shared_ptr<const SmfSong> song_;
  MUSIC_TIME start_ = 0;
  DWORD repeats_ = 0;
};

class SegmentState final : public ComObject<IDirectMusicSegmentState> {
 public:
  SegmentState(std::shared_ptr<PathRenderer> path, std::uint64_t playback, MUSIC_TIME start)
      : path_(std::move(path)), playback_(playback), seek_(start) {}

  HRESULT STDMETHODCALLTYPE GetSeek(MUSIC_TIME* seek) override;
  // The state no longer sounds: it keeps `seek` for good.
  void Freeze(MUSIC_TIME seek);
  bool sounding() const;

 protected:
  void* FindInterface(REFIID iid) override;

 private:
  std::shared_ptr<PathRenderer> path_;
  std::uint64_t playback_;
  bool frozen_ = false;
  MUSIC_TIME seek_;
};

class AudioPath final : public ComObject<IDirectMusicAudioPath> {
 public:
  // A path over a new stream buffer; null when the buffer cannot be made.
  static AudioPath* Create();

  HRESULT STDMETHODCALLTYPE GetObjectInPath(DWORD pchannel, DWORD stage, DWORD buffer,
                                            REFGUID objectClass, DWORD index, REFGUID iid,
                                            void** object) override;
  HRESULT STDMETHODCALLTYPE Activate(BOOL) override { return S_OK; }

  const std::shared_ptr<PathRenderer>& renderer() const { return renderer_; }

 protected:
  ~AudioPath() override;
  void* FindInterface(REFIID iid) override;

 private:
  AudioPath() = default;
  std::shared_ptr<PathRenderer> renderer_;
  IDirectSoundBuffer8* buffer_ = nullptr;
};

// The shared DirectMusic object: nothing but its identity and its count.
class DirectMusicObject final : public ComObject<IDirectMusic> {
 protected:
  void* FindInterface(REFIID iid) override {
    return iid == IID_IDirectMusic ? static_cast<IDirectMusic*>(this) : nullptr;
  }
};

// The performance behind an IUnknown of ours (a performance or an audiopath), or null.
class Performance;
std::shared_ptr<PathRenderer> RendererOf(IUnknown* performanceOrPath);

}  // namespace platform::dmusic
