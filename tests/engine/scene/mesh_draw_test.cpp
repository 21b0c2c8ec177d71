// Mesh drawing: the constant registers of each colour, texture and fog mode, culling, the shader
// selection after other batches, per-material draws, user constants and the bounding box.
#include <cstring>

#include "engine/scene/mesh_fixture.h"
#include "engine/scene/perticle.h"

namespace {

// Draws meshes while the platform records them, then compares the recorded draws, device states
// and vertex shader registers with values worked out from the same inputs. SetUp fixes a camera,
// four lights and the world_ / inverse_ pair. A test builds a mesh, fills the registers with a
// marker, draws, and reads the registers back; one that still holds the marker was not uploaded.
// The expectations come from camera_, world_ and the light table, so these must not change between
// the draw and the checks.
class MeshDrawTest : public MeshTest {
 protected:
  void SetUp() override {
    MeshTest::SetUp();
    // Has to come before the camera and the lights: it clears the light table and sets a current
    // view and projection of its own.
    StartMeshes();
    // A camera that stands away from the origin, so that eye and view matter.
    camera_ = CreateCamera();
    camera_->SetPerspective(90.0f, 1.0f, 100.0f, 0.0f);
    const VornVector eye(1, 2, -3), target(0, 0, 5);
    camera_->LookAt(&eye, &target, nullptr);
    camera_->UpdateView();
    camera_->Apply();
    VornVector d0(0, -1, 1), d1(1, 0, 0), d2(0, 0, 1), d3(-1, -1, 0);
    VornLight::SetDirection(0, &d0);
    VornLight::SetDirection(1, &d1);
    VornLight::SetDirection(2, &d2);
    VornLight::SetDirection(3, &d3);
    // The reds run 0.1, 0.2, 0.3, 0.4, so a colour that lands in the wrong slot's register shows
    // up; green and blue are alike in the four slots.
    for (uint32_t i = 0; i < 4; ++i) VornLight::SetDiffuse(i, 0.1f * (i + 1), 0.2f, 0.3f);
    VornLight::SetAmbient(0.25f);
    world_.RotationY(8192);  // an eighth of a turn, then moved out
    VornMatrix t;
    t.Translation(0.5f, 0, 5);
    // The turn comes first and the move second, so the object turns about its own centre, which
    // then lands at (0.5, 0, 5).
    world_.MultiplySelf(t);
    // Taken once world_ is complete. ObjectLight carries world directions into object space with
    // it.
    inverse_.Inverse(world_);
  }
  void TearDown() override {
    // The camera goes before the base TearDown, which finalizes the camera module.
    camera_->Release();
    MeshTest::TearDown();
  }

  // A square around (0, 0, 0) in object space, placed with world_, drawn once.
  VornMesh* Mesh(uint32_t color, uint32_t texture, uint32_t fog) {
    std::vector<VornMeshVertex> v;
    std::vector<uint16_t> idx;
    Square(&v, &idx, -1, -1, 1, 1, 0);
    VornMesh* mesh = Make(0, v, idx);
    mesh->shaderDesc.color = color;
    mesh->shaderDesc.texture = texture;
    mesh->shaderDesc.fog = fog;
    // Make has already built the mesh with its default description. The changed colour, texture
    // and fog modes need a second build to get their shader.
    mesh->CreateBuffer(nullptr);
    // Placed after the build, because a build recomputes boxMin and boxMax, and Place derives the
    // world corners and culling planes from them.
    Place(mesh, &world_);
    return mesh;
  }

  // The light direction carried into object space and negated.
  Reg ObjectLight(uint32_t slot) {
    VornVector d;
    // Read back from the table rather than repeated from SetUp, so the expectation holds for
    // whatever form SetDirection stores.
    VornLight::GetDirection(slot, &d);
    d.TransformNormalSelf(inverse_);
    // Negated, the vector points towards the light, so its dot product with a normal facing the
    // light is positive.
    return {-d.x, -d.y, -d.z, 0.0f};
  }

  static void ExpectReg(uint32_t reg, const Reg& expected) {
    const Reg c = Constant(reg);
    for (int k = 0; k < 4; ++k)
      EXPECT_NEAR(c[k], expected[k], 1e-5f) << "c" << reg << "[" << k << "]";
  }

