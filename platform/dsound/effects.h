// Internal: the standard effect objects and the effect chain of a buffer with effect control.
#pragma once

#include <memory>
#include <vector>

#include "platform/audio/fx/effect.h"
#include "platform/audio/mixer.h"
#include "platform/dsound.h"

namespace platform::dsound {

// A new effect object of a standard class (one reference), with its default parameters, and in
// *processor the signal processing that it drives; null for an unknown class.
IUnknown* CreateEffect(REFGUID effectClass, std::shared_ptr<audio::fx::Effect>* processor);

// The effects of one buffer, running in its voice's effect slot.
class EffectChain {
 public:
  explicit EffectChain(audio::Voice* voice) : voice_(voice) {}
  ~EffectChain() { Release(); }
  EffectChain(const EffectChain&) = delete;
  EffectChain& operator=(const EffectChain&) = delete;

  // SetFX once the buffer has been found stopped and unlocked: new effects with fresh state
  // replace the old ones (count 0 removes them); on failure the old chain stays.
  HRESULT Set(DWORD count, LPCDSEFFECTDESC effects, LPDWORD results);
  // GetObjectInPath.
  HRESULT Find(REFGUID object, DWORD index, REFGUID iid, LPVOID* out) const;
  // Removes every effect from the voice and releases the objects.
  void Clear();

 private:
  struct Member {
    GUID effectClass;
    IUnknown* object;
  };
  void Release();

  audio::Voice* voice_;
  std::vector<Member> members_;
};

}  // namespace platform::dsound
