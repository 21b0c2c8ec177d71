// The message pump, frame pacing and the frame statistics.
#include "engine/core/app.h"
#include "engine/core/app_state.h"

using vorn_app::S;

// Outside thread mode each call empties the message queue, paces one frame and returns the running
// flag, so the program calls it once per frame until it answers 0. In thread mode a single call
// handles messages until WM_QUIT.
uint32_t VornApp::Run() {
  vorn_app::State& st = S();
  if (IsThreadMode()) {
    while (GetMessageA(&st.msg, nullptr, 0, 0)) {
      TranslateMessage(&st.msg);
      DispatchMessageA(&st.msg);
    }
    st.running = 0;
    return 0;
  }
  for (;;) {
    while (PeekMessageA(&st.msg, nullptr, 0, 0, PM_REMOVE)) {
      if (st.msg.message == WM_QUIT) {
        st.active = 1;
        st.running = 0;
        SyncFrame();
        return 0;
      }
      TranslateMessage(&st.msg);
      DispatchMessageA(&st.msg);
    }
    // While another application is active the frame does not run; the queue is polled.
    if (st.active) break;
  }
  SyncFrame();
  return st.running;
}

void VornApp::SyncFrame() {
  vorn_app::State& st = S();
  const int32_t fps = st.settings.frameRate;
  uint32_t now = timeGetTime();
  // Unsigned subtraction stays right when the millisecond clock wraps: from 0xFFFFFFFB to 5 gives
  // 10.
  uint32_t dt = now - st.lastFrameTime;
  if (fps != 0) {
    // Whole milliseconds left of this frame, from the frame just ended.
    const int32_t wait = (1000 - fps * static_cast<int32_t>(dt)) / fps;
    // At 60 frames a second, 10 ms already spent leave (1000 - 600) / 60 = 6 ms to sleep, and 20
    // ms give a negative wait and no sleep. A rate of 0 skips the pacing altogether.
    if (wait > 0) Sleep(static_cast<DWORD>(wait));
    // The clock is read again because Sleep may last longer than asked; frameTime must cover the
    // whole frame, wait included.
    now = timeGetTime();
    dt = now - st.lastFrameTime;
  }
  st.lastFrameTime = now;
  ++st.frameCount;
  st.frameTime = static_cast<float>(dt) * 0.001f;
  if (!st.secondStarted) {
    st.secondStarted = 1;
    st.secondStart = timeGetTime();
  }
  if (now - st.secondStart >= 1000u) {
    // The counts are published before they are cleared, so GetFPS and GetPPS hold steady until the
    // next update.
    st.secondStart = now;
    st.fps = st.framesThisSecond;
    st.pps = st.polygonsThisSecond;
    st.framesThisSecond = 0;
    st.polygonsThisSecond = 0;
    if (st.settings.drawTitleInfo && st.window) {
      // With 60 frames and 12,000 polygons the title shows 200 per frame. The test avoids dividing
      // by zero in a second without frames.
      const int32_t ppf = st.fps > 0 ? st.pps / st.fps : st.pps;
      char title[kNameSize];
      vorn_app::FormatBounded(title, sizeof(title), "%s  FPS[%d] PPS[%d] PPF[%d]", st.settings.name,
                              st.fps, st.pps, ppf);
      SetWindowTextA(st.window, title);
    }
  }
}

// A full table answers 0 and stores nothing. Duplicates are not looked for, so adding the same
// pair twice takes two slots.
uint32_t VornApp::AddMessageProc(uint32_t message, VornMessageProc proc) {
  vorn_app::State& st = S();
  if (st.procCount >= kMessageProcs) return 0;
  st.procs[st.procCount].message = message;
  st.procs[st.procCount].proc = proc;
  ++st.procCount;
  return 1;
}

// SyncFrame does not add to this count itself: FPS reports the frames that callers announce here,
// while frameCount counts the calls of SyncFrame.
void VornApp::AddFrameCount(int32_t n) { S().framesThisSecond += n; }
void VornApp::AddPolygonCount(int32_t n) { S().polygonsThisSecond += n; }
int32_t VornApp::GetFPS() { return S().fps; }
int32_t VornApp::GetPPS() { return S().pps; }
float VornApp::GetFrameTime() { return S().frameTime; }
uint32_t VornApp::GetFrameCount() { return S().frameCount; }
uint32_t VornApp::IsActive() { return S().active; }
int64_t VornApp::GetTimerFrequency() { return S().timerFrequency; }
uint32_t VornApp::IsPerformanceCounter() { return S().performanceCounter; }

// The unit depends on the clock in use, so a difference of two counts becomes seconds only when
// divided by GetTimerFrequency, which is 1000 for the millisecond timer.
int64_t VornApp::GetTimerCount() {
  if (S().performanceCounter) {
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return count.QuadPart;
  }
  return static_cast<int64_t>(timeGetTime());
}

void VornApp::GetWindowPosition(int32_t* x, int32_t* y) {
  if (x) *x = S().windowX;
  if (y) *y = S().windowY;
}
