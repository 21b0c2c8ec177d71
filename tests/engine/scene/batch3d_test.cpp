// Particle and 3D primitive batches: capacity, the geometry they queue, what reaches the device
// and the pixels it draws, device loss.
#include <cmath>
#include <cstring>

#include "engine/core/math.h"
#include "engine/graphics/texture_fixture.h"
#include "engine/scene/camera.h"
#include "engine/scene/perticle.h"
#include "engine/scene/primitive3d.h"

namespace {

class Batch3DTest : public TextureTest {
 protected:
  void TearDown() override {
    VornPerticle::List().ReleaseAll();
    VornPrimitive3D::List().ReleaseAll();
    VornCamera::Finalize();
    TextureTest::TearDown();
  }
  // Device, pictures and the 3D batch modules; a camera at the origin, applied: orthographic
  // 640 x 480 over depth 0..100 (one world unit a pixel) or perspective.
  void StartScene(bool ortho = true) {
    StartModules();
    VornCamera::Initialize();
    VornPerticle::Initialize();
    VornPrimitive3D::Initialize();
    camera_ = CreateCamera();
    if (ortho)
      camera_->SetOrtho(640, 480, 0, 100);
    else
      camera_->SetPerspective(90, 1, 100, 1);
    camera_->UpdateView();
    camera_->Apply();
    VornGraphics::SetRenderState(D3DRS_ZENABLE, FALSE);
  }
  void Clear() { VornGraphics::GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0); }
  size_t Draws() { return platform::testing::RecordedDraws().size(); }

  VornCamera* camera_ = nullptr;
};

void ExpectAt(const VornVertex3D& v, float x, float y, float z) {
  EXPECT_FLOAT_EQ(v.x, x);
  EXPECT_FLOAT_EQ(v.y, y);
  EXPECT_FLOAT_EQ(v.z, z);
}

TEST_F(Batch3DTest, ParticlesFaceTheCameraUpToCapacity) {
  StartScene(false);
  VornPerticle* batch = CreatePerticle(2, 1);
  ASSERT_NE(batch, nullptr);
  // Camera at the origin, particle at (0, 0, 10), 2 x 4, no texture: no source rectangle needed.
  EXPECT_TRUE(batch->Set(0, 0, 10, 2, 4, nullptr, 0xFFFFFFFF));
  ASSERT_EQ(batch->GetCount(), 2u);
  const VornVertex3D* v = batch->GetVertices();
  ExpectAt(v[0], -1, 2, 10), ExpectAt(v[1], 1, 2, 10), ExpectAt(v[2], -1, -2, 10);
  ExpectAt(v[3], -1, -2, 10), ExpectAt(v[4], 1, -2, 10), ExpectAt(v[5], 1, 2, 10);
  // Straight above the camera: up becomes (0, 0, -1), so the particle's top points to -z.
  batch->ResetBuffer();
  batch->Set(0, 10, 0, 2, 4, nullptr, 0xFFFFFFFF);
  ExpectAt(batch->GetVertices()[0], -1, 10, -2);
  // Turned a quarter (x' = x cos - y sin, y' = x sin + y cos): the top-left corner (-1, 2)
  // goes to (-2, -1), the bottom-right (1, -2) to (2, 1).
  batch->ResetBuffer();
  batch->SetRotate(0, 0, 10, 2, 4, nullptr, 0xFFFFFFFF, 16384);
  const VornVertex3D* t = batch->GetVertices();
  EXPECT_NEAR(t[0].x, -2, 1e-5f);
  EXPECT_NEAR(t[0].y, -1, 1e-5f);
  EXPECT_NEAR(t[4].x, 2, 1e-5f);
  EXPECT_NEAR(t[4].y, 1, 1e-5f);
  // n particles fit, the next one is dropped; Set still answers true.
  batch->ResetBuffer();
  EXPECT_TRUE(batch->SetRotate(0, 0, 10, 2, 2, nullptr, 0xFFFFFFFF, 8192));
  EXPECT_TRUE(batch->Set(1, 0, 10, 2, 2, nullptr, 0xFFFFFFFF));
  EXPECT_TRUE(batch->Set(2, 0, 10, 2, 2, nullptr, 0xFFFFFFFF));
  EXPECT_EQ(batch->GetCount(), 4u);
  // On the camera position there is no facing direction: nothing is queued.
  batch->ResetBuffer();
  EXPECT_TRUE(batch->Set(0, 0, 0, 2, 2, nullptr, 0xFFFFFFFF));
  EXPECT_EQ(batch->GetCount(), 0u);
}

