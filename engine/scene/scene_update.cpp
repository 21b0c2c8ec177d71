// The scene's frame: item matrices, the view from the camera item, culling, and drawing the
// visible items' layers through the scene shader.
#include <cmath>

#include "engine/core/app.h"
#include "engine/graphics/graphics.h"
#include "engine/scene/camera.h"
#include "engine/scene/scene.h"

namespace {

// Work matrices of the update and the draw: per-frame work allocates nothing.
VornMatrix rotationX, rotationY, rotationZ, translation, scaling, work;

// An engine angle carried as f32, truncated toward zero (whole turns dropped first, so that any
// value converts; a NaN is 0).
VornAngle Angle(float value, bool negate) {
  if (value != value) return 0;
  // fmod keeps the sign and brings the value within int32_t: 70000.7 becomes 70000, then 4464.
  // Negating as uint32_t wraps and cannot overflow.
  const int32_t a = static_cast<int32_t>(std::fmod(std::trunc(value), 65536.0f));
  return static_cast<VornAngle>(negate ? -static_cast<uint32_t>(a) : static_cast<uint32_t>(a));
}

void EvaluatePose(VornSceneItem* item, float time, bool scaled) {
  // The channel results are stored in the item as well as used here, because InverseLocal later
  // builds the view from them.
  item->GetPosition(time, &item->position[0], &item->position[1], &item->position[2]);
  item->GetRotation(time, &item->rotationX, &item->rotationY, &item->rotationZ);
  if (scaled) {
    item->GetScale(time, &item->scale[0], &item->scale[1], &item->scale[2]);
  } else {
    // The camera takes this path, so its scale channels have no effect.
    item->scale[0] = item->scale[1] = item->scale[2] = 1.0f;
  }
  // local = base x [S] x Rz x Rx x Ry x T
  item->local = item->base;
  if (scaled) {
    scaling.Scaling(item->scale[0], item->scale[1], item->scale[2]);
    item->local.MultiplySelf(scaling);
  }
  // These matrices are shared by the whole file, so each call overwrites them and two updates must
  // not run at once.
  rotationZ.RotationZ(Angle(item->rotationZ, false));
  rotationX.RotationX(Angle(item->rotationX, false));
  rotationY.RotationY(Angle(item->rotationY, false));
  translation.Translation(item->position[0], item->position[1], item->position[2]);
  item->local.MultiplySelf(rotationZ);
  item->local.MultiplySelf(rotationX);
  item->local.MultiplySelf(rotationY);
  item->local.MultiplySelf(translation);
}

// V(c) = T(-position) x Ry(-ry) x Rx(-rx) x Rz(-rz) x base: the inverse of the item's placement.
void InverseLocal(const VornSceneItem* c, VornMatrix* out) {
  // Undoing a placement takes its factors in reverse, each negated: the translation was applied
  // last, so it is removed first.
  out->Translation(-c->position[0], -c->position[1], -c->position[2]);
  rotationY.RotationY(Angle(c->rotationY, true));
  rotationX.RotationX(Angle(c->rotationX, true));
  rotationZ.RotationZ(Angle(c->rotationZ, true));
  out->MultiplySelf(rotationY);
  out->MultiplySelf(rotationX);
  out->MultiplySelf(rotationZ);
  out->MultiplySelf(c->base);
}

}  // namespace

