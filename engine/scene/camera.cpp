/*
 * Builds view and projection matrices from a camera's pose and lens settings, and keeps one shared
 * set of current matrices with the frustum derived from them. The usual path is to change the pose
 * or projection, call UpdateView to rebuild the camera's own matrices, then Apply to copy them
 * into the shared state and the device. SetCurrentView, SetCurrentProjection and UpdateTransform
 * reach the shared state without a camera. IsVisible reads only the shared frustum, so its answers
 * follow the last successful frustum update.
 */
#include "engine/scene/camera.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/graphics/graphics.h"
#include "engine/scene/light.h"
#include "engine/scene/model.h"
#include "engine/scene/pose.h"
#include "platform/d3dx8math.h"

namespace {

// The shared viewing state. It holds copies, so changing or releasing a camera after Apply does
// not disturb it.
struct CameraModule {
  VornMatrix view, projection, viewProjection;
  VornVector position;
  float corners[8][3];
  float planes[6][4];
};

VornObjectList cameraList;

// The current matrices start as identity (a zero view x projection would turn every world-to-
// screen mapping into a division by zero before the first camera); the rest starts at zero.
CameraModule& M() {
  static CameraModule module = [] {
    CameraModule m{};
    m.view.Identity();
    m.projection.Identity();
    m.viewProjection.Identity();
    return m;
  }();
  return module;
}

// Without a device nothing is sent, but the shared matrices remain for OnResetDeviceAll to send
// later.
void SendToDevice(const VornMatrix& view, const VornMatrix& projection) {
  IDirect3DDevice8* device = VornGraphics::GetDevice();
  if (!device) return;
  D3DMATRIX m;
  view.ToD3DMatrix(&m);
  device->SetTransform(D3DTS_VIEW, &m);
  projection.ToD3DMatrix(&m);
  device->SetTransform(D3DTS_PROJECTION, &m);
}

}  // namespace

VornCamera* CreateCamera() {
  VornCamera* camera = new (std::nothrow) VornCamera();
  if (camera) cameraList.InsertEnd(camera);
  return camera;
}

void VornCamera::Initialize() { cameraList.Init(); }

void VornCamera::Finalize() { cameraList.ReleaseAll(); }

void VornCamera::OnResetDeviceAll() { SendToDevice(M().view, M().projection); }

void VornCamera::GetViewProjection(VornMatrix* out) {
  if (out) *out = M().viewProjection;
}
void VornCamera::GetCurrentView(VornMatrix* out) {
  if (out) *out = M().view;
}
void VornCamera::GetCurrentProjection(VornMatrix* out) {
  if (out) *out = M().projection;
}
void VornCamera::GetCurrentPosition(VornVector* out) {
  if (out) *out = M().position;
}
void VornCamera::SetCurrentView(const VornMatrix& view) { M().view = view; }
void VornCamera::SetCurrentProjection(const VornMatrix& projection) { M().projection = projection; }

// The shared position is not worked out from the view, so it keeps the value of the last Apply.
void VornCamera::UpdateTransform() {
  CameraModule& m = M();
  m.viewProjection.Multiply(m.view, m.projection);
  UpdateFrustum(m.viewProjection.GetPointer());
  SendToDevice(m.view, m.projection);
}

// Carries the eight corners of Direct3D's clip volume (x and y from -1 to 1, depth 0 to 1) back to
// world space through the inverse matrix, then lays a plane through three corners of each face.
void VornCamera::UpdateFrustum(const float* viewProjection) {
  if (!viewProjection) return;
  const D3DXMATRIX given(viewProjection);
  D3DXMATRIX inverse;
  if (!D3DXMatrixInverse(&inverse, nullptr, &given)) return;
  // The index bits choose the corner: bit 0 is x, bit 1 is y, bit 2 is depth. Corner 5 (binary
  // 101) is therefore (1, -1, 1), and corners 0 to 3 lie on the near plane.
  static constexpr float kCube[8][3] = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0},
                                        {-1, -1, 1}, {1, -1, 1}, {-1, 1, 1}, {1, 1, 1}};
  D3DXVECTOR3 c[8];
  for (int i = 0; i < 8; ++i) {
    const D3DXVECTOR3 p(kCube[i][0], kCube[i][1], kCube[i][2]);
    D3DXVec3TransformCoord(&c[i], &p, &inverse);
  }
  // Near, far, left, right, top, bottom. The order inside a triple decides which way the normal
  // points: for the near face, 0 to 1 runs along +x and 0 to 2 along +y, so their cross product
  // points along +z into the view. Swapping two entries would turn that plane outward.
  static constexpr int kPlanes[6][3] = {{0, 1, 2}, {6, 7, 5}, {2, 6, 4},
                                        {7, 3, 5}, {2, 3, 6}, {1, 0, 4}};
  CameraModule& m = M();
  for (int i = 0; i < 8; ++i) {
    m.corners[i][0] = c[i].x;
    m.corners[i][1] = c[i].y;
    m.corners[i][2] = c[i].z;
  }
  for (int i = 0; i < 6; ++i) {
    D3DXPLANE p;
    D3DXPlaneFromPoints(&p, &c[kPlanes[i][0]], &c[kPlanes[i][1]], &c[kPlanes[i][2]]);
    m.planes[i][0] = p.a;
    m.planes[i][1] = p.b;
    m.planes[i][2] = p.c;
    m.planes[i][3] = p.d;
  }
}

