// Display keys to virtual keys.
#include <SDL.h>

#include "platform/win32/keys_sdl_to_virtual.h"
#include "platform/win32/window_system.h"

namespace platform::win {

// Goes by the key's position, not by the character the user's layout gives it: the key right of
// Tab is 'Q' on a French keyboard too. The range tests rely on SDL numbering these keys
// consecutively and on letter and digit virtual keys being their ASCII codes.
SdlKey VirtualKeyOf(const SDL_Keysym& key) {
  const SDL_Scancode sc = key.scancode;
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return {'A' + (sc - SDL_SCANCODE_A), false};
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return {'1' + (sc - SDL_SCANCODE_1), false};
  // SDL places 0 after 9 while ASCII has it before 1, so it cannot join the range above.
  if (sc == SDL_SCANCODE_0) return {'0', false};
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
    return {VK_F1 + (sc - SDL_SCANCODE_F1), false};
  // Keypad digits map to the numpad keys whatever the state of Num Lock. As in the top row, SDL
  // numbers 0 after 9, so the switch handles it.
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9)
    return {VK_NUMPAD1 + (sc - SDL_SCANCODE_KP_1), false};
  switch (sc) {
    case SDL_SCANCODE_ESCAPE: return {VK_ESCAPE, false};
    case SDL_SCANCODE_SPACE: return {VK_SPACE, false};
    case SDL_SCANCODE_RETURN: return {VK_RETURN, false};
    // Shares VK_RETURN with the main key; the extended flag alone tells them apart.
    case SDL_SCANCODE_KP_ENTER: return {VK_RETURN, true};
    case SDL_SCANCODE_BACKSPACE: return {VK_BACK, false};
    case SDL_SCANCODE_TAB: return {VK_TAB, false};
    case SDL_SCANCODE_LSHIFT: return {VK_SHIFT, false};
    // Not extended, unlike the right Control and Alt keys. The side shows only in the scan code,
    // which ScanCodeForKey supplies.
    case SDL_SCANCODE_RSHIFT: return {VK_SHIFT, false};
    case SDL_SCANCODE_LCTRL: return {VK_CONTROL, false};
    // UpdateKeyStateFromMessage reads this flag, as bit 24 of lParam, to pick VK_RCONTROL over
    // VK_LCONTROL.
    case SDL_SCANCODE_RCTRL: return {VK_CONTROL, true};
    case SDL_SCANCODE_LALT: return {VK_MENU, false};
    case SDL_SCANCODE_RALT: return {VK_MENU, true};
    // The arrows and the block above them are extended keys, which sets them apart from the keypad
    // keys that share their scan codes.
    case SDL_SCANCODE_LEFT: return {VK_LEFT, true};
    case SDL_SCANCODE_UP: return {VK_UP, true};
    case SDL_SCANCODE_RIGHT: return {VK_RIGHT, true};
    case SDL_SCANCODE_DOWN: return {VK_DOWN, true};
    case SDL_SCANCODE_INSERT: return {VK_INSERT, true};
    case SDL_SCANCODE_DELETE: return {VK_DELETE, true};
    case SDL_SCANCODE_HOME: return {VK_HOME, true};
    case SDL_SCANCODE_END: return {VK_END, true};
    case SDL_SCANCODE_PAGEUP: return {VK_PRIOR, true};
    case SDL_SCANCODE_PAGEDOWN: return {VK_NEXT, true};
    case SDL_SCANCODE_PAUSE: return {VK_PAUSE, false};
    case SDL_SCANCODE_CAPSLOCK: return {VK_CAPITAL, false};
    case SDL_SCANCODE_NUMLOCKCLEAR: return {VK_NUMLOCK, false};
    case SDL_SCANCODE_SCROLLLOCK: return {VK_SCROLL, false};
    case SDL_SCANCODE_PRINTSCREEN: return {VK_SNAPSHOT, true};
    case SDL_SCANCODE_KP_0: return {VK_NUMPAD0, false};
    case SDL_SCANCODE_KP_MULTIPLY: return {VK_MULTIPLY, false};
    case SDL_SCANCODE_KP_PLUS: return {VK_ADD, false};
    case SDL_SCANCODE_KP_MINUS: return {VK_SUBTRACT, false};
    case SDL_SCANCODE_KP_PERIOD: return {VK_DECIMAL, false};
    case SDL_SCANCODE_KP_DIVIDE: return {VK_DIVIDE, true};
    case SDL_SCANCODE_SEMICOLON: return {VK_OEM_1, false};
    case SDL_SCANCODE_EQUALS: return {VK_OEM_PLUS, false};
    case SDL_SCANCODE_COMMA: return {VK_OEM_COMMA, false};
    case SDL_SCANCODE_MINUS: return {VK_OEM_MINUS, false};
    case SDL_SCANCODE_PERIOD: return {VK_OEM_PERIOD, false};
    case SDL_SCANCODE_SLASH: return {VK_OEM_2, false};
    case SDL_SCANCODE_GRAVE: return {VK_OEM_3, false};
    case SDL_SCANCODE_LEFTBRACKET: return {VK_OEM_4, false};
    case SDL_SCANCODE_BACKSLASH: return {VK_OEM_5, false};
    case SDL_SCANCODE_RIGHTBRACKET: return {VK_OEM_6, false};
    case SDL_SCANCODE_APOSTROPHE: return {VK_OEM_7, false};
    case SDL_SCANCODE_NONUSBACKSLASH: return {VK_OEM_102, false};
    // Two physical keys give VK_OEM_102, so the virtual key alone does not say which was pressed.
    case SDL_SCANCODE_INTERNATIONAL1: return {VK_OEM_102, false};
    case SDL_SCANCODE_INTERNATIONAL2: return {VK_KANA, false};
    case SDL_SCANCODE_INTERNATIONAL4: return {VK_CONVERT, false};
    case SDL_SCANCODE_INTERNATIONAL5: return {VK_NONCONVERT, false};
    case SDL_SCANCODE_LGUI: return {VK_LWIN, true};
    case SDL_SCANCODE_RGUI: return {VK_RWIN, true};
    case SDL_SCANCODE_APPLICATION: return {VK_APPS, true};
    // SetKey ignores virtual key 0, so an unmapped key cannot disturb the key state.
    default: return {0, false};
  }
}

// By now both Shift keys have become VK_SHIFT, for which ScanCodeOf gives the left key's 0x2A.
// Without this test a right Shift press would be recorded as VK_LSHIFT.
int ScanCodeForKey(const SDL_Keysym& key, int vk) {
  if (key.scancode == SDL_SCANCODE_RSHIFT) return 0x36;
  return ScanCodeOf(vk);
}

}  // namespace platform::win
