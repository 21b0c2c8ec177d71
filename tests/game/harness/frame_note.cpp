/*
 * Gathers a frame's note from the game's globals and the platform's logs, tracing each played
 * buffer back to an effect id.
 */
#include "game/harness/frame_note.h"

#include "game/core/fade.h"
#include "game/core/music.h"
#include "game/core/run_state.h"
#include "game/core/sound_effects.h"
#include "platform/testing.h"

namespace {

// The effect whose sound slot owns each played buffer (-1 for a buffer of no effect).
std::vector<int> EffectsOf(const std::vector<const void*>& buffers) {
  std::vector<int> ids;
  for (const void* buffer : buffers) {
    int found = -1;
    // The lowest id wins when several effects share a slot.
    for (int id = 0; id < kSoundEffectTableSize && found < 0; ++id) {
      const int32_t slot = SoundEffectHandles[id];
      // Handles outside the slot table would index past SoundSlots.
      if (slot < 0 || slot >= kSoundSlotCount) continue;
      const SoundSlot& s = SoundSlots[slot];
      // A slot can hold several voices, and the play may have used any of them.
      for (int v = 0; v < s.voiceCount && v < kSoundVoiceMax; ++v)
        if (s.voices[v] && static_cast<const void*>(s.voices[v]) == buffer) found = id;
    }
    ids.push_back(found);
  }
  return ids;
}

}  // namespace

ScreenFrameNote NoteFrame(unsigned presentsBefore) {
  ScreenFrameNote note;
  note.screenState = ScreenState;
  note.screenInitPending = ScreenInitPending;
  note.fadeMode = FadeMode;
  note.fadeAlpha = FadeAlpha;
  note.bgmRequested = Bgm.requested;
  // With 41 presents before and 42 now, the frame made 1.
  note.presents = platform::testing::PresentCount() - presentsBefore;
  note.effects = EffectsOf(platform::testing::TakeDirectSoundPlays());
  return note;
}