  VornCamera* camera_ = nullptr;
  VornMatrix world_, inverse_;
};

TEST_F(MeshDrawTest, CommonAndTransformRegisters) {
  // Start 10 and end 50 give the range of 40 that appears in c1.
  VornGraphics::SetFog(10.0f, 50.0f, 0);
  VornMesh* mesh = Mesh(VS_COLOR_LIGHT, VS_TEXTURE_UV, VS_FOG_NONE);
  mesh->SetTextureOffsetU(0.25f);
  mesh->SetTextureOffsetV(-0.5f);
  mesh->SetStealthScale(2.0f);
  mesh->SetExtrusion(3.0f);
  mesh->SetMorphWeight(0.75f);
  MarkConstants();
  // The assertion carries the draw itself; without it the registers below would still hold the
  // marker.
  ASSERT_EQ(Draw(mesh).size(), 1u);
  ExpectReg(0, {0.5f, -0.5f, 1.0f, 765.01f});
  // The last two values make the fog factor z * c1.z + c1.w, which is (50 - z) / 40: 1 at depth 10
  // and 0 at depth 50.
  ExpectReg(1, {0.25f, -0.5f, -1.0f / 40.0f, 50.0f / 40.0f});
  // The eye position from SetUp, with the ambient level in the fourth component.
  ExpectReg(2, {1, 2, -3, 0.25f});
  ExpectReg(12, {2.0f, 3.0f, 0.75f, 0.0f});
  VornMatrix vp, wvp;
  camera_->GetViewProjectionMatrix(&vp);
  // Vectors are rows here, so the world matrix stands on the left. ExpectMatrix then looks for the
  // transpose in c20 to c23.
  wvp.Multiply(world_, vp);
  ExpectMatrix(20, wvp, 4);

  // A fog range of 0 has no fog at all rather than an infinite scale.
  VornGraphics::SetFog(20.0f, 20.0f, 0);
  // No new marker is needed: c1 has to change from its earlier values. Scale 0 and offset 1 give a
  // factor of 1 at any depth.
  Draw(mesh);
  ExpectReg(1, {0.25f, -0.5f, 0.0f, 1.0f});
}

TEST_F(MeshDrawTest, LightRegistersByColourMode) {
  VornMesh* light = Mesh(VS_COLOR_LIGHT, VS_TEXTURE_UV, VS_FOG_NONE);
  MarkConstants();
  Draw(light);
  for (uint32_t i = 0; i < 4; ++i) {
    // Directions fill c3 to c6 and colours c7 to c10, slot by slot. The fourth colour component is
    // left unchecked.
    ExpectReg(3 + i, ObjectLight(i));
    const Reg c = Constant(7 + i);
    EXPECT_NEAR(c[0], 0.1f * (i + 1), 1e-6f);
    EXPECT_NEAR(c[1], 0.2f, 1e-6f);
    EXPECT_NEAR(c[2], 0.3f, 1e-6f);
  }

  VornMesh* hemisphere = Mesh(VS_COLOR_HEMISPHERE, VS_TEXTURE_UV, VS_FOG_NONE);
  MarkConstants();
  Draw(hemisphere);
  ExpectReg(3, ObjectLight(0));
  VornVector up(0, 1, 0);
  // The world's up direction in object space, not negated as the light directions are. The turn in
  // world_ is about y, so it stays (0, 1, 0).
  up.TransformNormalSelf(inverse_);
  ExpectReg(4, {up.x, up.y, up.z, 0});
  // The hemisphere takes its two colours from lights 0 and 1, told apart by their reds. The second
  // pair of direction and colour registers stays unwritten.
  EXPECT_NEAR(Constant(7)[0], 0.1f, 1e-6f);
  EXPECT_NEAR(Constant(8)[0], 0.2f, 1e-6f);
  for (uint32_t r : {5, 6, 9, 10}) EXPECT_TRUE(Marked(r)) << r;

  // These colour modes use no light, so the whole block c3 to c10 must keep the marker.
  for (uint32_t color : {VS_COLOR_NONE, VS_COLOR_VERTEX, VS_COLOR_DIFFUSE, VS_COLOR_DEPTH}) {
    VornMesh* other = Mesh(color, VS_TEXTURE_UV, VS_FOG_NONE);
    MarkConstants();
    ASSERT_EQ(Draw(other).size(), 1u);
    for (uint32_t r = 3; r <= 10; ++r) EXPECT_TRUE(Marked(r)) << color << " c" << r;
  }
}

TEST_F(MeshDrawTest, TextureModeRegisters) {
  VornMatrix view, wv, shadowVp, wShadow;
  camera_->GetViewMatrix(&view);
  wv.Multiply(world_, view);
  // Names the matrix expected in c16 to c19; kNone means that those four registers stay untouched.
  enum Matrix { kNone, kWorldView, kWorld, kShadow };
  struct Case {
    uint32_t mode;
    // Whether the texture mode itself needs light 0 in c3, as the toon modes do.
    bool light;
    Matrix m16;
  };
  const Case cases[] = {
      {VS_TEXTURE_UV, false, kNone},
      {VS_TEXTURE_TOON_UV, true, kNone},
      {VS_TEXTURE_UV_TOON, true, kNone},
      {VS_TEXTURE_STEALTH_UV, false, kWorldView},
      {VS_TEXTURE_UV_STEALTH, false, kWorldView},
      {VS_TEXTURE_REFLECT_UV, false, kWorld},
      {VS_TEXTURE_UV_REFLECT, false, kWorld},
      {VS_TEXTURE_SHADOW_UV, false, kShadow},
      {VS_TEXTURE_UV_SHADOW, false, kShadow},
      {VS_TEXTURE_TOON_REFLECT, true, kWorld},
      {VS_TEXTURE_REFLECT_TOON, true, kWorld},
  };
  // The shadow modes first without a shadow camera (world x identity), then with one.
  for (bool shadowCamera : {false, true}) {
    if (shadowCamera) {
      VornCamera* shadow = CreateCamera();
      shadow->SetOrtho(20, 20, 1, 50);
      const VornVector eye(0, 10, 0), target(0, 0, 5);
      shadow->LookAt(&eye, &target, nullptr);
      shadow->UpdateView();
      // The mesh takes the shadow camera from the model module's shared state when it draws, so
      // setting it here is enough for the meshes built below.
      VornModel::Module().shadowCamera = shadow;
      shadow->GetViewProjectionMatrix(&shadowVp);
    } else {
      // With the identity in place of the shadow view-projection, the expected product is world_
      // itself.
      shadowVp.Identity();
    }
    wShadow.Multiply(world_, shadowVp);
    for (const Case& c : cases) {
      // The second pass repeats the shadow rows alone; the expectations of the other rows do not
      // involve the shadow camera.
      if (shadowCamera && c.m16 != kShadow) continue;
      SCOPED_TRACE(c.mode);
      // The vertex colour mode leaves c3 to c10 alone, so a value in c3 can only come from the
      // texture mode.
      VornMesh* mesh = Mesh(VS_COLOR_VERTEX, c.mode, VS_FOG_NONE);
      MarkConstants();
      ASSERT_EQ(Draw(mesh).size(), 1u);
      if (c.light) {
        ExpectReg(3, ObjectLight(0));
      } else {
        EXPECT_TRUE(Marked(3));
      }
      switch (c.m16) {
        case kNone:
          for (uint32_t r = 16; r < 20; ++r) EXPECT_TRUE(Marked(r));
          break;
        case kWorldView: ExpectMatrix(16, wv, 4); break;
        case kWorld: ExpectMatrix(16, world_, 4); break;
        case kShadow: ExpectMatrix(16, wShadow, 4); break;
      }
    }
  }
}

TEST_F(MeshDrawTest, FogRegistersAndState) {
  VornMatrix view, wv;
  camera_->GetViewMatrix(&view);
  wv.Multiply(world_, view);

  VornMesh* linear = Mesh(VS_COLOR_VERTEX, VS_TEXTURE_UV, VS_FOG_LINEAR);
  // Set after the mesh is built: the range is picked up at the draw. End minus start is 10.
  VornGraphics::SetFog(2.0f, 12.0f, 0);
  MarkConstants();
  const auto draws = Draw(linear);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(DeviceRenderState(D3DRS_FOGENABLE), 1u);
  // Three registers are enough, since fog needs the view-space position and no w.
  ExpectMatrix(13, wv, 3);
  // At the vertices: (end - view z) / (end - start).
  ASSERT_EQ(draws[0].shaderOutputs.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    // The recorder gives one output for each index, six for the square's two triangles, so the
    // index list leads back to the vertex.
    const size_t vertex = linear->indices[i];
    VornVector p(linear->vertices[vertex].position[0], linear->vertices[vertex].position[1],
                 linear->vertices[vertex].position[2]);
    p.TransformCoordSelf(wv);
    // A vertex at view depth 7, for example, gets (12 - 7) / 10 = 0.5.
    EXPECT_NEAR(draws[0].shaderOutputs[i].fog, (12.0f - p.z) / 10.0f, 1e-4f) << i;
  }

  VornMesh* range = Mesh(VS_COLOR_VERTEX, VS_TEXTURE_UV, VS_FOG_RANGE);
  MarkConstants();
  Draw(range);
  // Range fog gets the world matrix instead of world x view in the same three registers.
  ExpectMatrix(13, world_, 3);

  // No fog switches the device's fog off, for the draws that follow too.
  VornMesh* none = Mesh(VS_COLOR_VERTEX, VS_TEXTURE_UV, VS_FOG_NONE);
  MarkConstants();
  Draw(none);
  EXPECT_EQ(DeviceRenderState(D3DRS_FOGENABLE), 0u);
  for (uint32_t r = 13; r < 16; ++r) EXPECT_TRUE(Marked(r));
}

TEST_F(MeshDrawTest, HiddenAndCulledMeshesUploadAndDrawNothing) {
  VornMesh* mesh = Mesh(VS_COLOR_LIGHT, VS_TEXTURE_UV, VS_FOG_NONE);
  mesh->visible = 0;
  MarkConstants();
  EXPECT_TRUE(Draw(mesh).empty());
  // An invisible mesh must stop before its first upload, not merely before the draw call; c0 to
  // c23 span the registers checked in the tests above.
  for (uint32_t r = 0; r < 24; ++r) EXPECT_TRUE(Marked(r)) << r;

  // Behind the camera: skipped while culling, drawn (and clipped away) without.
  mesh->visible = 1;
  VornMatrix behind;
  behind.Translation(0, 0, -20);
  // Place renews the corners and planes as well as the matrix. Setting mesh->world alone would
  // leave the old box for the culling test.
  Place(mesh, &behind);
  EXPECT_TRUE(Draw(mesh).empty());
  // The marker from the hidden draw is still in place, because nothing has been uploaded since.
  EXPECT_TRUE(Marked(0));
  mesh->frustumCull = 0;
  EXPECT_EQ(Draw(mesh).size(), 1u);
  EXPECT_FALSE(Marked(0));
}

TEST_F(MeshDrawTest, OneDrawPerMaterialWithItsDiffuseAndTextures) {
  std::vector<VornMeshVertex> v;
  std::vector<uint16_t> idx;
  Square(&v, &idx, -1, -1, 0, 1, 0);
  // Appends four vertices and six indices, so the right square starts at vertex 4 and index 6.
  Square(&v, &idx, 0, -1, 1, 1, 0);
  VornMesh* mesh = Make(0, v, idx);
  mesh->shaderDesc.color = VS_COLOR_DIFFUSE;
  mesh->CreateBuffer(nullptr);
  Place(mesh, &world_);
  auto* first = static_cast<VornMaterial*>(mesh->materials.GetTop());
  // Make gave this material all four triangles. It is cut to the left square, or the right one
  // would be drawn twice.
  first->SetRange(0, 2);
  auto* second = new VornMaterial();
  // The first argument is an index position, the second a number of triangles: indices 6 to 11.
  second->SetRange(6, 2);
  mesh->materials.InsertEnd(second);
  D3DMATERIAL8 m{};
  m.Diffuse = {0.25f, 0.5f, 0.75f, 1.0f};
  second->SetMaterial(&m);
  VornTexture* t0 = CreateTexture(8, 8, 1u, nullptr);
  VornTexture* t1 = CreateTexture(8, 8, 0u, nullptr);
  second->SetTexture(t0, 0);
  second->SetTexture(t1, 1);

  const int32_t polygons = Polygons();
  auto draws = Draw(mesh);
  ASSERT_EQ(draws.size(), 2u);
  // Two triangles for each of the two materials.
  EXPECT_EQ(Polygons(), polygons + 4);
  // The first material has no texture and an untouched white diffuse. Neither may take on the
  // second one's values.
  EXPECT_EQ(draws[0].textures[0], nullptr);
  EXPECT_NEAR(draws[0].shaderOutputs[0].diffuse[0], 1.0f, 1e-6f);
  EXPECT_EQ(draws[1].textures[0], t0->GetTexture());
  EXPECT_EQ(draws[1].textures[1], t1->GetTexture());
  EXPECT_NEAR(draws[1].shaderOutputs[0].diffuse[0], 0.25f, 1e-6f);
  EXPECT_NEAR(draws[1].shaderOutputs[0].diffuse[2], 0.75f, 1e-6f);
  // The second material's triangles are the second square.
  float x = 0;
  // The first four bytes are the x of the first recorded vertex. Vertex 4 lies at (0, 1, 0); the
  // left square would give -1.
  std::memcpy(&x, draws[1].vertices.data(), 4);
  EXPECT_EQ(x, 0.0f);

  // The depth colour mode draws without textures on stages 0 and 1.
  mesh->shaderDesc.color = VS_COLOR_DEPTH;
  // Builds again so that the new colour mode gets its shader. The materials and their ranges stay
  // as they are.
  mesh->CreateBuffer(nullptr);
  draws = Draw(mesh);
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[1].textures[0], nullptr);
  EXPECT_EQ(draws[1].textures[1], nullptr);
  t0->Release();
  t1->Release();
}

