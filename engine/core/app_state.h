// State of the application frame, shared by its parts here and in engine/app/ (internal).
#pragma once

#include <cstdint>

#include "engine/core/app.h"

namespace vorn_app {

struct MessageEntry {
  uint32_t message;
  VornMessageProc proc;
};

struct Settings {
  char name[VornApp::kNameSize];
  char menuName[VornApp::kNameSize];
  int32_t width;
  int32_t height;
  uint32_t drawStartupText;
  uint32_t windowFrame;
  uint32_t windowed;
  uint32_t eventMode;
  uint32_t showCursor;
  uint32_t drawTitleInfo;
  int32_t frameRate;
  uint32_t options;
};

struct State {
  Settings settings;
  HINSTANCE instance;
  HWND window;
  HANDLE mutex;
  uint32_t quitRequested;
  char exeDirectory[VornApp::kNameSize];
  char exeDirectoryCopy[VornApp::kNameSize];
  char logPath[VornApp::kNameSize];
  char startupLines[VornApp::kStartupLines][VornApp::kStartupLineSize];
  int8_t startupCount;

  // Pump and pacing.
  MSG msg;
  MessageEntry procs[VornApp::kMessageProcs];
  int32_t procCount;
  uint32_t active;
  uint32_t running;
  uint32_t destroyHandled;  // WM_DESTROY's own action has run for the current window
  uint32_t lastFrameTime;
  float frameTime;
  uint32_t frameCount;
  int32_t framesThisSecond;
  int32_t polygonsThisSecond;
  int32_t fps;
  int32_t pps;
  uint32_t secondStart;
  uint32_t secondStarted;
  uint32_t performanceCounter;
  int64_t timerFrequency;
  int32_t windowX;
  int32_t windowY;
  // Event mode: what WM_PAINT runs (the program's main function, set by Main).
  void (*paintMain)();
};

State& S();
void ResetState();

// Copies src into a buffer of `size` bytes, cut to fit and always terminated.
void CopyBounded(char* dst, const char* src, int size);
// printf into a buffer of `size` bytes, cut to fit and always terminated.
void FormatBounded(char* dst, int size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Draws the stored start-up lines on the window (the text module's job).
void DrawStartupLines();

}  // namespace vorn_app
