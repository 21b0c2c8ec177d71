// The filter graph: one decoder feeding one streaming voice of the mixer, the control and
// seeking state, and the event queue with its own thread.
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/audio/mixer.h"
#include "platform/audio/mixer_internal.h"
#include "platform/dshow.h"
#include "platform/dshow/decoder.h"
#include "platform/win32_file.h"
#include "platform/win32_text.h"
#include "platform/win32_window.h"

namespace platform::dshow {
namespace {

// One unit is 100 nanoseconds, so 15000000 units are 1.5 seconds.
constexpr double kUnitsPerSecond = 1e7;  // REFERENCE_TIME

struct Event {
  LONG code;
  LONG_PTR param1;
  LONG_PTR param2;
};

// Queues events and posts the notify message for each, on a thread of its own so that the
// mixer thread that detects the end of the file never waits on the window system.
class EventQueue {
 public:
  EventQueue() : thread_([this] { Run(); }) {}
  // The flag is set under the lock so that Run cannot miss it between testing its condition and
  // going to sleep. Events still in raised_ are dropped, without a message.
  ~EventQueue() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  // Called from any thread (the mixer's included): hands the event to the queue's thread.
  void Raise(LONG code, LONG_PTR p1, LONG_PTR p2) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      raised_.push_back({code, p1, p2});
    }
    wake_.notify_all();
  }
  // Takes the oldest event. A negative timeout waits without limit, 0 returns at once and a
  // positive one waits that many milliseconds. When no event comes in time the result is E_ABORT
  // and the outputs are not written.
  HRESULT Get(LONG* code, LONG_PTR* p1, LONG_PTR* p2, LONG timeout_ms) {
    if (!code || !p1 || !p2) return E_POINTER;
    std::unique_lock<std::mutex> hold(lock_);
    auto ready = [this] { return !queued_.empty(); };
    if (timeout_ms < 0)
      ready_.wait(hold, ready);
    else if (timeout_ms == 0 && !ready())
      return E_ABORT;
    else if (!ready_.wait_for(hold, std::chrono::milliseconds(timeout_ms), ready))
      return E_ABORT;
    const Event e = queued_.front();
    queued_.pop_front();
    *code = e.code;
    *p1 = e.param1;
    *p2 = e.param2;
    return S_OK;
  }
  // Applies to events that Run has not moved yet. With a null window, events are still queued for
  // Get but no message is posted.
  void SetWindow(HWND window, UINT message, LONG_PTR instance) {
    std::lock_guard<std::mutex> hold(lock_);
    window_ = window;
    message_ = message;
    instance_ = instance;
  }

 private:
  // Moves events from raised_ to queued_ in order, one posted message for each while a window is
  // set. The lock is released only while waiting.
  void Run() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
      wake_.wait(hold, [this] { return quit_ || !raised_.empty(); });
      if (quit_) return;
      while (!raised_.empty()) {
        // Queued before the message goes out, so that a window that reacts to the message finds
        // the event with Get.
        queued_.push_back(raised_.front());
        raised_.pop_front();
        if (window_) PostMessageA(window_, message_, 0, instance_);
      }
      ready_.notify_all();
    }
  }

  // Guards both queues, the window settings and quit_.
  std::mutex lock_;
  std::condition_variable wake_;
  std::condition_variable ready_;
  // Raised but not yet announced; Get sees an event only once Run has moved it to queued_.
  std::deque<Event> raised_;
  std::deque<Event> queued_;
  HWND window_ = nullptr;
  UINT message_ = 0;
  LONG_PTR instance_ = 0;
  bool quit_ = false;
  // Must stay the last member: members are built in order of declaration, and Run uses the lock,
  // the conditions and the queues as soon as the thread starts.
  std::thread thread_;
};

