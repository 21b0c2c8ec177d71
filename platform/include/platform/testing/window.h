// Test controls of the window system: fed input, simulated window events, scripted frames.
//
// A "frame" here is one pump of a paced loop: every time PeekMessageA finds the queue empty.
// The same script can be given to a real executable through the environment:
//   PLATFORM_TEST_INPUT="30:0x20,60:0x1B"  press virtual key 0x20 after frame 30 and 0x1B after
//                                           frame 60 (down for one frame, up the next)
//   PLATFORM_TEST_INPUT="30:0x71:5"        hold virtual key 0x71 down from frame 30 for 5 frames
//                                           (the forms mix: "30:0x71:5,90:0x1B")
//   PLATFORM_TEST_CLOSE_AFTER=120          press the main window's close button after 120 frames
// Both are read once, when the first window is created.
#pragma once

#include <functional>

#include "platform/win32_types.h"

namespace platform::testing {

// Destroys every window (no messages sent), forgets classes, empties the queue and resets key
// state, cursor count, desktop size, scripts and frame count.
void ResetWindowSystem();

// Desktop size reported by SM_CXSCREEN / SM_CYSCREEN (default: the display's, or 1024x768
// without one).
void SetDesktopSize(int width, int height);

// Input, queued to the main window (the first live top-level window) as the keyboard and mouse
// would send it.
void PostKey(int virtKey, bool down);
void PressKey(int virtKey);       // down, then up
void PostText(const char* utf8);  // WM_CHAR, one message per CP932 byte
void PostMouseButton(int button, bool down, bool doubleClick);  // 0 left, 1 right, 2 middle
void PostMouseWheel(int notches);                               // positive: away from the user
void MoveMouse(int clientX, int clientY);

// Window events as the display would report them.
void SimulateFocus(bool focused);
void SimulateMinimize(bool minimized);
void SimulateMove(int clientX, int clientY);
void SimulateCloseButton();

// Scripts counted in frames from now; an action runs on the thread that pumps, right after the
// pump that completes that frame found the queue empty.
void ScheduleAt(unsigned frame, std::function<void()> action);
void ScheduleKeyPress(unsigned frame, int virtKey);
// The key goes down after `frame` and up `frames` frames later, so that the frames between
// see it down in the key state.
void ScheduleKeyHold(unsigned frame, int virtKey, unsigned frames);
void CloseAfterFrames(unsigned frames);
unsigned FramesPumped();

// The hidden/shown cursor counter (ShowCursor's result).
int CursorCount();

}  // namespace platform::testing