TEST_F(MeshDrawTest, ShaderIsSelectedAfterOtherBatches) {
  VornMesh* mesh = Mesh(VS_COLOR_LIGHT, VS_TEXTURE_UV, VS_FOG_NONE);
  // In Direct3D 8 one call selects either a vertex format or a shader handle, so the recorded fvf
  // field holds this handle when the mesh's shader is active.
  const DWORD handle = mesh->vertexShader->GetHandle();
  VornSprite* sprite = CreateSprite(4, 1, 0, nullptr);
  VornPerticle::Initialize();
  VornPerticle* particles = CreatePerticle(4, 0);
  ASSERT_NE(sprite, nullptr);
  ASSERT_NE(particles, nullptr);
  const RECT dest{10, 10, 20, 20}, source{0, 0, 1, 1};
  sprite->DrawSquare(&dest, 0.0f, &source, 0xFFFFFFFFu, 0);
  const int32_t rect[4] = {0, 0, 1, 1};
  particles->Set(0, 0, 5, 1, 1, rect, 0xFFFFFFFF);

  // Recorded by hand, since Draw renders a single mesh and this order needs four batches within
  // one scene.
  platform::testing::RecordDraws(true);
  VornGraphics::BeginScene();
  mesh->Rendering();
  sprite->Rendering();
  particles->Rendering();
  // The sprite and the particles have selected their own vertex formats by now, so the mesh must
  // select its shader and its 36-byte stream again.
  mesh->Rendering();
  VornGraphics::EndScene();
  const auto draws = platform::testing::RecordedDraws();
  platform::testing::RecordDraws(false);
  ASSERT_EQ(draws.size(), 4u);
  EXPECT_EQ(draws[0].fvf, handle);
  EXPECT_NE(draws[1].fvf, handle);
  EXPECT_NE(draws[2].fvf, handle);
  EXPECT_EQ(draws[3].fvf, handle);
  EXPECT_EQ(draws[3].stride, 36u);
  particles->Release();
  VornPerticle::Finalize();
  sprite->Release();

  // A shader the device did not take draws nothing.
  mesh->shaderDesc.color = 0x12345;
  mesh->CreateBuffer(nullptr);
  EXPECT_TRUE(Draw(mesh).empty());
}

