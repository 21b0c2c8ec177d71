// The blend passes: the shared 2D state of every engine draw and the inverted Sub pass.
#include "engine/graphics/effect.h"

#include "engine/core/app.h"

namespace {

// All zero until Initialize has run. FillEllipse also reads its third corner as the size of the
// target.
VornShapeVertex screenQuad[4] = {};
// Set by BeginBlend and read by EndBlend to decide on the second inversion. EndBlend does not
// reset it, so a second EndBlend after Sub would invert the target again.
VornBlendType currentBlend = kVornBlendNone;

// Inverts every pixel of the target: white x (1 - destination). Drawn untextured, from
// shape vertices, whatever the caller bound in between.
void InvertTarget(IDirect3DDevice8* device) {
  for (uint32_t stage = 0; stage < VornGraphics::kStageCount; ++stage)
    VornGraphics::SetTexture(nullptr, stage);
  device->SetVertexShader(VornEffect::kFvf);
  VornGraphics::SetBlendingType(kVornBlendReverse);
  device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, screenQuad, sizeof(VornShapeVertex));
  VornApp::AddPolygonCount(2);
}

}  // namespace

uint32_t VornEffect::Initialize() {
  VornApp::Log("\n============================================== Initialize Effect\n");
  int32_t w = 0, h = 0;
  if (VornGraphics::GetDevice()) {
    w = static_cast<int32_t>(VornGraphics::GetBackBufferWidth());
    h = static_cast<int32_t>(VornGraphics::GetBackBufferHeight());
  } else {
    VornApp::GetScreenSize(&w, &h);
  }
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  // Clockwise from the top left, as the two-triangle fan needs; corner 2 holds (width, height).
  const float corners[4][2] = {{0.0f, 0.0f}, {fw, 0.0f}, {fw, fh}, {0.0f, fh}};
  for (int i = 0; i < 4; ++i)
    screenQuad[i] = VornShapeVertex{corners[i][0], corners[i][1], 0.0f, 1.0f, 0xFFFFFFFFu};
  return 1;
}

void VornEffect::Finalize() {
  VornApp::Log("\n============================================== Destroy Effect\n");
}

const VornShapeVertex* VornEffect::GetScreenQuad() { return screenQuad; }

VornBlendType VornEffect::GetCurrentBlend() { return currentBlend; }

// For Sub, a target of 0.8 and a source of 0.3 run as follows: inverted 0.2, plus the source 0.5,
// inverted by EndBlend 0.5. A source brighter than the target saturates the sum at 1 and ends at
// 0. Each Sub therefore needs exactly one EndBlend after its draws.
void VornEffect::BeginBlend(VornBlendType type) {
  currentBlend = type;
  VornGraphics::SetRenderState(D3DRS_ZENABLE, FALSE);
  VornGraphics::SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  VornGraphics::SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  VornGraphics::SetRenderState(D3DRS_LIGHTING, FALSE);
  VornGraphics::SetRenderState(D3DRS_FOGENABLE, FALSE);
  VornGraphics::SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  VornGraphics::SetDrawMode(3);
  for (uint32_t stage = 0; stage < VornGraphics::kStageCount; ++stage)
    VornGraphics::SetTexture(nullptr, stage);
  IDirect3DDevice8* device = VornGraphics::GetDevice();
  if (device) device->SetVertexShader(kFvf);
  if (type != kVornBlendSub) {
    VornGraphics::SetBlendingType(type);
    return;
  }
  if (!device) return;
  InvertTarget(device);
  // Must follow InvertTarget, which leaves the Reverse blend set; the caller's source is then
  // added to the inverted target.
  VornGraphics::SetBlendingType(kVornBlendAdd);
}

void VornEffect::EndBlend() {
  IDirect3DDevice8* device = VornGraphics::GetDevice();
  if (currentBlend != kVornBlendSub || !device) return;
  // The Reverse blend stays set after this, so a later draw has to choose its own blend through
  // BeginBlend.
  InvertTarget(device);
}
