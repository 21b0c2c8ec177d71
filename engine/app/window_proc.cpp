// The window procedure and the display-mode changes.
#include "engine/audio/audio.h"
#include "engine/audio/mci.h"
#include "engine/core/app.h"
#include "engine/core/app_state.h"
#include "engine/core/ime.h"
#include "engine/core/input.h"
#include "engine/core/thread.h"
#include "engine/graphics/graphics.h"

using vorn_app::S;

namespace {

// Must keep the same value as kVornAudioEventMessage, which VornAudio::Load registers with the
// filter graph; otherwise HandleEvents is not reached and finished tracks neither loop nor stop.
constexpr UINT kAudioEventMessage = WM_USER + 1;
constexpr WPARAM kMciNotifySuccessful = 1;

// Stores the size of the client area in settings, which keep their old size when the query fails.
void ClientSizeToScreenSize(HWND hwnd) {
  RECT r{};
  if (!GetClientRect(hwnd, &r)) return;
  S().settings.width = r.right - r.left;
  S().settings.height = r.bottom - r.top;
}

}  // namespace

// The cases leave the switch with break rather than return, so the registered procs and then
// DefWindowProcA still get the message. A proc can react to a message but cannot swallow it or
// change the result.
LRESULT CALLBACK VornApp::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  vorn_app::State& st = S();
  const bool eventMode = st.settings.eventMode != 0;
  switch (message) {
    case WM_CREATE:
      st.destroyHandled = 0;
      // ShowCursor keeps a counter, so this hide needs the one matching show in WM_DESTROY;
      // showCursor must not change in between.
      if (!st.settings.showCursor) ShowCursor(FALSE);
      break;
    case WM_DESTROY:
      // WM_CLOSE sends WM_DESTROY itself and the default close handling destroys the window
      // afterwards, which sends it again: its action runs once per window.
      if (!st.destroyHandled) {
        st.destroyHandled = 1;
        if (!st.settings.showCursor) ShowCursor(TRUE);
        PostQuitMessage(0);
      }
      break;
    case WM_MOVE:
      // The coordinates are signed: left of the primary monitor the low word may be 0xFFF6, which
      // has to become -10 and not 65526.
      st.windowX = static_cast<int16_t>(LOWORD(lParam));
      st.windowY = static_cast<int16_t>(HIWORD(lParam));
      break;
    case WM_SIZE:
      if (eventMode) {
        st.settings.width = LOWORD(lParam);
        st.settings.height = HIWORD(lParam);
      }
      break;
    case WM_PAINT:
      if (eventMode && st.paintMain) st.paintMain();
      break;
    case WM_CLOSE:
      VornThread::SuspendAll();
      // Cleared before the nested WM_DESTROY, so registered procs that run for that message
      // already find no window in the state.
      st.window = nullptr;
      SendMessageA(hwnd, WM_DESTROY, 0, 0);
      break;
    case WM_ACTIVATEAPP:
      st.active = wParam ? 1 : 0;
      if (st.active)
        VornThread::ResumeAll();
      else
        VornThread::SuspendAll();
      break;
    case WM_STYLECHANGING:
    case WM_STYLECHANGED:
      if (eventMode) ClientSizeToScreenSize(hwnd);
      break;
    case WM_CHAR: VornIME::OnChar(static_cast<int32_t>(wParam)); break;
    case WM_LBUTTONDBLCLK: VornInput::SetLeftDoubleClick(); break;
    case WM_RBUTTONDBLCLK: VornInput::SetRightDoubleClick(); break;
    case WM_MBUTTONDBLCLK: VornInput::SetCenterDoubleClick(); break;
    case WM_MOUSEWHEEL:
      // The wheel delta is signed: a notch towards the user is -120.
      VornInput::AddMouseWheel(static_cast<int16_t>(HIWORD(wParam)));
      break;
    case WM_SIZING:
      if (eventMode && lParam) {
        const RECT* r = reinterpret_cast<const RECT*>(lParam);
        st.settings.width = r->right - r->left;
        st.settings.height = r->bottom - r->top;
      }
      break;
    case MM_MCINOTIFY:
      if (wParam == kMciNotifySuccessful) VornMCI::OnNotify();
      break;
    case kAudioEventMessage: VornAudio::HandleEvents(); break;
    default: break;
  }
  for (int32_t i = 0; i < st.procCount; ++i)
    if (st.procs[i].message == message)
      st.procs[i].proc(static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam));
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

void VornApp::ChangeScreenMode() {
  VornThread::SuspendAll();
  if (S().settings.windowed) {
    S().settings.windowed = 0;
    ResetWindowStyle();
    VornGraphics::RestoreDevice(1);
  } else {
    S().settings.windowed = 1;
    // The device goes first in this direction: ResetWindowStyle centres the window by the screen
    // size and so measures the screen as RestoreDevice left it.
    VornGraphics::RestoreDevice(1);
    ResetWindowStyle();
  }
  VornThread::ResumeAll();
}

void VornApp::ResetWindowStyle() {
  vorn_app::State& st = S();
  HWND hwnd = st.window;
  if (!st.settings.windowed) {
    // SetWindowLongA replaces the whole style, so WS_VISIBLE has to be given again.
    SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(WS_VISIBLE));
    SetWindowPos(hwnd, nullptr, 0, 0, st.settings.width, st.settings.height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    return;
  }
  SetWindowLongA(hwnd, GWL_STYLE,
                 static_cast<LONG>(WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX));
  // settings holds the client size, so the frame is added: with an edge of 2, a fixed frame of 3
  // and a border of 1, a width of 640 becomes 646.
  const int outerW = st.settings.width + GetSystemMetrics(SM_CXEDGE) +
                     GetSystemMetrics(SM_CXFIXEDFRAME) + GetSystemMetrics(SM_CXBORDER);
  const int outerH = st.settings.height + GetSystemMetrics(SM_CYEDGE) +
                     GetSystemMetrics(SM_CYFIXEDFRAME) + GetSystemMetrics(SM_CYBORDER) +
                     GetSystemMetrics(SM_CYCAPTION);
  SetWindowPos(hwnd, nullptr, 0, 0, outerW, outerH, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Centres the outer rectangle: on a screen 1920 wide, a width of 646 gives x = 960 - 323 = 637.
  SetWindowPos(hwnd, HWND_NOTOPMOST, GetSystemMetrics(SM_CXSCREEN) / 2 - outerW / 2,
               GetSystemMetrics(SM_CYSCREEN) / 2 - outerH / 2, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}
