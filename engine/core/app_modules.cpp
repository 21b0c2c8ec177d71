// Start and stop of the engine modules that the option bits select, in their fixed orders.
#include <string>

#include "engine/audio/audio.h"
#include "engine/audio/mci.h"
#include "engine/audio/music.h"
#include "engine/audio/network.h"
#include "engine/audio/sound.h"
#include "engine/core/app.h"
#include "engine/core/app_state.h"
#include "engine/core/app_trace.h"
#include "engine/core/debug_window.h"
#include "engine/core/ime.h"
#include "engine/core/input.h"
#include "engine/core/math.h"
#include "engine/core/system_report.h"
#include "engine/graphics/font.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"
#include "engine/media/media.h"
#include "engine/scene/camera.h"
#include "engine/scene/model.h"
#include "engine/scene/perticle.h"
#include "engine/scene/primitive3d.h"
#include "engine/scene/scene.h"
#include "engine/scene/shader.h"
#include "engine/sprite/font_fx.h"
#include "engine/sprite/font_sprite.h"
#include "engine/sprite/list_sprite.h"
#include "engine/sprite/primitive.h"
#include "engine/sprite/sheet.h"
#include "engine/sprite/sprite.h"
#include "engine/sprite/target.h"

namespace {

// Reads the options at the moment of the call. Initialize and Finalize both decide by it, so the
// options must stay the same between the two, or a started module would miss its stop.
bool Selected(uint32_t bit) { return (vorn_app::S().settings.options & bit) != 0; }

// Notes the step under its function's name (the text of the call up to its arguments).
void StepOf(const char* call) {
  // The text "VornInput::Initialize(st.instance)" is noted as "VornInput::Initialize".
  std::string name(call);
  VornTrace::Step(name.substr(0, name.find('(')).c_str());
}

// The step is noted before the call runs, so a call that never returns has still been noted. The
// call's result is dropped, which is why a step whose result matters has to be written out by
// hand. The do/while form makes the macro one statement, as the unbraced ifs in Finalize need.
#define VORN_STEP(call) \
  do {                  \
    StepOf(#call);      \
    call;               \
  } while (0)

}  // namespace

// Returns 0 only when VornGraphics::Initialize fails. COM, the timer period, VornMath and VornIME
// have been started by then and are not undone here; their counterparts are in Finalize.
uint32_t VornApp::Initialize() {
  vorn_app::State& st = vorn_app::S();
  VORN_STEP(CoInitialize(nullptr));
  Log("\n============================================== SystemInfomarion\n");
  DrawStartupText(" -> Check System...");
  VornSystemReport::LogDirectoryAndMemory();
  VORN_STEP(VornApp::LogOSInfo());
  VornSystemReport::LogUserAndBootMode();
  VORN_STEP(VornApp::LogCPUInfo());

  Log("\n============================================== Initialize MultiMediaTimer\n");
  DrawStartupText(" -> Initialize MultimediaTimer...");
  // Asks Windows for 1 ms timer resolution. Finalize must end the period with the same value.
  VORN_STEP(timeBeginPeriod(1));
  LARGE_INTEGER frequency;
  // With either timer, timerFrequency is the number of counts in one second, so code that divides
  // by it need not know which one was chosen.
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

  if (Selected(kVornOptionGraphics)) {
    DrawStartupText(" -> Initialize DirectXGraphics...");
    VornTrace::Step("VornGraphics::Initialize");
    // Leaves before the other graphics modules and before input, sound and everything after them,
    // so none of those is started without graphics once graphics is selected.
    if (!VornGraphics::Initialize()) return 0;
    VORN_STEP(VornCamera::Initialize());
    VORN_STEP(VornShader::Initialize());
    VORN_STEP(VornTexture::Initialize());
    VORN_STEP(VornSprite::Initialize());
    VORN_STEP(VornScene::Initialize());
    VORN_STEP(VornModel::Initialize());
    VORN_STEP(VornSurface::Initialize());
    VORN_STEP(VornListSprite::Initialize());
    VORN_STEP(VornFont::Initialize());
    VORN_STEP(VornFontSprite::Initialize());
    VORN_STEP(VornFontFx::Initialize());
    VORN_STEP(VornSheet::Initialize());
    VORN_STEP(VornPrimitive::Initialize());
    VORN_STEP(VornPrimitive3D::Initialize());
    VORN_STEP(VornPerticle::Initialize());
    VORN_STEP(VornTarget::Initialize());
  }
  if (Selected(kVornOptionInput)) {
    DrawStartupText(" -> Initialize Directinput...");
    VORN_STEP(VornInput::Initialize(st.instance));
  }
  if (Selected(kVornOptionSound)) {
    // For sound, music and audio the start-up line follows the call, so it appears only after the
    // call has returned; the other modules show theirs first.
    VORN_STEP(VornSound::Initialize());
    DrawStartupText(" -> Initialize DirectSound...");
  }
  if (Selected(kVornOptionMusic)) {
    VORN_STEP(VornMusic::Initialize());
    DrawStartupText(" -> Initialize DirectMusic...");
  }
  if (Selected(kVornOptionAudio)) {
    VORN_STEP(VornAudio::Initialize());
    DrawStartupText(" -> Initialize DirectShow...");
  }
  if (Selected(kVornOptionNetwork)) {
    DrawStartupText(" -> Initialize DirectPlay...");
    VORN_STEP(VornNetwork::Initialize());
  }
  if (Selected(kVornOptionMedia)) {
    DrawStartupText(" -> Initialize MediaStream...");
    VORN_STEP(VornMedia::Initialize());
  }
  if (Selected(kVornOptionMCI)) {
    DrawStartupText(" -> Initialize MCI...");
    VORN_STEP(VornMCI::Initialize());
  }
  return 1;
}

// Every finaliser of a selected module runs, started or not: each ignores what it never made.
void VornApp::Finalize() {
  VORN_STEP(timeEndPeriod(1));
  VORN_STEP(VornMath::Finalize());
  VORN_STEP(VornIME::Finalize());
  VORN_STEP(VornDebugWindow::Destroy());
  // From here the selected modules stop in the reverse of their starting order, MCI first and the
  // graphics group last.
  if (Selected(kVornOptionMCI)) VORN_STEP(VornMCI::Finalize());
  if (Selected(kVornOptionMedia)) VORN_STEP(VornMedia::Finalize());
  if (Selected(kVornOptionNetwork)) VORN_STEP(VornNetwork::Finalize());
  if (Selected(kVornOptionAudio)) VORN_STEP(VornAudio::Finalize());
  if (Selected(kVornOptionMusic)) VORN_STEP(VornMusic::Finalize());
  if (Selected(kVornOptionSound)) VORN_STEP(VornSound::Finalize());
  if (Selected(kVornOptionInput)) VORN_STEP(VornInput::Finalize());
  if (Selected(kVornOptionGraphics)) {
    // Not an exact mirror of the start: from VornTarget to VornListSprite the order is reversed,
    // but VornSurface and VornTexture then wait until sprites, scenes, models and shaders have
    // stopped. VornGraphics, started first, stops last. Keep this in mind when adding a module to
    // the group.
    VORN_STEP(VornTarget::Finalize());
    VORN_STEP(VornPerticle::Finalize());
    VORN_STEP(VornPrimitive3D::Finalize());
    VORN_STEP(VornPrimitive::Finalize());
    VORN_STEP(VornSheet::Finalize());
    VORN_STEP(VornFontFx::Finalize());
    VORN_STEP(VornFontSprite::Finalize());
    VORN_STEP(VornFont::Finalize());
    VORN_STEP(VornListSprite::Finalize());
    VORN_STEP(VornSprite::Finalize());
    VORN_STEP(VornScene::Finalize());
    VORN_STEP(VornModel::Finalize());
    VORN_STEP(VornShader::Finalize());
    VORN_STEP(VornSurface::Finalize());
    VORN_STEP(VornTexture::Finalize());
    VORN_STEP(VornCamera::Finalize());
    VORN_STEP(VornGraphics::Finalize());
  }
  // Pairs with the CoInitialize that opens Initialize and must run on the same thread. It comes
  // last because COM interfaces have to be released before COM is closed.
  VORN_STEP(CoUninitialize());
}