void VornScene::Update(float time) {
  // Without a camera nothing is refreshed, and the items keep the matrices and visibility of the
  // previous update.
  if (!cameraItem) return;
  EvaluatePose(cameraItem, time, false);
  // Every pose is set before the view is built, since the camera's parents may be among these
  // items.
  for (VornObject* o = items.GetTop(); o; o = o->GetNext())
    EvaluatePose(static_cast<VornSceneItem*>(o), time, true);

  VornMatrix v;
  view.Identity();
  int32_t steps = 0;
  // The step limit ends the walk even if the parent links form a loop.
  for (const VornSceneItem* c = cameraItem; c && steps < ChainLimit(); c = c->parent, ++steps) {
    InverseLocal(c, &v);
    // Each parent's inverse goes on the left, so a world point passes the outermost parent first
    // and the camera last. The product goes to work because view is also an operand.
    work.Multiply(v, view);
    view = work;
  }
  // For the camera, world holds the view matrix and not its placement.
  cameraItem->world = view;

  for (VornObject* o = items.GetTop(); o; o = o->GetNext()) {
    auto* item = static_cast<VornSceneItem*>(o);
    item->world = item->local;
    steps = 0;
    // Parents add their local matrices, not their world ones, so the result does not depend on the
    // order of the list.
    for (const VornSceneItem* p = item->parent; p && steps < ChainLimit(); p = p->parent, ++steps)
      item->world.MultiplySelf(p->local);
  }

  // The camera state is set before the culling loop, so that IsVisible tests against this frame's
  // view.
  VornCamera::SetCurrentProjection(projection);
  VornCamera::SetCurrentView(view);
  VornCamera::UpdateTransform();

  for (VornObject* o = items.GetTop(); o; o = o->GetNext()) {
    auto* item = static_cast<VornSceneItem*>(o);
    // Cleared first, so an item without a layer cannot keep an old flag.
    item->visible = 0;
    if (!item->layer) continue;
    VornGraphics::TransformBox(item->layer->boxMin, item->layer->boxMax, item->boxCorners,
                               item->boxPlanes, item->world);
    // D3DXPLANE is four floats in a row, so the six planes can be passed as rows of four.
    item->visible = VornCamera::IsVisible(
        item->boxCorners, reinterpret_cast<const float(*)[4]>(&item->boxPlanes[0].a));
  }
}

void VornScene::DrawLayer() {
  IDirect3DDevice8* device = VornGraphics::GetDevice();
  const uint32_t shader = GetShaderHandle();
  if (!cameraItem || !device || shader == kNoShader) return;
  VornGraphics::SetRenderState(D3DRS_LIGHTING, FALSE);
  VornMatrix viewProjection, m;
  VornCamera::GetViewProjection(&viewProjection);
  device->SetVertexShader(shader);
  // Register 4 holds the colour, just after the four registers of the matrix.
  device->SetVertexShaderConstant(4, colour, 1);
  for (VornObject* o = items.GetTop(); o; o = o->GetNext()) {
    const auto* item = static_cast<const VornSceneItem*>(o);
    const VornSceneLayer* layer = item->layer;
    if (!item->visible || !layer || !layer->vertexBuffer || !layer->indexBuffer) continue;
    work.Multiply(item->world, viewProjection);
    // The shader takes dot products with whole registers, so each register must hold a column of
    // the row-vector matrix.
    m.Transpose(work);
    device->SetVertexShaderConstant(0, m.GetPointer(), 4);
    device->SetStreamSource(0, layer->vertexBuffer, layer->stride);
    device->SetIndices(layer->indexBuffer, 0);
    // The matrix and buffers are set once for the layer, and only the state and texture change for
    // each surface.
    for (VornObject* so = layer->surfaces.GetTop(); so; so = so->GetNext()) {
      const auto* s = static_cast<const VornSceneSurface*>(so);
      VornGraphics::SetRenderState(D3DRS_ZENABLE, s->zTest);
      VornGraphics::SetRenderState(D3DRS_ZWRITEENABLE, s->zWrite);
      VornGraphics::SetRenderState(D3DRS_CULLMODE, s->twoSided ? D3DCULL_NONE : D3DCULL_CCW);
      VornGraphics::SetTexture(s->texture, 0);
      // Three indices make a triangle and a remainder is dropped: 7 indices draw 2.
      const int32_t primitives = s->indexCount / 3;
      device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(layer->vertexCount),
                                   static_cast<UINT>(s->firstIndex), static_cast<UINT>(primitives));
      VornApp::AddPolygonCount(primitives);
    }
  }
}