TEST_F(Batch3DTest, ParticleRenderingDrawsTheQueueEachTimeAndNothingWhenEmpty) {
  StartScene();
  VornPerticle* batch = CreatePerticle(4, 0);
  platform::testing::RecordDraws(true);
  const int32_t before = Polygons();
  batch->Rendering();
  EXPECT_EQ(Draws(), 0u);  // empty: no device call
  // A 20 x 20 white particle at (0, 0, 10) under the one-pixel-a-unit camera covers the pixels
  // 310..329 x 230..249.
  batch->Set(0, 0, 10, 20, 20, nullptr, 0xFFFFFFFF);
  Clear();
  batch->Rendering();
  batch->Rendering();
  ASSERT_EQ(Draws(), 2u);
  EXPECT_EQ(platform::testing::RecordedDraws()[0].fvf, kVornVertex3DFvf);
  EXPECT_EQ(Polygons() - before, 4);
  EXPECT_EQ(BackPixel(310, 230), 0xFFFFFFu);
  EXPECT_EQ(BackPixel(329, 249), 0xFFFFFFu);
  EXPECT_EQ(BackPixel(309, 240), 0u);
  EXPECT_EQ(BackPixel(330, 240), 0u);
  EXPECT_EQ(BackPixel(320, 229), 0u);
  EXPECT_EQ(BackPixel(320, 250), 0u);
  D3DMATRIX world{};
  VornGraphics::GetDevice()->GetTransform(D3DTS_WORLD, &world);
  EXPECT_EQ(world._11, 1.0f);
  EXPECT_EQ(world._41, 0.0f);
}

TEST_F(Batch3DTest, PrimitivePushesAndCapacity) {
  StartScene();
  VornPrimitive3D* tris = CreatePrimitive3D(3, 1);
  ASSERT_NE(tris, nullptr);
  VornVertex3D v[4] = {{10, 20, 5, 0xFFFFFFFF, 0, 0},
                       {11, 20, 5, 0, 0, 0},
                       {11, 21, 5, 0, 0, 0},
                       {10, 21, 5, 0, 0, 0}};
  EXPECT_TRUE(tris->PushPrimitive(v, 3));
  EXPECT_FLOAT_EQ(v[0].x, 9.5f);  // the caller's vertices receive the screen offset
  EXPECT_FLOAT_EQ(v[0].y, 19.5f);
  EXPECT_FLOAT_EQ(v[0].z, 5.0f);
  EXPECT_FALSE(tris->PushPrimitive(v, 2));  // not this batch's kind
  EXPECT_TRUE(tris->PushQuad(v));           // counts as two
  EXPECT_EQ(tris->GetCount(), 3u);
  EXPECT_FALSE(tris->PushPrimitive(v, 3));  // full
  EXPECT_FALSE(tris->PushLine(v));
  EXPECT_FALSE(tris->PushPoint(v));
  VornPrimitive3D* lines = CreatePrimitive3D(1, 1, kVornPrimitive3DLines);
  EXPECT_TRUE(lines->PushLine(v));
  EXPECT_FALSE(lines->PushTriangle(v));
  EXPECT_EQ(lines->GetCount(), 1u);
  EXPECT_EQ(CreatePrimitive3D(1, 1, static_cast<VornPrimitive3DKind>(4)), nullptr);
}

TEST_F(Batch3DTest, StripsBuildRibbonsPerMode) {
  StartScene();
  const uint32_t n = 4;
  VornVertex3D points[n] = {};
  for (uint32_t i = 0; i < n; ++i) points[i].x = static_cast<float>(i);
  const float widths[n] = {1, 1, 1, 1};
  const uint32_t angles[n] = {0, 0, 0, 0};
  const uint32_t colors[n] = {0xFF000000, 0xFF000001, 0xFF000002, 0xFF000003};
  struct Case {
    uint32_t mode, triangles;
  } cases[] = {{2, 2 * (n - 1)}, {0, 6 * (n - 1)}, {1, 4 * (n - 1)}, {3, 0}};
  for (const Case& c : cases) {
    VornPrimitive3D* batch = CreatePrimitive3D(64, 1);
    EXPECT_TRUE(batch->PushStrip(c.mode, points, widths, angles, colors, nullptr, n));
    EXPECT_EQ(batch->GetCount(), c.triangles) << c.mode;
    batch->Release();
  }
  // Plane XY at angle 0: offsets (0, +-1, 0) around each point (with the screen offset).
  VornPrimitive3D* batch = CreatePrimitive3D(64, 1);
  batch->PushStrip(2 + 0, points, widths, angles, colors, nullptr, n);  // XZ: offset (1, 0, 0)
  ExpectAt(batch->GetVertices()[0], -1 - 0.5f, -0.5f, 0);
  ExpectAt(batch->GetVertices()[1], 1 - 0.5f, -0.5f, 0);

  // Texture rows: a 64-high rectangle from 0 to 64 gives rows 0.5/64, 32/64, 63.5/64.
  VornTexture* texture = CreateTexture(64, 64, 1, nullptr);
  ASSERT_NE(texture, nullptr);
  VornPrimitive3D* textured = CreatePrimitive3D(64, 1);
  textured->SetTexture(texture);
  textured->SetTexture(nullptr);  // keeps the texture
  const int32_t source[4] = {0, 0, 64, 64};
  textured->PushStrip(2, points, widths, angles, colors, source, 3);
  const VornVertex3D* t = textured->GetVertices();
  EXPECT_FLOAT_EQ(t[0].v, 0.5f / 64);
  EXPECT_FLOAT_EQ(t[2].v, 32.0f / 64);
  EXPECT_FLOAT_EQ(t[8].v, 63.5f / 64);
  EXPECT_FLOAT_EQ(t[0].u, 0.5f / 64);
  EXPECT_FLOAT_EQ(t[1].u, 63.5f / 64);
  texture->Release();
}

