// The performance: the shared DirectMusic and DirectSound objects it is attached to, its
// audiopaths, and the one primary segment it plays.
#include <vector>

#include "platform/dmusic/objects.h"

namespace platform::dmusic {

// Plays one primary segment at a time. InitAudio must succeed before paths or playback are
// allowed, and CloseDown is final: closed_ is never cleared, so the object cannot be initialised
// again.
class Performance final : public ComObject<IDirectMusicPerformance> {
 public:
  HRESULT STDMETHODCALLTYPE InitAudio(IDirectMusic** music, IDirectSound** sound, HWND, DWORD,
                                      DWORD, DWORD, DMUS_AUDIOPARAMS*) override {
    if (initialized_ || closed_) return DMUS_E_ALREADY_INITED;
    if (TakeFailure(kFailInitAudio)) return DSERR_NODRIVER;
    // Three cases: an object passed in is shared, an empty pointer is filled with a new object,
    // and a null argument leaves the new object private to the performance. The music argument
    // works the same way.
    IDirectSound* device = sound && *sound ? *sound : nullptr;
    if (device) {
      device->AddRef();
    } else {
      const HRESULT made = DirectSoundCreate(nullptr, &device, nullptr);
      if (FAILED(made)) return made;
      if (sound) {
        *sound = device;
        // The reference from creation stays with sound_ and this one belongs to the caller, so
        // CloseDown releases only the performance's share.
        device->AddRef();
      }
    }
    IDirectMusic* shared = music && *music ? *music : nullptr;
    if (shared) {
      shared->AddRef();
    } else {
      shared = new DirectMusicObject();
      if (music) {
        *music = shared;
        shared->AddRef();
      }
    }
    // Members are set after the last failing return, so an InitAudio that failed can be tried
    // again.
    music_ = shared;
    sound_ = device;
    initialized_ = true;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE CreateStandardAudioPath(DWORD type, DWORD, BOOL,
                                                    IDirectMusicAudioPath** path) override {
    if (!path) return E_POINTER;
    *path = nullptr;
    if (!initialized_ || closed_) return DMUS_E_NOT_INIT;
    if (type != DMUS_APATH_SHARED_STEREOPLUSREVERB && type != DMUS_APATH_DYNAMIC_3D &&
        type != DMUS_APATH_DYNAMIC_MONO && type != DMUS_APATH_DYNAMIC_STEREO)
      return E_INVALIDARG;
    if (TakeFailure(kFailCreateAudioPath)) return E_OUTOFMEMORY;
    AudioPath* made = AudioPath::Create();
    if (!made) return E_OUTOFMEMORY;
    // The newest path becomes the default. Only its renderer is kept, not the path or its buffer:
    // once the path is destroyed, the renderer has no voice.
    last_ = made->renderer();
    *path = made;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE PlaySegmentEx(IUnknown* source, WCHAR*, IUnknown*, DWORD, __int64,
                                          IDirectMusicSegmentState** state, IUnknown*,
                                          IUnknown* path) override {
    if (state) *state = nullptr;
    if (!initialized_ || closed_) return DMUS_E_NOT_INIT;
    // The cast gives null for a null source as well as for an object of another class.
    auto* segment = dynamic_cast<Segment*>(source);
    if (!segment) return E_INVALIDARG;
    // A path that RendererOf does not recognise is an error and does not fall back to the default.
    std::shared_ptr<PathRenderer> renderer = path ? RendererOf(path) : last_;
    if (!renderer) return DMUS_E_NO_AUDIOPATH;
    // Comes after the checks, so a refused call leaves the current music playing, and before Play,
    // so that on the same path the old state is frozen with the time of its own song.
    EndPrimary();
    const std::uint64_t playback =
        renderer->Play(segment->song(), segment->start(), segment->repeats());
    primary_ = new SegmentState(renderer, playback, segment->start());
    primaryPath_ = renderer;
    if (state) {
      // One reference is the caller's; the other stays with primary_ until EndPrimary gives it up.
      primary_->AddRef();
      *state = primary_;
    }
    return S_OK;
  }

  // The arguments are ignored: whatever is named, the primary segment stops at once, and it is no
  // error when nothing plays.
  HRESULT STDMETHODCALLTYPE Stop(IDirectMusicSegment*, IDirectMusicSegmentState*, MUSIC_TIME,
                                 DWORD) override {
    EndPrimary();
    return S_OK;
  }

  // Can run twice, as the destructor calls it again: the pointers are cleared after release and
  // EndPrimary returns when there is no primary.
  HRESULT STDMETHODCALLTYPE CloseDown() override {
    EndPrimary();
    last_.reset();
    if (music_) music_->Release();
    if (sound_) sound_->Release();
    music_ = nullptr;
    sound_ = nullptr;
    closed_ = true;
    return S_OK;
  }

  const std::shared_ptr<PathRenderer>& defaultPath() const { return last_; }

 protected:
  ~Performance() override { CloseDown(); }
  void* FindInterface(REFIID iid) override {
    return iid == IID_IDirectMusicPerformance8 ? static_cast<IDirectMusicPerformance*>(this)
                                               : nullptr;
  }

 private:
  // The primary segment stops at once; its state keeps the time it had reached.
  void EndPrimary() {
    if (!primary_) return;
    // If the path has since been stopped or given another playback, its number has moved on, and
    // stopping it here would cut off music that is not this segment's.
    if (primary_->sounding()) primary_->Freeze(primaryPath_->Stop());
    primary_->Release();
    primary_ = nullptr;
    primaryPath_.reset();
  }

  IDirectMusic* music_ = nullptr;
  IDirectSound* sound_ = nullptr;
  bool initialized_ = false;
  bool closed_ = false;
  std::shared_ptr<PathRenderer> last_;
  SegmentState* primary_ = nullptr;
  std::shared_ptr<PathRenderer> primaryPath_;
};

// Null, or an object of neither class, gives null. So does a performance that has not made a path
// yet or has been closed down.
std::shared_ptr<PathRenderer> RendererOf(IUnknown* performanceOrPath) {
  if (auto* path = dynamic_cast<AudioPath*>(performanceOrPath)) return path->renderer();
  if (auto* performance = dynamic_cast<Performance*>(performanceOrPath))
    return performance->defaultPath();
  return nullptr;
}

namespace {

HRESULT CreatePerformance(REFIID iid, void** object) {
  const HRESULT failure = TakeClassFailure(CLSID_DirectMusicPerformance);
  if (FAILED(failure)) {
    if (object) *object = nullptr;
    return failure;
  }
  return platform::HandOut(static_cast<IDirectMusicPerformance*>(new Performance()), iid, object);
}

const bool g_registered = [] {
  platform::RegisterComClass(CLSID_DirectMusicPerformance, CreatePerformance);
  return true;
}();

}  // namespace
}  // namespace platform::dmusic
