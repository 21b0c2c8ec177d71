// VornApp: the application frame. It does the work of the program's entry point (current folder,
// configuration, single instance, window, module start and stop), owns the message pump and
// the frame pacing, and the engine-wide services: log, message boxes, start-up text, the
// executable's folder.
//
// The program built on the engine supplies ConfigureApplication and GameMain
// (engine/app/app_hooks.h). Everything here runs on the main thread.
//
// The whole class is declared here so that every module can log, end the program and read the
// settings; start-up and teardown, the pump and the window procedure are defined in engine/app/,
// the settings, log, message boxes and start-up text in this folder.
#pragma once

#include <cstdint>

#include "engine/core/option.h"
#include "platform/win32.h"

// Window-message handler registered with VornApp::AddMessageProc; its result is ignored.
typedef uint32_t (*VornMessageProc)(uint32_t wParam, uint32_t lParam);

class VornApp {
 public:
  static constexpr int kNameSize = 256;
  static constexpr int kStartupLines = 32;
  static constexpr int kStartupLineSize = 128;
  static constexpr int kMessageProcs = 64;
  static constexpr int kMessageBoxText = 4096;

  // Start-up and shutdown.
  static int32_t Main(HINSTANCE instance);
  static uint32_t Initialize();
  static void Finalize();
  // Asks the program to end: sets the quit-requested flag and posts WM_CLOSE to the main window.
  static void Exit();
  static uint32_t IsQuitRequested();

  // Configuration setters, called from ConfigureApplication before the window exists. Names
  // longer than 255 bytes are cut to fit.
  static void SetApplicationName(const char* name);
  static void SetMenuName(const char* name);
  static void SetScreenSize(int32_t width, int32_t height);
  static void SetDrawStartupText(uint32_t on);
  static void SetWindowFrame(uint32_t on);
  static void SetWindowMode(uint32_t windowed);
  static void SetEventMode(uint32_t on);
  static void SetShowCursor(uint32_t on);
  static void SetDrawTitleInfo(uint32_t on);
  static void SetFrameRate(int32_t fps);
  // Always adds kVornOptionGraphics.
  static void SetUseOption(uint32_t options);

  static const char* GetApplicationName();
  static void GetScreenSize(int32_t* width, int32_t* height);
  static uint32_t IsWindowMode();
  static uint32_t IsEventMode();
  static uint32_t IsWindowFrame();
  static uint32_t IsThreadMode();
  static uint32_t IsShowCursor();
  static uint32_t IsDrawTitleInfo();
  static uint32_t IsDrawStartupText();
  static uint32_t GetUseOption();
  static HWND GetWindowHandle();
  static HINSTANCE GetInstanceHandle();
  static int32_t GetFrameRate();

  // The executable's folder without a trailing backslash, copied into a buffer of this module
  // and returned.
  static char* GetExeDirectory();
  // Makes the executable's folder the current directory again; 0 when it cannot be read.
  // Texture, surface and archive loading call it before they open a file: the game names its
  // data by paths relative to the executable's folder, and a file dialog or the way the game was
  // started may have left another folder current.
  static uint32_t SetCurrentDirectoryToExe();
  // Full paths of the files "<directory>\*.<extension>" into 256-byte slots (each cut to fit);
  // with a null buffer only counts. Returns the number of matches.
  static uint32_t FindFiles(const char* directory, const char* extension, char* output);

  // Log: nothing happens until SetLogFile; then every call appends its text to the file.
  static void SetLogFile(const char* name);
  static void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

  // Message boxes with no owner window; the text is cut to 4095 bytes.
  static int32_t MessageBox(uint32_t type, const char* caption, const char* format, ...)
      __attribute__((format(printf, 3, 4)));
  static uint32_t MessageBoxYesNo(const char* caption, const char* format, ...)
      __attribute__((format(printf, 2, 3)));

  // Start-up text: stores the line (cut to 127 bytes; lines after the 32nd are dropped) and
  // draws all stored lines on the window, while the flag is set and the window exists.
  static void DrawStartupText(const char* text);
  static int32_t GetStartupLineCount();
  static const char* GetStartupLine(int32_t index);

  // Message pump, pacing and window procedure.
  static uint32_t Run();
  static void SyncFrame();
  static uint32_t AddMessageProc(uint32_t message, VornMessageProc proc);
  static void AddFrameCount(int32_t n);
  static void AddPolygonCount(int32_t n);
  static int32_t GetFPS();
  static int32_t GetPPS();
  static float GetFrameTime();
  static uint32_t GetFrameCount();
  static uint32_t IsActive();
  static int64_t GetTimerCount();
  static int64_t GetTimerFrequency();
  static uint32_t IsPerformanceCounter();
  static void GetWindowPosition(int32_t* x, int32_t* y);
  static void ChangeScreenMode();
  static void ResetWindowStyle();
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  // Start-up system report lines (the machine description in the log).
  static void LogOSInfo();
  static void LogCPUInfo();

  // Returns every setting, table and counter to its state at program start. The program itself
  // runs Main once; tests run it many times.
  static void ResetState();
};
