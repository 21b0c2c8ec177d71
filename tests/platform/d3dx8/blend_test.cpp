// Indexed blending: the strongest influences renormalised, faces grouped into bone
// combinations that fit the palette, vertices copied per combination.
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

#include "tests/platform/d3dx8/mesh_fixture.h"
#include "tools/xfile/x_writer.h"

namespace meshtest {
namespace {

using Weights = std::map<std::pair<DWORD, DWORD>, float>;  // (position, bone) -> weight

// A skinned mesh in X text: positions, triangles, and per bone its (position, weight) list.
std::string SkinnedText(const std::vector<D3DXVECTOR3>& positions,
                        const std::vector<uint16_t>& indices,
                        const std::vector<std::vector<std::pair<DWORD, float>>>& bones) {
  // The Mesh block opened here stays open through the faces and the skin weights, and the brace on
  // the return line closes it, so each SkinWeights block ends up nested inside the mesh it belongs
  // to.
  std::string text =
      std::string(kSkinTemplates) + "Mesh skinned {\n" + std::to_string(positions.size()) + ";\n";
  // Each component carries its own semicolon and the list adds a comma between items or one more
  // semicolon after the last, so the final position ends in ";;". The face list follows the same
  // pattern.
  for (size_t i = 0; i < positions.size(); ++i)
    text += std::to_string(positions[i].x) + ";" + std::to_string(positions[i].y) + ";" +
            std::to_string(positions[i].z) + ";" + (i + 1 < positions.size() ? ",\n" : ";\n");
  // The index count must be a multiple of three, as the loop below reads three indices a step.
  text += std::to_string(indices.size() / 3) + ";\n";
  for (size_t f = 0; f < indices.size(); f += 3)
    text += "3;" + std::to_string(indices[f]) + "," + std::to_string(indices[f + 1]) + "," +
            std::to_string(indices[f + 2]) + ";" + (f + 3 < indices.size() ? ",\n" : ";\n");
  for (size_t b = 0; b < bones.size(); ++b) {
    // A bone without influences writes no block, but b still advances, so later bones keep the
    // number of their place in the list.
    if (bones[b].empty()) continue;
    text += "SkinWeights {\n\"bone" + std::to_string(b) + "\";\n" +
            std::to_string(bones[b].size()) + ";\n";
    // Positions and weights go out as two parallel lists. Both loops walk the bone in the same
    // order, which is what pairs the n-th weight with the n-th position.
    for (size_t i = 0; i < bones[b].size(); ++i)
      text += std::to_string(bones[b][i].first) + (i + 1 < bones[b].size() ? "," : ";\n");
    for (size_t i = 0; i < bones[b].size(); ++i)
      text += std::to_string(bones[b][i].second) + (i + 1 < bones[b].size() ? "," : ";\n");
    // The offset matrix is the identity.
    text += "1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;;\n}\n";
  }
  return text + "}\n";
}

// A strip of `quads` quads along x; column c's two positions follow bone c alone, except the
// last column when `lastFree`.
std::string Strip(int quads, bool lastFree, Weights* weights) {
  std::vector<D3DXVECTOR3> positions;
  std::vector<uint16_t> indices;
  std::vector<std::vector<std::pair<DWORD, float>>> bones;
  // There is one column more than there are quads, and column c owns positions 2c and 2c + 1.
  // Thirty quads thus give 31 columns and 62 positions.
  for (int c = 0; c <= quads; ++c) {
    positions.push_back({static_cast<float>(c), 0, 0});
    positions.push_back({static_cast<float>(c), 0, 1});
    // A free last column keeps its two positions but adds neither a bone nor an entry in
    // `weights`. Strip(3, true) therefore yields 8 positions and 3 bones.
    if (c == quads && lastFree) continue;
    const DWORD a = 2 * static_cast<DWORD>(c);
    bones.push_back({{a, 1.0f}, {a + 1, 1.0f}});
    (*weights)[{a, static_cast<DWORD>(c)}] = 1;
    (*weights)[{a + 1, static_cast<DWORD>(c)}] = 1;
  }
  // The two triangles of a quad share the edge from a + 1 to a + 2. For c = 1 they are 2, 3, 4 and
  // 4, 3, 5.
  for (int c = 0; c < quads; ++c) {
    const uint16_t a = static_cast<uint16_t>(2 * c);
    indices.insert(indices.end(), {a, static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + 2),
                                   static_cast<uint16_t>(a + 2), static_cast<uint16_t>(a + 1),
                                   static_cast<uint16_t>(a + 3)});
  }
  return SkinnedText(positions, indices, bones);
}

// Owns what one conversion returns and releases it at the end of the scope. The pointers start as
// null, so a refused conversion leaves nothing to release. Hand it on by pointer or reference, as
// a copy would release the same objects again.
struct Blended {
  ID3DXMesh* mesh = nullptr;
  LPD3DXBUFFER combinations = nullptr;
  LPD3DXBUFFER remap = nullptr;
  DWORD count = 0;
  ~Blended() {
    if (mesh) mesh->Release();
    if (combinations) combinations->Release();
    if (remap) remap->Release();
  }
  // The buffer is read as a plain array, so i must be below `count`, and the reference is good
  // only while this object holds the buffer.
  const D3DXBONECOMBINATION& At(DWORD i) const {
    return static_cast<const D3DXBONECOMBINATION*>(combinations->GetBufferPointer())[i];
  }
};

// Asks for the vertex remap but not for adjacency or the face remap, because CheckBlend needs only
// the way back from a new vertex to its source position.
HRESULT Convert(ID3DXSkinMesh* skin, DWORD palette, Blended* out) {
  return skin->ConvertToIndexedBlendedMesh(D3DXMESH_SYSTEMMEM, nullptr, palette, nullptr,
                                           &out->count, &out->combinations, nullptr, &out->remap,
                                           &out->mesh);
}

// Checks ranges, palettes and every vertex's weights against the source's (renormalised
// three strongest, given in `weights`); a position without weights must follow slot 0.
void CheckBlend(const Blended& b, DWORD palette, DWORD sourceFaces, const Weights& weights) {
  // The mask keeps the position type and the index-byte flag and drops normals and texture
  // coordinates, so the same check serves the bare strips and the arm.
  ASSERT_EQ(b.mesh->GetFVF() & 0x100eu, D3DFVF_XYZB3 | D3DFVF_LASTBETA_UBYTE4);
  EXPECT_EQ(b.mesh->GetOptions(), D3DXMESH_SYSTEMMEM);
  ASSERT_EQ(b.mesh->GetNumFaces(), sourceFaces);
  const std::vector<uint16_t> indices = IndicesOf(b.mesh);
  // Indexed by new vertex, giving the source vertex it was copied from. `weights` is keyed by
  // source positions, so each lookup goes through this table.
  const auto* oldOf = static_cast<const DWORD*>(b.remap->GetBufferPointer());
  BYTE* vertices = nullptr;
  b.mesh->LockVertexBuffer(0, &vertices);
  const DWORD stride = b.mesh->GetNumBytesPerVertex();
  // Running totals: each combination must begin exactly where the one before it ended, and the
  // final comparison with the mesh's counts shows that the ranges cover it without gaps.
  DWORD face = 0, vertex = 0;
  for (DWORD i = 0; i < b.count; ++i) {
    SCOPED_TRACE("combination " + std::to_string(i));
    const D3DXBONECOMBINATION& c = b.At(i);
    EXPECT_EQ(c.FaceStart, face);
    EXPECT_EQ(c.VertexStart, vertex);
    face += c.FaceCount;
    vertex += c.VertexCount;
    bool empty = false;
    for (DWORD s = 0; s < palette; ++s) {
      if (c.BoneId[s] == 0xFFFFFFFFu) empty = true;
      EXPECT_TRUE(!empty || c.BoneId[s] == 0xFFFFFFFFu) << "slots filled from the front";
    }
    // Indices must stay inside the combination's own vertex range. A vertex's slot bytes mean
    // something only under one palette, so no vertex may serve two combinations.
    for (DWORD f = c.FaceStart; f < c.FaceStart + c.FaceCount; ++f)
      for (int k = 0; k < 3; ++k) {
        EXPECT_GE(indices[3 * f + k], c.VertexStart);
        EXPECT_LT(indices[3 * f + k], c.VertexStart + c.VertexCount);
      }
    for (DWORD v = c.VertexStart; v < c.VertexStart + c.VertexCount; ++v) {
      // The position takes bytes 0 to 11, two stored weights 12 to 19 and the slot bytes start at
      // 20. The third weight is not stored; it is what the other two leave of 1, and rounding can
      // push it just below zero, hence the tolerance.
      float w[3];
      std::memcpy(w, vertices + v * stride + 12, 8);
      w[2] = 1 - w[0] - w[1];
      const BYTE* slot = vertices + v * stride + 20;
      float total = 0;
      for (int k = 0; k < 3; ++k) {
        ASSERT_GE(w[k], -1e-6f);
        total += w[k];
        // The slot byte of a weightless influence has no effect and is not checked.
        if (w[k] <= 1e-6f) continue;
        ASSERT_LT(slot[k], palette);
        // Slot bytes index the combination's palette, not the skeleton; BoneId turns them into
        // bone numbers.
        const DWORD bone = c.BoneId[slot[k]];
        ASSERT_NE(bone, 0xFFFFFFFFu) << "vertex " << v;
        const auto found = weights.find({oldOf[v], bone});
        if (found == weights.end()) {
          // No influence at all: slot 0, whole weight.
          for (const auto& [key, value] : weights) EXPECT_NE(key.first, oldOf[v]);
          EXPECT_EQ(slot[k], 0);
          EXPECT_EQ(w[k], 1.0f);
        } else {
          EXPECT_NEAR(w[k], found->second, 1e-5f) << "vertex " << v << " bone " << bone;
        }
      }
      EXPECT_NEAR(total, 1.0f, 1e-6f);
    }
  }
  b.mesh->UnlockVertexBuffer();
  EXPECT_EQ(face, sourceFaces);
  EXPECT_EQ(vertex, b.mesh->GetNumVertices());
}

TEST_F(MeshTest, StripSplitsIntoCombinationsThatFitThePalette) {
  struct Case {
    DWORD palette;
    DWORD combinations;  // a quad needs its two columns' bones
  };
  // A palette of P bones spans P columns, or P - 1 quads, so the count is 30 / (P - 1) rounded up:
  // 30 for 2, 7.5 up to 8 for 5, and 2 for 23. With 8 combinations the 62 vertices grow to 62 + 2
  // * 7 = 76.
  for (const Case& c : {Case{2, 30}, Case{5, 8}, Case{23, 2}}) {
    SCOPED_TRACE(c.palette);
    Weights weights;
    Loaded strip;
    ASSERT_EQ(LoadText(Strip(30, false, &weights), &strip), D3D_OK);
    ASSERT_EQ(strip.skin->GetNumBones(), 31u);
    Blended b;
    ASSERT_EQ(Convert(strip.skin, c.palette, &b), D3D_OK);
    EXPECT_EQ(b.count, c.combinations);
    EXPECT_EQ(b.mesh->GetFVF(), D3DFVF_XYZB3 | D3DFVF_LASTBETA_UBYTE4);
    CheckBlend(b, c.palette, 60, weights);
    // Shared columns are copied into each combination that uses them.
    EXPECT_EQ(b.mesh->GetNumVertices(), 62 + 2 * (c.combinations - 1));
  }
}

TEST_F(MeshTest, StrongestThreeInfluencesAreKeptAndRenormalised) {
  // Position 0 follows four bones; the triangle needs bones 0 to 2 once the weakest is gone.
  const std::string text =
      SkinnedText({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {0, 1, 2},
                  {{{0, 0.4f}, {1, 1.0f}, {2, 1.0f}}, {{0, 0.3f}}, {{0, 0.2f}}, {{0, 0.1f}}});
  Loaded loaded;
  ASSERT_EQ(LoadText(text, &loaded), D3D_OK);
  Blended tooSmall;
  // A single triangle cannot be divided between combinations, so its three bones cannot fit two
  // slots. The call must fail and leave the outputs null.
  EXPECT_EQ(Convert(loaded.skin, 2, &tooSmall), D3DERR_INVALIDCALL);
  EXPECT_EQ(tooSmall.mesh, nullptr);
  EXPECT_EQ(tooSmall.combinations, nullptr);
  Blended b;
  ASSERT_EQ(Convert(loaded.skin, 3, &b), D3D_OK);
  ASSERT_EQ(b.count, 1u);
  // Dropping the 0.1 leaves 0.9, and dividing by it brings the sum back to 1: about 0.444, 0.333
  // and 0.222.
  const Weights weights = {{{0, 0}, 0.4f / 0.9f},
                           {{0, 1}, 0.3f / 0.9f},
                           {{0, 2}, 0.2f / 0.9f},
                           {{1, 0}, 1.0f},
                           {{2, 0}, 1.0f}};
  CheckBlend(b, 3, 1, weights);
  EXPECT_EQ(b.At(0).BoneId[0], 0u);
}

TEST_F(MeshTest, VertexWithoutInfluenceFollowsSlotZero) {
  Weights weights;
  Loaded strip;
  ASSERT_EQ(LoadText(Strip(3, true, &weights), &strip), D3D_OK);
  ASSERT_EQ(strip.skin->GetNumBones(), 3u);
  Blended b;
  ASSERT_EQ(Convert(strip.skin, 2, &b), D3D_OK);
  // {0, 1} for the first quad; {1, 2} for the second and the third, whose free column
  // follows slot 0 (bone 1).
  EXPECT_EQ(b.count, 2u);
  CheckBlend(b, 2, 6, weights);
  EXPECT_EQ(b.At(1).BoneId[0], 1u);
}

TEST_F(MeshTest, ArmBlendsWithItsSourceParts) {
  Loaded arm;
  ASSERT_EQ(Load(xwriter::SkinnedArm({}), &arm), D3D_OK);
  Blended b;
  ASSERT_EQ(Convert(arm.skin, 2, &b), D3D_OK);
  EXPECT_EQ(b.mesh->GetFVF(), D3DFVF_XYZB3 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL | D3DFVF_TEX1);
  ASSERT_EQ(b.count, 1u);
  EXPECT_EQ(b.At(0).BoneId[0], 0u);
  EXPECT_EQ(b.At(0).BoneId[1], 1u);
  Weights weights;
  // Vertices 0 to 3 follow bone 0, 8 to 11 follow bone 1, and 4 to 7 in between are shared half
  // and half.
  for (DWORD v = 0; v < 12; ++v) {
    if (v < 8) weights[{v, 0}] = v < 4 ? 1.0f : 0.5f;
    if (v >= 4) weights[{v, 1}] = v < 8 ? 0.5f : 1.0f;
  }
  CheckBlend(b, 2, 16, weights);
  // The engine's layout: a clone into it keeps weights and index bytes.
  ID3DXMesh* full = nullptr;
  // The new format adds a diffuse colour: 12 bytes of position, 12 of weights and slots, 12 of
  // normal, 4 of colour and 8 of texture coordinates make 48.
  ASSERT_EQ(b.mesh->CloneMeshFVF(b.mesh->GetOptions(), 0x115a, nullptr, &full), D3D_OK);
  EXPECT_EQ(full->GetNumBytesPerVertex(), 48u);
  full->Release();
}

}  // namespace
}  // namespace meshtest