uint32_t VornCamera::IsVisible(const float corners[8][3], const float planes[6][4]) {
  const uint32_t r = VornGraphics::CheckBoxInFrustum(corners, planes, M().corners, M().planes);
  return r == 0 || r == 2 ? 1u : 0u;
}

void VornCamera::GetFrustum(float corners[8][3], float planes[6][4]) {
  if (corners) std::memcpy(corners, M().corners, sizeof M().corners);
  if (planes) std::memcpy(planes, M().planes, sizeof M().planes);
}

VornCamera::VornCamera() {
  projection_.Identity();
  view_.Identity();
  // Identity until the first UpdateView or SetView, so an early Apply sends something sound.
  viewProjection_.Identity();
}

VornCamera::~VornCamera() = default;

void VornCamera::SetPerspective(float fovDegrees, float nearZ, float farZ, float aspect) {
  if (aspect == 0.0f) {
    RECT r{};
    VornGraphics::GetViewport(&r);
    aspect = static_cast<float>(r.right - r.left) / static_cast<float>(r.bottom - r.top);
    // A viewport of 640 x 0 gives infinity and 0 x 0 gives NaN; leaving here keeps all the lens
    // fields and the projection unchanged together.
    if (!std::isfinite(aspect) || aspect == 0.0f) return;  // no usable viewport
  }
  nearZ_ = nearZ;
  farZ_ = farZ;
  aspect_ = aspect;
  // Degrees times 2 pi / 360: 90 becomes about 1.5708, so h below is 1, and with an aspect of 4/3
  // w is 0.75.
  fieldOfView_ = fovDegrees * 6.2831855f * 0.0027777778f;
  const float c = std::cos(fieldOfView_ / 2.0f);
  const float s = std::sin(fieldOfView_ / 2.0f);
  const float h = c / s;
  const float w = h / aspect;
  // Maps depth nearZ to 0 and farZ to 1 after the divide by w. With near 1 and far 101, q is 1.01:
  // depth 1 gives 1.01 - 1.01 = 0, and depth 101 gives 101 / 101 = 1. Equal distances would divide
  // by zero.
  const float q = farZ / (farZ - nearZ);
  const float rows[16] = {w, 0, 0, 0, 0, h, 0, 0, 0, 0, q, 1, 0, 0, -q * nearZ, 0};
  // viewProjection_ still holds the old product. An Apply before UpdateView or SetView would pair
  // the new projection with a frustum from the old one.
  projection_.SetFloats(rows);
}

void VornCamera::SetOrtho(float width, float height, float nearZ, float farZ) {
  D3DXMATRIX m;
  D3DXMatrixOrthoLH(&m, width, height, nearZ, farZ);
  projection_.FromD3DMatrix(m);
  nearZ_ = nearZ;
  farZ_ = farZ;
  aspect_ = width / height;
  fieldOfView_ = 1.0f;
}

void VornCamera::GetViewProjectionMatrix(VornMatrix* out) const {
  if (out) *out = viewProjection_;
}
void VornCamera::GetViewMatrix(VornMatrix* out) const {
  if (out) *out = view_;
}
void VornCamera::GetProjectionMatrix(VornMatrix* out) const {
  if (out) *out = projection_;
}

void VornCamera::ResetPose() {
  front_.Set(0.0f, 0.0f, 1.0f);
  up_.Set(0.0f, 1.0f, 0.0f);
  right_.Set(1.0f, 0.0f, 0.0f);
  position_.Set(0.0f, 0.0f, 0.0f);
}

