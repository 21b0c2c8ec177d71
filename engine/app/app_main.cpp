// The program's life: configuration, single instance, window, modules, the program's main
// function, teardown.
#include <cstring>

#include "engine/core/app.h"
#include "engine/app/app_hooks.h"
#include "engine/core/app_state.h"
#include "engine/core/app_trace.h"
#include "engine/core/thread.h"

namespace {

// Both stay 0 and null until VornSetProcessArguments runs. Only the pointer is kept, so the
// caller's array must live until GameMain has returned.
int g_argc = 0;
char** g_argv = nullptr;

// The window's style and outer rectangle for the configured mode, centred when windowed.
void WindowGeometry(bool hasMenu, DWORD* style, RECT* rect) {
  const vorn_app::Settings& s = vorn_app::S().settings;
  if (!s.windowed) {
    *style = WS_POPUP;
    *rect = RECT{0, 0, s.width, s.height};
    return;
  }
  // CreateWindowEx takes the outer size of a window, so the frame, caption and menu bar are added
  // to the configured size. Without a frame the two sizes are equal.
  int outerW = s.width, outerH = s.height;
  *style = WS_POPUP;
  if (s.windowFrame) {
    *style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    // Resizing and maximizing are offered only to a framed window in event mode.
    if (s.eventMode) *style |= WS_THICKFRAME | WS_MAXIMIZEBOX;
    outerW += GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXFIXEDFRAME) +
              GetSystemMetrics(SM_CXBORDER);
    outerH += GetSystemMetrics(SM_CYEDGE) + GetSystemMetrics(SM_CYFIXEDFRAME) +
              GetSystemMetrics(SM_CYBORDER) + GetSystemMetrics(SM_CYCAPTION);
    if (hasMenu) outerH += GetSystemMetrics(SM_CYMENU);
  }
  // On a screen 1024 wide, an outer width of 640 gives x = 512 - 320 = 192. A window wider than
  // the screen gets a negative x and hangs over both sides equally.
  const int x = GetSystemMetrics(SM_CXSCREEN) / 2 - outerW / 2;
  const int y = GetSystemMetrics(SM_CYSCREEN) / 2 - outerH / 2;
  *rect = RECT{x, y, x + outerW, y + outerH};
}

// Reads the executable's folder and makes it the current directory. A path that does not fit
// the folder buffer would make every loader read from somewhere else: it ends the program.
bool EnterExeDirectory() {
  char path[VornApp::kNameSize];
  if (GetModuleFileNameA(nullptr, path, VornApp::kNameSize) == 0) {
    VornApp::MessageBox(MB_ICONERROR, "Error", "実行ファイルのパスが長すぎます");
    return false;
  }
  // Cutting at the last backslash drops the file name and the separator, so the stored folder ends
  // without one.
  if (char* cut = std::strrchr(path, '\\')) *cut = '\0';
  vorn_app::CopyBounded(vorn_app::S().exeDirectory, path, VornApp::kNameSize);
  SetCurrentDirectoryA(path);
  return true;
}

// Creates the window class and the window; false after the log line and message box.
bool CreateMainWindow(HINSTANCE instance) {
  vorn_app::State& st = vorn_app::S();
  // The menu is null when no name is configured and also when loading fails. WindowGeometry then
  // adds no menu height, so the window matches what is really created.
  HMENU menu = st.settings.menuName[0] ? LoadMenuA(instance, st.settings.menuName) : nullptr;

  WNDCLASSA wc{};
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = VornApp::WindowProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, "ICON");
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  // The application name serves as class name, window title and, in Main, as the name of the
  // single-instance mutex.
  wc.lpszClassName = st.settings.name;
  vorn_trace::Step("RegisterClass");
  if (!RegisterClassA(&wc)) {
    VornApp::Log("  エラー : ウィンドウクラスの登録に失敗しました\n");
    VornApp::MessageBox(MB_ICONERROR, "Error", "ウィンドウクラスのレジストに失敗");
    return false;
  }

  DWORD style = 0;
  RECT r{};
  WindowGeometry(menu != nullptr, &style, &r);
  vorn_trace::Step("CreateWindowEx");
  HWND hwnd =
      CreateWindowExA(WS_EX_ACCEPTFILES, st.settings.name, st.settings.name, style, r.left, r.top,
                      r.right - r.left, r.bottom - r.top, nullptr, menu, instance, nullptr);
  if (!hwnd) {
    VornApp::Log("  エラー : ウィンドウの生成に失敗しました\n");
    VornApp::MessageBox(MB_ICONERROR, "Error", "ウィンドウの生成に失敗");
    return false;
  }
  // The handle is stored before the window is updated and shown, because both calls can send
  // messages straight to the window procedure, and code reached from there should find it set.
  st.window = hwnd;
  UpdateWindow(hwnd);
  ShowWindow(hwnd, SW_SHOW);
  return true;
}

}  // namespace

