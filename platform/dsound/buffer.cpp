// Secondary (static) buffers: their bytes live here; each Unlock converts the locked bytes to
// float and hands them to the buffer's voice in the mixer. A buffer with effect control also
// holds its effect chain, which runs in the voice's effect slot.
#include "platform/dsound/buffer.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/dsound/effects.h"

namespace platform::dsound {
namespace {

// Checks caller requests against a buffer's creation flags and ranges, then passes them to a mixer
// voice, which holds the play state. Sound data goes from the pointers Lock returns into bytes_,
// and Unlock sends it on through Commit, so the voice gets new bytes only at Unlock. The creation
// functions check the description first, which is why later code can divide by nBlockAlign. The
// primary buffer has no voice and answers with fixed values and its stored format. Both kinds
// share one set of test switches, read through TakeFailure and SlowDown.
class SecondaryBuffer final : public ComObject<IDirectSoundBuffer8> {
 public:
  SecondaryBuffer(const DSBUFFERDESC& desc, const WAVEFORMATEX& pcm, audio::Voice* voice)
      : flags_(desc.dwFlags),
        format_(pcm),
        bytes_(desc.dwBufferBytes, 0),
        voice_(voice),
        chain_(voice) {
    // Paired with the decrement in the destructor, so the count covers secondary buffers only.
    ++TheControls().live_buffers;
  }

