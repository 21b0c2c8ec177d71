// The DirectSound device object. There is one output, the platform mixer; the cooperative
// level is recorded and only checked for its range.
#include "platform/dsound/buffer.h"
#include "platform/testing/audio.h"

namespace platform::dsound {
namespace {

class Device final : public ComObject<IDirectSound> {
 public:
  HRESULT STDMETHODCALLTYPE CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer,
                                             LPUNKNOWN outer) override {
    if (!buffer) return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    if (outer) return DSERR_NOAGGREGATION;
    // The sizes of the original record (20 bytes without the 3D algorithm, 36 with it) and ours.
    if (!desc || (desc->dwSize != 20 && desc->dwSize != 36 && desc->dwSize != sizeof(DSBUFFERDESC)))
      return DSERR_INVALIDPARAM;
    if (level_ == 0) return DSERR_UNINITIALIZED;
    if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) return CreatePrimaryBuffer(*desc, buffer);
    return CreateSecondaryBuffer(*desc, buffer);
  }
  HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND window, DWORD level) override {
    if (!window || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
    if (level != DSSCL_NORMAL && TheControls().refuse_priority) return DSERR_ALLOCATED;
    level_ = level;
    return DS_OK;
  }

 protected:
  void* FindInterface(REFIID iid) override {
    if (iid == IID_IDirectSound || iid == IID_IDirectSound8) return static_cast<IDirectSound*>(this);
    return nullptr;
  }

 private:
  DWORD level_ = 0;
};

}  // namespace
}  // namespace platform::dsound

HRESULT WINAPI DirectSoundCreate(LPCGUID device, LPDIRECTSOUND* ds, LPUNKNOWN outer) {
  if (!ds) return DSERR_INVALIDPARAM;
  *ds = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  if (device && *device != GUID_NULL) return DSERR_NODRIVER;
  if (platform::dsound::TheControls().fail_create) return DSERR_NODRIVER;
  *ds = new platform::dsound::Device();
  return DS_OK;
}

HRESULT WINAPI DirectSoundCreate8(LPCGUID device, LPDIRECTSOUND8* ds, LPUNKNOWN outer) {
  return DirectSoundCreate(device, ds, outer);
}

namespace platform::testing {

void FailDirectSoundCreate(bool fail) { dsound::TheControls().fail_create = fail; }
void RefuseDirectSoundPriority(bool refuse) { dsound::TheControls().refuse_priority = refuse; }
void FailSoundBuffersAfter(int count) { dsound::TheControls().buffers_left = count < 0 ? -1 : count; }
int LiveSoundBufferCount() { return dsound::TheControls().live_buffers; }

}  // namespace platform::testing
