// The standard effects. Each object answers only its own interface and keeps its parameters;
// none changes the samples yet, so a buffer with an effect plays exactly as one without.
#include "platform/dsound/effects.h"

namespace platform::dsound {
namespace {

template <class Interface>
class PlainEffect final : public ComObject<Interface> {
 public:
  explicit PlainEffect(REFIID iid) : iid_(iid) {}

 protected:
  void* FindInterface(REFIID iid) override { return iid == iid_ ? static_cast<Interface*>(this) : nullptr; }

 private:
  GUID iid_;
};

class Reverb final : public ComObject<IDirectSoundFXI3DL2Reverb8> {
 public:
  HRESULT STDMETHODCALLTYPE SetPreset(DWORD preset) override {
    if (preset > DSFX_I3DL2_ENVIRONMENT_PRESET_PLATE) return E_INVALIDARG;
    preset_ = preset;
    return DS_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPreset(LPDWORD preset) override {
    if (!preset) return E_POINTER;
    *preset = preset_;
    return DS_OK;
  }

 protected:
  void* FindInterface(REFIID iid) override {
    return iid == IID_IDirectSoundFXI3DL2Reverb8 ? static_cast<IDirectSoundFXI3DL2Reverb8*>(this) : nullptr;
  }

 private:
  DWORD preset_ = DSFX_I3DL2_ENVIRONMENT_PRESET_DEFAULT;
};

template <class Interface>
IUnknown* Plain(REFIID iid) {
  return static_cast<Interface*>(new PlainEffect<Interface>(iid));
}

}  // namespace

IUnknown* CreateEffect(REFGUID effectClass) {
  if (effectClass == GUID_DSFX_STANDARD_I3DL2REVERB) return new Reverb();
  if (effectClass == GUID_DSFX_STANDARD_ECHO) return Plain<IDirectSoundFXEcho8>(IID_IDirectSoundFXEcho8);
  if (effectClass == GUID_DSFX_STANDARD_CHORUS) return Plain<IDirectSoundFXChorus8>(IID_IDirectSoundFXChorus8);
  if (effectClass == GUID_DSFX_STANDARD_COMPRESSOR)
    return Plain<IDirectSoundFXCompressor8>(IID_IDirectSoundFXCompressor8);
  if (effectClass == GUID_DSFX_STANDARD_DISTORTION)
    return Plain<IDirectSoundFXDistortion8>(IID_IDirectSoundFXDistortion8);
  if (effectClass == GUID_DSFX_STANDARD_FLANGER) return Plain<IDirectSoundFXFlanger8>(IID_IDirectSoundFXFlanger8);
  if (effectClass == GUID_DSFX_STANDARD_GARGLE) return Plain<IDirectSoundFXGargle8>(IID_IDirectSoundFXGargle8);
  if (effectClass == GUID_DSFX_STANDARD_PARAMEQ) return Plain<IDirectSoundFXParamEq8>(IID_IDirectSoundFXParamEq8);
  return nullptr;
}

}  // namespace platform::dsound
