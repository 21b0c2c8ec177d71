// Meshes: layout conversion and its defaults, the attribute sort and its table, vertex normals,
// and the calls that fail on request.
#include <cmath>
#include <cstring>

#include "platform/testing/d3dx8mesh.h"
#include "tests/platform/d3dx8/mesh_fixture.h"

namespace meshtest {
namespace {

using platform::testing::MeshCall;

// 36 bytes without padding: position at 0, normal at 12, diffuse at 24, uv at 28. The tests copy
// it whole to and from locked vertex buffers, so its order must stay that of the vertex format.
struct Full {  // layout 0x152
  float position[3];
  float normal[3];
  DWORD diffuse;
  float uv[2];
};

// One triangle whose vertices differ in x and in the low byte of diffuse, so a mix-up between
// vertices shows. Vertex 2 has x = 3 and diffuse 0x80FF0002. Only the vertex buffer is filled, and
// the caller releases the mesh.
ID3DXMesh* FullTriangle() {
  ID3DXMesh* mesh = nullptr;
  EXPECT_EQ(D3DXCreateMeshFVF(1, 3, D3DXMESH_MANAGED, 0x152, nullptr, &mesh), D3D_OK);
  BYTE* v = nullptr;
  mesh->LockVertexBuffer(0, &v);
  for (int i = 0; i < 3; ++i) {
    const Full f = {
        {1.0f + i, 2, 3}, {0, 0, -1}, 0x80FF0000u + static_cast<DWORD>(i), {0.25f, 0.5f}};
    std::memcpy(v + i * sizeof(Full), &f, sizeof f);
  }
  mesh->UnlockVertexBuffer();
  return mesh;
}

TEST_F(MeshTest, CloneConvertsBetweenLayoutsAndFillsMissingParts) {
  ID3DXMesh* source = FullTriangle();
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->GetOptions(), D3DXMESH_MANAGED);
  EXPECT_EQ(source->GetNumBytesPerVertex(), 36u);
  struct Case {
    DWORD fvf;
    DWORD stride;
    // Offset 0 can stand for none because the position always lies there.
    DWORD normalAt;  // 0: none
    DWORD diffuseAt;
  };
  // Each blend weight adds four bytes after the position. XYZB1 with a normal is 12 + 4 + 12 = 28
  // bytes with the normal at 16; XYZB3 with normal and one texture coordinate pair is 12 + 12 + 12
  // + 8 = 44 with the normal at 24.
  const Case cases[] = {
      {D3DFVF_XYZ, 12, 0, 0},
      {D3DFVF_XYZB1 | D3DFVF_NORMAL, 28, 16, 0},
      {D3DFVF_XYZB2 | D3DFVF_DIFFUSE, 24, 0, 20},
      {D3DFVF_XYZB3 | D3DFVF_NORMAL | D3DFVF_TEX1, 44, 24, 0},
      {0x115a, 48, 24, 36},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fvf);
    ID3DXMesh* clone = nullptr;
    ASSERT_EQ(source->CloneMeshFVF(D3DXMESH_SYSTEMMEM, c.fvf, nullptr, &clone), D3D_OK);
    EXPECT_EQ(clone->GetFVF(), c.fvf);
    EXPECT_EQ(clone->GetOptions(), D3DXMESH_SYSTEMMEM);
    EXPECT_EQ(clone->GetNumBytesPerVertex(), c.stride);
    EXPECT_EQ(clone->GetNumVertices(), 3u);
    EXPECT_EQ(clone->GetNumFaces(), 1u);
    BYTE* v = nullptr;
    ASSERT_EQ(clone->LockVertexBuffer(0, &v), D3D_OK);
    // The last vertex is looked at because a wrong stride would shift it the most.
    const BYTE* last = v + 2 * c.stride;
    // 3.0f is 0x40400000, stored with its lowest byte first.
    EXPECT_EQ(std::memcmp(last, "\0\0\x40\x40", 4), 0);  // x = 3.0f
    // Runs from the end of the position to the first part that follows the weights. For plain XYZ
    // the bound is 12 and nothing is checked.
    for (DWORD at = 12; at < (c.normalAt ? c.normalAt : (c.diffuseAt ? c.diffuseAt : 12)); ++at)
      EXPECT_EQ(last[at], 0) << "blend part at " << at;  // weights and index bytes start at 0
    if (c.normalAt) {
      float z;
      // The z of a normal lies 8 bytes into it.
      std::memcpy(&z, last + c.normalAt + 8, 4);
      EXPECT_EQ(z, -1.0f);
    }
    if (c.diffuseAt) {
      DWORD d;
      std::memcpy(&d, last + c.diffuseAt, 4);
      EXPECT_EQ(d, 0x80FF0002u);
    }
    clone->UnlockVertexBuffer();