// RenderFile sets up a decoder and a voice together, and a non-null voice_ is the sign for the
// other methods that a file is loaded. The mixer then pulls samples through the private
// StreamSource side: Read forwards to the decoder, and OnEnd turns the end of the file into an
// event.
class Graph final : public ComObject<IGraphBuilder, IMediaControl, IMediaSeeking, IMediaEventEx,
                                     IBasicAudio, IVideoWindow>,
                    private audio::StreamSource {
 public:
  // IGraphBuilder
  HRESULT STDMETHODCALLTYPE RenderFile(LPCWSTR file, LPCWSTR playlist) override {
    if (!file) return E_POINTER;
    if (playlist) return E_INVALIDARG;
    std::lock_guard<std::mutex> hold(lock_);
    // A graph takes one file in its life: once a voice exists, a second call is refused.
    if (voice_) return VFW_E_WRONG_STATE;
    std::string native;
    if (!NativePath(Utf16ToCp932(file).c_str(), true, &native))
      return HRESULT_FROM_WIN32_FILE_NOT_FOUND;
    HRESULT error = S_OK;
    std::unique_ptr<Decoder> decoder = OpenDecoder(native, &error);
    if (!decoder) return error;
    // Stored before the voice is created, because the voice gets this graph as its source and Read
    // goes straight to decoder_.
    decoder_ = std::move(decoder);
    voice_ = audio::Voice::CreateStream(decoder_->rate(), decoder_->channels(), this);
    if (!voice_) {
      // Leaves the graph empty again, so a later RenderFile can start over.
      decoder_.reset();
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

  // IMediaControl
  HRESULT STDMETHODCALLTYPE Run() override {
    std::lock_guard<std::mutex> hold(lock_);
    if (!voice_) return VFW_E_NOT_CONNECTED;
    state_ = State_Running;
    voice_->Play(false);
    return S_OK;
  }
  // Pause and Stop both go through Halt and differ only in the state that GetState reports;
  // neither asks for a return to the start.
  HRESULT STDMETHODCALLTYPE Pause() override { return Halt(State_Paused); }
  HRESULT STDMETHODCALLTYPE Stop() override { return Halt(State_Stopped); }
  // The timeout is ignored because state_ changes within the call that sets it, so there is no
  // transition to wait for.
  HRESULT STDMETHODCALLTYPE GetState(LONG, OAFilterState* state) override {
    if (!state) return E_POINTER;
    std::lock_guard<std::mutex> hold(lock_);
    *state = state_;
    return S_OK;
  }

  // IMediaSeeking
  HRESULT STDMETHODCALLTYPE GetDuration(LONGLONG* duration) override {
    if (!duration) return E_POINTER;
    std::lock_guard<std::mutex> hold(lock_);
    if (!voice_) return VFW_E_NOT_CONNECTED;
    *duration = ToTime(decoder_->length());
    return S_OK;
  }
  // The voice's position is capped at the decoder's length, so the result is not beyond what
  // GetDuration reports.
  HRESULT STDMETHODCALLTYPE GetCurrentPosition(LONGLONG* position) override {
    if (!position) return E_POINTER;
    std::lock_guard<std::mutex> hold(lock_);
    if (!voice_) return VFW_E_NOT_CONNECTED;
    *position = ToTime(std::min<std::uint64_t>(voice_->Position(), decoder_->length()));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetAvailable(LONGLONG* earliest, LONGLONG* latest) override {
    std::lock_guard<std::mutex> hold(lock_);
    if (!voice_) return VFW_E_NOT_CONNECTED;
    if (earliest) *earliest = 0;
    if (latest) *latest = ToTime(decoder_->length());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetPositions(LONGLONG* current, DWORD current_flags, LONGLONG* stop,
                                         DWORD stop_flags) override {
    std::lock_guard<std::mutex> hold(lock_);
    if (!voice_) return VFW_E_NOT_CONNECTED;
    // The mask drops the other flag bits, which play no part here.
    const DWORD how = current_flags & AM_SEEKING_PositioningBitsMask;
    if ((stop_flags & AM_SEEKING_PositioningBitsMask) != AM_SEEKING_NoPositioning && !stop)
      return E_POINTER;
    // Comes before the pointer test, so current may be null when no move is asked for.
    if (how == AM_SEEKING_NoPositioning) return S_OK;
    if (!current) return E_POINTER;
    const std::int64_t now = static_cast<std::int64_t>(voice_->Position());
    std::int64_t frame = FromTime(*current);
    // Every mode but absolute counts from the present position. At 44100 Hz, 5000000 units are
    // 22050 frames; from frame 44100 a relative move leads to 66150.
    if (how != AM_SEEKING_AbsolutePositioning) frame += now;
    // Limits the target before the casts below, where a negative frame would turn into a huge
    // unsigned one.
    frame = std::clamp<std::int64_t>(frame, 0, static_cast<std::int64_t>(decoder_->length()));
    {
      // The mixer must not pull between the decoder's seek and the voice's.
      std::lock_guard<std::recursive_mutex> mixing(audio::MixerLock());
      decoder_->Seek(static_cast<std::uint64_t>(frame));
      voice_->SetPosition(static_cast<std::size_t>(frame));
      // Only a running graph is told to play again; a paused or stopped one moves silently.
      if (state_ == State_Running) voice_->Play(false);
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetRate(double rate) override {
    // Written as a negation so that NaN is refused too, since it compares false with everything.
    if (!(rate > 0.0)) return E_INVALIDARG;
    std::lock_guard<std::mutex> hold(lock_);
    if (!voice_) return VFW_E_NOT_CONNECTED;
    // Keeps the rate as asked, and GetRate returns it even where the frequency is limited: 44100
    // Hz at rate 2 gives 88200, but rate 10 would give 441000 and is held at 200000.
    rate_ = rate;
    const double hz = std::clamp(decoder_->rate() * rate, 100.0, 200000.0);
    voice_->SetFrequency(static_cast<std::uint32_t>(hz));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetRate(double* rate) override {
    if (!rate) return E_POINTER;
    std::lock_guard<std::mutex> hold(lock_);
    *rate = rate_;
    return S_OK;
  }

  // IMediaEventEx
  HRESULT STDMETHODCALLTYPE GetEvent(LONG* code, LONG_PTR* p1, LONG_PTR* p2,
                                     LONG timeout_ms) override {
    // Does not take lock_: the wait may be endless, and holding the lock would block Run, Stop and
    // the rest meanwhile.
    return events_.Get(code, p1, p2, timeout_ms);
  }
  // The events raised here carry plain numbers, so there is nothing to release.
  HRESULT STDMETHODCALLTYPE FreeEventParams(LONG, LONG_PTR, LONG_PTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetNotifyWindow(OAHWND window, LONG message,
                                            LONG_PTR instance) override {
    events_.SetWindow(reinterpret_cast<HWND>(window), static_cast<UINT>(message), instance);
    return S_OK;
  }

  // IBasicAudio
  HRESULT STDMETHODCALLTYPE put_Volume(LONG volume) override {
    if (volume < -10000 || volume > 0) return E_INVALIDARG;
    std::lock_guard<std::mutex> hold(lock_);
    if (!voice_) return VFW_E_NOT_CONNECTED;
    voice_->SetVolume(volume);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Volume(LONG* volume) override {
    if (!volume) return E_POINTER;
    std::lock_guard<std::mutex> hold(lock_);
    if (!voice_) return VFW_E_NOT_CONNECTED;
    *volume = voice_->Volume();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Balance(LONG balance) override {
    if (balance < -10000 || balance > 10000) return E_INVALIDARG;
    std::lock_guard<std::mutex> hold(lock_);
    if (!voice_) return VFW_E_NOT_CONNECTED;
    voice_->SetPan(balance);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Balance(LONG* balance) override {
    if (!balance) return E_POINTER;
    std::lock_guard<std::mutex> hold(lock_);
    if (!voice_) return VFW_E_NOT_CONNECTED;
    *balance = voice_->Pan();
    return S_OK;
  }

  // IVideoWindow: no graph here has a picture.
  HRESULT STDMETHODCALLTYPE put_Owner(OAHWND) override { return E_NOINTERFACE; }
  HRESULT STDMETHODCALLTYPE put_Visible(LONG) override { return E_NOINTERFACE; }

 protected:
  // The voice has to go first, in this body, because Read and OnEnd use decoder_ and events_,
  // which are destroyed right after it.
  ~Graph() override {
    audio::Voice::Destroy(voice_);  // after this the mixer no longer calls Read or OnEnd
  }
  // Each interface is a separate base with its own address, so the casts must name the exact one.
  // IMediaEvent is reached through IMediaEventEx.
  void* FindInterface(REFIID iid) override {
    if (iid == IID_IGraphBuilder) return static_cast<IGraphBuilder*>(this);
    if (iid == IID_IMediaControl) return static_cast<IMediaControl*>(this);
    if (iid == IID_IMediaSeeking) return static_cast<IMediaSeeking*>(this);
    if (iid == IID_IMediaEventEx) return static_cast<IMediaEventEx*>(this);
    if (iid == IID_IMediaEvent) return static_cast<IMediaEvent*>(static_cast<IMediaEventEx*>(this));
    if (iid == IID_IBasicAudio) return static_cast<IBasicAudio*>(this);
    if (iid == IID_IVideoWindow) return static_cast<IVideoWindow*>(this);
    return nullptr;
  }

 private:
  // audio::StreamSource, called by the mixer with its lock held.
  std::size_t Read(float* out, std::size_t frames) override { return decoder_->Read(out, frames); }
  // Leaves state_ alone, so GetState still reports running after the end until Pause or Stop is
  // called.
  void OnEnd() override { events_.Raise(EC_COMPLETE, S_OK, 0); }

  HRESULT Halt(OAFilterState state) {
    std::lock_guard<std::mutex> hold(lock_);
    if (!voice_) return VFW_E_NOT_CONNECTED;
    state_ = state;
    voice_->Stop();
    return S_OK;
  }
  // Works in double because frames times ten million could overflow 64 bits in a long file. 66150
  // frames at 44100 Hz give 15000000. Needs a loaded decoder.
  LONGLONG ToTime(std::uint64_t frames) const {
    return static_cast<LONGLONG>(static_cast<double>(frames) * kUnitsPerSecond / decoder_->rate());
  }
  // Both conversions cut off fractions, so a round trip can lose a frame: frame 1 at 44100 Hz
  // becomes 226 units, which come back as 0.
  std::int64_t FromTime(LONGLONG t) const {
    return static_cast<std::int64_t>(static_cast<double>(t) * decoder_->rate() / kUnitsPerSecond);
  }

  // Taken before the mixer's lock, as in SetPositions. Read and OnEnd run with the mixer's lock
  // already held, so they must not take this one: the two threads could then wait for each other
  // forever.
  std::mutex lock_;
  std::unique_ptr<Decoder> decoder_;
  audio::Voice* voice_ = nullptr;
  OAFilterState state_ = State_Stopped;
  double rate_ = 1.0;
  EventQueue events_;
};

HRESULT CreateGraph(REFIID iid, void** object) {
  return HandOut(static_cast<IGraphBuilder*>(new Graph()), iid, object);
}

// Runs during static initialisation, which makes the class known by its CLSID without a call from
// elsewhere.
const bool registered = (RegisterComClass(CLSID_FilterGraph, CreateGraph), true);

}  // namespace
}  // namespace platform::dshow
