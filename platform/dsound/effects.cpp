// The standard effect objects. Each answers only its own interface and drives its signal
// processing in the buffer's voice; the reverb's preset changes the processing it drives.
#include "platform/dsound/effects.h"

namespace platform::dsound {
namespace {

namespace fx = audio::fx;

// The template argument and iid must name the same interface: FindInterface compares against iid_
// but casts to Interface. The object keeps no link to its signal processing, so the two live and
// die separately.
template <class Interface>
class PlainEffect final : public ComObject<Interface> {
 public:
  explicit PlainEffect(REFIID iid) : iid_(iid) {}

 protected:
  void* FindInterface(REFIID iid) override {
    return iid == iid_ ? static_cast<Interface*>(this) : nullptr;
  }

 private:
  GUID iid_;
};

// Shares its processor with the chain built for the voice, so a preset set after the effect was
// installed acts on the processing already in place.
class Reverb final : public ComObject<IDirectSoundFXI3DL2Reverb8> {
 public:
  explicit Reverb(std::shared_ptr<fx::Reverb> processor) : processor_(std::move(processor)) {}

  HRESULT STDMETHODCALLTYPE SetPreset(DWORD preset) override {
    // The parameters go into a local first, so an unknown preset leaves both the processor and the
    // value GetPreset reports as they were.
    fx::I3DL2Parameters parameters;
    if (!fx::I3DL2Preset(preset, &parameters)) return E_INVALIDARG;
    processor_->SetParameters(parameters);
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
    return iid == IID_IDirectSoundFXI3DL2Reverb8 ? static_cast<IDirectSoundFXI3DL2Reverb8*>(this)
                                                 : nullptr;
  }

 private:
  std::shared_ptr<fx::Reverb> processor_;
  DWORD preset_ = DSFX_I3DL2_ENVIRONMENT_PRESET_DEFAULT;
};

// The processor goes only to the caller; the returned object carries the single reference that the
// caller must release.
template <class Interface>
IUnknown* Plain(REFIID iid, std::shared_ptr<fx::Effect> made,
                std::shared_ptr<fx::Effect>* processor) {
  *processor = std::move(made);
  return static_cast<Interface*>(new PlainEffect<Interface>(iid));
}

}  // namespace

IUnknown* CreateEffect(REFGUID effectClass, std::shared_ptr<fx::Effect>* processor) {
  if (effectClass == GUID_DSFX_STANDARD_I3DL2REVERB) {
    // Two owners need this one processor, so it is copied to the caller before the move empties
    // the local pointer.
    std::shared_ptr<fx::Reverb> reverb = fx::MakeReverb();
    *processor = reverb;
    return new Reverb(std::move(reverb));
  }
  if (effectClass == GUID_DSFX_STANDARD_ECHO)
    return Plain<IDirectSoundFXEcho8>(IID_IDirectSoundFXEcho8, fx::MakeEcho(), processor);
  if (effectClass == GUID_DSFX_STANDARD_CHORUS)
    return Plain<IDirectSoundFXChorus8>(IID_IDirectSoundFXChorus8, fx::MakeChorus(), processor);
  if (effectClass == GUID_DSFX_STANDARD_COMPRESSOR)
    return Plain<IDirectSoundFXCompressor8>(IID_IDirectSoundFXCompressor8, fx::MakeCompressor(),
                                            processor);
  if (effectClass == GUID_DSFX_STANDARD_DISTORTION)
    return Plain<IDirectSoundFXDistortion8>(IID_IDirectSoundFXDistortion8, fx::MakeDistortion(),
                                            processor);
  if (effectClass == GUID_DSFX_STANDARD_FLANGER)
    return Plain<IDirectSoundFXFlanger8>(IID_IDirectSoundFXFlanger8, fx::MakeFlanger(), processor);
  if (effectClass == GUID_DSFX_STANDARD_GARGLE)
    return Plain<IDirectSoundFXGargle8>(IID_IDirectSoundFXGargle8, fx::MakeGargle(), processor);
  if (effectClass == GUID_DSFX_STANDARD_PARAMEQ)
    return Plain<IDirectSoundFXParamEq8>(IID_IDirectSoundFXParamEq8, fx::MakeParamEq(), processor);
  return nullptr;
}

HRESULT EffectChain::Set(DWORD count, LPCDSEFFECTDESC effects, LPDWORD results) {
  if (count > 0 && !effects) return DSERR_INVALIDPARAM;
  std::vector<Member> made;
  std::vector<std::shared_ptr<fx::Effect>> processors;
  for (DWORD i = 0; i < count; ++i) {
    std::shared_ptr<fx::Effect> processor;
    // A descriptor with dwSize below 32 is not looked up at all. Its result entry reads
    // DSFXR_UNKNOWN like that of an unknown class, and only the return code tells the two apart.
    IUnknown* object =
        effects[i].dwSize >= 32 ? CreateEffect(effects[i].guidDSFXClass, &processor) : nullptr;
    if (results) results[i] = object ? DSFXR_LOCSOFTWARE : DSFXR_UNKNOWN;
    // Members hold raw references, so those made so far are released by hand. If the second of
    // three classes is unknown, results[0] is DSFXR_LOCSOFTWARE, results[1] is DSFXR_UNKNOWN and
    // results[2] is not written.
    if (!object) {
      for (Member& m : made) m.object->Release();
      return effects[i].dwSize >= 32 ? DSERR_FXUNAVAILABLE : DSERR_INVALIDPARAM;
    }
    made.push_back(Member{effects[i].guidDSFXClass, object});
    processors.push_back(std::move(processor));
  }
  // Nothing of the old chain is touched before this point, which is what lets every failure above
  // leave it in place.
  Release();
  members_ = std::move(made);
  voice_->SetEffect(processors.empty() ? nullptr : fx::MakeChain(std::move(processors)));
  return DS_OK;
}

HRESULT EffectChain::Find(REFGUID object, DWORD index, REFGUID iid, LPVOID* out) const {
  if (!out) return E_POINTER;
  *out = nullptr;
  DWORD seen = 0;
  for (const Member& m : members_) {
    // index counts matching members, not positions. In a chain of echo, chorus, echo, asking for
    // echo with index 1 gives the third member, while GUID_All_Objects with index 1 gives the
    // chorus.
    if (object != GUID_All_Objects && object != m.effectClass) continue;
    if (seen++ == index) return m.object->QueryInterface(iid, out);
  }
  return DSERR_OBJECTNOTFOUND;
}

void EffectChain::Clear() {
  // Unlike the destructor, this uses the voice, so it must run while the voice still exists.
  voice_->SetEffect(nullptr);
  Release();
}

void EffectChain::Release() {
  for (Member& m : members_) m.object->Release();
  // Emptying the list makes a second call harmless, as when the destructor runs after Clear.
  members_.clear();
}

}  // namespace platform::dsound
