// Model pictures against values worked out here: a box shape under one directional light, the
// same box through the mirror, its bounding box, and the picture after the device comes back.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/scene/frame.h"
#include "engine/scene/mesh_fixture.h"

namespace {

class ModelPixelTest : public MeshTest {
 protected:
  void SetUp() override {
    MeshTest::SetUp();
    StartMeshPictures();
    box_ = CreateModel(2.0f, 2.0f, 2.0f, nullptr);
    box_->Yaw(5000);
    box_->Pitch(-4000);
    box_->SetPosition(0.3f, -0.2f, 6.0f);
    box_->UpdateMatrix(0.0f);
    D3DMATERIAL8 m{};
    m.Diffuse = {1.0f, 0.5f, 0.8f, 1.0f};
    auto* mesh = static_cast<VornMesh*>(box_->meshes.GetTop());
    static_cast<VornMaterial*>(mesh->materials.GetTop())->SetMaterial(&m);
    // No x in the light: the mirror about x = 0 keeps every face's light.
    VornLight::SetDirection(0, &light_);
    VornLight::SetDiffuse(0, 0.9f, 0.6f, 1.0f);
    VornLight::SetAmbient(0.1f);
  }

  void Frame(bool mirror) {
    VornGraphics::BeginScene();
    VornGraphics::Clear(0xFF000000u);
    // The mirror turns the winding round: the owner culls the other side meanwhile.
    VornGraphics::SetRenderState(D3DRS_CULLMODE, mirror ? D3DCULL_CW : D3DCULL_CCW);
    if (mirror) {
      box_->RenderMirror();
    } else {
      box_->Render();
    }
    VornGraphics::EndScene();
    VornGraphics::Present();
  }

  struct Face {
    int32_t x, y;
    float rgb[3];
  };
  // The visible faces' centres on screen and their colours:
  // clamp((-N . L + ambient) x light x diffuse) with N the face normal in the world.
  std::vector<Face> VisibleFaces() {
    const float light[3] = {0.9f, 0.6f, 1.0f}, diffuse[3] = {1.0f, 0.5f, 0.8f};
    std::vector<Face> faces;
    for (int axis = 0; axis < 3; ++axis)
      for (float sign : {-1.0f, 1.0f}) {
        VornVector n(0, 0, 0);
        (axis == 0 ? n.x : axis == 1 ? n.y : n.z) = sign;
        VornVector c = n;
        c.TransformCoordSelf(box_->world);
        n.TransformNormalSelf(box_->world);
        if (n.Dot(c) >= 0.0f) continue;  // faces away from the eye at the origin
        Face f{};
        const float k = -n.Dot(light_) + 0.1f;
        for (int ch = 0; ch < 3; ++ch) f.rgb[ch] = std::min(k * light[ch] * diffuse[ch], 1.0f);
        Screen({c.x, c.y, c.z}, &f.x, &f.y);
        faces.push_back(f);
      }
    return faces;
  }

