// The input method's composition as the display last reported it, and the text it commits. Written
// on the thread that pumps the display, read by the input-method functions on any thread.
#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/win32_shell.h"
#include "platform/win32_text.h"
#include "platform/win32/window_system.h"

namespace platform {

namespace {

std::mutex& CompositionMutex() {
  static std::mutex m;
  return m;
}

TextComposition& Composition() {
  static TextComposition c;
  return c;
}

// Whether the process wants text input (WINNLSEnableIME); the display follows it.
std::atomic<bool> g_textInput{true};

int CharacterCount(const std::string& utf8) {
  int n = 0;
  for (unsigned char b : utf8)
    if ((b & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

TextComposition GetTextComposition() {
  std::lock_guard<std::mutex> lock(CompositionMutex());
  return Composition();
}

void SetTextComposition(const char* utf8, int cursor) {
  std::lock_guard<std::mutex> lock(CompositionMutex());
  TextComposition& c = Composition();
  c.utf8 = utf8 ? utf8 : "";
  c.cursor = std::clamp(cursor, 0, CharacterCount(c.utf8));
}

}  // namespace platform

namespace platform::win {

void QueueCommittedText(HWND hwnd, const char* utf8) {
  SetTextComposition(nullptr, 0);
  for (unsigned char b : Utf8ToCp932(utf8)) QueueMessage(hwnd, WM_CHAR, b, 1);
}

}  // namespace platform::win

namespace platform::win {

bool TextInputWanted() { return platform::g_textInput.load(); }

}  // namespace platform::win

BOOL WINNLSEnableIME(HWND, BOOL enable) {
  const bool was = platform::g_textInput.exchange(enable != FALSE);
  platform::win::DisplayApplyTextInput();
  return was ? TRUE : FALSE;
}

BOOL WINNLSGetEnableStatus(HWND) { return platform::g_textInput.load() ? TRUE : FALSE; }
