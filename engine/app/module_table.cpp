// The engine modules, one row each: what selects them, how they start, stop and recover their
// video memory, and their place in the start, stop, loss and reset walks.
#include "engine/app/module_table.h"

#include <iterator>

#include "engine/audio/audio.h"
#include "engine/audio/mci.h"
#include "engine/audio/music.h"
#include "engine/audio/network.h"
#include "engine/audio/sound.h"
#include "engine/core/app_state.h"
#include "engine/core/input.h"
#include "engine/core/option.h"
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

namespace vorn_app {
namespace {

// The start-up goes on whatever the module reports.
template <auto F>
bool Start() {
  // The module's function is a template argument, so each instantiation is a plain function whose
  // address fits Module::initialize, whatever F itself returns. The result is dropped: if
  // VornSound reports 0 at place 19, the walk still goes on to VornMusic at 20.
  F();
  return true;
}

// The program cannot run without the module: its failure ends the start-up.
template <auto F>
bool MustStart() {
  // A result of 0 becomes false, on which StartModule sets its failure flag and skips every later
  // row, and VornApp::Initialize answers 0. VornGraphics is the one row that uses this, at place
  // 1, so without it no other module is started.
  return F() != 0;
}

// A finaliser whose result nobody reads.
template <auto F>
void Stop() {
  // The wrapper gives a finaliser the exact type void (*)() that the table needs, where the
  // function's own type would not convert. Finalisers that already have that type are entered
  // directly.
  F();
}

// VornInput's initialiser takes an argument, so the templates above cannot wrap it. It relies on
// VornApp::Main having stored the instance handle before the start walk runs.
bool StartInput() {
  VornInput::Initialize(S().instance);
  return true;
}

// The rows with this bit hold start places 1 to 17 and stop places 8 to 24. The graphics modules
// are therefore up before input, sound and the rest, and go down after them, with VornGraphics
// itself first up and last down.
constexpr uint32_t kGraphics = kVornOptionGraphics;

}  // namespace

// clang-format off
constexpr Module kModules[] = {
    // name, option, initialize, finalize, on lost device, on reset device,
    // {start, stop, lost, reset}, [start-up text, text after the start]
    {"VornGraphics", kGraphics, MustStart<&VornGraphics::Initialize>, &VornGraphics::Finalize,
     nullptr, nullptr, {1, 24, 0, 0}, " -> Initialize DirectXGraphics..."},
    {"VornCamera", kGraphics, Start<&VornCamera::Initialize>, &VornCamera::Finalize,
     nullptr, &VornCamera::OnResetDeviceAll, {2, 23, 0, 10}},
    {"VornShader", kGraphics, Start<&VornShader::Initialize>, &VornShader::Finalize,
     nullptr, nullptr, {3, 20, 0, 0}},
    {"VornTexture", kGraphics, Start<&VornTexture::Initialize>, &VornTexture::Finalize,
     &VornTexture::OnLostDeviceAll, &VornTexture::OnResetDeviceAll, {4, 22, 2, 2}},
    {"VornSprite", kGraphics, Start<&VornSprite::Initialize>, &VornSprite::Finalize,
     &VornSprite::OnLostDeviceAll, &VornSprite::OnResetDeviceAll, {5, 17, 3, 3}},
    {"VornScene", kGraphics, Start<&VornScene::Initialize>, &VornScene::Finalize,
     &VornScene::OnLostDeviceAll, &VornScene::OnResetDeviceAll, {6, 18, 9, 9}},
    {"VornModel", kGraphics, Start<&VornModel::Initialize>, &VornModel::Finalize,
     &VornModel::OnLostDeviceAll, &VornModel::OnResetDeviceAll, {7, 19, 8, 8}},
    {"VornSurface", kGraphics, Start<&VornSurface::Initialize>, &VornSurface::Finalize,
     &VornSurface::OnLostDeviceAll, &VornSurface::OnResetDeviceAll, {8, 21, 1, 1}},
    {"VornListSprite", kGraphics, Start<&VornListSprite::Initialize>, &VornListSprite::Finalize,
     &VornListSprite::OnLostDeviceAll, &VornListSprite::OnResetDeviceAll, {9, 16, 4, 4}},
    {"VornFont", kGraphics, Start<&VornFont::Initialize>, &VornFont::Finalize,
     nullptr, nullptr, {10, 15, 0, 0}},
    {"VornFontSprite", kGraphics, Start<&VornFontSprite::Initialize>, &VornFontSprite::Finalize,
     nullptr, nullptr, {11, 14, 0, 0}},
    {"VornFontFx", kGraphics, Start<&VornFontFx::Initialize>, &VornFontFx::Finalize,
     nullptr, nullptr, {12, 13, 0, 0}},
    {"VornSheet", kGraphics, Start<&VornSheet::Initialize>, &VornSheet::Finalize,
     nullptr, nullptr, {13, 12, 0, 0}},
    {"VornPrimitive", kGraphics, Start<&VornPrimitive::Initialize>, &VornPrimitive::Finalize,
     &VornPrimitive::OnLostDeviceAll, &VornPrimitive::OnResetDeviceAll, {14, 11, 5, 5}},
    {"VornPrimitive3D", kGraphics, Start<&VornPrimitive3D::Initialize>, &VornPrimitive3D::Finalize,
     &VornPrimitive3D::OnLostDeviceAll, &VornPrimitive3D::OnResetDeviceAll, {15, 10, 6, 6}},
    {"VornPerticle", kGraphics, Start<&VornPerticle::Initialize>, &VornPerticle::Finalize,
     &VornPerticle::OnLostDeviceAll, &VornPerticle::OnResetDeviceAll, {16, 9, 7, 7}},
    {"VornTarget", kGraphics, Start<&VornTarget::Initialize>, &VornTarget::Finalize,
     nullptr, nullptr, {17, 8, 0, 0}},
    {"VornInput", kVornOptionInput, StartInput, &VornInput::Finalize,
     nullptr, nullptr, {18, 7, 0, 0}, " -> Initialize Directinput..."},
    {"VornSound", kVornOptionSound, Start<&VornSound::Initialize>, &VornSound::Finalize,
     nullptr, nullptr, {19, 6, 0, 0}, " -> Initialize DirectSound...", true},
    {"VornMusic", kVornOptionMusic, Start<&VornMusic::Initialize>, &VornMusic::Finalize,
     nullptr, nullptr, {20, 5, 0, 0}, " -> Initialize DirectMusic...", true},
    {"VornAudio", kVornOptionAudio, Start<&VornAudio::Initialize>, Stop<&VornAudio::Finalize>,
     nullptr, nullptr, {21, 4, 0, 0}, " -> Initialize DirectShow...", true},
    {"VornNetwork", kVornOptionNetwork, Start<&VornNetwork::Initialize>, &VornNetwork::Finalize,
     nullptr, nullptr, {22, 3, 0, 0}, " -> Initialize DirectPlay..."},
    {"VornMedia", kVornOptionMedia, Start<&VornMedia::Initialize>, &VornMedia::Finalize,
     nullptr, nullptr, {23, 2, 0, 0}, " -> Initialize MediaStream..."},
    {"VornMCI", kVornOptionMCI, Start<&VornMCI::Initialize>, &VornMCI::Finalize,
     nullptr, nullptr, {24, 1, 0, 0}, " -> Initialize MCI..."},
};
// clang-format on

const size_t kModuleCount = std::size(kModules);

namespace {

// Each walk uses its places 1..n once each, with no gap: a new row cannot silently share or
// skip a place.
constexpr bool PlacesAreOneToN(WalkPlace place) {
  // Rows with place 0 are out of the walk and are not counted, so n may differ between columns:
  // start and stop have 24 places, the loss walk 9 and the reset walk 10, since VornCamera takes
  // part only in the reset.
  int count = 0;
  for (const Module& m : kModules)
    if (m.places.*place != 0) ++count;
  // Asking for exactly one holder of each place from 1 to count catches gaps, duplicates and
  // places out of range together. Places 1, 2, 4 give a count of 3 and nobody at 3; places 1, 2, 2
  // give two holders at 2. Both fail.
  for (int p = 1; p <= count; ++p) {
    int holders = 0;
    // The pointer to member picks the column, so one function checks all four walks.
    for (const Module& m : kModules)
      if (m.places.*place == p) ++holders;
    if (holders != 1) return false;
  }
  return true;
}

// The table is constexpr, so a wrong place stops the build. A new row that starts last takes start
// place 25; to stop first it takes stop place 1, and the other stop places each move up by one.
// The check does not look at the callbacks: LoseDevice and ResetDevice call them without a null
// test, so a row with a null callback must keep 0 in that column.
static_assert(PlacesAreOneToN(&Module::Places::start) && PlacesAreOneToN(&Module::Places::stop) &&
              PlacesAreOneToN(&Module::Places::lost) && PlacesAreOneToN(&Module::Places::reset));

}  // namespace

}  // namespace vorn_app
