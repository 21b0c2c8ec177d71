/*
 * Implements the message box and debug output calls on top of stderr and SDL. MessageBoxA logs
 * each box first, then takes its answer from the first source that applies: an active capture, the
 * default button when no display is configured, or a box on the screen. ShowBox tries the
 * platform's own box and falls back to SDL's. The capture state is shared by MessageBoxA and
 * MessageBoxCapture and is touched only under CaptureLock.
 */
#include <SDL.h>
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/testing/kernel.h"
#include "platform/win32/dialog_box.h"
#include "platform/win32/mutex.h"
#include "platform/win32_dialog.h"
#include "platform/win32_text.h"

namespace {

struct Button {
  int id;
  const char* label;
};

// Only the first count entries are meaningful; the rest are zeroed, with a null label.
struct ButtonSet {
  Button buttons[3];
  int count;
};

// The buttons of each MB_ type value, left to right.
ButtonSet ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{{IDOK, "OK"}, {IDCANCEL, "Cancel"}}, 2};
    case MB_ABORTRETRYIGNORE:
      return {{{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}}, 3};
    case MB_YESNOCANCEL: return {{{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}}, 3};
    case MB_YESNO: return {{{IDYES, "Yes"}, {IDNO, "No"}}, 2};
    case MB_RETRYCANCEL: return {{{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}}, 2};
    default: return {{{IDOK, "OK"}}, 1};
  }
}

int DefaultButton(UINT type) {
  ButtonSet set = ButtonsOf(type);
  // The default-button bits hold the index times 0x100, so MB_DEFBUTTON2 gives 1. An index past
  // the last button falls back to the first: MB_DEFBUTTON3 on a Yes/No box gives 2, which is not
  // below 2, so the answer is Yes.
  int index = static_cast<int>((type & MB_DEFMASK) >> 8);
  return set.buttons[index < set.count ? index : 0].id;
}

// The answer when the box is closed without a button: Cancel where there is one, else the
// only button of an OK box; boxes without either cannot be closed that way.
int DismissButton(UINT type) {
  ButtonSet set = ButtonsOf(type);
  for (int i = 0; i < set.count; ++i)
    if (set.buttons[i].id == IDCANCEL) return IDCANCEL;
  // 0 matches no button id, so callers can use it to mean that closing is not an answer.
  return set.count == 1 ? set.buttons[0].id : 0;
}

// Looks only at the environment and opens no connection, so a set but unreachable display still
// counts as present here.
bool DisplayExists() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver != nullptr &&
      (strcasecmp(driver, "dummy") == 0 || strcasecmp(driver, "offscreen") == 0))
    return false;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

Uint32 IconFlags(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return SDL_MESSAGEBOX_ERROR;
    case MB_ICONEXCLAMATION: return SDL_MESSAGEBOX_WARNING;
    default: return SDL_MESSAGEBOX_INFORMATION;
  }
}

// Takes the text in both encodings: the platform's own box draws from CP932, SDL's box needs
// UTF-8. Returns the id of the chosen button, or 0 when SDL's box fails as well.
int ShowBox(const std::string& caption, const std::string& text, const char* textCp932, UINT type) {
  ButtonSet set = ButtonsOf(type);
  int defaultId = DefaultButton(type);
  int dismissId = DismissButton(type);
  std::vector<platform::dialog::BoxButton> own;
  for (int i = 0; i < set.count; ++i) own.push_back({set.buttons[i].id, set.buttons[i].label});
  const int chosen = platform::dialog::RunBox(caption, textCp932, own, defaultId, dismissId);
  if (chosen >= 0) return chosen;
  // No font for the box's own drawing: SDL's box, which may lack the Japanese glyphs.
  SDL_MessageBoxButtonData buttons[3] = {};
  for (int i = 0; i < set.count; ++i) {
    buttons[i].buttonid = set.buttons[i].id;
    buttons[i].text = set.buttons[i].label;
    if (set.buttons[i].id == defaultId) buttons[i].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    // On a box with OK alone, both flags land on the same button, so Return and Escape both press
    // it. With a dismissId of 0 no button gets the Escape key.
    if (set.buttons[i].id == dismissId) buttons[i].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
  }
  SDL_MessageBoxData data = {};
  data.flags = IconFlags(type) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  data.title = caption.c_str();
  data.message = text.c_str();
  data.numbuttons = set.count;
  data.buttons = buttons;
  int pressed = -1;
  if (SDL_ShowMessageBox(&data, &pressed) != 0) return 0;
  // SDL reports -1 when its box was closed without a button.
  return pressed < 0 ? dismissId : pressed;
}

