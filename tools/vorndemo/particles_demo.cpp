// "particles": a camera circling additive particles above a ribbon strip of 3D primitives.
// The camera (eye at height 3, 10 from the axis, looking at the origin) keeps the origin on the
// screen centre and the vertical plane through the eye and the origin on the centre column,
// whatever its angle, so two pixels are known by hand at every frame:
// - (320, 240): the origin particle alone over the clear colour (every other particle lies
//   above the eye's height, the ribbon's far end is off this line of sight): clear + particle.
// - (320, 312): the ribbon point (0, -2, 0). In the eye's vertical plane it is 10 ahead and 5
//   below the eye; the look direction is (10, -3) / sqrt(109), so the point sits 115 / sqrt(109)
//   ahead and -20 / sqrt(109) up, and 60 degrees give y = 240 + 240 x 1.7320508 x 20 / 115
//   = 312.3: the opaque ribbon colour.
#include <cmath>

#include "engine/graphics/graphics.h"
#include "engine/scene/camera.h"
#include "engine/scene/perticle.h"
#include "engine/scene/primitive3d.h"
#include "tools/vorndemo/demo.h"

namespace vorndemo {
namespace {

constexpr uint32_t kClear = 0xFF101820u;
constexpr uint32_t kCentreColour = 0xFF404000u;
constexpr uint32_t kRibbonColour = 0xFF2080C0u;
constexpr uint32_t kRingParticles = 300;
constexpr uint32_t kRibbonPoints = 9;

VornCamera* camera = nullptr;
VornPerticle* sparks = nullptr;
VornPrimitive3D* ribbon = nullptr;

bool Setup(std::string* error) {
  camera = CreateCamera();
  sparks = CreatePerticle(kRingParticles + 1, kVornBlendAdd);
  ribbon = CreatePrimitive3D(64, kVornBlendNone);
  if (!camera || !sparks || !ribbon) {
    *error = "a camera or a batch could not be created";
    return false;
  }
  camera->SetPerspective(60.0f, 1.0f, 1000.0f, 0.0f);
  VornGraphics::SetRenderState(D3DRS_LIGHTING, FALSE);
  VornGraphics::SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  VornGraphics::SetTexture(nullptr, 0);
  return true;
}

void Frame(int frame) {
  const float t = static_cast<float>(frame) * 0.05f;
  const VornVector eye(10.0f * std::cos(t), 3.0f, 10.0f * std::sin(t)), origin(0, 0, 0);
  camera->LookAt(&eye, &origin, nullptr);
  camera->UpdateView();
  camera->Apply();

  // The ribbon: points along x at height -2, one unit either side in the horizontal plane.
  ribbon->ResetBuffer();
  VornVertex3D points[kRibbonPoints] = {};
  float halfWidths[kRibbonPoints];
  uint32_t angles[kRibbonPoints], colours[kRibbonPoints];
  for (uint32_t i = 0; i < kRibbonPoints; ++i) {
    // The batch's screen offset moves pushed vertices by -0.5 in x and y: start half a unit
    // higher and further along so that the ribbon's points sit where the comment says.
    points[i].x = -4.0f + static_cast<float>(i) + 0.5f;
    points[i].y = -2.0f + 0.5f;
    halfWidths[i] = 1.0f;
    angles[i] = 49152;  // offset (0, 0, 1): across the ribbon
    colours[i] = kRibbonColour;
  }
  ribbon->PushStrip(2, points, halfWidths, angles, colours, nullptr, kRibbonPoints);
  ribbon->Rendering();

  sparks->ResetBuffer();
  sparks->Set(0, 0, 0, 1.0f, 1.0f, nullptr, kCentreColour);
  for (uint32_t i = 0; i < kRingParticles; ++i) {
    const float a = Hash(i, 1) * 6.2831853f + t * (0.5f + Hash(i, 2));
    const float r = 1.0f + 2.0f * Hash(i, 3);
    const float y = 4.5f + 3.0f * Hash(i, 4) + 0.3f * std::sin(t * 3.0f + i);
    const uint32_t c = 0xFF000000u | static_cast<uint32_t>(40 + 60 * Hash(i, 5)) << 16 |
                       static_cast<uint32_t>(20 + 40 * Hash(i, 6)) << 8 | 0x10u;
    sparks->SetRotate(r * std::cos(a), y, r * std::sin(a), 0.5f, 0.5f, nullptr, c,
                      static_cast<uint32_t>(frame * 700 + i * 97));
  }
  sparks->Rendering();
}

uint32_t Add(uint32_t a, uint32_t b) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t s = ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF);
    out |= (s > 255 ? 255 : s) << shift;
  }
  return out;
}

void Check(Problems* problems) {
  ExpectPixel(problems, "origin particle added to the clear colour", 320, 240,
              Add(kClear, kCentreColour));
  ExpectPixel(problems, "ribbon point below the origin", 320, 312, kRibbonColour & 0xFFFFFF);
}

void Teardown() {
  if (sparks) sparks->Release();
  if (ribbon) ribbon->Release();
  if (camera) camera->Release();
  sparks = nullptr;
  ribbon = nullptr;
  camera = nullptr;
}

}  // namespace

Demo ParticlesDemo() { return Demo{"particles", kClear, &Setup, &Frame, &Check, &Teardown}; }

}  // namespace vorndemo
