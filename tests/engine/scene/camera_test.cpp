// Cameras: projections, pose operations, the view, applying to the device, the frustum and box
// visibility, and the degenerate inputs that must leave the previous state.
#include <cmath>
#include <cstring>

#include "engine/graphics/graphics_fixture.h"
#include "engine/scene/camera.h"
#include "engine/scene/light.h"
#include "engine/virtual_slot.h"

namespace {

class CameraTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    VornCamera::Initialize();
  }
  void TearDown() override {
    VornCamera::Finalize();
    for (uint32_t i = 0; i < VornLight::kSlotCount; ++i) VornLight::Clear(i);
    GraphicsTest::TearDown();
  }
  static void ExpectVector(const VornVector& v, float x, float y, float z, float eps = 1e-6f) {
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
  }
  static bool Same(const VornMatrix& a, const VornMatrix& b) {
    for (int i = 0; i < 16; ++i)
      if (a.GetPointer()[i] != b.GetPointer()[i]) return false;
    return true;
  }
  static VornMatrix Identity() {
    VornMatrix m;
    m.Identity();
    return m;
  }
  // Corners and planes of the world-space box (min, max).
  static uint32_t Visible(float x0, float y0, float z0, float x1, float y1, float z1) {
    const float mn[3] = {x0, y0, z0}, mx[3] = {x1, y1, z1};
    float corners[8][3];
    D3DXPLANE planes[6];
    VornGraphics::TransformBox(mn, mx, corners, planes, Identity());
    float p[6][4];
    for (int i = 0; i < 6; ++i) {
      p[i][0] = planes[i].a, p[i][1] = planes[i].b, p[i][2] = planes[i].c, p[i][3] = planes[i].d;
    }
    return VornCamera::IsVisible(corners, p);
  }
};

TEST_F(CameraTest, ProjectionsStoreTheirParametersAndMatrices) {
  Start();
  VornCamera* camera = CreateCamera();
  ASSERT_NE(camera, nullptr);
  camera->SetPerspective(45.0f, 1.0f, 1000.0f, 0.0f);  // aspect from the 640 x 480 viewport
  EXPECT_FLOAT_EQ(camera->GetAspect(), 1.3333334f);
  EXPECT_FLOAT_EQ(camera->GetFieldOfView(), 0.7853982f);
  VornMatrix p;
  camera->GetProjectionMatrix(&p);
  EXPECT_FLOAT_EQ(p.Get(2, 2), 2.4142134f);
  EXPECT_NEAR(p.Get(1, 1), 1.81066f, 1e-5f);
  EXPECT_FLOAT_EQ(p.Get(3, 3), 1.001001f);
  EXPECT_FLOAT_EQ(p.Get(3, 4), 1.0f);
  EXPECT_FLOAT_EQ(p.Get(4, 3), -1.001001f);
  EXPECT_EQ(p.Get(4, 4), 0.0f);

  camera->SetOrtho(640.0f, 480.0f, 1.0f, 100.0f);
  EXPECT_FLOAT_EQ(camera->GetAspect(), 1.3333334f);
  EXPECT_EQ(camera->GetFieldOfView(), 1.0f);
  camera->GetProjectionMatrix(&p);
  EXPECT_FLOAT_EQ(p.Get(1, 1), 2.0f / 640.0f);
  EXPECT_FLOAT_EQ(p.Get(2, 2), 2.0f / 480.0f);
  EXPECT_FLOAT_EQ(p.Get(3, 3), 1.0f / 99.0f);
  EXPECT_FLOAT_EQ(p.Get(4, 3), -1.0f / 99.0f);
  EXPECT_EQ(p.Get(4, 4), 1.0f);

  // A viewport without height gives no aspect: the projection stays.
  RECT flat{0, 0, 640, 0};
  VornGraphics::SetViewport(&flat);
  camera->SetPerspective(60.0f, 1.0f, 10.0f, 0.0f);
  EXPECT_FLOAT_EQ(camera->GetAspect(), 1.3333334f);
  EXPECT_EQ(camera->GetFieldOfView(), 1.0f);
  camera->Release();
}

TEST_F(CameraTest, FreshCameraViewIsIdentityAndApplyBeforeUpdateViewIsSound) {
  VornCamera* camera = CreateCamera();
  VornMatrix m;
  camera->GetViewProjectionMatrix(&m);
  EXPECT_TRUE(Same(m, Identity()));  // not garbage before the first UpdateView
  camera->SetOrtho(4.0f, 2.0f, 0.0f, 10.0f);
  camera->UpdateView();
  camera->GetViewMatrix(&m);
  EXPECT_TRUE(Same(m, Identity()));
  VornMatrix p, vp;
  camera->GetProjectionMatrix(&p);
  camera->GetViewProjectionMatrix(&vp);
  EXPECT_TRUE(Same(vp, p));
  camera->Release();
}

