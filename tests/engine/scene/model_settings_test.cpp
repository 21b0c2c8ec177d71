// A model's per-mesh settings: which meshes and materials an id selects, what each setting
// reaches, that the shader modes wait for the next shader, and the morph-target refusals.
#include <array>
#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/graphics/texture.h"
#include "engine/scene/mesh_fixture.h"

namespace {

// Drives a model's per-mesh setters and reads the outcome back from mesh and material fields, from
// recorded draws, or from pixels of a presented frame. SquareMesh makes two-material squares and
// ModelOf lists them in a model, so a mesh's id is its place in the list handed in. Colour,
// texture and fog modes are stored first and change the drawing once a shader is generated, which
// is why several tests look both before and after RebuildShader. Lights are set through static
// calls and shared by the models of a test. Frame must run before PixelAt, which reads the picture
// last presented.
class ModelSettingsTest : public MeshTest {
 protected:
  void SetUp() override {
    MeshTest::SetUp();
    StartMeshPictures();
  }

  // A square mesh facing the camera at depth 5 with two materials, one per triangle; the
  // fixture keeps its reference.
  VornMesh* SquareMesh(float x0, float y0, float x1, float y1) {
    // Square fills both vectors; Make then builds the mesh with one material already in its list,
    // which is narrowed below to leave room for the second.
    std::vector<VornMeshVertex> v;
    std::vector<uint16_t> idx;
    Square(&v, &idx, x0, y0, x1, y1, 5.0f);
    VornMesh* mesh = Make(VORN_MESH_PLAIN, v, idx);
    // The range is a first index and a triangle count. The square's six indices split into 0-2 for
    // this material and 3-5 for the one added next, so a mesh gives two draws.
    static_cast<VornMaterial*>(mesh->materials.GetTop())->SetRange(0, 1);
    auto* second = new VornMaterial();
    second->SetRange(3, 1);
    mesh->materials.InsertEnd(second);
    return mesh;
  }

  // A listed model holding the meshes, in order, with its transform updated.
  static VornModel* ModelOf(const std::vector<VornMesh*>& parts) {
    // The meshes go in before the update, so their world matrices and boxes are worked out from
    // the model's pose before a test draws or bakes.
    auto* model = new VornModel();
    VornModel::List().InsertEnd(model);
    for (VornMesh* m : parts) model->meshes.InsertEnd(m);
    model->UpdateMatrix(0.0f);
    return model;
  }

  // Three squares side by side, left to right.
  VornModel* ThreeSquares() {
    // The centres lie at x = -2.5, 0 and 2.5. A braced list is evaluated left to right, so ids 0,
    // 1 and 2 run in that order too.
    return ModelOf(
        {SquareMesh(-3.5f, -1, -1.5f, 1), SquareMesh(-1, -1, 1, 1), SquareMesh(1.5f, -1, 3.5f, 1)});
  }

  // The result of GetData is cast without a check here and in MaterialOf, so callers pass only
  // positions that exist.
  static VornMesh* MeshOf(VornModel* model, uint32_t id) {
    return static_cast<VornMesh*>(model->meshes.GetData(id));
  }
  static VornMaterial* MaterialOf(VornMesh* mesh, uint32_t n) {
    return static_cast<VornMaterial*>(mesh->materials.GetData(n));
  }

  // Renders just the model passed in; another listed model, such as a morph target, stays out of
  // the picture. The clear to black makes an uncovered pixel read as 0.
  void Frame(VornModel* model) {
    VornGraphics::BeginScene();
    VornGraphics::Clear(0xFF000000u);
    model->Render();
    VornGraphics::EndScene();
    VornGraphics::Present();
  }

