// Application settings, their setters and getters, the executable's folder, file search,
// message boxes and the start-up text store.
#include "engine/core/app.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/core/app_state.h"

namespace vorn_app {

namespace {
// Defined before g_defaults: objects in one source file are initialised in order of definition, so
// the defaults are written into a state that already exists.
State g_state;
}

State& S() { return g_state; }

// Cuts src to size - 1 bytes and always terminates it; null counts as an empty string. Passing src
// through "%s" keeps percent signs in it from being read as a format.
void CopyBounded(char* dst, const char* src, int size) {
  if (size <= 0) return;
  if (!src) src = "";
  std::snprintf(dst, static_cast<size_t>(size), "%s", src);
}

void FormatBounded(char* dst, int size, const char* format, ...) {
  if (size <= 0) return;
  va_list args;
  va_start(args, format);
  std::vsnprintf(dst, static_cast<size_t>(size), format, args);
  va_end(args);
}

void ResetState() {
  State& s = g_state;
  // Clears the window handle, the start-up lines and the counters along with the settings, so
  // State has to stay plain data. Whatever is not set below starts at 0, including the option
  // bits, event mode and cursor display.
  std::memset(&s, 0, sizeof(s));
  CopyBounded(s.settings.name, "Vorn", VornApp::kNameSize);
  s.settings.width = 640;
  s.settings.height = 480;
  s.settings.drawStartupText = 1;
  s.settings.windowFrame = 1;
  s.settings.windowed = 0;
  s.settings.frameRate = 60;
  s.active = 1;
  s.running = 1;
  // Counts per second of a millisecond timer; VornApp::Initialize replaces it when a performance
  // counter exists.
  s.timerFrequency = 1000;
}

namespace {
// Settings start from their defaults before main runs.
struct Defaults {
  Defaults() { ResetState(); }
} g_defaults;
}  // namespace

}  // namespace vorn_app

using vorn_app::S;

void VornApp::ResetState() { vorn_app::ResetState(); }

void VornApp::Exit() {
  S().quitRequested = 1;
  // Posting returns at once and leaves the closing to the message pump. Before the window exists
  // the flag alone carries the request.
  if (S().window) PostMessageA(S().window, WM_CLOSE, 0, 0);
}

uint32_t VornApp::IsQuitRequested() { return S().quitRequested; }

void VornApp::SetApplicationName(const char* name) {
  vorn_app::CopyBounded(S().settings.name, name, kNameSize);
}
void VornApp::SetMenuName(const char* name) {
  vorn_app::CopyBounded(S().settings.menuName, name, kNameSize);
}
void VornApp::SetScreenSize(int32_t width, int32_t height) {
  S().settings.width = width;
  S().settings.height = height;
}
void VornApp::SetDrawStartupText(uint32_t on) { S().settings.drawStartupText = on; }
void VornApp::SetWindowFrame(uint32_t on) { S().settings.windowFrame = on; }
void VornApp::SetWindowMode(uint32_t windowed) { S().settings.windowed = windowed; }
void VornApp::SetEventMode(uint32_t on) { S().settings.eventMode = on; }
void VornApp::SetShowCursor(uint32_t on) { S().settings.showCursor = on; }
void VornApp::SetDrawTitleInfo(uint32_t on) { S().settings.drawTitleInfo = on; }
void VornApp::SetFrameRate(int32_t fps) { S().settings.frameRate = fps; }
void VornApp::SetUseOption(uint32_t options) {
  S().settings.options = options | kVornOptionGraphics;
}

