// Keyboard and mouse state as the key and button messages taken from the window's message queue
// leave it (GetKeyState, GetAsyncKeyState), the cursor position and the show-cursor counter.
// The game reads its keyboard through DirectInput instead (platform/dinput8); this path serves
// the window's own key messages and the mouse buttons.
#include <atomic>

#include "platform/win32/window_system.h"

namespace platform::win {

namespace {

// Bit 0x80: down; bit 0x01: toggled by every press.
std::atomic<uint8_t> g_keys[256];
std::atomic<int> g_cursorCount{0};
std::atomic<int> g_cursorX{0};
std::atomic<int> g_cursorY{0};

// The toggle bit flips only on the change from up to down, so auto-repeat leaves it alone. From
// 0x00: press 0x81, repeat 0x81, release 0x01, next press 0x80.
void SetKey(int vk, bool down) {
  if (vk <= 0 || vk > 255) return;
  uint8_t v = g_keys[vk].load();
  if (down && !(v & 0x80)) v ^= 0x01;
  v = static_cast<uint8_t>(down ? (v | 0x80) : (v & ~0x80));
  g_keys[vk].store(v);
}

bool IsDown(int vk) { return (g_keys[vk].load() & 0x80) != 0; }

// The generic shift, control and alt keys follow their left and right keys.
void SetModifier(int vk, bool down, bool right) {
  int left = 0, rightKey = 0;
  switch (vk) {
    case VK_SHIFT:
      left = VK_LSHIFT;
      rightKey = VK_RSHIFT;
      break;
    case VK_CONTROL:
      left = VK_LCONTROL;
      rightKey = VK_RCONTROL;
      break;
    // Alt: the caller passes only the three generic keys.
    default:
      left = VK_LMENU;
      rightKey = VK_RMENU;
      break;
  }
  SetKey(right ? rightKey : left, down);
  // The generic key stays down while either side is. With both Shift keys held, releasing the left
  // one leaves VK_SHIFT down, and pressing the second one does not flip its toggle bit again.
  const bool any = IsDown(left) || IsDown(rightKey);
  if (any != IsDown(vk) || down) SetKey(vk, any);
}

}  // namespace

// Both Control keys share one code and so do both Alt keys; the extended bit tells those apart.
// The Shift keys differ in the code itself. A key that is not listed gives 0.
int ScanCodeOf(int vk) {
  switch (vk) {
    case VK_ESCAPE: return 0x01;
    case VK_BACK: return 0x0E;
    case VK_TAB: return 0x0F;
    case VK_RETURN: return 0x1C;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL: return 0x1D;
    case VK_SHIFT:
    case VK_LSHIFT: return 0x2A;
    case VK_RSHIFT: return 0x36;
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU: return 0x38;
    case VK_SPACE: return 0x39;
    case VK_UP: return 0x48;
    case VK_LEFT: return 0x4B;
    case VK_RIGHT: return 0x4D;
    case VK_DOWN: return 0x50;
    case 'Z': return 0x2C;
    case 'X': return 0x2D;
    case 'C': return 0x2E;
    case 'A': return 0x1E;
    case 'S': return 0x1F;
    case 'D': return 0x20;
    default:
      // The codes run on without a gap only up to F10, which is 0x3B + 9 = 0x44. F11 and F12 give
      // 0.
      if (vk >= VK_F1 && vk <= VK_F10) return 0x3B + (vk - VK_F1);
      return 0;
  }
}

// Packs a key message's lParam with a repeat count of 1. The first press of the right arrow (0x4D,
// extended) gives 0x014D0001 and its release 0xC14D0001. Bit 30 says the key was down before,
// which holds for repeats and releases.
LPARAM KeyLParam(int vk, bool down, bool repeat, int scanCode, bool extended) {
  (void)vk;
  DWORD l = 1u | (static_cast<DWORD>(scanCode & 0xFF) << 16);
  if (extended) l |= 1u << 24;
  if (!down || repeat) l |= 1u << 30;
  if (!down) l |= 1u << 31;
  // Going through LONG carries bit 31 into the sign, so a release is negative even where LPARAM is
  // wider than 32 bits.
  return static_cast<LPARAM>(static_cast<LONG>(l));
}

void UpdateKeyStateFromMessage(const MSG& msg) {
  const auto l = static_cast<DWORD>(msg.lParam);
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      const bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
      const int vk = static_cast<int>(msg.wParam & 0xFF);
      // Right Shift carries no extended bit, so its scan code 0x36 has to identify it. Control and
      // Alt are told apart by bit 24.
      if (vk == VK_SHIFT)
        SetModifier(vk, down, ((l >> 16) & 0xFF) == 0x36);
      else if (vk == VK_CONTROL || vk == VK_MENU)
        SetModifier(vk, down, (l & (1u << 24)) != 0);
      else
        SetKey(vk, down);
      break;
    }
    // A double-click message stands in place of the second button-down message; without this case
    // the second press would leave the button up.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: SetKey(VK_LBUTTON, true); break;
    case WM_LBUTTONUP: SetKey(VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: SetKey(VK_RBUTTON, true); break;
    case WM_RBUTTONUP: SetKey(VK_RBUTTON, false); break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: SetKey(VK_MBUTTON, true); break;
    case WM_MBUTTONUP: SetKey(VK_MBUTTON, false); break;
    default: break;
  }
}

void ResetKeyState() {
  for (auto& k : g_keys) k.store(0);
  g_cursorCount.store(0);
  g_cursorX.store(0);
  g_cursorY.store(0);
}

WPARAM MouseKeyFlags() {
  WPARAM f = 0;
  if (IsDown(VK_LBUTTON)) f |= MK_LBUTTON;
  if (IsDown(VK_RBUTTON)) f |= MK_RBUTTON;
  if (IsDown(VK_MBUTTON)) f |= MK_MBUTTON;
  if (IsDown(VK_SHIFT)) f |= MK_SHIFT;
  if (IsDown(VK_CONTROL)) f |= MK_CONTROL;
  return f;
}

// The position is kept in screen coordinates, as GetCursorPos returns it, so the client point is
// converted first.
void SetCursorClientPos(HWND hwnd, int x, int y) {
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  g_cursorX.store(p.x);
  g_cursorY.store(p.y);
}

}  // namespace platform::win

using namespace platform::win;

// 0x8000 is the sign bit of SHORT, so a key that is down reads as negative. Down and toggled
// together give 0x8001.
SHORT GetKeyState(int virtKey) {
  if (virtKey <= 0 || virtKey > 255) return 0;
  const uint8_t v = g_keys[virtKey].load();
  return static_cast<SHORT>(((v & 0x80) ? 0x8000 : 0) | (v & 0x01));
}

// Reports the down bit alone; the low bit stays 0.
SHORT GetAsyncKeyState(int virtKey) {
  if (virtKey <= 0 || virtKey > 255) return 0;
  return static_cast<SHORT>((g_keys[virtKey].load() & 0x80) ? 0x8000 : 0);
}

// Calls nest: the cursor shows while the count is at least 0. From 0, two hides reach -2, and it
// takes two shows to bring it back.
int ShowCursor(BOOL show) {
  const int count = show ? ++g_cursorCount : --g_cursorCount;
  DisplayShowCursor(count >= 0);
  return count;
}

BOOL GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  point->x = g_cursorX.load();
  point->y = g_cursorY.load();
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  g_cursorX.store(x);
  g_cursorY.store(y);
  return TRUE;
}

namespace platform::testing {
int CursorCount() { return g_cursorCount.load(); }
}  // namespace platform::testing
