// The DirectSound device object. There is one output, the platform mixer; the cooperative
// level is recorded and decides whether the primary format may be set.
#include "platform/dsound/buffer.h"

#include <mutex>
#include <vector>

#include "platform/testing/audio.h"

namespace platform::dsound {
namespace {

// Makes DirectSound devices and routes their buffer requests to the primary or secondary creation
// function. DirectSoundCreate gives a device that is ready, while the registered COM class gives
// one that needs Initialize first. A cooperative level must then be set before any buffer can be
// created. The rest is for tests: a log of Play calls, and functions that set the shared switches
// which device and buffer calls consult.
class Device final : public ComObject<IDirectSound> {
 public:
  explicit Device(bool initialized) : initialized_(initialized) {}

  HRESULT STDMETHODCALLTYPE CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer,
                                              LPUNKNOWN outer) override {
    if (!buffer) return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    if (outer) return DSERR_NOAGGREGATION;
    // The sizes of the original record (20 bytes without the 3D algorithm, 36 with it) and ours.
    if (!desc || (desc->dwSize != 20 && desc->dwSize != 36 && desc->dwSize != sizeof(DSBUFFERDESC)))
      return DSERR_INVALIDPARAM;
    // Level 0 means SetCooperativeLevel has not succeeded yet.
    if (!initialized_ || level_ == 0) return DSERR_UNINITIALIZED;
    if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) return CreatePrimaryBuffer(*desc, level_, buffer);
    return CreateSecondaryBuffer(*desc, buffer);
  }
  HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND window, DWORD level) override {
    if (!initialized_) return DSERR_UNINITIALIZED;
    if (!window || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
    // Only levels above normal are refused. The level set earlier stays in force.
    if (level != DSSCL_NORMAL && TheControls().refuse_priority) return DSERR_ALLOCATED;
    if (TakeFailure(kFailCooperativeLevel)) return DSERR_ALLOCATED;
    level_ = level;
    return DS_OK;
  }
  HRESULT STDMETHODCALLTYPE Compact() override {
    if (!initialized_) return DSERR_UNINITIALIZED;
    if (level_ == 0) return DSERR_PRIOLEVELNEEDED;
    return TakeFailure(kFailCompact) ? DSERR_GENERIC : DS_OK;
  }
  HRESULT STDMETHODCALLTYPE Initialize(LPCGUID device) override {
    if (initialized_) return DSERR_ALREADYINITIALIZED;
    // There is one output, so only null or the null GUID can name it.
    if (device && *device != GUID_NULL) return DSERR_NODRIVER;
    if (TakeFailure(kFailInitialize)) return DSERR_NODRIVER;
    // Set last, so a failed Initialize can be tried again.
    initialized_ = true;
    return DS_OK;
  }

 protected:
  void* FindInterface(REFIID iid) override {
    if (iid == IID_IDirectSound || iid == IID_IDirectSound8)
      return static_cast<IDirectSound*>(this);
    return nullptr;
  }

 private:
  bool initialized_;
  DWORD level_ = 0;
};

HRESULT CreateDeviceObject(REFIID iid, void** object) {
  // Reading the failure also disarms it, so it hits one creation and the next succeeds.
  const HRESULT failure = TheControls().class_failure.exchange(S_OK);
  if (FAILED(failure)) {
    if (object) *object = nullptr;
    return failure;
  }
  return platform::HandOut(new Device(false), iid, object);
}

// The variable exists so that its initializer registers the class during static initialization.
const bool g_registered = [] {
  platform::RegisterComClass(CLSID_DirectSound8, CreateDeviceObject);
  return true;
}();

}  // namespace
}  // namespace platform::dsound

HRESULT WINAPI DirectSoundCreate(LPCGUID device, LPDIRECTSOUND* ds, LPUNKNOWN outer) {
  if (!ds) return DSERR_INVALIDPARAM;
  *ds = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  if (device && *device != GUID_NULL) return DSERR_NODRIVER;
  // Unlike the class failure, this switch stays on until a test clears it.
  if (platform::dsound::TheControls().fail_create) return DSERR_NODRIVER;
  *ds = new platform::dsound::Device(true);
  return DS_OK;
}

HRESULT WINAPI DirectSoundCreate8(LPCGUID device, LPDIRECTSOUND8* ds, LPUNKNOWN outer) {
  return DirectSoundCreate(device, ds, outer);
}

namespace platform::dsound {
namespace {
// Must be held for every use of PlayLog, since buffers may be played from several threads.
std::mutex& PlayLogMutex() {
  static std::mutex m;
  return m;
}
// Holds addresses without references: a logged buffer may be gone by now, so entries are for
// comparing and not for calling.
std::vector<const IDirectSoundBuffer*>& PlayLog() {
  static std::vector<const IDirectSoundBuffer*> log;
  return log;
}
}  // namespace

void NotePlay(const IDirectSoundBuffer* buffer) {
  std::lock_guard<std::mutex> lock(PlayLogMutex());
  PlayLog().push_back(buffer);
}
}  // namespace platform::dsound

namespace platform::testing {

std::vector<const void*> TakeDirectSoundPlays() {
  std::lock_guard<std::mutex> lock(dsound::PlayLogMutex());
  // Copied and cleared under one lock, so each Play appears in exactly one taken list.
  std::vector<const void*> taken(dsound::PlayLog().begin(), dsound::PlayLog().end());
  dsound::PlayLog().clear();
  return taken;
}

void FailDirectSoundCreate(bool fail) { dsound::TheControls().fail_create = fail; }
void RefuseDirectSoundPriority(bool refuse) { dsound::TheControls().refuse_priority = refuse; }
void FailSoundBuffersAfter(int count) {
  // Any negative count becomes -1, which lifts the limit; 0 makes the next secondary buffer fail.
  dsound::TheControls().buffers_left = count < 0 ? -1 : count;
}
int LiveSoundBufferCount() { return dsound::TheControls().live_buffers; }

void FailDirectSoundClass(HRESULT result) { dsound::TheControls().class_failure = result; }

void FailDirectSoundCall(DirectSoundCall call, int times) {
  // Indexed by the numeric value of the call, so the entries must keep the order of
  // DirectSoundCall.
  static constexpr dsound::Failable kMap[] = {
      dsound::kFailInitialize, dsound::kFailCooperativeLevel, dsound::kFailCompact,
      dsound::kFailPrimary,    dsound::kFailSecondary,        dsound::kFailQuery8,
      dsound::kFailLock,       dsound::kFailPrimaryFormat};
  // Replaces the armed count instead of adding to it; a negative number disarms the call.
  dsound::TheControls().fail_next[kMap[static_cast<int>(call)]] = times < 0 ? 0 : times;
}

void SlowDirectSoundBuffers(unsigned milliseconds) { dsound::TheControls().slow_ms = milliseconds; }

// Leaves live_buffers alone, because buffers still alive will each subtract themselves later. The
// play log is kept too, until TakeDirectSoundPlays empties it.
void ResetDirectSound() {
  dsound::Controls& c = dsound::TheControls();
  c.fail_create = false;
  c.refuse_priority = false;
  c.buffers_left = -1;
  c.class_failure = S_OK;
  for (auto& armed : c.fail_next) armed = 0;
  c.slow_ms = 0;
}

}  // namespace platform::testing
