// Test controls of the window system and the frame scripts (also read from the environment).
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/testing/window.h"
#include "platform/win32_text.h"
#include "platform/win32/window_system.h"

namespace platform::win {

namespace {

// The frame is absolute: the count of emptied queues at which the action falls due, not a delay.
struct Scripted {
  unsigned frame;
  std::function<void()> action;
};

std::mutex& ScriptMutex() {
  static std::mutex m;
  return m;
}

std::vector<Scripted>& Scripts() {
  static std::vector<Scripted> scripts;
  return scripts;
}

// Counts the calls of OnQueueEmpty since the last reset. It is read and written under ScriptMutex,
// like the list.
unsigned g_frames = 0;

// Turns a delay into an absolute frame. With g_frames at 10, a delay of 3 is stored as 13 and runs
// in the third OnQueueEmpty from now. Delays 0 and 1 both mean the next call, since the count goes
// up before the comparison.
void Schedule(unsigned frame, std::function<void()> action) {
  std::lock_guard<std::mutex> lock(ScriptMutex());
  Scripts().push_back(Scripted{g_frames + frame, std::move(action)});
}

Window* Main() { return FromHandle(MainWindow()); }

}  // namespace

void OnQueueEmpty() {
  // Due entries are moved out under the lock and run after it is released. An action may schedule
  // further actions, and Schedule would deadlock on the mutex, which is not recursive. Actions due
  // together run in the order they were scheduled.
  std::vector<Scripted> due;
  {
    std::lock_guard<std::mutex> lock(ScriptMutex());
    ++g_frames;
    auto& all = Scripts();
    for (auto it = all.begin(); it != all.end();) {
      if (it->frame <= g_frames) {
        due.push_back(std::move(*it));
        it = all.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& s : due) s.action();
}

// Due frames are absolute, so the list and the count must be cleared together; an entry that
// outlived the count would wait for the old number.
void ResetScripts() {
  std::lock_guard<std::mutex> lock(ScriptMutex());
  Scripts().clear();
  g_frames = 0;
}

// The input is a list such as "30:0x0D:5,60:27". Key 13 goes down at frame 30 and up at 35, then
// key 27 goes down at 60 and up at 61. Parsing stops at the first malformed item, and the items
// before it stay scheduled.
void LoadScriptFromEnvironment() {
  if (const char* input = std::getenv("PLATFORM_TEST_INPUT")) {
    const char* p = input;
    while (*p) {
      char* end = nullptr;
      const unsigned long frame = std::strtoul(p, &end, 10);
      if (end == p || *end != ':') break;
      p = end + 1;
      // Base 0 takes the key code as decimal, 0x hexadecimal or octal with a leading 0; the frame
      // numbers are decimal only.
      const long vk = std::strtol(p, &end, 0);
      if (end == p) break;
      p = end;
      if (*p == ':') {
        const unsigned long frames = std::strtoul(p + 1, &end, 10);
        if (end == p + 1) break;
        p = end;
        platform::testing::ScheduleKeyHold(static_cast<unsigned>(frame), static_cast<int>(vk),
                                           static_cast<unsigned>(frames));
      } else {
        // A press is down for one frame, so that programs reading the key state see it.
        platform::testing::ScheduleKeyHold(static_cast<unsigned>(frame), static_cast<int>(vk), 1);
      }
      if (*p == ',') ++p;
    }
  }
  if (const char* close = std::getenv("PLATFORM_TEST_CLOSE_AFTER")) {
    // Text that is not a number parses as 0, which schedules no close.
    const unsigned long frames = std::strtoul(close, nullptr, 10);
    if (frames > 0) platform::testing::CloseAfterFrames(static_cast<unsigned>(frames));
  }
}

void DestroyAllWindowsSilently();

}  // namespace platform::win

namespace platform::testing {

using namespace platform::win;

void ResetWindowSystem() {
  DestroyAllWindowsSilently();
  ClearQueue();
  ResetKeyState();
  ResetScripts();
  g_desktopOverrideW = 0;
  g_desktopOverrideH = 0;
}

void SetDesktopSize(int width, int height) {
  g_desktopOverrideW = width;
  g_desktopOverrideH = height;
}

// Without a main window the key is dropped without an error. For a scripted key that is decided
// when its frame comes, not when it is scheduled.
void PostKey(int virtKey, bool down) {
  HWND hwnd = MainWindow();
  if (!hwnd) return;
  const int scan = ScanCodeOf(virtKey);
  QueueMessage(hwnd, down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(virtKey),
               KeyLParam(virtKey, down, false, scan, false));
}

void PressKey(int virtKey) {
  PostKey(virtKey, true);
  PostKey(virtKey, false);
}

void PostText(const char* utf8) {
  HWND hwnd = MainWindow();
  if (hwnd && utf8) QueueCommittedText(hwnd, utf8);
}

void PostMouseButton(int button, bool down, bool doubleClick) {
  HWND hwnd = MainWindow();
  // Buttons are 0 left, 1 right and 2 middle, the order of the tables below; other numbers are
  // ignored.
  if (!hwnd || button < 0 || button > 2) return;
  static const UINT kDown[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
  static const UINT kUp[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
  static const UINT kDouble[3] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
  POINT p{};
  GetCursorPos(&p);
  ScreenToClient(hwnd, &p);
  // A double click changes only the press; its release is the ordinary button-up message.
  const UINT msg = !down ? kUp[button] : (doubleClick ? kDouble[button] : kDown[button]);
  QueueMessage(hwnd, msg, MouseKeyFlags(), MAKELONG(p.x, p.y));
}

void PostMouseWheel(int notches) {
  HWND hwnd = MainWindow();
  if (!hwnd) return;
  POINT p{};
  GetCursorPos(&p);
  // The signed distance travels in the high word: one notch back is -120, stored as 0xFF88. The
  // cast to DWORD below keeps a negative distance from being sign-extended into the upper half of
  // a 64-bit WPARAM. The position stays in screen coordinates, as WM_MOUSEWHEEL requires, unlike
  // the button messages.
  const auto delta = static_cast<WORD>(static_cast<short>(notches * WHEEL_DELTA));
  QueueMessage(hwnd, WM_MOUSEWHEEL,
               static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(MouseKeyFlags(), delta))),
               MAKELONG(p.x, p.y));
}

void MoveMouse(int clientX, int clientY) {
  HWND hwnd = MainWindow();
  if (!hwnd) return;
  SetCursorClientPos(hwnd, clientX, clientY);
  QueueMessage(hwnd, WM_MOUSEMOVE, MouseKeyFlags(), MAKELONG(clientX, clientY));
}

void SimulateFocus(bool focused) {
  if (Window* w = Main()) ReportFocus(*w, focused);
}

void SimulateMinimize(bool minimized) {
  if (Window* w = Main()) ReportMinimized(*w, minimized);
}

void SimulateMove(int clientX, int clientY) {
  if (Window* w = Main()) ReportMove(*w, clientX, clientY);
}

// Queued like a real click on the close button, so the program's window procedure decides what
// WM_CLOSE does.
void SimulateCloseButton() {
  if (HWND hwnd = MainWindow()) QueueMessage(hwnd, WM_CLOSE, 0, 0);
}

void ScheduleAt(unsigned frame, std::function<void()> action) {
  Schedule(frame, std::move(action));
}

void ScheduleKeyPress(unsigned frame, int virtKey) {
  Schedule(frame, [virtKey] { PressKey(virtKey); });
}

// The release is counted from the same start as the press: frame 10 held for 3 goes down at 10 and
// up at 13. With 0 frames both run in one call, the press still first because the list keeps its
// order.
void ScheduleKeyHold(unsigned frame, int virtKey, unsigned frames) {
  Schedule(frame, [virtKey] { PostKey(virtKey, true); });
  Schedule(frame + frames, [virtKey] { PostKey(virtKey, false); });
}

void CloseAfterFrames(unsigned frames) {
  Schedule(frames, [] { SimulateCloseButton(); });
}

unsigned FramesPumped() {
  std::lock_guard<std::mutex> lock(ScriptMutex());
  return g_frames;
}

}  // namespace platform::testing