    // Back to the full layout: what the narrow one lacked comes back as the defaults.
    ID3DXMesh* back = nullptr;
    // Cloning back tells copied parts from filled ones: a missing normal and missing texture
    // coordinates become 0, a missing diffuse becomes opaque white. The x of vertex 2 must survive
    // both conversions.
    ASSERT_EQ(clone->CloneMeshFVF(0, 0x152, nullptr, &back), D3D_OK);
    ASSERT_EQ(back->LockVertexBuffer(0, &v), D3D_OK);
    Full f;
    std::memcpy(&f, v + 2 * sizeof(Full), sizeof f);
    back->UnlockVertexBuffer();
    EXPECT_EQ(f.position[0], 3.0f);
    EXPECT_EQ(f.normal[2], c.normalAt ? -1.0f : 0.0f);
    EXPECT_EQ(f.diffuse, c.diffuseAt ? 0x80FF0002u : 0xFFFFFFFFu);
    EXPECT_EQ(f.uv[1], (c.fvf & D3DFVF_TEX1) ? 0.5f : 0.0f);
    back->Release();
    clone->Release();
  }
  // Layouts and options meshes do not offer.
  for (DWORD fvf : {D3DFVF_XYZRHW, D3DFVF_XYZ | D3DFVF_TEX2, D3DFVF_XYZ | D3DFVF_SPECULAR,
                    D3DFVF_XYZB4, D3DFVF_XYZ | D3DFVF_LASTBETA_UBYTE4}) {
    // Starts non-null, so the check below shows that the refused call cleared it.
    ID3DXMesh* clone = source;
    EXPECT_EQ(source->CloneMeshFVF(0, fvf, nullptr, &clone), D3DERR_INVALIDCALL) << fvf;
    EXPECT_EQ(clone, nullptr);
  }
  // The layout here is a good one, so the refusal is due to the 32-bit index option alone.
  ID3DXMesh* wide = source;
  EXPECT_EQ(source->CloneMeshFVF(D3DXMESH_32BIT, 0x152, nullptr, &wide), D3DERR_INVALIDCALL);
  EXPECT_EQ(wide, nullptr);
  // 0x10001 is 65537 vertices, one more than 16-bit indices can tell apart.
  EXPECT_EQ(D3DXCreateMeshFVF(1, 0x10001, 0, D3DFVF_XYZ, nullptr, &wide), D3DERR_INVALIDCALL);
  source->Release();
}

TEST_F(MeshTest, AttributeSortIsStableAndTablesItsRanges) {
  // Five triangles over seven vertices, attributes 2, 0, 2, 1, 0.
  std::vector<D3DXVECTOR3> positions;
  // x equals the vertex number, which lets a sorted vertex be traced to its source by position
  // alone.
  for (int i = 0; i < 7; ++i) positions.push_back({static_cast<float>(i), 0, 0});
  ID3DXMesh* mesh =
      MakeMesh(positions, {0, 1, 2, 2, 3, 4, 1, 2, 3, 4, 5, 6, 3, 4, 5}, {2, 0, 2, 1, 0});
  ASSERT_NE(mesh, nullptr);
  // Starts at 9 so that the 0 must come from the call.
  DWORD count = 9;
  ASSERT_EQ(mesh->GetAttributeTable(nullptr, &count), D3D_OK);
  EXPECT_EQ(count, 0u);  // no table before a sort

  ID3DXMesh* bad = mesh;
  EXPECT_EQ(mesh->Optimize(0x1000000, nullptr, nullptr, nullptr, nullptr, &bad),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(bad, nullptr);

  DWORD faceRemap[5];
  LPD3DXBUFFER vertexRemap = nullptr;
  ID3DXMesh* sorted = nullptr;
  ASSERT_EQ(
      mesh->Optimize(D3DXMESHOPT_ATTRSORT, nullptr, nullptr, faceRemap, &vertexRemap, &sorted),
      D3D_OK);
  // The remap gives, for each new face, its old number. Attribute 0 was on faces 1 and 4,
  // attribute 1 on face 3, attribute 2 on faces 0 and 2; within a group the old order is kept.
  const DWORD expectedOrder[5] = {1, 4, 3, 0, 2};
  EXPECT_TRUE(std::equal(faceRemap, faceRemap + 5, expectedOrder));
  DWORD* attributes = nullptr;
  sorted->LockAttributeBuffer(0, &attributes);
  EXPECT_EQ(std::vector<DWORD>(attributes, attributes + 5), (std::vector<DWORD>{0, 0, 1, 2, 2}));
  sorted->UnlockAttributeBuffer();
  // Every sorted face has the corners of the face it came from.
  const std::vector<uint16_t> before = IndicesOf(mesh), after = IndicesOf(sorted);
  // Has one entry per new vertex, holding the old vertex number. Reading it with an index of the
  // sorted mesh must therefore give the index of the original.
  const auto* oldOf = static_cast<const DWORD*>(vertexRemap->GetBufferPointer());
  for (int f = 0; f < 5; ++f)
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(oldOf[after[3 * f + k]], before[3 * faceRemap[f] + k]);
      EXPECT_EQ(PositionOf(sorted, after[3 * f + k]).x,
                PositionOf(mesh, before[3 * faceRemap[f] + k]).x);
    }

  // Two calls are needed: with a null table the call only reports the count, and the second fills
  // the array. The count is asserted in between because the array has room for three.
  ASSERT_EQ(sorted->GetAttributeTable(nullptr, &count), D3D_OK);
  ASSERT_EQ(count, 3u);
  D3DXATTRIBUTERANGE table[3];
  ASSERT_EQ(sorted->GetAttributeTable(table, &count), D3D_OK);
  // The ranges must follow each other without gap or overlap, so each starts where the sum of the
  // earlier counts ends: 0, 2, 3, and 5 after the last.
  DWORD nextFace = 0;
  for (DWORD r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(table[r].AttribId, r);
    EXPECT_EQ(table[r].FaceStart, nextFace);
    nextFace += table[r].FaceCount;
    for (DWORD f = table[r].FaceStart; f < table[r].FaceStart + table[r].FaceCount; ++f)
      for (int k = 0; k < 3; ++k) {
        // A range's vertex span must cover every index its faces use, since a draw call is given
        // that span along with the faces.
        EXPECT_GE(after[3 * f + k], table[r].VertexStart);
        EXPECT_LT(after[3 * f + k], table[r].VertexStart + table[r].VertexCount);
      }
  }
  EXPECT_EQ(nextFace, 5u);
  EXPECT_EQ(table[0].FaceCount, 2u);
  EXPECT_EQ(table[0].VertexStart, 0u);  // vertices numbered in order of first use
  vertexRemap->Release();
  sorted->Release();
  mesh->Release();
}

