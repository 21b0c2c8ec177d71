// Start and stop of the engine: the frame's own steps around the walks of the module table, and
// the device-loss and reset walks the device module calls.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/app/module_table.h"
#include "engine/core/app.h"
#include "engine/core/app_state.h"
#include "engine/core/app_trace.h"
#include "engine/core/debug_window.h"
#include "engine/core/ime.h"
#include "engine/core/math.h"
#include "engine/core/system_report.h"
#include "engine/graphics/graphics_internal.h"

namespace vorn_app {

void WalkModules(WalkPlace place, void (*visit)(const Module&)) {
  std::vector<const Module*> order;
  for (size_t i = 0; i < kModuleCount; ++i)
    if (kModules[i].places.*place != 0) order.push_back(&kModules[i]);
  std::sort(order.begin(), order.end(), [place](const Module* a, const Module* b) {
    return a->places.*place < b->places.*place;
  });
  for (const Module* m : order) visit(*m);
}

}  // namespace vorn_app

namespace {

using vorn_app::Module;

bool Selected(uint32_t bit) { return (vorn_app::S().settings.options & bit) != 0; }

// Notes the step of a row under "<name>::<operation>".
void StepOf(const Module& m, const char* operation) {
  vorn_trace::Step((std::string(m.name) + "::" + operation).c_str());
}

// Notes the step under its function's name (the text of the call up to its arguments).
void StepOf(const char* call) {
  std::string name(call);
  vorn_trace::Step(name.substr(0, name.find('(')).c_str());
}

#define VORN_STEP(call) \
  do {                  \
    StepOf(#call);      \
    call;               \
  } while (0)

// The start walk stops at the first module that cannot start.
bool g_startFailed = false;

void StartModule(const Module& m) {
  if (g_startFailed || !Selected(m.option)) return;
  if (m.startupText && !m.textAfterStart) VornApp::DrawStartupText(m.startupText);
  StepOf(m, "Initialize");
  if (!m.initialize()) {
    g_startFailed = true;
    return;
  }
  if (m.startupText && m.textAfterStart) VornApp::DrawStartupText(m.startupText);
}

// Every finaliser of a selected module runs, started or not: each ignores what it never made.
void StopModule(const Module& m) {
  if (!Selected(m.option)) return;
  StepOf(m, "Finalize");
  m.finalize();
}

// The device walks run whenever the device is lost or reset, whatever the options: only the
// graphics modules, which are always selected, hold video memory.
void LoseDevice(const Module& m) {
  StepOf(m, "OnLostDeviceAll");
  m.onLostDevice();
}

void ResetDevice(const Module& m) {
  StepOf(m, "OnResetDeviceAll");
  m.onResetDevice();
}

}  // namespace

uint32_t VornApp::Initialize() {
  vorn_app::State& st = vorn_app::S();
  VORN_STEP(CoInitialize(nullptr));
  Log("\n============================================== SystemInfomarion\n");
  DrawStartupText(" -> Check System...");
  vorn_system_report::LogDirectoryAndMemory();
  VORN_STEP(VornApp::LogOSInfo());
  vorn_system_report::LogUserAndBootMode();
  VORN_STEP(VornApp::LogCPUInfo());

  Log("\n============================================== Initialize MultiMediaTimer\n");
  DrawStartupText(" -> Initialize MultimediaTimer...");
  VORN_STEP(timeBeginPeriod(1));
  LARGE_INTEGER frequency;
  if (QueryPerformanceFrequency(&frequency)) {
    st.performanceCounter = 1;
    st.timerFrequency = frequency.QuadPart;
    Log("  ■ Performance Counter : %lld/s\n", static_cast<long long>(st.timerFrequency));
  } else {
    st.performanceCounter = 0;
    st.timerFrequency = 1000;
    Log("  ■ MultiMediaTimer     : %lld/s\n", static_cast<long long>(st.timerFrequency));
  }
  st.lastFrameTime = timeGetTime();

  VORN_STEP(VornMath::Initialize());
  VORN_STEP(VornIME::Initialize());

  g_startFailed = false;
  vorn_app::WalkModules(&Module::Places::start, StartModule);
  return g_startFailed ? 0 : 1;
}

void VornApp::Finalize() {
  VORN_STEP(timeEndPeriod(1));
  VORN_STEP(VornMath::Finalize());
  VORN_STEP(VornIME::Finalize());
  VORN_STEP(VornDebugWindow::Destroy());
  vorn_app::WalkModules(&Module::Places::stop, StopModule);
  VORN_STEP(CoUninitialize());
}

namespace vorn_graphics {

void ReleaseDeviceObjects() { vorn_app::WalkModules(&Module::Places::lost, LoseDevice); }

void RebuildDeviceObjects() { vorn_app::WalkModules(&Module::Places::reset, ResetDevice); }

}  // namespace vorn_graphics
