// The model's transform update: world matrix from the pose, frame matrices from the animation
// tracks, every mesh's world matrix and world box; and the position seen through the camera.
#include "engine/graphics/graphics.h"
#include "engine/scene/animation.h"
#include "engine/scene/camera.h"
#include "engine/scene/frame.h"
#include "engine/scene/mesh.h"
#include "engine/scene/model.h"
#include "engine/scene/quadtree.h"

namespace {

// Work matrices of the update (drawing thread only).
VornMatrix stepMatrix;
VornMatrix meshWorld;

// The frame's local matrix at the time: the matrix keys when the track has any; else scale x
// rotation x translation of the kinds present, the loaded translation kept when the track has
// no position keys; the loaded matrix without a track.
void AnimatedMatrix(const VornFrame* frame, float time, VornMatrix* out) {
  VornAnimation* track = frame->animation;
  if (!track) {
    *out = frame->localMatrix;
    return;
  }
  if (track->matrixCount) {
    *out = *track->GetMatrixAt(time);
    return;
  }
  out->Identity();
  if (track->scaleCount) out->MultiplySelf(*track->GetScaleAt(time));
  if (track->rotationCount) out->MultiplySelf(*track->GetRotationAt(time));
  if (track->positionCount) {
    out->MultiplySelf(*track->GetTranslationAt(time));
  } else {
    for (int c = 1; c <= 3; ++c) out->Set(4, c, out->Get(4, c) + frame->localMatrix.Get(4, c));
  }
}

}  // namespace

void VornModel::PlaceMeshBox(VornMesh* mesh) {
  VornGraphics::TransformBox(mesh->boxMin, mesh->boxMax, mesh->boxCorners,
                             reinterpret_cast<D3DXPLANE*>(&mesh->boxPlanes[0][0]), mesh->world);
}

void VornModel::FaceCamera() {
  if (!faceCamera) return;
  VornVector eye;
  VornCamera::GetCurrentPosition(&eye);
  const VornVector at = position, u = up;
  LookAt(&at, &eye, &u);
}

void VornModel::UpdateFrames(float time) {
  for (VornObject* o = frames.GetTop(); o; o = o->GetNext()) {
    auto* frame = static_cast<VornFrame*>(o);
    AnimatedMatrix(frame, time, &frame->animatedMatrix);
  }
  for (VornObject* o = frames.GetTop(); o; o = o->GetNext()) {
    auto* frame = static_cast<VornFrame*>(o);
    frame->combinedMatrix = frame->animatedMatrix;
    for (const VornFrame* p = frame->parent; p; p = p->parent)
      frame->combinedMatrix.MultiplySelf(p->animatedMatrix);
  }
}

void VornModel::GetFrameMatrix(VornMatrix* out, uint32_t frameIndex, float time) {
  const auto* frame = static_cast<const VornFrame*>(frames.GetData(frameIndex));
  if (frame && out) AnimatedMatrix(frame, time, out);
}

void VornModel::UpdateMatrix(float time) {
  FaceCamera();
  world.Scaling(scale.x, scale.y, scale.z);
  VornMatrix& r = stepMatrix;
  const VornVector* rows[4] = {&right, &up, &front, &position};
  for (int i = 0; i < 4; ++i) {
    r.Set(i + 1, 1, rows[i]->x);
    r.Set(i + 1, 2, rows[i]->y);
    r.Set(i + 1, 3, rows[i]->z);
    r.Set(i + 1, 4, i == 3 ? 1.0f : 0.0f);
  }
  world.MultiplySelf(r);
  FinishTransform(time);
}

void VornModel::SetMatrix(const VornMatrix* matrix) {
  FaceCamera();
  world = *matrix;
  FinishTransform(0.0f);
}

void VornModel::FinishTransform(float time) {
  UpdateFrames(time);
  if (attached) {
    attached->world = world;
    attached->UpdateFrames(time);
  }
  for (VornObject* o = meshes.GetTop(); o; o = o->GetNext()) {
    auto* mesh = static_cast<VornMesh*>(o);
    mesh->UpdateWorldMatrix(&meshWorld, mesh->frame ? &mesh->frame->combinedMatrix : nullptr,
                            &world);
    PlaceMeshBox(mesh);
  }
  for (VornObject* o = quadNodes.GetTop(); o; o = o->GetNext()) {
    auto* node = static_cast<VornQuadTree*>(o);
    VornGraphics::TransformBox(node->boxMin, node->boxMax, node->boxCorners,
                               reinterpret_cast<D3DXPLANE*>(&node->boxPlanes[0][0]), world);
  }
}

void VornModel::GetViewPosition(VornVector* out) {
  VornMatrix view;
  VornCamera::GetCurrentView(&view);
  const VornVector p = position;
  for (int c = 1; c <= 3; ++c) {
    const float v =
        p.x * view.Get(1, c) + p.y * view.Get(2, c) + p.z * view.Get(3, c) + view.Get(4, c);
    (c == 1 ? out->x : c == 2 ? out->y : out->z) = v;
  }
}

int32_t VornModel::GetScreenPosition(float out[3], float* outW) {
  VornMatrix vp;
  VornCamera::GetViewProjection(&vp);
  float clip[4];
  for (int c = 1; c <= 4; ++c)
    clip[c - 1] = position.x * vp.Get(1, c) + position.y * vp.Get(2, c) +
                  position.z * vp.Get(3, c) + vp.Get(4, c);
  const float w = clip[3];
  // Only points between the near and the far plane, in front of the eye, have a place on screen.
  if (!(w > 0.0f)) return 0;
  const float d = clip[2] / w;
  if (!(d >= 0.0f && d < 1.0f)) return 0;
  int32_t rect[4];
  VornGraphics::GetViewport(rect);
  out[0] = (clip[0] / w + 1.0f) * static_cast<float>(rect[2] - rect[0]) * 0.5f +
           static_cast<float>(rect[0]);
  out[1] = (1.0f - clip[1] / w) * static_cast<float>(rect[3] - rect[1]) * 0.5f +
           static_cast<float>(rect[1]);
  out[2] = d;
  if (outW) *outW = w;
  return 1;
}
