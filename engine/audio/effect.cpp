/*
 * Puts a single effect on a DirectSound buffer and, when a preset is passed, applies it to the
 * reverb.
 */
#include "engine/audio/effect.h"

void VornSetOneEffect(IDirectSoundBuffer8* buffer, const GUID& effectClass,
                      const std::uint32_t* reverbPreset) {
  DSEFFECTDESC effect{};
  effect.dwSize = 32;
  effect.guidDSFXClass = effectClass;
  buffer->SetFX(1, &effect, nullptr);
  if (!reverbPreset) return;
  void* reverb = nullptr;
  // The lookup adds a reference to the reverb, which is released after the preset is set.
  if (SUCCEEDED(
          buffer->GetObjectInPath(GUID_All_Objects, 0, IID_IDirectSoundFXI3DL2Reverb8, &reverb))) {
    static_cast<IDirectSoundFXI3DL2Reverb8*>(reverb)->SetPreset(*reverbPreset);
    static_cast<IDirectSoundFXI3DL2Reverb8*>(reverb)->Release();
  }
}