void VornSetProcessArguments(int argc, char** argv) {
  g_argc = argc;
  g_argv = argv;
}

namespace {
// This gives st.paintMain a function without parameters by supplying the stored arguments;
// GameMain's result is dropped.
void RunGameMainFromPaint() { GameMain(g_argc, g_argv); }
// The last VornApp::Main ended before the program proper ran.
bool g_startupRefused = false;
}  // namespace

bool VornStartupRefused() { return g_startupRefused; }

// Main answers 1 when the executable's folder cannot be entered and 0 when the configuration asks
// to quit. Otherwise it answers the wParam of the last message, also after a refused start, which
// is why VornStartupRefused exists. A refusal still passes through the teardown below.
int32_t VornApp::Main(HINSTANCE instance) {
  vorn_app::State& st = vorn_app::S();
  st.instance = instance;
  st.paintMain = RunGameMainFromPaint;
  g_startupRefused = false;
  if (!EnterExeDirectory()) return 1;

  vorn_trace::Step("ConfigureApplication");
  ConfigureApplication();
  // Nothing has been created yet, so there is nothing to tear down, and this end does not count as
  // a refused start.
  if (st.quitRequested) return 0;

  bool up = false;
  vorn_trace::Step("CreateMutex");
  // The mutex is created unowned and then claimed with a wait of zero. While a running instance
  // holds it, the wait returns at once without success and this start is refused.
  st.mutex = CreateMutexA(nullptr, FALSE, st.settings.name);
  if (!st.mutex || WaitForSingleObject(st.mutex, 0) != WAIT_OBJECT_0) {
    MessageBox(MB_ICONERROR, "Error", "2重起動は出来ません");
  } else {
    ShowWindow(GetDesktopWindow(), SW_SHOW);
    vorn_trace::Step("CoInitialize");
    CoInitialize(nullptr);
    if (CreateMainWindow(instance)) {
      DrawStartupText("■ Vorn3rd Phase 10.20... 2003.07.29");
      DrawStartupText(" -> Create Window...");
      if (IsThreadMode()) {
        vorn_trace::Step("VornThread::Initialize");
        up = VornThread::Initialize() != 0;
      } else {
        vorn_trace::Step("VornApp::Initialize");
        up = Initialize() != 0;
      }
    }
  }

  // One flag covers a second instance, a missing window and modules that failed, since each of
  // them leaves up false.
  g_startupRefused = !up;
  if (up) {
    Log("\n-------------------------->> Start Application <<--------------------------\n\n");
    // The frame clock starts again here, so that the time spent starting modules is not charged to
    // the first frame.
    st.lastFrameTime = timeGetTime();
    if (st.settings.eventMode) {
      vorn_trace::Step("EventLoop");
      // GetMessageA returns 0 on WM_QUIT and leaves it in st.msg, so the value given to
      // PostQuitMessage becomes Main's result.
      while (GetMessageA(&st.msg, nullptr, 0, 0)) {
        TranslateMessage(&st.msg);
        DispatchMessageA(&st.msg);
      }
    } else {
      vorn_trace::Step("GameMain");
      GameMain(g_argc, g_argv);
    }
    Log("\n-------------------------->> Exit Application <<--------------------------\n\n");
  }

  if (IsThreadMode()) {
    vorn_trace::Step("VornThread::Finalize");
    VornThread::Finalize();
  } else {
    vorn_trace::Step("VornApp::Finalize");
    Finalize();
  }
  // The handle is kept until the modules are down, so the name stays taken during the teardown.
  if (st.mutex) {
    vorn_trace::Step("CloseMutex");
    CloseHandle(st.mutex);
    st.mutex = nullptr;
  }
  return static_cast<int32_t>(st.msg.wParam);
}