struct Capture {
  bool active = false;
  // The capture that started this recording: a capture that has been replaced by a newer one
  // leaves the newer one alone when it ends.
  const void* owner = nullptr;
  std::vector<platform::testing::CapturedMessageBox> boxes;
  std::deque<int> answers;
};

std::mutex& CaptureLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

Capture& TheCapture() {
  static auto* capture = new Capture;
  return *capture;
}

// The answer of a captured box; none when boxes are not being captured.
std::optional<int> CapturedAnswer(const char* caption, const char* text, UINT type) {
  // Held from the check to the answer, so that with several threads each recorded box stays paired
  // with its own queued answer.
  std::lock_guard<std::mutex> hold(CaptureLock());
  Capture& capture = TheCapture();
  if (!capture.active) return std::nullopt;
  // Records the caller's CP932 bytes, not the UTF-8 that went to stderr. MessageBoxA has already
  // replaced null pointers, so both strings can be copied.
  capture.boxes.push_back({caption, text, type});
  if (capture.answers.empty()) return DefaultButton(type);
  int answer = capture.answers.front();
  capture.answers.pop_front();
  return answer;
}

// The fatal start-up boxes keep their own text; the line on stderr gets an English one after
// it, for a reader of the log who reads no Japanese.
std::string EnglishLine(const std::string& text) {
  // The whole UTF-8 text must match exactly; any other text yields an empty string and no second
  // line. The cast is needed where u8 literals have type char8_t.
  if (text == reinterpret_cast<const char*>(u8"2重起動は出来ません")) {
    // The same box appears for two causes; a non-empty failure text tells a lock that could not be
    // opened from one that another instance holds.
    std::string failure = platform::internal::LockOpenFailure();
    if (!failure.empty())
      return "Not started: the single-instance lock could not be opened (" + failure + ").";
    return "Not started: another instance of this program is already running.";
  }
  if (text == reinterpret_cast<const char*>(u8"ウィンドウクラスのレジストに失敗"))
    return "Not started: the window class could not be registered.";
  if (text == reinterpret_cast<const char*>(u8"ウィンドウの生成に失敗"))
    return "Not started: the window could not be created (see the display line above).";
  if (text ==
      reinterpret_cast<const char*>(u8"DirectX8.1が正しくインストールされていない可能性があります"))
    return "Not started: the 3D device could not be loaded or created.";
  if (text ==
      reinterpret_cast<const char*>(u8"24Bitの画面モードはDirectX8.1ではサポートされていません"))
    return "Not started: a 24-bit desktop mode is not supported.";
  return {};
}

}  // namespace

namespace platform::testing {

MessageBoxCapture::MessageBoxCapture() {
  std::lock_guard<std::mutex> hold(CaptureLock());
  // Drops the boxes and unused answers of any earlier capture, even one whose object is still
  // alive.
  TheCapture() = Capture{};
  TheCapture().active = true;
  TheCapture().owner = this;
}

MessageBoxCapture::~MessageBoxCapture() {
  std::lock_guard<std::mutex> hold(CaptureLock());
  // If A is created, then B, and A is destroyed first, the owner is B and B's recording goes on.
  if (TheCapture().owner == this) TheCapture() = Capture{};
}

// Answers are used in the order queued, one per box, and are not checked against the buttons that
// box has. Once they run out, boxes answer with their default button.
void MessageBoxCapture::QueueAnswer(int button) {
  std::lock_guard<std::mutex> hold(CaptureLock());
  TheCapture().answers.push_back(button);
}

std::vector<CapturedMessageBox> MessageBoxCapture::Boxes() const {
  std::lock_guard<std::mutex> hold(CaptureLock());
  return TheCapture().boxes;
}

}  // namespace platform::testing

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
  if (caption == nullptr) caption = "Error";
  if (text == nullptr) text = "";
  std::string caption_utf8 = platform::Cp932ToUtf8(caption);
  std::string text_utf8 = platform::Cp932ToUtf8(text);
  std::fprintf(stderr, "%s: %s\n", caption_utf8.c_str(), text_utf8.c_str());
  const std::string english = EnglishLine(text_utf8);
  if (!english.empty()) std::fprintf(stderr, "%s\n", english.c_str());
  // Flushed before a box can block, so the log shows the message while the box is still waiting.
  std::fflush(stderr);
  // Checked before the display, so a captured box never opens a window, even on a desktop.
  if (std::optional<int> captured = CapturedAnswer(caption, text, type)) return *captured;
  if (!DisplayExists()) return DefaultButton(type);
  return ShowBox(caption_utf8, text_utf8, text, type);
}

// Adds no line break; the text must bring its own.
void OutputDebugStringA(LPCSTR text) {
  if (text == nullptr) return;
  std::fputs(platform::Cp932ToUtf8(text).c_str(), stderr);
  std::fflush(stderr);
}