const char* VornApp::GetApplicationName() { return S().settings.name; }
void VornApp::GetScreenSize(int32_t* width, int32_t* height) {
  if (width) *width = S().settings.width;
  if (height) *height = S().settings.height;
}
uint32_t VornApp::IsWindowMode() { return S().settings.windowed; }
uint32_t VornApp::IsEventMode() { return S().settings.eventMode; }
uint32_t VornApp::IsWindowFrame() { return S().settings.windowFrame; }
uint32_t VornApp::IsThreadMode() { return (S().settings.options & kVornOptionThreadMode) ? 1 : 0; }
uint32_t VornApp::IsShowCursor() { return S().settings.showCursor; }
uint32_t VornApp::IsDrawTitleInfo() { return S().settings.drawTitleInfo; }
uint32_t VornApp::IsDrawStartupText() { return S().settings.drawStartupText; }
uint32_t VornApp::GetUseOption() { return S().settings.options; }
HWND VornApp::GetWindowHandle() { return S().window; }
HINSTANCE VornApp::GetInstanceHandle() { return S().instance; }
int32_t VornApp::GetFrameRate() { return S().settings.frameRate; }

char* VornApp::GetExeDirectory() {
  // Callers get the copy, so writing to it leaves the stored folder intact. The buffer is shared,
  // and the next call overwrites it.
  std::memcpy(S().exeDirectoryCopy, S().exeDirectory, kNameSize);
  return S().exeDirectoryCopy;
}

uint32_t VornApp::SetCurrentDirectoryToExe() {
  char path[kNameSize];
  // Asks Windows for the path instead of using the stored exeDirectory, so it does not depend on
  // that field being filled in.
  if (GetModuleFileNameA(nullptr, path, kNameSize) == 0) return 0;
  // Cuts at the last backslash: C:\Game\vorn.exe becomes C:\Game.
  if (char* cut = std::strrchr(path, '\\')) *cut = '\0';
  return SetCurrentDirectoryA(path) ? 1 : 0;
}

uint32_t VornApp::FindFiles(const char* directory, const char* extension, char* output) {
  char pattern[kNameSize * 2];
  vorn_app::FormatBounded(pattern, sizeof(pattern), "%s\\*.%s", directory ? directory : "",
                          extension ? extension : "");
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA(pattern, &found);
  if (find == INVALID_HANDLE_VALUE) return 0;
  uint32_t count = 0;
  // FindFirstFileA has already delivered the first match, so the body runs before FindNextFileA is
  // asked. The caller's buffer needs 256 bytes for each match, since no capacity is passed in; a
  // first call with null output gives the count. The third match goes to byte 512.
  do {
    if (output)
      vorn_app::FormatBounded(output + static_cast<size_t>(count) * kNameSize, kNameSize, "%s\\%s",
                              directory ? directory : "", found.cFileName);
    ++count;
  } while (FindNextFileA(find, &found));
  FindClose(find);
  return count;
}

int32_t VornApp::MessageBox(uint32_t type, const char* caption, const char* format, ...) {
  char text[kMessageBoxText];  // the caller's own: workers may show boxes too
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  return MessageBoxA(nullptr, text, caption, type);
}

uint32_t VornApp::MessageBoxYesNo(const char* caption, const char* format, ...) {
  char text[kMessageBoxText];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  // Anything other than the Yes button, a box that could not be shown included, comes back as 0.
  return MessageBoxA(nullptr, text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES ? 1 : 0;
}

void VornApp::DrawStartupText(const char* text) {
  // A line that arrives while the flag is off or before the window exists is not stored, so it
  // does not turn up in later drawings.
  if (!S().settings.drawStartupText || !S().window) return;
  if (S().startupCount < kStartupLines) {
    vorn_app::CopyBounded(S().startupLines[S().startupCount], text, kStartupLineSize);
    ++S().startupCount;
  }
  // Runs even when the table is full and the new text was dropped: the 32 stored lines are drawn
  // again.
  vorn_app::DrawStartupLines();
}

int32_t VornApp::GetStartupLineCount() { return S().startupCount; }

// The pointer leads into the shared state, so ResetState empties the text behind it. An index
// outside the stored lines gives null.
const char* VornApp::GetStartupLine(int32_t index) {
  if (index < 0 || index >= S().startupCount) return nullptr;
  return S().startupLines[index];
}
