// Skinned meshes: the palette size, binding bones to frames, the palette registers of a draw
// and where the shader puts the skin.
#include <cstring>

#include "engine/scene/xmodel_fixture.h"
#include "platform/d3dx8mesh.h"
#include "platform/testing/d3d8.h"
#include "tools/xfile/x_writer.h"

namespace {

// Loads skinned meshes from X files written on the spot, updates the frame matrices, draws, and
// checks the bone palette in the vertex shader constants, the shaded vertices or the picture. A
// draw handles one bone combination: its bone ids select offset and frame matrices, whose products
// go to three registers a bone from register 26 on. SetUp limits the constants to 96 before the
// modules start, because the palette size follows from that limit. Matrices must be updated before
// a draw, since the mesh only points at those of the frames.
class SkinMeshTest : public XModelTest {
 protected:
  void SetUp() override {
    XModelTest::SetUp();
    for (D3DDEVTYPE type : {D3DDEVTYPE_HAL, D3DDEVTYPE_REF}) {
      D3DCAPS8 caps = platform::testing::GetAdapterCaps(type);
      caps.MaxVertexShaderConst = 96;
      platform::testing::SetAdapterCaps(type, caps);
    }
    StartMeshes();
  }

  // The arm in front of the camera, its matrices updated at the time.
  VornSkinMesh* Arm(float time, VornModel** model = nullptr) {
    VornModel* arm = CreateModel(Write("arm.x", xwriter::SkinnedArm({})).c_str(), nullptr);
    if (model) *model = arm;
    arm->SetPosition(0.0f, -2.0f, 8.0f);
    arm->UpdateMatrix(time);
    auto* skin = dynamic_cast<VornSkinMesh*>(MeshAt(arm, 0));
    EXPECT_NE(skin, nullptr);
    return skin;
  }

  // The pointer leads into the mesh's own buffer, so a test that writes through it changes what
  // the next draw uploads.
  static D3DXBONECOMBINATION* Combinations(VornSkinMesh* skin) {
    return static_cast<D3DXBONECOMBINATION*>(skin->boneCombinations->GetBufferPointer());
  }

  // Row vector p through m.
  static void Through(const float p[4], const VornMatrix& m, float out[4]) {
    for (int c = 1; c <= 4; ++c)
      out[c - 1] =
          p[0] * m.Get(1, c) + p[1] * m.Get(2, c) + p[2] * m.Get(3, c) + p[3] * m.Get(4, c);
  }
};

TEST_F(SkinMeshTest, PaletteHoldsWhatTheRegistersAndTheBonesAllow) {
  // (96 - 26) / 3 = 23 whole bones: the palette begins at register 26 and takes three registers a
  // bone.
  EXPECT_EQ(VornGraphics::GetBonePaletteSize(), 23u);
  const struct {
    int bones;
    // The smaller of the bone count and 23.
    uint32_t palette;
  } cases[] = {{5, 5}, {30, 23}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bones);
    const std::string text = std::string(xtext::kHeader) + xtext::BoneChain(c.bones) +
                             xtext::Quads("chain", c.bones, xtext::QuadBones(c.bones));
    VornModel* model = CreateModel(Write("chain.x", text).c_str(), nullptr);
    EXPECT_NE(Log().find("    SkinnedMesh [" + std::to_string(c.bones) + " BONE]\n"),
              std::string::npos);
    ASSERT_EQ(model->meshes.GetCount(), 1u);
    auto* skin = dynamic_cast<VornSkinMesh*>(MeshAt(model, 0));
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->boneCount, static_cast<uint32_t>(c.bones));
    EXPECT_EQ(skin->paletteSize, c.palette);
    EXPECT_EQ(skin->vertexKind, VORN_MESH_SKIN);
    EXPECT_EQ(skin->stride, 52u);
    EXPECT_EQ(skin->shaderDesc.transform, VS_TRANSFORM_SKIN);
    // Every bone found its frame: bone b's offset and frame cancel out in the bind pose.
    model->UpdateMatrix(0.0f);
    for (uint32_t b = 0; b < skin->boneCount; ++b) {
      ASSERT_NE(skin->boneMatrices[b], nullptr) << b;
      // Element (4, 2) is the y translation. Each frame after the first sits 1 above its parent,
      // so bone 3 must show the accumulated 3 against an offset of -3.
      EXPECT_FLOAT_EQ(skin->boneMatrices[b]->Get(4, 2), static_cast<float>(b));
      EXPECT_FLOAT_EQ(skin->boneOffsets[b].Get(4, 2), -static_cast<float>(b));
    }
  }
}