void VornCamera::UpdateView() {
  // Normalised on copies, so that one bad axis does not leave the others already changed.
  VornVector r = right_, u = up_, f = front_;
  if (!vorn_scene::NormalizeAxis(&r) || !vorn_scene::NormalizeAxis(&u) ||
      !vorn_scene::NormalizeAxis(&f))
    return;
  right_ = r;
  up_ = u;
  front_ = f;
  const VornVector& p = position_;
  // Vectors are rows here, so the axes stand in the columns and the last row moves the eye to the
  // origin. With the reset axes and the camera at (0, 0, -5), -p.Dot(f) is 5: the world origin
  // lies 5 in front.
  const float rows[16] = {r.x, u.x, f.x, 0.0f, r.y,       u.y,       f.y,       0.0f,
                          r.z, u.z, f.z, 0.0f, -p.Dot(r), -p.Dot(u), -p.Dot(f), 1.0f};
  view_.SetFloats(rows);
  viewProjection_.Multiply(view_, projection_);
}

void VornCamera::Yaw(int32_t angle) { RotateY(angle); }
void VornCamera::Pitch(int32_t angle) { RotateX(angle); }
void VornCamera::Roll(int32_t angle) { RotateZ(angle); }

void VornCamera::RotateX(int32_t angle) { vorn_scene::TurnAboutRight(&up_, &front_, angle); }
void VornCamera::RotateY(int32_t angle) { vorn_scene::TurnAboutUp(&right_, &front_, angle); }
void VornCamera::RotateZ(int32_t angle) { vorn_scene::TurnAboutFront(&right_, &up_, angle); }

// The offset runs along the world axes, whichever way the camera faces.
void VornCamera::Translate(float dx, float dy, float dz) {
  position_.Set(position_.x + dx, position_.y + dy, position_.z + dz);
}

bool VornCamera::SetAxesFromFront(VornVector f, VornVector up, float sign) {
  return vorn_scene::FacingAxes(f, up, sign, &right_, &up_, &front_);
}

void VornCamera::LookAt(const VornVector* eye, const VornVector* target, const VornVector* up) {
  if (!eye || !target) return;
  const VornVector f(target->x - eye->x, target->y - eye->y, target->z - eye->z);
  // The sign -1 gives the left-handed right axis: looking along (0, 0, 1) with up (0, 1, 0), f x
  // up is (-1, 0, 0), so right becomes (1, 0, 0). The position moves only when the axes could be
  // built.
  if (SetAxesFromFront(f, up ? *up : VornVector(0.0f, 1.0f, 0.0f), -1.0f)) position_ = *eye;
}

void VornCamera::SetFromLight(uint32_t index) {
  // Start from the camera's own pose, so a value the light does not write stays as it was.
  VornVector position = position_, front = front_;
  VornLight::GetPosition(index, &position);
  VornLight::GetDirection(index, &front);
  if (SetAxesFromFront(front, VornVector(0.0f, 1.0f, 0.0f), 1.0f)) position_ = position;
}

void VornCamera::GetFront(VornVector* out) const {
  if (out) *out = front_;
}
void VornCamera::GetUp(VornVector* out) const {
  if (out) *out = up_;
}
void VornCamera::GetRight(VornVector* out) const {
  if (out) *out = right_;
}
void VornCamera::GetPosition(VornVector* out) const {
  if (out) *out = position_;
}

// The pose is not derived from the given matrix: the axes and position keep their values, Apply
// still publishes that position, and the next successful UpdateView replaces this view.
void VornCamera::SetView(const VornMatrix& view) {
  view_ = view;
  viewProjection_.Multiply(view_, projection_);
}

void VornCamera::Apply() {
  SendToDevice(view_, projection_);
  CameraModule& m = M();
  m.view = view_;
  m.projection = projection_;
  m.viewProjection = viewProjection_;
  m.position = position_;
  // Comes after the copies above, because it reads the shared product that has just been stored.
  UpdateFrustum(m.viewProjection.GetPointer());
}

// Copies the pose once and keeps no link to the model; UpdateView must follow before the matrices
// show it.
void VornCamera::SetPoseFromModel(VornModel* model) {
  if (!model) return;
  model->GetPosition(&position_);
  model->GetFront(&front_);
  model->GetUp(&up_);
  model->GetRight(&right_);
}
