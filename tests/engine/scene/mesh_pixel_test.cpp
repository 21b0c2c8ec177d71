// Mesh pictures against values worked out here: a lit box, depth greys, the mirror, user pixel
// constants, and the same picture after the device comes back.
#include <algorithm>
#include <cmath>

#include "engine/scene/mesh_fixture.h"

namespace {

// Renders whole frames and compares back-buffer pixels with colours worked out on the CPU from the
// same lights, materials and matrices. Frame clears, draws the given meshes and presents; Screen
// turns a world point into the pixel to read, and ExpectColour allows a difference of 2 in a
// channel. The fixture's eye is at the origin, so a world position doubles as the vector from the
// eye. World, lights and materials must be set before Frame is called.
class MeshPixelTest : public MeshTest {
 protected:
  void SetUp() override {
    MeshTest::SetUp();
    StartMeshPictures();
  }

  void Frame(std::initializer_list<VornMesh*> meshes) {
    VornGraphics::BeginScene();
    // Clears to opaque black. BackPixel leaves the alpha out, so 0 means that nothing was drawn
    // there.
    VornGraphics::Clear(0xFF000000u);
    for (VornMesh* m : meshes) m->Rendering();
    VornGraphics::EndScene();
    VornGraphics::Present();
  }

  // A cube of half-size 1 around the origin, four vertices a face with the face's normal,
  // each face clockwise seen from outside.
  VornMesh* Cube() {
    std::vector<VornMeshVertex> v;
    std::vector<uint16_t> idx;
    for (int axis = 0; axis < 3; ++axis)
      for (float sign : {-1.0f, 1.0f}) {
        float n[3] = {0, 0, 0};
        n[axis] = sign;
        // The two axes across the face, taken in cyclic order, so that u x w points along +axis.
        const int u = (axis + 1) % 3, w = (axis + 2) % 3;
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        // Vertices are not shared between faces, because each face needs its own normal; the
        // indices therefore start from this face's first vertex.
        const auto base = static_cast<uint16_t>(v.size());
        float p[4][3];
        for (int k = 0; k < 4; ++k) {
          p[k][axis] = sign;
          p[k][u] = corners[k][0];
          p[k][w] = corners[k][1];
          v.push_back(Vertex(p[k][0], p[k][1], p[k][2], n[0], n[1], n[2]));
        }
        // (B - A) x (C - A) must point along the normal.
        const float e1[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        const float e2[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        const float cross[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                e1[0] * e2[1] - e1[1] * e2[0]};
        // The corners run the same way round for both signs, so the cross product is +4 along the
        // axis. It agrees with the normal for sign 1, while sign -1 takes the reversed index
        // order.
        const bool along = cross[0] * n[0] + cross[1] * n[1] + cross[2] * n[2] > 0;
        const int order[2][6] = {{0, 1, 2, 0, 2, 3}, {0, 2, 1, 0, 3, 2}};
        for (int k : order[along ? 0 : 1]) idx.push_back(static_cast<uint16_t>(base + k));
      }
    return Make(0, v, idx);
  }
};

TEST_F(MeshPixelTest, LitBoxShowsEachVisibleFacesLight) {
  VornMesh* box = Cube();
  VornMatrix world, rx, t;
  world.RotationY(5000);
  rx.RotationX(-4000);
  t.Translation(0.3f, -0.2f, 6.0f);
  world.MultiplySelf(rx);
  // The move comes last, so the turned cube is centred on (0.3, -0.2, 6).
  world.MultiplySelf(t);
  Place(box, &world);
  D3DMATERIAL8 m{};
  m.Diffuse = {1.0f, 0.5f, 0.8f, 1.0f};
  static_cast<VornMaterial*>(box->materials.GetTop())->SetMaterial(&m);
  VornVector d(0.4f, -0.6f, 0.7f);
  VornLight::SetDirection(0, &d);
  VornLight::SetDiffuse(0, 0.9f, 0.6f, 1.0f);
  VornLight::SetAmbient(0.1f);
  const float light[3] = {0.9f, 0.6f, 1.0f}, diffuse[3] = {1.0f, 0.5f, 0.8f};

  Frame({box});
  int visibleFaces = 0;
  for (int axis = 0; axis < 3; ++axis)
    for (float sign : {-1.0f, 1.0f}) {
      VornVector n(0, 0, 0), c(0, 0, 0);
      (axis == 0 ? n.x : axis == 1 ? n.y : n.z) = sign;
      // With a half-size of 1, a face's centre has the same coordinates as its normal. As a point
      // it is moved as well; the normal is only turned.
      c = n;
      c.TransformCoordSelf(world);
      n.TransformNormalSelf(world);
      if (n.Dot(c) >= 0.0f) continue;  // faces away from the eye at the origin
      ++visibleFaces;
      // The ambient level is added to the dot product before the light colour scales the sum. A
      // negative sum ends as 0 in ExpectColour.
      const float k = -n.Dot(d) + 0.1f;
      float rgb[3];
      for (int ch = 0; ch < 3; ++ch) rgb[ch] = std::min(k * light[ch] * diffuse[ch], 1.0f);
      int32_t x = 0, y = 0;
      Screen({c.x, c.y, c.z}, &x, &y);
      ExpectColour(BackPixel(x, y), rgb, axis == 0 ? "x face" : axis == 1 ? "y face" : "z face");
    }
  // Makes sure that the loop really compared faces; a sign error that skipped them would otherwise
  // pass.
  EXPECT_EQ(visibleFaces, 3);
  EXPECT_EQ(BackPixel(5, 5), 0u);
}

TEST_F(MeshPixelTest, DepthModeDrawsZOverWInGrey) {
  std::vector<VornMeshVertex> v;
  std::vector<uint16_t> idx;
  Square(&v, &idx, -3, -1, -1, 1, 5);
  // Placed to the right of the near square on screen as well as farther away, so neither hides the
  // other.
  Square(&v, &idx, 4, -4, 12, 4, 20);
  VornMesh* mesh = Make(0, v, idx);
  mesh->shaderDesc.color = VS_COLOR_DEPTH;
  mesh->CreateBuffer(nullptr);
  Place(mesh);
  Frame({mesh});
  // far / (far - near) for the fixture's planes at 100 and 1.
  const float q = 100.0f / 99.0f;
  for (const Vec& p : {Vec{-2, 0, 5}, Vec{8, 0, 20}, Vec{-1.5f, 0.5f, 5}}) {
    int32_t x = 0, y = 0;
    Screen(p, &x, &y);
    // Projected z over w. Depth 5 gives 1.0101 * 4 / 5 = 0.808 and depth 20 gives 0.960. The third
    // point checks that the grey is constant over a square of one depth.
    const float grey = q * (p.z - 1.0f) / p.z;
    const float rgb[3] = {grey, grey, grey};
    ExpectColour(BackPixel(x, y), rgb, "depth");
  }
}

TEST_F(MeshPixelTest, MirrorFlagDrawsThroughTheMirrorMatrix) {
  // A mirror in x turns the winding round, so culling has to be off for the triangle to appear
  // both times.
  VornGraphics::SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  std::vector<VornMeshVertex> v = {Vertex(1, 1, 5, 0, 0, -1, 0xFFFF0000u),
                                   Vertex(3, 1, 5, 0, 0, -1, 0xFFFF0000u),
                                   Vertex(1, -1, 5, 0, 0, -1, 0xFFFF0000u)};
  VornMesh* mesh = Make(0, v, {0, 1, 2});
  mesh->shaderDesc.color = VS_COLOR_VERTEX;
  mesh->CreateBuffer(nullptr);
  // Takes the box test out of play, so that only the mirror decides where the triangle appears.
  mesh->frustumCull = 0;
  int32_t x = 0, y = 0;
  // A point inside the triangle: its slanted edge is x - y = 2, and here x - y is 1.2. The
  // mirrored point lies in column 640 - x.
  Screen({1.6f, 0.4f, 5}, &x, &y);

  Frame({mesh});
  EXPECT_EQ(BackPixel(x, y), 0xFF0000u);
  EXPECT_EQ(BackPixel(640 - x, y), 0u);

  VornModel::State& module = VornModel::Module();
  module.mirrorMatrix->Scaling(-1.0f, 1.0f, 1.0f);
  // The flag takes effect at the next draw; the mesh is not rebuilt.
  module.mirrorFlag = 1;
  Frame({mesh});
  EXPECT_EQ(BackPixel(x, y), 0u);
  EXPECT_EQ(BackPixel(640 - x, y), 0xFF0000u);
  // The picture is the first one turned about the centre column.
  for (int32_t dx = -6; dx <= 6; dx += 3)
    for (int32_t dy = -6; dy <= 6; dy += 3)
      EXPECT_EQ(BackPixel(640 - x + dx, y + dy) != 0, BackPixel(640 - x - dx, y + dy) != 0);
  // The flag belongs to the module, not to this mesh, so it is put back.
  module.mirrorFlag = 0;
}

TEST_F(MeshPixelTest, FlaggedUserPixelConstantReachesThePixelShader) {
  std::vector<VornMeshVertex> v;
  std::vector<uint16_t> idx;
  Square(&v, &idx, -1, -1, 1, 1, 5);
  VornMesh* mesh = Make(0, v, idx);
  VornPixelShader* ps = CreatePixelShader();
  // The shader passes c2 straight to the pixel, so the picture shows the constant itself.
  ASSERT_TRUE(ps->CreateFromMemory("ps.1.1\nmov r0, c2\n"));
  VornGraphics::SetPixelShader(ps);
  const float old[4] = {1.0f, 0.0f, 0.0f, 1.0f}, mine[4] = {0.2f, 0.4f, 0.6f, 1.0f};
  // Red goes to the device directly. It must survive as long as the mesh's own value is not
  // flagged.
  VornGraphics::SetPixelShaderConstant(2, old, 1);

  mesh->SetPixelShaderConstant(2, 0, mine);  // stored, not flagged: not sent
  Frame({mesh});
  EXPECT_EQ(BackPixel(320, 240), 0xFF0000u);
  // A null value keeps the stored numbers and changes the flag alone, so the next frame sends the
  // values stored above.
  mesh->SetPixelShaderConstant(2, 1, nullptr);
  Frame({mesh});
  const float rgb[3] = {0.2f, 0.4f, 0.6f};
  ExpectColour(BackPixel(320, 240), rgb, "c2");
  // Unselected before the release, so that the device is not left with a released shader.
  VornGraphics::SetPixelShader<VornPixelShader>(nullptr);
  ps->Release();
}

TEST_F(MeshPixelTest, SamePictureAfterTheDeviceComesBack) {
  VornMesh* box = Cube();
  VornMatrix world, t;
  world.RotationY(7000);
  t.Translation(0, 0, 5);
  world.MultiplySelf(t);
  Place(box, &world);
  VornVector d(-0.3f, -0.5f, 0.8f);
  VornLight::SetDirection(0, &d);
  VornLight::SetDiffuse(0, 1.0f, 0.8f, 0.6f);
  auto* model = new VornModel();
  // Device loss and reset walk the meshes through the model list. A mesh in no model would keep
  // its buffers and block the reset.
  VornModel::List().InsertEnd(model);
  // The model's list and the fixture both release the mesh, so each needs a reference.
  box->AddRef();
  model->meshes.InsertEnd(box);
  auto picture = [this] {
    std::vector<uint32_t> pixels;
    // Samples 40 rows of 46 pixels around the centre, where the cube stands.
    for (int32_t y = 100; y < 380; y += 7)
      for (int32_t x = 160; x < 480; x += 7) pixels.push_back(BackPixel(x, y));
    return pixels;
  };
  Frame({box});
  const auto before = picture();
  // At least one sample is not background; two empty pictures would otherwise count as equal.
  EXPECT_NE(std::count(before.begin(), before.end(), 0u), static_cast<long>(before.size()));

  platform::testing::LoseDevices(false);
  Frame({box});  // lost: nothing drawn; the present brings the device back
  // The reset goes through only because the mesh let go of its default-pool buffers.
  EXPECT_EQ(platform::testing::ResetCalls(), 1u);
  EXPECT_EQ(VornGraphics::GetDevice()->TestCooperativeLevel(), D3D_OK);
  // Nothing is set up again here: the mesh must have its buffers back from its own copies.
  Frame({box});
  EXPECT_EQ(picture(), before);
}

}  // namespace