  VornModel* box_ = nullptr;
  VornVector light_{0.0f, -0.6f, 0.8f};
};

TEST_F(ModelPixelTest, LitBoxShapeAndItsMirrorImage) {
  Frame(false);
  const auto faces = VisibleFaces();
  ASSERT_EQ(faces.size(), 3u);
  for (const Face& f : faces) ExpectColour(BackPixel(f.x, f.y), f.rgb, "plain");
  EXPECT_EQ(BackPixel(5, 5), 0u);

  VornModel::Module().mirrorMatrix->Scaling(-1.0f, 1.0f, 1.0f);
  Frame(true);
  EXPECT_EQ(VornModel::Module().mirrorFlag, 1u);
  for (const Face& f : faces) {
    ExpectColour(BackPixel(639 - f.x, f.y), f.rgb, "mirrored");
    // A face centre well off the middle column is dark where the plain picture had it.
    if (std::abs(639 - 2 * f.x) > 20) {
      EXPECT_EQ(BackPixel(f.x, f.y), 0u) << f.x;
    }
  }
  Frame(false);
  EXPECT_EQ(VornModel::Module().mirrorFlag, 0u);
  for (const Face& f : faces) ExpectColour(BackPixel(f.x, f.y), f.rgb, "plain again");
}

TEST_F(ModelPixelTest, BoundingBoxEdgesLandOnTheirProjectedPixels) {
  VornGraphics::BeginScene();
  VornGraphics::Clear(0xFF000000u);
  box_->DrawBoundingBox(0xFF00FF00u);
  VornGraphics::EndScene();
  VornGraphics::Present();
  auto* mesh = static_cast<VornMesh*>(box_->meshes.GetTop());
  // Every edge's midpoint, found within a pixel of where it projects.
  int edges = 0;
  for (int a = 0; a < 8; ++a)
    for (int b = a + 1; b < 8; ++b) {
      const float* p = mesh->boxCorners[a];
      const float* q = mesh->boxCorners[b];
      // Box edges join corners along one object axis: length 2 in the world.
      const float dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
      if (std::fabs(dx * dx + dy * dy + dz * dz - 4.0f) > 1e-3f) continue;
      ++edges;
      int32_t x = 0, y = 0;
      Screen({(p[0] + q[0]) / 2, (p[1] + q[1]) / 2, (p[2] + q[2]) / 2}, &x, &y);
      bool found = false;
      for (int32_t oy = -1; oy <= 1; ++oy)
        for (int32_t ox = -1; ox <= 1; ++ox) found |= BackPixel(x + ox, y + oy) == 0x00FF00u;
      EXPECT_TRUE(found) << a << "-" << b;
    }
  EXPECT_EQ(edges, 12);
  EXPECT_EQ(BackPixel(320, 5), 0u);
}

TEST_F(ModelPixelTest, SingleMeshDrawsTakeTheirMatrixFromElsewhere) {
  VornModel* frames = CreateModel(1.0f, 1.0f, 1.0f, nullptr);
  frames->rootFrame->localMatrix.Translation(-2.0f, 0.0f, 8.0f);
  frames->rootFrame->combinedMatrix.Translation(9.0f, 9.0f, 9.0f);  // not the one taken
  VornModel* other = CreateModel(1.0f, 1.0f, 1.0f, nullptr);
  other->SetPosition(0.0f, 2.0f, 8.0f);
  other->UpdateMatrix(0.0f);
  VornMatrix given;
  given.Translation(2.0f, 0.0f, 8.0f);

  VornGraphics::BeginScene();
  VornGraphics::Clear(0xFF000000u);
  box_->DrawMeshWithMatrix(0, &given);
  box_->DrawMeshAtFrame(0, frames, 0);
  box_->DrawMeshLikeMesh(0, other, 0);
  VornGraphics::EndScene();
  VornGraphics::Present();
  // The unturned box's front face (normal -z) at each place: (0.8 + 0.1) x light x diffuse.
  const float rgb[3] = {0.9f * 0.9f, 0.9f * 0.6f * 0.5f, 0.9f * 0.8f};
  for (const Vec& at : {Vec{2, 0, 7.5f}, Vec{-2, 0, 7.5f}, Vec{0, 2, 7.5f}}) {
    int32_t x = 0, y = 0;
    Screen(at, &x, &y);
    ExpectColour(BackPixel(x, y), rgb, "single mesh");
  }
  int32_t x = 0, y = 0;
  Screen({0, 0, 7.5f}, &x, &y);
  EXPECT_EQ(BackPixel(x, y), 0u);  // the box's own place is left empty
}

TEST_F(ModelPixelTest, SamePictureAfterTheDeviceComesBack) {
  auto picture = [this] {
    std::vector<uint32_t> pixels;
    for (int32_t y = 100; y < 380; y += 7)
      for (int32_t x = 160; x < 480; x += 7) pixels.push_back(BackPixel(x, y));
    return pixels;
  };
  Frame(false);
  const auto before = picture();
  EXPECT_NE(std::count(before.begin(), before.end(), 0u), static_cast<long>(before.size()));
  platform::testing::LoseDevices(false);
  Frame(false);  // lost: nothing drawn; the present brings the device back
  EXPECT_EQ(platform::testing::ResetCalls(), 1u);
  Frame(false);
  EXPECT_EQ(picture(), before);
}

}  // namespace