TEST_F(SkinMeshTest, BonesBindToTheFirstFrameOfTheirNameOrToNothing) {
  VornSkinMesh* skin = Arm(0.0f);
  VornObjectList frames;
  auto* front = new VornFrame();
  auto* back = new VornFrame();
  front->SetName("arm_upper");
  back->SetName("arm_upper");
  frames.InsertEnd(front);
  frames.InsertEnd(back);
  // Reading the log here discards the lines from loading, so the search below can demand position
  // 0.
  Log();
  skin->FindBone(&frames);
  EXPECT_EQ(skin->boneMatrices[0], front->GetMatrix());
  EXPECT_EQ(skin->boneMatrices[1], nullptr);
  EXPECT_EQ(skin->FindFrameMatrix("arm_upper", &frames), front->GetMatrix());
  // A name that is only a prefix must not match.
  EXPECT_EQ(skin->FindFrameMatrix("arm_uppe", &frames), nullptr);
  const std::string log = Log();
  EXPECT_EQ(log.find("-> Find Bone...\n    [arm_upper] [0x"), 0u) << log;
  EXPECT_NE(log.find("    [arm_lower] [0x00000000]\n"), std::string::npos) << log;
  frames.ReleaseAll();
  // The pointer still leads into the frame just released, so it is cleared before the mesh can use
  // it again.
  skin->boneMatrices[0] = nullptr;
}

TEST_F(SkinMeshTest, EachCombinationUploadsOnlyItsOwnBones) {
  VornSkinMesh* skin = Arm(60.0f);
  ASSERT_EQ(skin->paletteSize, 2u);
  ASSERT_GE(skin->boneCombinationCount, 1u);
  for (uint32_t c = 0; c < skin->boneCombinationCount; ++c)
    Combinations(skin)[c].BoneId[1] = 0xFFFFFFFFu;
  const DWORD id = Combinations(skin)[0].BoneId[0];
  ASSERT_LT(id, 2u);
  VornMatrix expected;
  // Offset first, then frame: a row vector goes from mesh space into the bone's space and out to
  // its current place.
  expected.Multiply(skin->boneOffsets[id], *skin->boneMatrices[id]);

  // The marks make unwritten registers recognisable: slot 0 covers 26 to 28, and slot 1, 29 to 31,
  // must keep its marks because its id means no bone.
  MarkConstants();
  EXPECT_FALSE(Draw(skin).empty());
  ExpectMatrix(26, expected, 3);
  for (uint32_t r = 29; r < 32; ++r) EXPECT_TRUE(Marked(r)) << r;

  // A palette id past the bones is skipped; a bone without a frame draws as identity.
  for (uint32_t c = 0; c < skin->boneCombinationCount; ++c) Combinations(skin)[c].BoneId[1] = 7;
  skin->boneMatrices[id] = nullptr;
  // Marking again wipes the matrix of the previous draw, so the identity found afterwards must
  // come from this one.
  MarkConstants();
  EXPECT_FALSE(Draw(skin).empty());
  VornMatrix identity;
  identity.Identity();
  ExpectMatrix(26, identity, 3);
  for (uint32_t r = 29; r < 32; ++r) EXPECT_TRUE(Marked(r)) << r;
}

TEST_F(SkinMeshTest, CombinationWithoutAMaterialDrawsWhite) {
  VornSkinMesh* skin = Arm(0.0f);
  skin->materials.ReleaseAll();
  const auto draws = Draw(skin);
  EXPECT_EQ(draws.size(), skin->boneCombinationCount);
  EXPECT_EQ(Constant(11), (Reg{1, 1, 1, 1}));
}

