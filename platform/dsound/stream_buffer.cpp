/*
 * Presents a pulled audio stream as a DirectSound buffer. CreateStreamBuffer makes the voice over
 * the source and wraps both in a StreamBuffer, which passes playback, volume and pan calls on to
 * the voice and effect calls to an EffectChain on that same voice. Positions cross the interface
 * in bytes and reach the voice in frames. The buffer owns the voice and shares the source, and its
 * teardown order matters because chain, voice and source depend on one another.
 */
#include "platform/dsound/stream_buffer.h"

#include <vector>

#include "platform/dsound/buffer.h"
#include "platform/dsound/effects.h"

namespace platform::dsound {
namespace {

class StreamBuffer final : public ComObject<IDirectSoundBuffer8> {
 public:
  StreamBuffer(std::shared_ptr<audio::StreamSource> source, audio::Voice* voice,
               const WAVEFORMATEX& format)
      : source_(std::move(source)), voice_(voice), format_(format) {}

  HRESULT STDMETHODCALLTYPE GetCurrentPosition(LPDWORD play, LPDWORD write) override {
    // Frames times block size gives bytes: frame 1000 of a stereo float stream, 8 bytes a frame,
    // reads as 8000. Both cursors get the same value, since no caller writes ahead of the play
    // position.
    const DWORD at = static_cast<DWORD>(voice_->Position() * format_.nBlockAlign);
    if (play) *play = at;
    if (write) *write = at;
    return DS_OK;
  }
  HRESULT STDMETHODCALLTYPE GetFormat(LPWAVEFORMATEX format, DWORD size, LPDWORD written) override {
    // Either pointer may be null, but not both. The needed size is stored before the size check,
    // so a caller whose buffer is too small still learns it.
    if (!format && !written) return DSERR_INVALIDPARAM;
    if (written) *written = sizeof(WAVEFORMATEX);
    if (format) {
      if (size < sizeof(WAVEFORMATEX)) return DSERR_INVALIDPARAM;
      *format = format_;
    }
    return DS_OK;
  }
  HRESULT STDMETHODCALLTYPE GetVolume(LPLONG volume) override {
    if (!volume) return DSERR_INVALIDPARAM;
    *volume = voice_->Volume();
    return DS_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPan(LPLONG pan) override {
    if (!pan) return DSERR_INVALIDPARAM;
    *pan = voice_->Pan();
    return DS_OK;
  }
  HRESULT STDMETHODCALLTYPE GetFrequency(LPDWORD) override { return DSERR_CONTROLUNAVAIL; }
  HRESULT STDMETHODCALLTYPE GetStatus(LPDWORD status) override {
    if (!status) return DSERR_INVALIDPARAM;
    SlowDown();
    // The stream is never played looping: the source itself decides when it ends.
    *status = voice_->IsPlaying() ? DSBSTATUS_PLAYING : 0;
    return DS_OK;
  }
  HRESULT STDMETHODCALLTYPE Lock(DWORD, DWORD, LPVOID*, LPDWORD, LPVOID*, LPDWORD, DWORD) override {
    return DSERR_INVALIDCALL;
  }
  HRESULT STDMETHODCALLTYPE Play(DWORD, DWORD, DWORD) override {
    SlowDown();
    voice_->Play(false);
    return DS_OK;
  }
  HRESULT STDMETHODCALLTYPE SetCurrentPosition(DWORD position) override {
    // The division drops a partial frame: with 8-byte frames, byte 8005 becomes frame 1000.
    voice_->SetPosition(position / format_.nBlockAlign);
    return DS_OK;
  }
  HRESULT STDMETHODCALLTYPE SetFormat(LPCWAVEFORMATEX) override { return DSERR_INVALIDCALL; }
  HRESULT STDMETHODCALLTYPE SetVolume(LONG volume) override {
    SlowDown();
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    voice_->SetVolume(volume);
    return DS_OK;
  }
  HRESULT STDMETHODCALLTYPE SetPan(LONG pan) override {
    SlowDown();
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
    voice_->SetPan(pan);
    return DS_OK;
  }
  HRESULT STDMETHODCALLTYPE SetFrequency(DWORD) override { return DSERR_CONTROLUNAVAIL; }
  HRESULT STDMETHODCALLTYPE Stop() override {
    SlowDown();
    voice_->Stop();
    return DS_OK;
  }
  HRESULT STDMETHODCALLTYPE Unlock(LPVOID, DWORD, LPVOID, DWORD) override {
    return DSERR_INVALIDCALL;
  }
  HRESULT STDMETHODCALLTYPE Restore() override { return DS_OK; }

  HRESULT STDMETHODCALLTYPE SetFX(DWORD count, LPCDSEFFECTDESC effects, LPDWORD results) override {
    if (count > 0 && !effects) return DSERR_INVALIDPARAM;
    // Being stopped is the only state to check here, because Lock is refused and the buffer can
    // never be locked.
    if (voice_->IsPlaying()) return DSERR_INVALIDCALL;
    return chain_.Set(count, effects, results);
  }
  HRESULT STDMETHODCALLTYPE GetObjectInPath(REFGUID object, DWORD index, REFGUID iid,
                                            LPVOID* out) override {
    return chain_.Find(object, index, iid, out);
  }

 protected:
  ~StreamBuffer() override {
    // Clear calls into the voice, so it has to precede Destroy; the chain's own destructor then
    // finds an empty list. source_ is released only after this body, so it outlasts the voice that
    // was created on its raw pointer.
    chain_.Clear();
    audio::Voice::Destroy(voice_);
  }
  void* FindInterface(REFIID iid) override {
    if (iid == IID_IDirectSoundBuffer) return static_cast<IDirectSoundBuffer*>(this);
    if (iid == IID_IDirectSoundBuffer8) return static_cast<IDirectSoundBuffer8*>(this);
    return nullptr;
  }

 private:
  std::shared_ptr<audio::StreamSource> source_;
  audio::Voice* voice_;
  WAVEFORMATEX format_;
  // Initialised from voice_, so it must stay declared after it.
  EffectChain chain_{voice_};
};

}  // namespace

HRESULT CreateStreamBuffer(std::shared_ptr<audio::StreamSource> source, std::uint32_t rate,
                           std::uint32_t channels, IDirectSoundBuffer8** buffer,
                           audio::Voice** voice) {
  if (!buffer || !voice || !source) return DSERR_INVALIDPARAM;
  *buffer = nullptr;
  *voice = nullptr;
  // The voice gets only a raw pointer; the shared pointer moved into the buffer below is what
  // keeps the source alive.
  audio::Voice* made = audio::Voice::CreateStream(rate, channels, source.get());
  if (!made) return DSERR_BADFORMAT;
  // Samples are 4-byte floats, so two channels at 48000 Hz give 8 bytes a frame and 384000 bytes a
  // second.
  const WORD align = static_cast<WORD>(channels * sizeof(float));
  const WAVEFORMATEX format{
      WAVE_FORMAT_IEEE_FLOAT, static_cast<WORD>(channels), rate, rate * align, align, 32, 0};
  *buffer = new StreamBuffer(std::move(source), made, format);
  *voice = made;
  return DS_OK;
}

}  // namespace platform::dsound