TEST_F(MeshDrawTest, FlaggedUserConstantsFollowTheMeshsOwn) {
  VornMesh* mesh = Mesh(VS_COLOR_DIFFUSE, VS_TEXTURE_UV, VS_FOG_NONE);
  const float a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8}, c[4] = {0.5f, 0.25f, 0.125f, 1};
  mesh->SetVertexShaderConstant(40, 1, a);
  // Stored without its flag, so register 41 must keep the marker.
  mesh->SetVertexShaderConstant(41, 0, b);
  mesh->SetVertexShaderConstant(11, 1, c);  // wins over the material's diffuse
  // Past the 96 registers of the table: ignored, and the draw below still goes through.
  mesh->SetVertexShaderConstant(200, 1, b);
  MarkConstants();
  const auto draws = Draw(mesh);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(Constant(40), (Reg{1, 2, 3, 4}));
  EXPECT_TRUE(Marked(41));
  // Without the user constant the default material would give 1 here. The value 0.5 shows that
  // user constants are uploaded after the mesh's own.
  EXPECT_NEAR(draws[0].shaderOutputs[0].diffuse[0], 0.5f, 1e-6f);
  EXPECT_NEAR(draws[0].shaderOutputs[0].diffuse[1], 0.25f, 1e-6f);
}

