/*
 * Runs a system list box as a top-level window and drives it with window messages through one
 * shared handle. Print and Clear do nothing until Create has stored that handle; DebugPrint needs
 * no window.
 */
#include "engine/core/debug_window.h"

#include <cstdarg>
#include <cstdio>

#include "platform/win32.h"

namespace {

// Visible, caption, both scroll bars, sizing frame, lines not fitted to whole rows.
constexpr DWORD kStyle = 0x10F40100;
constexpr int kPrintSize = 256;
constexpr int kDebugPrintSize = 4096;

HWND g_window = nullptr;

}  // namespace

uint32_t VornDebugWindow::Create() {
  // The handle outlives a window closed by the user, so IsWindow is asked too; a stale handle
  // falls through and is replaced by a new window.
  if (g_window && IsWindow(g_window)) return 1;
  g_window = CreateWindowExA(0, "LISTBOX", "DebugWindow", kStyle, 0, 0, 320, 320, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
  return g_window ? 1 : 0;
}

void VornDebugWindow::Destroy() {
  if (!g_window) return;
  // SendMessage returns only after the close was handled, so the handle can be dropped right away.
  SendMessageA(g_window, WM_CLOSE, 0, 0);
  g_window = nullptr;
}

void VornDebugWindow::Print(const char* format, ...) {
  if (!g_window) return;
  char text[kPrintSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  SendMessageA(g_window, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  SendMessageA(g_window, WM_VSCROLL, SB_LINEDOWN, 0);
}

void VornDebugWindow::Clear() {
  if (g_window) SendMessageA(g_window, LB_RESETCONTENT, 0, 0);
}

void VornDebugWindow::DebugPrint(const char* format, ...) {
  char text[kDebugPrintSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  OutputDebugStringA(text);
}