TEST_F(SkinMeshTest, VerticesFollowTheirBones) {
  // At time 0 the bones stand in the bind pose (upper: identity, lower: 2 up, offset 2 down):
  // the skin is where the file put it. At time 60 each vertex is the weighted sum of its
  // bones' offset x frame products.
  for (float time : {0.0f, 60.0f}) {
    SCOPED_TRACE(time);
    VornModel* model = nullptr;
    VornSkinMesh* skin = Arm(time, &model);
    VornMatrix viewProjection, worldViewProjection;
    VornCamera::GetViewProjection(&viewProjection);
    worldViewProjection.Multiply(model->world, viewProjection);
    // Culling is switched off so that every combination is drawn and draw c can be paired with
    // combination c.
    skin->frustumCull = 0;
    const auto draws = Draw(skin);
    ASSERT_EQ(draws.size(), skin->boneCombinationCount);
    uint32_t followed = 0;
    for (uint32_t c = 0; c < draws.size(); ++c) {
      const auto& draw = draws[c];
      ASSERT_EQ(draw.stride, 52u);
      ASSERT_EQ(draw.shaderOutputs.size(), draw.vertices.size() / 52);
      for (size_t v = 0; v < draw.shaderOutputs.size(); ++v) {
        const uint8_t* bytes = &draw.vertices[v * 52];
        // The copy overwrites only the first three parts, so w stays 1 and translations apply.
        float p[4] = {0, 0, 0, 1}, weights[3];
        uint8_t slots[4];
        std::memcpy(p, bytes, 12);
        std::memcpy(weights, bytes + 24, 12);
        std::memcpy(slots, bytes + 36, 4);
        float skinned[4] = {0, 0, 0, 0};
        for (int k = 0; k < 3; ++k) {
          // A slot without weight may name an unused palette entry, whose id would lead outside
          // the bone arrays.
          if (weights[k] == 0.0f) continue;
          // Slots count within the palette of this combination; BoneId turns them into bones of
          // the mesh.
          const DWORD id = Combinations(skin)[c].BoneId[slots[k]];
          VornMatrix bone;
          bone.Multiply(skin->boneOffsets[id], *skin->boneMatrices[id]);
          float moved[4];
          Through(p, bone, moved);
          for (int a = 0; a < 4; ++a) skinned[a] += weights[k] * moved[a];
        }
        if (time == 0.0f) {
          for (int a = 0; a < 3; ++a) EXPECT_NEAR(skinned[a], p[a], 1e-5f);
        }
        if (weights[0] == 1.0f) ++followed;
        float clip[4];
        // Three registers a bone carry no w column, so the expected w is 1 however the weights
        // round.
        skinned[3] = 1.0f;
        Through(skinned, worldViewProjection, clip);
        for (int a = 0; a < 4; ++a)
          EXPECT_NEAR(draw.shaderOutputs[v].position[a], clip[a], 1e-4f) << v << " " << a;
      }
    }
    // The rings at either end are weighted wholly to one bone.
    EXPECT_GT(followed, 0u);
  }
}

TEST_F(SkinMeshTest, TextAndBinaryArmsDrawTheSamePicture) {
  VornVector light(0.0f, 0.0f, 1.0f);
  VornLight::SetDirection(0, &light);
  VornLight::SetDiffuse(0, 1.0f, 0.8f, 0.6f);
  VornGraphics::SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  std::vector<uint32_t> pictures[2];
  for (int binary = 0; binary < 2; ++binary) {
    xwriter::Options options;
    if (binary) options.encoding = xwriter::Encoding::kBinary;
    VornModel* arm = CreateModel(Write("arm.x", xwriter::SkinnedArm(options)).c_str(), nullptr);
    ASSERT_EQ(arm->meshes.GetCount(), 1u);
    arm->SetPosition(0.0f, -2.0f, 8.0f);
    arm->UpdateMatrix(30.0f);
    VornGraphics::BeginScene();
    VornGraphics::Clear(0xFF000000u);
    arm->Render();
    VornGraphics::EndScene();
    void* bits = nullptr;
    int32_t pitch = 0;
    ASSERT_EQ(VornGraphics::LockBackBuffer(&bits, &pitch), 1u);
    for (int32_t y = 0; y < 480; ++y) {
      // The pitch is in bytes and may exceed 640 * 4, so rows are copied one by one.
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(bits) + y * pitch);
      pictures[binary].insert(pictures[binary].end(), row, row + 640);
    }
    VornGraphics::UnlockBackBuffer();
    arm->Release();
  }
  size_t drawn = 0;
  // The mask drops alpha, which the clear sets to 0xFF, so only pixels that are not black count.
  // Without the lower bound on them, two empty pictures would pass as equal.
  for (uint32_t p : pictures[0]) drawn += (p & 0xFFFFFFu) != 0;
  EXPECT_GT(drawn, 1000u);
  EXPECT_TRUE(pictures[0] == pictures[1]);
}

TEST_F(SkinMeshTest, WorldMatrixIsTheModelsAlone) {
  VornSkinMesh* skin = Arm(0.0f);
  VornMatrix frame, world, out;
  frame.Translation(5.0f, 0.0f, 0.0f);
  world.Translation(1.0f, 2.0f, 3.0f);
  // The frame's shift of 5 must not appear in the result: the bones already carry the frame
  // matrices, and applying it here would move the skin twice.
  EXPECT_EQ(skin->UpdateWorldMatrix(&out, &frame, &world), &out);
  EXPECT_EQ(std::memcmp(&out, &world, sizeof world), 0);
  EXPECT_EQ(std::memcmp(&skin->world, &world, sizeof world), 0);
}

}  // namespace