TEST_F(MeshDrawTest, BoundingBoxIsTwelveWorldLines) {
  VornMesh* mesh = Mesh(VS_COLOR_LIGHT, VS_TEXTURE_UV, VS_FOG_NONE);
  VornMatrix moved;
  moved.Translation(0, 0, 30);
  D3DMATRIX d;
  moved.ToD3DMatrix(&d);
  VornGraphics::GetDevice()->SetTransform(D3DTS_WORLD, &d);
  VornTexture* texture = CreateTexture(8, 8, 1u, nullptr);
  // A texture left on a higher stage, which the line draw has to unbind too.
  VornGraphics::SetTexture(texture, 2);

  platform::testing::RecordDraws(true);
  VornGraphics::BeginScene();
  mesh->DrawBoundingBox(0xFF00FF00u);
  VornGraphics::EndScene();
  const auto draws = platform::testing::RecordedDraws();
  platform::testing::RecordDraws(false);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].type, D3DPT_LINELIST);
  EXPECT_EQ(draws[0].primitiveCount, 12u);
  EXPECT_EQ(draws[0].fvf, static_cast<DWORD>(D3DFVF_XYZ | D3DFVF_DIFFUSE));
  // Twelve lines of two vertices, each vertex being three floats and a packed colour, 16 bytes.
  ASSERT_EQ(draws[0].vertices.size(), 24u * 16u);
  for (IDirect3DBaseTexture8* t : draws[0].textures) EXPECT_EQ(t, nullptr);
  // Corner numbers are read as three bits, one for each axis. The two ends of an edge differ in a
  // single bit: the first four pairs in bit 0, the next four in bit 1, the last four in bit 2.
  const int pairs[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                            {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (int e = 0; e < 12; ++e)
    for (int end = 0; end < 2; ++end) {
      float p[3];
      uint32_t colour = 0;
      // For edge 4 and end 1 this is vertex 9 at byte 144, which must be corner 2.
      std::memcpy(p, &draws[0].vertices[(2 * e + end) * 16], 12);
      std::memcpy(&colour, &draws[0].vertices[(2 * e + end) * 16 + 12], 4);
      for (int k = 0; k < 3; ++k) EXPECT_EQ(p[k], mesh->boxCorners[pairs[e][end]][k]);
      EXPECT_EQ(colour, 0xFF00FF00u);
    }
  // The corners are world positions: the world transform is identity for the lines.
  VornGraphics::GetDevice()->GetTransform(D3DTS_WORLD, &d);
  VornMatrix now;
  now.FromD3DMatrix(d);
  for (int r = 1; r <= 4; ++r)
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(now.Get(r, k), r == k ? 1.0f : 0.0f);
  texture->Release();
}

}  // namespace