TEST_F(CameraTest, PoseOperations) {
  VornCamera* camera = CreateCamera();
  VornVector f, u, r;
  const VornVector eye(0, 0, 0), down(0, -10, 0), up(0, 1, 0), ahead(0, 0, 10);
  camera->LookAt(&eye, &down, &up);  // at the pole the given up is replaced
  camera->GetFront(&f), camera->GetUp(&u), camera->GetRight(&r);
  ExpectVector(f, 0, -1, 0), ExpectVector(u, 0, 0, 1), ExpectVector(r, 1, 0, 0);
  const VornVector sky(0, 10, 0);
  camera->LookAt(&eye, &sky, nullptr);
  camera->GetUp(&u);
  ExpectVector(u, 0, 0, -1);
  camera->LookAt(&eye, &ahead, nullptr);
  camera->GetFront(&f), camera->GetUp(&u), camera->GetRight(&r);
  ExpectVector(f, 0, 0, 1), ExpectVector(u, 0, 1, 0), ExpectVector(r, 1, 0, 0);

  // A quarter turn about up; a whole turn more changes nothing; Yaw is RotateY.
  camera->ResetPose();
  camera->RotateY(16384);
  camera->GetFront(&f), camera->GetRight(&r);
  ExpectVector(f, 1, 0, 0, 1e-4f), ExpectVector(r, 0, 0, -1, 1e-4f);
  VornCamera* other = CreateCamera();
  camera->ResetPose();
  camera->RotateY(65536 + 1000);
  other->Yaw(1000);
  for (auto get : {&VornCamera::GetFront, &VornCamera::GetUp, &VornCamera::GetRight}) {
    VornVector a, b;
    (camera->*get)(&a), (other->*get)(&b);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
  }
  camera->ResetPose(), other->ResetPose();
  camera->RotateX(3000), other->Pitch(3000);
  camera->RotateZ(-700), other->Roll(-700);
  camera->GetUp(&u), other->GetUp(&f);
  EXPECT_EQ(u.x, f.x);
  EXPECT_EQ(u.y, f.y);
  EXPECT_EQ(u.z, f.z);

  // Translate moves along the world axes; the view follows after UpdateView.
  camera->ResetPose();
  camera->Translate(1, 2, 3);
  camera->UpdateView();
  VornMatrix v;
  camera->GetViewMatrix(&v);
  EXPECT_EQ(v.Get(4, 1), -1.0f);
  EXPECT_EQ(v.Get(4, 2), -2.0f);
  EXPECT_EQ(v.Get(4, 3), -3.0f);
  other->Release();
  camera->Release();
}

TEST_F(CameraTest, PoseFromALightSlot) {
  VornCamera* camera = CreateCamera();
  VornVector dir(0, 0, 5), pos(1, 2, 3), f, u, r, p;
  VornLight::SetDirection(0, &dir);
  VornLight::SetPosition(0, &pos);
  camera->SetFromLight(0);
  camera->GetFront(&f), camera->GetUp(&u), camera->GetRight(&r), camera->GetPosition(&p);
  ExpectVector(f, 0, 0, 1), ExpectVector(r, -1, 0, 0), ExpectVector(u, 0, -1, 0),
      ExpectVector(p, 1, 2, 3);
  // Index 4: position and look direction stay, the axes are rebuilt from the (normalised) front.
  camera->ResetPose();
  camera->Translate(5, 0, 0);
  camera->SetFromLight(4);
  camera->GetRight(&r), camera->GetPosition(&p);
  ExpectVector(r, -1, 0, 0), ExpectVector(p, 5, 0, 0);
  camera->Release();
}