TEST_F(Batch3DTest, WorldMatrixReachesTheDeviceAfterUpdateMatrix) {
  StartScene();
  platform::testing::RecordDraws(true);
  VornPrimitive3D* batch = CreatePrimitive3D(4, 1, kVornPrimitive3DPoints);
  VornVertex3D p{0.5f, 0.5f, 10, 0xFFFFFFFF, 0, 0};  // lands on (0, 0) after the screen offset
  batch->PushPoint(&p);
  batch->Translate(5, 0, 0);
  batch->UpdateMatrix();
  batch->RotateY(16384);  // not yet in the world matrix
  Clear();
  batch->Rendering();
  D3DMATRIX world{};
  VornGraphics::GetDevice()->GetTransform(D3DTS_WORLD, &world);
  EXPECT_EQ(world._41, 5.0f);
  EXPECT_EQ(world._11, 1.0f);
  ASSERT_EQ(Draws(), 1u);
  EXPECT_EQ(platform::testing::RecordedDraws()[0].type, D3DPT_POINTLIST);
  EXPECT_EQ(BackPixel(325, 240), 0xFFFFFFu);  // (5, 0) one unit a pixel from the centre
}

// Turns drift the axes' lengths a little each time; UpdateMatrix puts unit axes in the world.
TEST_F(Batch3DTest, UpdateMatrixNormalisesTheAxes) {
  StartScene();
  VornPrimitive3D* batch = CreatePrimitive3D(4, 1, kVornPrimitive3DPoints);
  // The angle whose table sine and cosine are furthest from a unit pair drifts fastest.
  uint32_t angle = 1;
  double worst = 0;
  for (uint32_t a = 1; a < 16384; ++a) {
    const double c = VornMath::Cos(static_cast<VornAngle>(a)),
                 s = VornMath::Sin(static_cast<VornAngle>(a));
    if (std::fabs(c * c + s * s - 1) > worst) worst = std::fabs(c * c + s * s - 1), angle = a;
  }
  for (int i = 0; i < 20000; ++i) batch->RotateX(angle);
  batch->UpdateMatrix();
  const VornMatrix& w = batch->GetWorld();
  for (int row = 1; row <= 3; ++row) {
    const double length = std::sqrt(w.Get(row, 1) * w.Get(row, 1) + w.Get(row, 2) * w.Get(row, 2) +
                                    w.Get(row, 3) * w.Get(row, 3));
    EXPECT_NEAR(length, 1.0, 1e-6) << "row " << row;
  }
}

TEST_F(Batch3DTest, BatchesSurviveDeviceLoss) {
  StartScene();
  VornPerticle* particles = CreatePerticle(4, 0);
  VornPrimitive3D* primitives = CreatePrimitive3D(4, 0);
  particles->Set(0, 0, 10, 20, 20, nullptr, 0xFFFF0000);
  VornVertex3D q[4] = {{50.5f, 10.5f, 10, 0xFF00FF00, 0, 0},
                       {70.5f, 10.5f, 10, 0xFF00FF00, 0, 0},
                       {70.5f, -9.5f, 10, 0xFF00FF00, 0, 0},
                       {50.5f, -9.5f, 10, 0xFF00FF00, 0, 0}};
  primitives->PushQuad(q);
  VornPerticle::OnLostDeviceAll();
  VornPrimitive3D::OnLostDeviceAll();
  VornPerticle::OnResetDeviceAll();
  VornPrimitive3D::OnResetDeviceAll();
  Clear();
  particles->Rendering();
  primitives->Rendering();
  EXPECT_EQ(BackPixel(320, 240), 0xFF0000u);
  EXPECT_EQ(BackPixel(380, 240), 0x00FF00u);
}

}  // namespace