  // Projects a world point with the fixture's camera and reads that pixel. The value carries no
  // alpha: white is 0xFFFFFF and the cleared background 0, although the clear colour has alpha
  // 0xFF.
  uint32_t PixelAt(const Vec& p) {
    int32_t x = 0, y = 0;
    Screen(p, &x, &y);
    return BackPixel(x, y);
  }
};

TEST_F(ModelSettingsTest, MeshIdSelectsOneMeshOrEveryMesh) {
  struct Case {
    int32_t id;
    std::array<bool, 3> selected;
  };
  // Ids 0 and 2 pick one mesh of the three. -1 picks all of them, and so does an id outside 0-2: 3
  // is the first past the end, and INT32_MIN guards against a test for -1 alone.
  const Case cases[] = {{0, {true, false, false}},  {2, {false, false, true}},
                        {-1, {true, true, true}},   {3, {true, true, true}},
                        {1000, {true, true, true}}, {INT32_MIN, {true, true, true}}};
  const float constant[4] = {1, 2, 3, 4};
  VornTexture* texture = CreateTexture(8, 8, 1u, nullptr);
  ASSERT_NE(texture, nullptr);

  struct Check {
    const char* what;
    bool (*changed)(VornMesh*, VornTexture*);
  };
  // Each predicate is true once its setting has reached the mesh. It is compared with the
  // selection flag for all three meshes, so a setting that leaks to an unselected mesh fails as
  // surely as one that never arrives. The lambdas capture nothing, which lets them convert to the
  // plain function pointer in Check.
  const Check checks[] = {
      {"morph weight", [](VornMesh* m, VornTexture*) { return m->morphWeight == 0.25f; }},
      {"stealth scale", [](VornMesh* m, VornTexture*) { return m->stealthScale == 0.5f; }},
      {"extrusion", [](VornMesh* m, VornTexture*) { return m->extrusion == 0.75f; }},
      {"offset u", [](VornMesh* m, VornTexture*) { return m->textureOffsetU == 0.125f; }},
      {"offset v", [](VornMesh* m, VornTexture*) { return m->textureOffsetV == 0.375f; }},
      {"culling", [](VornMesh* m, VornTexture*) { return m->frustumCull == 0; }},
      {"visible", [](VornMesh* m, VornTexture*) { return m->visible == 0; }},
      {"colour mode",
       [](VornMesh* m, VornTexture*) { return m->shaderDesc.color == VS_COLOR_DIFFUSE; }},
      {"texture mode",
       [](VornMesh* m, VornTexture*) { return m->shaderDesc.texture == VS_TEXTURE_TOON_UV; }},
      {"fog mode", [](VornMesh* m, VornTexture*) { return m->shaderDesc.fog == VS_FOG_LINEAR; }},
      {"rebuilt shader",
       [](VornMesh* m, VornTexture*) {
         // The key joins the transform word with the three mode words. It takes the new modes only
         // because RebuildShader runs after the three mode setters; the mode checks above it read
         // the words themselves.
         return m->shaderDesc.key ==
                (VS_TRANSFORM_STATIC | VS_COLOR_DIFFUSE | VS_TEXTURE_TOON_UV | VS_FOG_LINEAR);
       }},
      {"baked lighting",
       [](VornMesh* m, VornTexture*) { return m->vertices[0].diffuse == 0xFF000000u; }},
      {"vertex constant",
       [](VornMesh* m, VornTexture*) {
         return m->userVertexConstants[40].flag == 1 && m->userVertexConstants[40].value[3] == 4;
       }},
      {"pixel constant",
       [](VornMesh* m, VornTexture*) {
         return m->userPixelConstants[3].flag == 1 && m->userPixelConstants[3].value[0] == 1;
       }},
      {"material value",
       [](VornMesh* m, VornTexture*) {
         // Both materials must hold the value, because the call passes -1 as the material number.
         return MaterialOf(m, 0)->GetValueTable()[7] == 0x1234u &&
                MaterialOf(m, 1)->GetValueTable()[7] == 0x1234u;
       }},
      {"diffuse",
       [](VornMesh* m, VornTexture*) {
         D3DMATERIAL8 a, b;
         MaterialOf(m, 0)->GetMaterial(&a);
         MaterialOf(m, 1)->GetMaterial(&b);
         return a.Diffuse.g == 0.0f && b.Diffuse.g == 0.0f;
       }},
      {"texture",
       [](VornMesh* m, VornTexture* t) {
         return MaterialOf(m, 0)->GetTexture(0) == t && MaterialOf(m, 1)->GetTexture(0) == t;
       }},
  };

  for (const Case& c : cases) {
    // A fresh model for each case, so settings left by the previous id cannot satisfy the checks
    // of the next one.
    VornModel* model = ThreeSquares();
    // Counted after the three meshes exist, so their own shaders are in the figure and a rebuild
    // that kept the old object would raise it.
    const uint32_t shaders = VornShader::GetList()->GetCount();
    model->SetMorphWeight(0.25f, c.id);
    model->SetStealthScale(0.5f, c.id);
    model->SetExtrusion(0.75f, c.id);
    model->SetTextureOffsetU(0.125f, c.id);
    model->SetTextureOffsetV(0.375f, c.id);
    model->SetCulling(0, c.id);
    model->SetVisible(0, c.id);
    model->SetColorMode(VS_COLOR_DIFFUSE, c.id);
    model->SetTextureMode(VS_TEXTURE_TOON_UV, c.id);
    model->SetFogMode(VS_FOG_LINEAR, c.id);
    model->RebuildShader(c.id);
    // The light table is empty: a baked vertex turns black.
    model->BakeLighting(c.id);
    model->SetVertexShaderConstant(40, 1, constant, c.id);
    model->SetPixelShaderConstant(3, 1, constant, c.id);
    model->SetMaterialValue(7, 0x1234u, c.id, -1);
    model->SetDiffuse(0.5f, 1.0f, 0.0f, 0.0f, c.id);
    model->SetTexture(0, texture, c.id, -1);
    for (uint32_t i = 0; i < 3; ++i)
      for (const Check& check : checks)
        EXPECT_EQ(check.changed(MeshOf(model, i), texture), c.selected[i])
            << check.what << ", id " << c.id << ", mesh " << i;
    // A rebuilt mesh gives its old shader object back.
    EXPECT_EQ(VornShader::GetList()->GetCount(), shaders) << "id " << c.id;
  }
  texture->Release();
}

TEST_F(ModelSettingsTest, MaterialNumberSelectsWithinEachSelectedMesh) {
  struct Case {
    int32_t meshId, materialNo;
    bool selected[2][2];  // [mesh][material]
  };
  // The material number follows the same rule as the mesh id, but inside the meshes already
  // selected. {1, 2} is past the end of two materials and takes both of mesh 1, leaving mesh 0
  // alone; {-1, 1} takes the second material of both meshes; {2, 5} is out of range twice and
  // reaches all four.
  const Case cases[] = {{1, -1, {{false, false}, {true, true}}},
                        {1, 2, {{false, false}, {true, true}}},
                        {1, 0, {{false, false}, {true, false}}},
                        {-1, 1, {{false, true}, {false, true}}},
                        {2, 5, {{true, true}, {true, true}}}};
  VornTexture* texture = CreateTexture(8, 8, 1u, nullptr);
  ASSERT_NE(texture, nullptr);
  for (const Case& c : cases) {
    VornModel* model = ModelOf({SquareMesh(-3, -1, -1, 1), SquareMesh(1, -1, 3, 1)});
    model->SetTexture(1, texture, c.meshId, c.materialNo);
    model->SetMaterialValue(9, 0xABCDu, c.meshId, c.materialNo);
    for (uint32_t m = 0; m < 2; ++m)
      for (uint32_t n = 0; n < 2; ++n) {
        VornMaterial* material = MaterialOf(MeshOf(model, m), n);
        const bool want = c.selected[m][n];
        EXPECT_EQ(material->GetTexture(1) == texture, want)
            << "mesh " << c.meshId << " material " << c.materialNo << " at " << m << "," << n;
        // The texture went to stage 1, so stage 0 must stay empty whether or not the material was
        // selected.
        EXPECT_EQ(material->GetTexture(0), nullptr);
        // 0xFFFFFFFF is what a slot holds when nothing has been set in it.
        EXPECT_EQ(material->GetValueTable()[9], want ? 0xABCDu : 0xFFFFFFFFu)
            << "mesh " << c.meshId << " material " << c.materialNo << " at " << m << "," << n;
      }
  }
  texture->Release();
}

TEST_F(ModelSettingsTest, DiffuseTakesAlphaFirstAndKeepsTheOtherColours) {
  VornModel* model = ModelOf({SquareMesh(-3, -1, -1, 1), SquareMesh(1, -1, 3, 1)});
  // Every field differs from what the call below will write, and the other colours have distinct
  // components, so a write to the wrong member shows up.
  D3DMATERIAL8 record{};
  record.Diffuse = {0.2f, 0.3f, 0.4f, 1.0f};
  record.Ambient = {0.1f, 0.2f, 0.3f, 0.4f};
  record.Specular = {0.5f, 0.6f, 0.7f, 0.8f};
  record.Emissive = {0.9f, 0.8f, 0.7f, 0.6f};
  record.Power = 7.0f;
  for (uint32_t m = 0; m < 2; ++m)
    for (uint32_t n = 0; n < 2; ++n) MaterialOf(MeshOf(model, m), n)->SetMaterial(&record);

  // The arguments are alpha, red, green, blue: 0.5, 1, 0, 0 becomes the record {1, 0, 0, 0.5}.
  model->SetDiffuse(0.5f, 1.0f, 0.0f, 0.0f, -1);
  for (uint32_t m = 0; m < 2; ++m)
    for (uint32_t n = 0; n < 2; ++n) {
      D3DMATERIAL8 got;
      MaterialOf(MeshOf(model, m), n)->GetMaterial(&got);
      D3DMATERIAL8 want = record;
      want.Diffuse = {1.0f, 0.0f, 0.0f, 0.5f};
      // The structure is all floats with no padding, so comparing bytes also proves that ambient,
      // specular, emissive and power were left alone.
      EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << m << "," << n;
    }

  // The new diffuse colour is what the shader reads for each material.
  model->SetColorMode(VS_COLOR_DIFFUSE, -1);
  model->RebuildShader(-1);
  std::vector<platform::testing::RecordedDraw> draws;
  for (uint32_t m = 0; m < 2; ++m)
    for (auto& draw : Draw(MeshOf(model, m))) draws.push_back(std::move(draw));
  // Two meshes with two materials each give four draws.
  ASSERT_EQ(draws.size(), 4u);
  for (const auto& draw : draws) {
    const float* d = draw.shaderOutputs.at(0).diffuse;
    EXPECT_NEAR(d[0], 1.0f, 1e-6f);
    EXPECT_NEAR(d[1], 0.0f, 1e-6f);
    EXPECT_NEAR(d[2], 0.0f, 1e-6f);
    EXPECT_NEAR(d[3], 0.5f, 1e-6f);
  }
}

TEST_F(ModelSettingsTest, ShaderModesWaitForTheNextShader) {
  VornModel* model = ModelOf({SquareMesh(-1, -1, 1, 1)});
  D3DMATERIAL8 record{};
  record.Diffuse = {0.5f, 1.0f, 0.75f, 1.0f};
  // The centre of the square lies on the diagonal shared by its two triangles, so both materials
  // get the same record and it does not matter which one covers the pixel.
  MaterialOf(MeshOf(model, 0), 0)->SetMaterial(&record);
  MaterialOf(MeshOf(model, 0), 1)->SetMaterial(&record);
  VornVector away(0.0f, 0.0f, 1.0f);  // straight onto the square's front
  VornLight::SetDirection(0, &away);
  VornLight::SetDiffuse(0, 0.8f, 0.4f, 0.2f);
  const Vec centre{0.0f, 0.0f, 5.0f};

  Frame(model);
  // The light meets the front head on, so the factor is 1 and the colour is light x diffuse: 0.8 x
  // 0.5, 0.4 x 1, 0.2 x 0.75.
  const float lit[3] = {0.4f, 0.4f, 0.15f};
  ExpectColour(PixelAt(centre), lit, "lit");

  // The lighting shader is still the one drawing: it must see the light as it now is.
  model->SetColorMode(VS_COLOR_DIFFUSE, -1);
  VornLight::SetDiffuse(0, 0.2f, 0.6f, 1.0f);
  Frame(model);
  // The same product with the new light: 0.2 x 0.5, 0.6 x 1, 1 x 0.75. The unlit colour would be
  // 0.5, 1, 0.75, so the picture tells which shader drew it.
  const float relit[3] = {0.1f, 0.6f, 0.75f};
  ExpectColour(PixelAt(centre), relit, "colour mode set, shader not rebuilt");

  model->RebuildShader(0);
  Frame(model);
  const float diffuse[3] = {0.5f, 1.0f, 0.75f};
  ExpectColour(PixelAt(centre), diffuse, "rebuilt");

  // A restored device generates the shader again from the mode words as well.
  model->SetColorMode(VS_COLOR_LIGHT, 0);
  // Lost comes before reset, and no RebuildShader is called: the return to the lit colour can come
  // only from the restore reading the waiting mode.
  VornModel::OnLostDeviceAll();
  VornModel::OnResetDeviceAll();
  Frame(model);
  ExpectColour(PixelAt(centre), relit, "restored");
}

TEST_F(ModelSettingsTest, DepthModeKeepsTexturesUntilTheShaderFollows) {
  VornModel* model = ModelOf({SquareMesh(-1, -1, 1, 1)});
  VornTexture* texture = CreateTexture(8, 8, 1u, nullptr);
  ASSERT_NE(texture, nullptr);
  model->SetTexture(0, texture, 0, -1);

  model->SetColorMode(VS_COLOR_DEPTH, -1);
  auto draws = Draw(MeshOf(model, 0));
  ASSERT_EQ(draws.size(), 2u);
  // The mode word already says depth, yet the texture is still bound: binding follows the
  // generated shader, not the word. After the rebuild the stage is empty.
  EXPECT_EQ(draws[0].textures[0], texture->GetTexture());

  model->RebuildShader(-1);
  draws = Draw(MeshOf(model, 0));
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].textures[0], nullptr);
  texture->Release();
}