  HRESULT STDMETHODCALLTYPE GetCurrentPosition(LPDWORD play, LPDWORD write) override {
    // The voice counts in frames and the caller in bytes: frame 1000 of 16-bit stereo (4 bytes a
    // frame) is reported as 4000. The play and write cursors are given the same offset.
    const DWORD at = static_cast<DWORD>(voice_->Position() * format_.nBlockAlign);
    if (play) *play = at;
    if (write) *write = at;
    return DS_OK;
  }
  HRESULT STDMETHODCALLTYPE GetFormat(LPWAVEFORMATEX format, DWORD size, LPDWORD written) override {
    return CopyFormat(format_, format, size, written);
  }
  HRESULT STDMETHODCALLTYPE GetVolume(LPLONG volume) override {
    // The flag is tested before the pointer, so a buffer made without volume control reports that
    // even when the pointer is null. Pan and frequency follow the same order.
    if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    if (!volume) return DSERR_INVALIDPARAM;
    *volume = voice_->Volume();
    return DS_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPan(LPLONG pan) override {
    if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
    if (!pan) return DSERR_INVALIDPARAM;
    *pan = voice_->Pan();
    return DS_OK;
  }
  HRESULT STDMETHODCALLTYPE GetFrequency(LPDWORD frequency) override {
    if (!(flags_ & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
    if (!frequency) return DSERR_INVALIDPARAM;
    *frequency = voice_->Frequency();
    return DS_OK;
  }
  HRESULT STDMETHODCALLTYPE GetStatus(LPDWORD status) override {
    if (!status) return DSERR_INVALIDPARAM;
    SlowDown();
    *status = 0;
    // Looping is reported only while the voice plays; a stopped buffer has status 0 whatever its
    // last Play asked for.
    if (voice_->IsPlaying())
      *status = DSBSTATUS_PLAYING | (voice_->IsLooping() ? DSBSTATUS_LOOPING : 0);
    return DS_OK;
  }
  // Hands out pointers straight into bytes_, in two parts when the range runs past the end. With
  // 1000 bytes, offset 900 and 300 bytes asked for, the first part is 100 bytes at 900 and the
  // second 200 bytes at 0.
  HRESULT STDMETHODCALLTYPE Lock(DWORD offset, DWORD bytes, LPVOID* ptr1, LPDWORD bytes1,
                                 LPVOID* ptr2, LPDWORD bytes2, DWORD flags) override {
    const DWORD size = static_cast<DWORD>(bytes_.size());
    if (!ptr1 || !bytes1) return DSERR_INVALIDPARAM;
    // Both flags replace the caller's values before the range check, so an offset or count the
    // flag makes meaningless cannot fail the call. An entire-buffer lock still starts at the
    // offset and may wrap.
    if (flags & DSBLOCK_FROMWRITECURSOR) GetCurrentPosition(nullptr, &offset);
    if (flags & DSBLOCK_ENTIREBUFFER) bytes = size;
    if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
    if (locked_) return DSERR_INVALIDCALL;
    // Tested after the argument checks, so a call that is refused anyway does not use up an armed
    // failure.
    if (TakeFailure(kFailLock)) return DSERR_BUFFERLOST;
    const DWORD first = std::min(bytes, size - offset);
    *ptr1 = bytes_.data() + offset;
    *bytes1 = first;
    // A range that wraps needs somewhere to put its second part. The refusal comes before locked_
    // is set, so no Unlock is owed.
    if (bytes > first && !ptr2) return DSERR_INVALIDPARAM;
    if (ptr2) *ptr2 = bytes > first ? bytes_.data() : nullptr;
    if (bytes2) *bytes2 = bytes - first;
    locked_ = true;
    return DS_OK;
  }
  HRESULT STDMETHODCALLTYPE Play(DWORD, DWORD, DWORD flags) override {
    SlowDown();
    // The log takes every Play call, including one on a buffer that is already playing.
    NotePlay(this);
    voice_->Play((flags & DSBPLAY_LOOPING) != 0);
    return DS_OK;
  }
  HRESULT STDMETHODCALLTYPE SetCurrentPosition(DWORD position) override {
    if (position >= bytes_.size()) return DSERR_INVALIDPARAM;
    // A position inside a frame is rounded down to the frame's start: byte 4003 with 4-byte frames
    // becomes frame 1000.
    voice_->SetPosition(position / format_.nBlockAlign);
    return DS_OK;
  }
  // The format is fixed at creation, since the voice was made for its rate and channels.
  HRESULT STDMETHODCALLTYPE SetFormat(LPCWAVEFORMATEX) override { return DSERR_INVALIDCALL; }
  HRESULT STDMETHODCALLTYPE SetVolume(LONG volume) override {
    SlowDown();
    if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    voice_->SetVolume(volume);
    return DS_OK;
  }
  HRESULT STDMETHODCALLTYPE SetPan(LONG pan) override {
    SlowDown();
    if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
    voice_->SetPan(pan);
    return DS_OK;
  }
  HRESULT STDMETHODCALLTYPE SetFrequency(DWORD frequency) override {
    if (!(flags_ & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
    // The "original" value lies below the allowed range, so it has to become the creation rate
    // before the range check.
    if (frequency == DSBFREQUENCY_ORIGINAL) frequency = format_.nSamplesPerSec;
    if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX) return DSERR_INVALIDPARAM;
    voice_->SetFrequency(frequency);
    return DS_OK;
  }
  HRESULT STDMETHODCALLTYPE Stop() override {
    SlowDown();
    voice_->Stop();
    return DS_OK;
  }
  HRESULT STDMETHODCALLTYPE Unlock(LPVOID ptr1, DWORD bytes1, LPVOID ptr2, DWORD bytes2) override {
    if (!locked_) return DSERR_INVALIDCALL;
    // The lock ends before the pointers are checked: an Unlock with bad pointers fails and commits
    // nothing, but the buffer can be locked again.
    locked_ = false;
    if (!Inside(ptr1, bytes1) || (ptr2 && !Inside(ptr2, bytes2))) return DSERR_INVALIDPARAM;
    // Only the byte counts given here are converted, so a caller that wrote less than it locked
    // can pass the smaller count.
    if (ptr1) Commit(static_cast<unsigned char*>(ptr1) - bytes_.data(), bytes1);
    if (ptr2) Commit(static_cast<unsigned char*>(ptr2) - bytes_.data(), bytes2);
    return DS_OK;
  }
  HRESULT STDMETHODCALLTYPE Restore() override { return DS_OK; }

  HRESULT STDMETHODCALLTYPE SetFX(DWORD count, LPCDSEFFECTDESC effects, LPDWORD results) override {
    if (!(flags_ & DSBCAPS_CTRLFX)) return DSERR_CONTROLUNAVAIL;
    if (count > 0 && !effects) return DSERR_INVALIDPARAM;
    // The chain runs inside the voice, so it is replaced only while the voice is stopped and no
    // lock is held.
    if (locked_ || voice_->IsPlaying()) return DSERR_INVALIDCALL;
    return chain_.Set(count, effects, results);
  }
  HRESULT STDMETHODCALLTYPE GetObjectInPath(REFGUID object, DWORD index, REFGUID iid,
                                            LPVOID* out) override {
    return chain_.Find(object, index, iid, out);
  }

  // Also serves the primary buffer. A null target with a non-null count asks only for the size
  // needed.
  static HRESULT CopyFormat(const WAVEFORMATEX& from, LPWAVEFORMATEX to, DWORD size,
                            LPDWORD written) {
    if (!to && !written) return DSERR_INVALIDPARAM;
    if (!to) {
      *written = sizeof(WAVEFORMATEX);
      return DS_OK;
    }
    // A smaller target gets a truncated record: a size of 16 copies everything but cbSize.
    const DWORD n = std::min<DWORD>(size, sizeof(WAVEFORMATEX));
    std::memcpy(to, &from, n);
    if (written) *written = n;
    return DS_OK;
  }

 protected:
  ~SecondaryBuffer() override {
    // The chain works on the voice, and its own destructor runs only after this body, when the
    // voice is gone. It must therefore be emptied first.
    chain_.Clear();
    audio::Voice::Destroy(voice_);
    --TheControls().live_buffers;
  }
  void* FindInterface(REFIID iid) override {
    if (iid == IID_IDirectSoundBuffer) return static_cast<IDirectSoundBuffer*>(this);
    // The interface is compared first, so queries for other interfaces leave an armed failure in
    // place.
    if (iid == IID_IDirectSoundBuffer8 && !TakeFailure(kFailQuery8))
      return static_cast<IDirectSoundBuffer8*>(this);
    return nullptr;
  }

 private:
  bool Inside(LPVOID p, DWORD n) const {
    // A null part is accepted only with a count of zero, which is how an unused part is passed
    // back.
    if (!p) return n == 0;
    const auto* b = static_cast<const unsigned char*>(p);
    // The count is compared with the room left instead of being added to the pointer: at byte 900
    // of 1000, up to 100 bytes pass.
    return b >= bytes_.data() && n <= static_cast<std::size_t>(bytes_.data() + bytes_.size() - b);
  }

  // Converts whole frames touched by [offset, offset + n) and writes them to the voice.
  void Commit(std::size_t offset, std::size_t n) {
    if (n == 0) return;
    const std::size_t align = format_.nBlockAlign;
    const std::size_t first = offset / align;
    // The start rounds down and the end rounds up, so partly written frames are converted again in
    // full. With 4-byte frames, 3 bytes at offset 6 touch frames 1 and 2: first is 1 and end is (6
    // + 3 + 3) / 4 = 3. The cap leaves out an incomplete frame at the buffer's end.
    const std::size_t end = std::min((offset + n + align - 1) / align, bytes_.size() / align);
    // Reached when the bytes lie only in that incomplete frame: in a 1002-byte buffer, 2 bytes at
    // 1000 give 250 for both.
    if (end <= first) return;
    // Converted straight into the voice's own samples.
    voice_->WritePcm(first, bytes_.data() + first * align, end - first, format_.wBitsPerSample);
  }

  DWORD flags_;
  WAVEFORMATEX format_;
  std::vector<unsigned char> bytes_;
  // Owned: taken over in the constructor and destroyed with the buffer.
  audio::Voice* voice_;
  // True from a successful Lock to the next Unlock; only one lock can be held at a time.
  bool locked_ = false;
  EffectChain chain_;
};

// The primary buffer only records its format: the mixer's output format does not change.
class PrimaryBuffer final : public ComObject<IDirectSoundBuffer> {
 public:
  // The level is copied here, so SetFormat goes by the level the device had when this buffer was
  // made.
  explicit PrimaryBuffer(DWORD level) : level_(level) {}

  HRESULT STDMETHODCALLTYPE GetCurrentPosition(LPDWORD play, LPDWORD write) override {
    if (play) *play = 0;
    if (write) *write = 0;
    return DS_OK;
  }
  HRESULT STDMETHODCALLTYPE GetFormat(LPWAVEFORMATEX format, DWORD size, LPDWORD written) override {
    return SecondaryBuffer::CopyFormat(format_, format, size, written);
  }
  HRESULT STDMETHODCALLTYPE GetVolume(LPLONG volume) override {
    if (!volume) return DSERR_INVALIDPARAM;
    *volume = 0;
    return DS_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPan(LPLONG pan) override {
    if (!pan) return DSERR_INVALIDPARAM;
    *pan = 0;
    return DS_OK;
  }
  HRESULT STDMETHODCALLTYPE GetFrequency(LPDWORD) override { return DSERR_CONTROLUNAVAIL; }
  HRESULT STDMETHODCALLTYPE GetStatus(LPDWORD status) override {
    // Reported as playing from the start, whether or not Play or Stop was called.
    if (!status) return DSERR_INVALIDPARAM;
    *status = DSBSTATUS_PLAYING | DSBSTATUS_LOOPING;
    return DS_OK;
  }
  HRESULT STDMETHODCALLTYPE Lock(DWORD, DWORD, LPVOID*, LPDWORD, LPVOID*, LPDWORD, DWORD) override {
    return DSERR_PRIOLEVELNEEDED;
  }
  HRESULT STDMETHODCALLTYPE Play(DWORD, DWORD, DWORD flags) override {
    // The primary buffer can only be played looping.
    return (flags & DSBPLAY_LOOPING) ? DS_OK : DSERR_INVALIDPARAM;
  }
  HRESULT STDMETHODCALLTYPE SetCurrentPosition(DWORD) override { return DSERR_INVALIDCALL; }
  HRESULT STDMETHODCALLTYPE SetFormat(LPCWAVEFORMATEX format) override {
    if (level_ <= DSSCL_NORMAL) return DSERR_PRIOLEVELNEEDED;
    WAVEFORMATEX pcm;
    if (!format || !IsPlayableFormat(*format, &pcm)) return DSERR_BADFORMAT;
    if (TakeFailure(kFailPrimaryFormat)) return DSERR_BADFORMAT;
    // Stored only once every check has passed, so a refused format leaves the earlier one for
    // GetFormat.
    format_ = pcm;
    return DS_OK;
  }
  HRESULT STDMETHODCALLTYPE SetVolume(LONG) override { return DSERR_CONTROLUNAVAIL; }
  HRESULT STDMETHODCALLTYPE SetPan(LONG) override { return DSERR_CONTROLUNAVAIL; }
  HRESULT STDMETHODCALLTYPE SetFrequency(DWORD) override { return DSERR_CONTROLUNAVAIL; }
  HRESULT STDMETHODCALLTYPE Stop() override { return DS_OK; }
  HRESULT STDMETHODCALLTYPE Unlock(LPVOID, DWORD, LPVOID, DWORD) override {
    return DSERR_INVALIDCALL;
  }
  HRESULT STDMETHODCALLTYPE Restore() override { return DS_OK; }

 protected:
  void* FindInterface(REFIID iid) override {
    return iid == IID_IDirectSoundBuffer ? static_cast<IDirectSoundBuffer*>(this) : nullptr;
  }

 private:
  DWORD level_;
  // The device's default primary format: 22,050 Hz, 8-bit, stereo.
  WAVEFORMATEX format_{WAVE_FORMAT_PCM, 2, 22050, 44100, 2, 8, 0};
};

}  // namespace

Controls& TheControls() {
  // Built on first use, so it is ready even for code that runs during static initialization.
  static Controls controls;
  return controls;
}

bool TakeFailure(Failable call) {
  std::atomic<int>& armed = TheControls().fail_next[call];
  int left = armed.load();
  // A failed exchange reloads left, so the loop retries with the current count and never takes it
  // below zero. With one failure armed and two threads calling, exactly one gets true.
  while (left > 0)
    if (armed.compare_exchange_weak(left, left - 1)) return true;
  return false;
}

void SlowDown() {
  if (const unsigned ms = TheControls().slow_ms.load())
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool IsPlayableFormat(const WAVEFORMATEX& f, WAVEFORMATEX* pcm) {
  if (f.wFormatTag == WAVE_FORMAT_EXTENSIBLE) {
    // The extension follows the record (cbSize says so); integer PCM only.
    if (f.cbSize < sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX)) return false;
    WAVEFORMATEXTENSIBLE x;
    // The cbSize check above means the caller's record extends to the full size. It is copied
    // because f is typed as the shorter record.
    std::memcpy(&x, &f, sizeof(x));
    // Padded samples are refused, such as 12 valid bits in a 16-bit container.
    if (x.SubFormat != KSDATAFORMAT_SUBTYPE_PCM || x.wValidBitsPerSample != f.wBitsPerSample)
      return false;
  } else if (f.wFormatTag != WAVE_FORMAT_PCM) {
    return false;
  }
  const bool ok = (f.nChannels == 1 || f.nChannels == 2) &&
                  (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) &&
                  f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8 &&
                  f.nSamplesPerSec >= DSBFREQUENCY_MIN && f.nSamplesPerSec <= DSBFREQUENCY_MAX;
  // On refusal *pcm is left untouched. On success an extensible record is reduced to the plain tag
  // with no extension, the form the buffers store.
  if (ok && pcm) {
    *pcm = f;
    pcm->wFormatTag = WAVE_FORMAT_PCM;
    pcm->cbSize = 0;
  }
  return ok;
}

HRESULT CreateSecondaryBuffer(const DSBUFFERDESC& desc, LPDIRECTSOUNDBUFFER* out) {
  if (!desc.lpwfxFormat) return DSERR_INVALIDPARAM;
  WAVEFORMATEX pcm;
  if (!IsPlayableFormat(*desc.lpwfxFormat, &pcm)) return DSERR_BADFORMAT;
  if (desc.dwBufferBytes < DSBSIZE_MIN || desc.dwBufferBytes > DSBSIZE_MAX)
    return DSERR_INVALIDPARAM;
  // Compares the buffer's length in milliseconds with the minimum by cross-multiplying, which
  // avoids rounding. The products need 64 bits: 5,000,000 bytes times 1000 already overflows a
  // DWORD.
  if ((desc.dwFlags & DSBCAPS_CTRLFX) && std::uint64_t{desc.dwBufferBytes} * 1000 <
                                             std::uint64_t{pcm.nAvgBytesPerSec} * DSBSIZE_FX_MIN)
    return DSERR_BUFFERTOOSMALL;
  if (TakeFailure(kFailSecondary)) return DSERR_OUTOFMEMORY;
  Controls& c = TheControls();
  int left = c.buffers_left.load();
  // A negative count means no limit and skips the loop. Otherwise each creation takes one: from 2,
  // two buffers get through and the third fails, with the count staying at 0.
  while (left >= 0) {
    if (left == 0) return DSERR_OUTOFMEMORY;
    if (c.buffers_left.compare_exchange_weak(left, left - 1)) break;
  }
  // The voice holds whole frames only: 1002 bytes of 4-byte frames make 250, the same cap Commit
  // applies.
  audio::Voice* voice = audio::Voice::CreateStatic(pcm.nSamplesPerSec, pcm.nChannels,
                                                   desc.dwBufferBytes / pcm.nBlockAlign);
  if (!voice) return DSERR_OUTOFMEMORY;
  *out = static_cast<IDirectSoundBuffer*>(new SecondaryBuffer(desc, pcm, voice));
  return DS_OK;
}

HRESULT CreatePrimaryBuffer(const DSBUFFERDESC& desc, DWORD level, LPDIRECTSOUNDBUFFER* out) {
  // A primary buffer is described without size or format; its format is changed later through
  // SetFormat.
  if (desc.dwBufferBytes != 0 || desc.lpwfxFormat) return DSERR_INVALIDPARAM;
  if (TakeFailure(kFailPrimary)) return DSERR_OUTOFMEMORY;
  *out = new PrimaryBuffer(level);
  return DS_OK;
}

}  // namespace platform::dsound
