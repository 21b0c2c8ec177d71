// Display keys to virtual keys (internal).
#pragma once

#include <SDL.h>

namespace platform::win {

struct SdlKey {
  int vk;         // 0: no virtual key
  bool extended;  // the key message's extended-key bit
};

SdlKey VirtualKeyOf(const SDL_Keysym& key);
int ScanCodeForKey(const SDL_Keysym& key, int vk);

}  // namespace platform::win