TEST_F(ModelSettingsTest, BakedLightingSeesTheMeshThroughTheModelsWorld) {
  VornModel* model = ModelOf({SquareMesh(-3, -1, -1, 1), SquareMesh(1, -1, 3, 1)});
  VornVector away(0.0f, 0.0f, 1.0f);
  VornLight::SetDirection(0, &away);
  VornLight::SetDiffuse(0, 1.0f, 1.0f, 1.0f);
  VornLight::SetAmbient(0.25f);
  // Turned half round, the squares' fronts face along the light: only the ambient part stays.
  model->Yaw(32768);
  // Yaw changes only the pose. Baking reads the world matrix, so without this update it would
  // still see the fronts facing the light.
  model->UpdateMatrix(0.0f);
  model->BakeLighting(1);
  for (uint32_t v = 0; v < 4; ++v) {
    // The turned normal gives -N . L = -1, which is cut to 0 before the ambient is added; 0.25 x
    // 255 = 63.75 is truncated to 63, or 0x3F. Unturned, the sum would pass 1 and bake white. Mesh
    // 0 was not selected and keeps its white vertices.
    EXPECT_EQ(MeshOf(model, 1)->vertices[v].diffuse, 0xFF3F3F3Fu) << v;
    EXPECT_EQ(MeshOf(model, 0)->vertices[v].diffuse, 0xFFFFFFFFu) << v;
  }
}