float Length(const D3DXVECTOR3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

TEST_F(MeshTest, NormalsOfACubeWeighEachFaceByItsAngle) {
  // Eight shared corners, two triangles a side; a corner gets one right angle or two halves of
  // one from each of its three sides, so only angle weights give the diagonal.
  std::vector<D3DXVECTOR3> corners;
  // The corner number holds the signs as bits: 4 for x, 2 for y, 1 for z. The lambda below
  // reverses this: (1, -1, 1) gives 4 + 0 + 1 = 5.
  for (int i = 0; i < 8; ++i)
    corners.push_back({i & 4 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 1 ? 1.0f : -1.0f});
  auto at = [](float x, float y, float z) {
    return static_cast<uint16_t>((x > 0) * 4 + (y > 0) * 2 + (z > 0));
  };
  std::vector<uint16_t> indices;
  // For each side, one coordinate is fixed and the other two walk round the square. The modulo
  // picks those two: axis 1 fixes y and varies z and x.
  for (int axis = 0; axis < 3; ++axis)
    for (float side : {-1.0f, 1.0f}) {
      uint16_t quad[4];
      const float square[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
      for (int k = 0; k < 4; ++k) {
        float p[3];
        p[axis] = side;
        p[(axis + 1) % 3] = square[k][0];
        p[(axis + 2) % 3] = square[k][1];
        quad[k] = at(p[0], p[1], p[2]);
      }
      // Both halves share the diagonal from 0 to 2, so quad corners 0 and 2 get two angles of 45
      // degrees, and corners 1 and 3 get one of 90. Either way the side contributes 90 degrees in
      // total.
      const int halves[2][3] = {{0, 1, 2}, {0, 2, 3}};
      for (const int* t : halves) {
        uint16_t tri[3] = {quad[t[0]], quad[t[1]], quad[t[2]]};
        // Wound so that (b - a) x (c - a) points out of the cube.
        const D3DXVECTOR3 &a = corners[tri[0]], &b = corners[tri[1]], &c = corners[tri[2]];
        const float e1[3] = {b.x - a.x, b.y - a.y, b.z - a.z},
                    e2[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
        const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                            e1[0] * e2[1] - e1[1] * e2[0]};
        // The cross product is parallel to the axis, so one component decides. If its sign differs
        // from the side's, the triangle faces inwards, and swapping two corners turns it round.
        if (n[axis] * side < 0) std::swap(tri[1], tri[2]);
        indices.insert(indices.end(), tri, tri + 3);
      }
    }
  ID3DXMesh* cube = MakeMesh(corners, indices);
  ASSERT_NE(cube, nullptr);
  ASSERT_EQ(D3DXComputeNormals(cube, nullptr), D3D_OK);
  // The corners are (±1, ±1, ±1) with length sqrt 3, so the expected unit normal is the corner
  // scaled by this.
  const float third = 1.0f / std::sqrt(3.0f);
  for (DWORD i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const D3DXVECTOR3 n = NormalOf(cube, i, 12);
    EXPECT_NEAR(n.x, corners[i].x * third, 1e-5f);
    EXPECT_NEAR(n.y, corners[i].y * third, 1e-5f);
    EXPECT_NEAR(n.z, corners[i].z * third, 1e-5f);
  }
  cube->Release();
}

TEST_F(MeshTest, NormalsOfAFlatGridPointUp) {
  std::vector<D3DXVECTOR3> positions;
  for (int z = 0; z < 3; ++z)
    for (int x = 0; x < 3; ++x)
      positions.push_back({static_cast<float>(x), 0, static_cast<float>(z)});
  std::vector<uint16_t> indices;
  for (uint16_t z = 0; z < 2; ++z)
    for (uint16_t x = 0; x < 2; ++x) {
      // Three vertices make a row: + 3 steps one along z, + 1 one along x. With v00 at the origin,
      // (v01 - v00) x (v10 - v00) = (0, 0, 1) x (1, 0, 0) = (0, 1, 0), so the winding points up;
      // the second triangle agrees.
      const uint16_t v00 = z * 3 + x, v01 = v00 + 3, v10 = v00 + 1, v11 = v00 + 4;
      indices.insert(indices.end(), {v00, v01, v10, v10, v01, v11});
    }
  ID3DXMesh* grid = MakeMesh(positions, indices);
  ASSERT_EQ(D3DXComputeNormals(grid, nullptr), D3D_OK);
  for (DWORD i = 0; i < 9; ++i) {
    const D3DXVECTOR3 n = NormalOf(grid, i, 12);
    EXPECT_NEAR(n.y, 1.0f, 1e-6f) << i;
    // Together with y near 1, a length of 1 leaves no room for a noticeable x or z.
    EXPECT_NEAR(Length(n), 1.0f, 1e-6f) << i;
  }
  // Without a normal in the layout there is nothing to fill.
  ID3DXMesh* bare = nullptr;
  ASSERT_EQ(grid->CloneMeshFVF(0, D3DFVF_XYZ, nullptr, &bare), D3D_OK);
  EXPECT_EQ(D3DXComputeNormals(bare, nullptr), D3DERR_INVALIDCALL);
  bare->Release();
  grid->Release();
}

TEST_F(MeshTest, MeshCallsFailOnRequestAndCreateNothing) {
  ID3DXMesh* mesh = MakeMesh({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {0, 1, 2});
  ASSERT_NE(mesh, nullptr);
  constexpr HRESULT kFailure = E_OUTOFMEMORY;
  // The out pointers start non-null in these failing calls, so a null afterwards was set by the
  // call.
  ID3DXMesh* out = mesh;
  platform::testing::FailNextMeshCall(MeshCall::kCloneMeshFVF, kFailure);
  EXPECT_EQ(mesh->CloneMeshFVF(0, 0x152, nullptr, &out), kFailure);
  EXPECT_EQ(out, nullptr);
  platform::testing::FailNextMeshCall(MeshCall::kOptimize, kFailure);
  // Any non-null value serves here; it is only compared, never used as a buffer.
  LPD3DXBUFFER remap = reinterpret_cast<LPD3DXBUFFER>(mesh);
  out = mesh;
  EXPECT_EQ(mesh->Optimize(D3DXMESHOPT_ATTRSORT, nullptr, nullptr, nullptr, &remap, &out),
            kFailure);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(remap, nullptr);
  platform::testing::FailNextMeshCall(MeshCall::kGetAttributeTable, kFailure);
  DWORD count = 0;
  EXPECT_EQ(mesh->GetAttributeTable(nullptr, &count), kFailure);
  // One failure each: the calls after succeed, and the mesh holds only its own reference.
  ASSERT_EQ(mesh->Optimize(D3DXMESHOPT_ATTRSORT, nullptr, nullptr, nullptr, nullptr, &out), D3D_OK);
  EXPECT_EQ(out->GetAttributeTable(nullptr, &count), D3D_OK);
  // One face can only make one range.
  EXPECT_EQ(count, 1u);
  out->Release();
  ASSERT_EQ(mesh->CloneMeshFVF(0, 0x152, nullptr, &out), D3D_OK);
  out->Release();
  // Release returns the references that remain. A 0 shows that neither the failed calls nor the
  // released copies still hold this mesh.
  EXPECT_EQ(mesh->Release(), 0u);
}

}  // namespace
}  // namespace meshtest