TEST_F(CameraTest, DegenerateInputKeepsThePreviousState) {
  VornCamera* camera = CreateCamera();
  const VornVector eye(1, 1, 1), ahead(1, 1, 5);
  camera->LookAt(&eye, &ahead, nullptr);
  VornVector f, p;
  camera->LookAt(&ahead, &ahead, nullptr);  // target on the eye
  camera->GetFront(&f), camera->GetPosition(&p);
  ExpectVector(f, 0, 0, 1), ExpectVector(p, 1, 1, 1);
  const VornVector along(0, 0, 1);
  camera->LookAt(&eye, &ahead, &along);  // up along the look direction
  camera->GetPosition(&p);
  ExpectVector(p, 1, 1, 1);
  camera->SetFromLight(3);  // the slot's direction is zero: neither axes nor position change
  camera->GetFront(&f), camera->GetPosition(&p);
  ExpectVector(f, 0, 0, 1), ExpectVector(p, 1, 1, 1);
  // A view x projection that cannot be inverted leaves the frustum.
  float corners[8][3], planes[6][4], corners2[8][3], planes2[6][4];
  camera->SetOrtho(2, 2, 0, 10);
  camera->UpdateView();
  camera->Apply();
  VornCamera::GetFrustum(corners, planes);
  const float zero[16] = {};
  VornCamera::UpdateFrustum(zero);
  VornCamera::GetFrustum(corners2, planes2);
  EXPECT_EQ(std::memcmp(corners, corners2, sizeof corners), 0);
  EXPECT_EQ(std::memcmp(planes, planes2, sizeof planes), 0);
  camera->Release();
}

TEST_F(CameraTest, ApplyMakesTheCameraCurrentAndTheFrustumTestsBoxes) {
  Start();
  VornCamera* camera = CreateCamera();
  camera->SetPerspective(90.0f, 1.0f, 100.0f, 1.0f);
  camera->Translate(0, 0, -5);
  camera->UpdateView();
  camera->Apply();
  IDirect3DDevice8* device = VornGraphics::GetDevice();
  D3DMATRIX view{}, projection{};
  device->GetTransform(D3DTS_VIEW, &view);
  device->GetTransform(D3DTS_PROJECTION, &projection);
  EXPECT_EQ(view._43, 5.0f);
  EXPECT_EQ(projection._34, 1.0f);
  VornVector position;
  VornCamera::GetCurrentPosition(&position);
  ExpectVector(position, 0, 0, -5);

  EXPECT_EQ(Visible(-1, -1, -1, 1, 1, 1), 1u);                 // in front
  EXPECT_EQ(Visible(-1, -1, -20, 1, 1, -10), 0u);              // behind the eye
  EXPECT_EQ(Visible(-1, -1, -4.5f, 1, 1, -4.2f), 0u);          // between eye and near plane
  EXPECT_EQ(Visible(-1000, -1000, -10, 1000, 1000, 200), 1u);  // encloses the frustum
  EXPECT_EQ(Visible(50, -1, 0, 60, 1, 1), 0u);                 // far off to the right

  // A projection change without UpdateView: the new projection reaches the device, the old
  // view x projection is copied.
  VornMatrix oldVp, vp;
  VornCamera::GetViewProjection(&oldVp);
  camera->SetOrtho(2, 2, 0, 10);
  camera->Apply();
  device->GetTransform(D3DTS_PROJECTION, &projection);
  EXPECT_EQ(projection._44, 1.0f);
  VornCamera::GetViewProjection(&vp);
  EXPECT_TRUE(Same(vp, oldVp));

  // After a reset the current matrices are sent again.
  D3DMATRIX junk{};
  device->SetTransform(D3DTS_VIEW, &junk);
  device->SetTransform(D3DTS_PROJECTION, &junk);
  VornCamera::OnResetDeviceAll();
  device->GetTransform(D3DTS_VIEW, &view);
  device->GetTransform(D3DTS_PROJECTION, &projection);
  EXPECT_EQ(view._43, 5.0f);
  EXPECT_EQ(projection._44, 1.0f);

  // UpdateTransform multiplies the current matrices itself.
  VornMatrix v, p;
  v.Identity();
  p.Identity();
  p.Set(1, 1, 2.0f);
  VornCamera::SetCurrentView(v);
  VornCamera::SetCurrentProjection(p);
  VornCamera::UpdateTransform();
  VornCamera::GetViewProjection(&vp);
  EXPECT_EQ(vp.Get(1, 1), 2.0f);
  device->GetTransform(D3DTS_VIEW, &view);
  EXPECT_EQ(view._43, 0.0f);
  camera->Release();
}

// The camera's operations stand in its table as they are listed: the pose from a model
// between the light and the axis queries.
TEST(CameraTable, OperationsInTheirListedPlaces) {
  EXPECT_EQ(VirtualSlot(&VornCamera::SetFromLight) + 1, VirtualSlot(&VornCamera::SetPoseFromModel));
  EXPECT_EQ(VirtualSlot(&VornCamera::SetPoseFromModel) + 1, VirtualSlot(&VornCamera::GetFront));
  EXPECT_EQ(VirtualSlot(&VornCamera::SetView) + 1, VirtualSlot(&VornCamera::Apply));
}

}  // namespace