TEST_F(ModelSettingsTest, MorphTargetRefusalsAndTheMorphedPicture) {
  VornModel* model = ModelOf({SquareMesh(-3, -1, -1, 1), SquareMesh(1, -1, 3, 1)});
  std::vector<VornMeshVertex> v;
  std::vector<uint16_t> idx;
  Square(&v, &idx, -3, -4, -1, -2, 5.0f);
  // Four vertices like the squares of the model, so it can serve as a target; the triangle has
  // three and brings out the count refusal.
  VornMesh* lower = Make(VORN_MESH_PLAIN, v, idx);
  VornMesh* triangle =
      Make(VORN_MESH_PLAIN, {Vertex(0, 0, 5), Vertex(1, 0, 5), Vertex(0, -1, 5)}, {0, 1, 2});
  VornModel* target = ModelOf({lower, triangle});

  const std::string noMesh = "存在しないメッシュIDを指定しています";
  const std::string noTargetMesh = "ターゲットに存在しないメッシュIDを指定しています";
  const std::string counts = "頂点数が一致しません";
  struct Case {
    uint32_t meshId;
    VornModel* target;
    uint32_t targetMeshId;
    const std::string* text;
  };
  // Unlike the setters, this call takes exact ids: 0xFFFFFFFF is refused rather than read as every
  // mesh. A null target gets the same text as a missing target mesh, and 4 vertices against 3 get
  // the count text.
  const Case cases[] = {{2, target, 0, &noMesh},        {0xFFFFFFFFu, target, 0, &noMesh},
                        {0, target, 2, &noTargetMesh},  {0, target, 0xFFFFFFFFu, &noTargetMesh},
                        {0, nullptr, 0, &noTargetMesh}, {0, target, 1, &counts}};
  for (const Case& c : cases) {
    const char* text = model->SetMorphTarget(c.meshId, c.target, c.targetMeshId);
    ASSERT_NE(text, nullptr) << c.meshId << " " << c.targetMeshId;
    EXPECT_EQ(std::string(text), *c.text) << c.meshId << " " << c.targetMeshId;
    // A refusal must leave both meshes as they were: still plain, with the morph position equal to
    // the vertex's own. The 12 bytes are three floats.
    for (uint32_t i = 0; i < 2; ++i) {
      const VornMesh* mesh = MeshOf(model, i);
      EXPECT_EQ(mesh->vertexKind, static_cast<uint32_t>(VORN_MESH_PLAIN));
      EXPECT_EQ(std::memcmp(mesh->vertices[0].morphPosition, mesh->vertices[0].position, 12), 0);
    }
  }

  // Set before the morph target and never followed by RebuildShader in this test, yet the square
  // must come out in its plain white diffuse colour.
  model->SetColorMode(VS_COLOR_DIFFUSE, 0);
  // Null means success; a refusal returns its message.
  EXPECT_EQ(model->SetMorphTarget(0, target, 0), nullptr);
  VornMesh* morphing = MeshOf(model, 0);
  EXPECT_EQ(morphing->vertexKind, static_cast<uint32_t>(VORN_MESH_MORPH));
  EXPECT_EQ(MeshOf(model, 1)->vertexKind, static_cast<uint32_t>(VORN_MESH_PLAIN));
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(std::memcmp(morphing->vertices[i].morphPosition, lower->vertices[i].position, 12), 0);

  // The box now spans both shapes; at weight 1 the square is drawn where the target's is.
  model->UpdateMatrix(0.0f);
  // The centres of the two squares, 3 apart in y. They do not overlap, so one pixel is white and
  // the other black at weight 0, and the two swap at weight 1.
  const Vec own{-2.0f, 0.0f, 5.0f}, targets{-2.0f, -3.0f, 5.0f};
  Frame(model);
  EXPECT_EQ(PixelAt(own), 0xFFFFFFu);
  EXPECT_EQ(PixelAt(targets), 0u);
  model->SetMorphWeight(1.0f, 0);
  Frame(model);
  EXPECT_EQ(PixelAt(own), 0u);
  EXPECT_EQ(PixelAt(targets), 0xFFFFFFu);
}

}  // namespace
