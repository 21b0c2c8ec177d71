// Meshes filled by hand: the buffer layout of each vertex kind, bounds, normals, baked lighting,
// morph targets, the setters and the buffer failures.
#include <cmath>
#include <cstring>

#include "engine/scene/frame.h"
#include "engine/scene/mesh_fixture.h"
#include "platform/testing/kernel.h"

namespace {

// Builds small meshes from literal vertices and checks the data they produce: vertex buffer bytes,
// bounds, normals, baked colours, tables and reference counts. The fixture's Make fills the mesh's
// copies and calls CreateBuffer, which turns them into device buffers; later edits to the copies
// show in the buffers after another build. Several tests make an allocation fail on purpose and
// check what is left of the mesh. At reads a value from recorded vertex bytes at any offset,
// aligned or not.
template <class T>
T At(const std::vector<uint8_t>& bytes, size_t offset) {
  T v;
  std::memcpy(&v, bytes.data() + offset, sizeof v);
  return v;
}

// Gives neighbouring fields different values, so that a field written at the wrong offset is
// noticed. The morph position lies 0.5 beyond the position on each axis, and the morph normal is
// twice the normal.
VornMeshVertex Full(float x, float y) {
  VornMeshVertex v{};
  const float p[3] = {x, y, 5.0f};
  for (int a = 0; a < 3; ++a) {
    v.position[a] = p[a];
    v.normal[a] = 0.1f * (a + 1);
    v.morphPosition[a] = p[a] + 0.5f;
    v.morphNormal[a] = 0.2f * (a + 1);
  }
  // Only two weights are stored. The third one in the buffer is the rest, 1 - 0.25 - 0.25 = 0.5.
  v.weight0 = 0.25f;
  v.weight1 = 0.25f;
  v.boneIndex[0] = 3, v.boneIndex[1] = 6, v.boneIndex[2] = 9, v.boneIndex[3] = 12;
  v.diffuse = 0x80402010;
  v.u = 0.75f;
  v.v = 0.125f;
  return v;
}

TEST_F(MeshTest, EachKindWritesItsLayoutIntoTheVertexBuffer) {
  StartMeshes();
  struct Case {
    uint32_t kind, stride;
    // Byte offsets within one vertex; -1 marks a block that the kind does not have.
    int morphAt, weightsAt, bonesAt, diffuseAt, uvAt;
  };
  // Kind 0 is position 12, normal 12, diffuse 4 and texture coordinates 8, 36 bytes in all. The
  // morph block adds 24, and three weights with four bone bytes add 16, so kind 3 has 36 + 24 + 16
  // = 76.
  const Case cases[] = {{0, 36, -1, -1, -1, 24, 28},
                        {1, 60, 24, -1, -1, 48, 52},
                        {2, 52, -1, 24, 36, 40, 44},
                        {3, 76, 24, 48, 60, 64, 68}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    VornMesh* mesh = Make(c.kind, {Full(0, 0), Full(1, 0), Full(0, -1)}, {0, 1, 2});
    mesh->frustumCull = 0;
    const auto draws = Draw(mesh);
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].stride, c.stride);
    ASSERT_EQ(draws[0].vertices.size(), 3u * c.stride);
    EXPECT_TRUE(draws[0].buffered);
    const auto& b = draws[0].vertices;
    // Vertex 1 is examined because its x is 1: a wrong stride would hit other values, while vertex
    // 0 would hide it.
    const size_t second = c.stride;  // vertex 1
    EXPECT_EQ(At<float>(b, second + 0), 1.0f);
    EXPECT_EQ(At<float>(b, second + 12), 0.1f);
    EXPECT_EQ(At<float>(b, second + 20), 0.3f);
    if (c.morphAt >= 0) {
      EXPECT_EQ(At<float>(b, second + c.morphAt), 1.5f);
      EXPECT_EQ(At<float>(b, second + c.morphAt + 12), 0.2f);
    }
    if (c.weightsAt >= 0) {
      EXPECT_EQ(At<float>(b, second + c.weightsAt), 0.25f);
      EXPECT_EQ(At<float>(b, second + c.weightsAt + 4), 0.25f);
      EXPECT_EQ(At<float>(b, second + c.weightsAt + 8), 0.5f);
      // The four bone indices 3, 6, 9, 12 as single bytes, read as one little-endian number.
      EXPECT_EQ(At<uint32_t>(b, second + c.bonesAt), 0x0C090603u);
    }
    EXPECT_EQ(At<uint32_t>(b, second + c.diffuseAt), 0x80402010u);
    EXPECT_EQ(At<float>(b, second + c.uvAt), 0.75f);
    EXPECT_EQ(At<float>(b, second + c.uvAt + 4), 0.125f);
  }
}

// The parameter is true for software vertex processing.
class MeshPoolTest : public MeshTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MeshPoolTest, BuffersGoToThePoolOfTheVertexProcessing) {
  const bool software = GetParam();
  {
    StartMeshes(software);
    VornMesh* mesh = Make(0, {Full(0, 0), Full(1, 0), Full(0, -1)}, {0, 1, 2});
    D3DVERTEXBUFFER_DESC vd{};
    D3DINDEXBUFFER_DESC id{};
    ASSERT_NE(mesh->vertexBuffer, nullptr);
    ASSERT_NE(mesh->indexBuffer, nullptr);
    mesh->vertexBuffer->GetDesc(&vd);
    mesh->indexBuffer->GetDesc(&id);
    // Software processing reads the vertices on the CPU, hence system memory. Default-pool buffers
    // have to be released before a device reset.
    const D3DPOOL pool = software ? D3DPOOL_SYSTEMMEM : D3DPOOL_DEFAULT;
    EXPECT_EQ(vd.Pool, pool);
    EXPECT_EQ(id.Pool, pool);
    EXPECT_EQ(vd.Size, 3u * 36u);
    EXPECT_EQ(id.Format, D3DFMT_INDEX16);
    // Vertices, 16-bit indices and the object itself; the CPU copies are not counted.
    EXPECT_EQ(mesh->GetByteSize(), 36u * 3 + 2 * 3 + sizeof(VornMesh));
  }
}
INSTANTIATE_TEST_SUITE_P(HardwareAndSoftware, MeshPoolTest, ::testing::Bool());

TEST_F(MeshTest, BoundsTakeInTheMorphPositions) {
  StartMeshes();
  std::vector<VornMeshVertex> v = {Vertex(-1, 0, 2), Vertex(3, 2, 4), Vertex(0, -2, 3)};
  v[1].morphPosition[0] = 7.0f;   // the second shape reaches further right
  v[2].morphPosition[2] = -4.0f;  // and nearer
  // Vertex copies the position into the morph fields, so only the two values changed above can
  // widen the box.
  VornMesh* mesh = Make(1, v, {0, 1, 2});
  EXPECT_EQ(mesh->boxMin[0], -1.0f);
  EXPECT_EQ(mesh->boxMax[0], 7.0f);
  EXPECT_EQ(mesh->boxMin[1], -2.0f);
  EXPECT_EQ(mesh->boxMax[1], 2.0f);
  EXPECT_EQ(mesh->boxMin[2], -4.0f);
  EXPECT_EQ(mesh->boxMax[2], 4.0f);
  // The middle of the box: (-1 + 7) / 2 in x and (-4 + 4) / 2 in z.
  EXPECT_EQ(mesh->centre[0], 3.0f);
  EXPECT_EQ(mesh->centre[2], 0.0f);
  // The mean of the three half extents, (4 + 2 + 4) / 3, not the distance to a corner.
  EXPECT_FLOAT_EQ(mesh->radius, (8.0f + 4.0f + 8.0f) / 6.0f);
}

TEST_F(MeshTest, MorphTargetTurnsTheKindAndRebuilds) {
  StartMeshes();
  struct Case {
    uint32_t from, to, stride, transform;
  };
  // The last case starts as a morph mesh already: kind and stride stay, but the target's shape
  // still replaces the old one.
  for (const Case& c : {Case{0, 1, 60, VS_TRANSFORM_MORPH}, Case{2, 3, 76, VS_TRANSFORM_MORPH_SKIN},
                        Case{1, 1, 60, VS_TRANSFORM_MORPH}}) {
    SCOPED_TRACE(c.from);
    VornMesh* mesh = Make(c.from, {Vertex(0, 0, 5), Vertex(1, 0, 5), Vertex(0, -1, 5)}, {0, 1, 2});
    VornMesh* target =
        Make(0, {Vertex(0, 0, 9), Vertex(2, 0, 9), Vertex(0, -2, 9, 1, 0, 0)}, {0, 1, 2});
    // A null result means success; otherwise the call returns a message.
    EXPECT_EQ(mesh->SetMorphTarget(target, nullptr), nullptr);
    EXPECT_EQ(mesh->vertexKind, c.to);
    EXPECT_EQ(mesh->stride, c.stride);
    EXPECT_EQ(mesh->shaderDesc.transform, c.transform);
    EXPECT_EQ(mesh->vertices[1].morphPosition[0], 2.0f);
    EXPECT_EQ(mesh->vertices[2].morphNormal[0], 1.0f);
    // The mesh keeps its own shape; the target only fills the morph fields.
    EXPECT_EQ(mesh->vertices[2].position[1], -1.0f);
    EXPECT_EQ(mesh->boxMax[2], 9.0f);  // bounds rebuilt with the target
    D3DVERTEXBUFFER_DESC vd{};
    mesh->vertexBuffer->GetDesc(&vd);
    EXPECT_EQ(vd.Size, 3u * c.stride);
  }

  // A target of another vertex count changes nothing.
  VornMesh* mesh = Make(0, {Vertex(0, 0, 5), Vertex(1, 0, 5), Vertex(0, -1, 5)}, {0, 1, 2});
  VornMesh* four =
      Make(0, {Vertex(0, 0, 5), Vertex(1, 0, 5), Vertex(0, -1, 5), Vertex(1, 1, 5)}, {0, 1, 2});
  // The same pointer afterwards shows that the refused call did not rebuild the buffer. A null
  // target is refused with the same message as a wrong count.
  IDirect3DVertexBuffer8* before = mesh->vertexBuffer;
  EXPECT_STREQ(mesh->SetMorphTarget(four, nullptr), "頂点数が一致しません");
  EXPECT_STREQ(mesh->SetMorphTarget(nullptr, nullptr), "頂点数が一致しません");
  EXPECT_EQ(mesh->vertexKind, 0u);
  EXPECT_EQ(mesh->stride, 36u);
  EXPECT_EQ(mesh->vertexBuffer, before);
}

TEST_F(MeshTest, BakedLightingFollowsTheLightsAndTheWorld) {
  StartMeshes();
  VornMesh* mesh =
      Make(0, {Vertex(0, 0, 5, 0, 1, 0), Vertex(1, 0, 5, 0, 1, 0), Vertex(0, -1, 5, 0, 0, -1)},
           {0, 1, 2});
  // Every light black and no ambient: opaque black.
  mesh->BakeLighting(nullptr, nullptr);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(mesh->vertices[i].diffuse, 0xFF000000u) << i;

  // Light 0 shines down (-y): full on the upward normals; ambient 0.5 on every light colour.
  VornVector down(0, -1, 0);
  VornLight::SetDirection(0, &down);
  // Only light 0 shines. Its three channels differ, so clamping and swapped channels can be told
  // apart.
  VornLight::SetDiffuse(0, 0.5f, 1.0f, 0.25f);
  VornLight::SetAmbient(0.5f);
  mesh->BakeLighting(nullptr, nullptr);
  // Channels are cut, not rounded: 0.75 * 255 = 191.25 gives BF, and 0.375 * 255 = 95.6 gives 5F.
  EXPECT_EQ(mesh->vertices[0].diffuse, 0xFFBFFF5Fu);  // (1.5 x (0.5, 1, 0.25)): green clamped
  EXPECT_EQ(mesh->vertices[2].diffuse, 0xFF3F7F1Fu);  // side-on: ambient alone (0.5 x colour)
  // The ambient level counts for every light: a green light 1, side-on as well, adds 0.5 x 0.5.
  VornLight::SetDirection(1, &down);
  VornLight::SetDiffuse(1, 0.0f, 0.5f, 0.0f);
  mesh->BakeLighting(nullptr, nullptr);
  EXPECT_EQ(mesh->vertices[2].diffuse, 0xFF3FBF1Fu);
  // Light 1 goes back to black, so the following steps depend on light 0 alone.
  VornLight::SetDiffuse(1, 0.0f, 0.0f, 0.0f);

  // A world turning the object's +y to world -x: the light along +x now faces the normal.
  VornVector along(1, 0, 0);
  VornLight::SetDirection(0, &along);
  VornLight::SetDiffuse(0, 1.0f, 1.0f, 1.0f);
  VornLight::SetAmbient(0.01f);  // keeps a table sine just below 1 at full
  mesh->BakeLighting(nullptr, nullptr);
  // Without a world matrix the light is side-on to the normal, which leaves the ambient: 0.01 *
  // 255 = 2.55, cut to 2.
  EXPECT_EQ(mesh->vertices[0].diffuse, 0xFF020202u);
  VornMatrix turn;
  turn.RotationZ(16384);
  mesh->BakeLighting(&turn, nullptr);
  EXPECT_EQ(mesh->vertices[0].diffuse, 0xFFFFFFFFu);

  // The frame's combined matrix comes first.
  VornFrame frame;
  frame.GetMatrix()->RotationZ(16384);
  // No world is passed in the next call, so the turn can only come from the frame.
  mesh->frame = &frame;
  mesh->BakeLighting(nullptr, nullptr);
  EXPECT_EQ(mesh->vertices[0].diffuse, 0xFFFFFFFFu);
  // The frame lives on this test's stack, while the mesh lasts until TearDown; the pointer must
  // not outlive it.
  mesh->frame = nullptr;

  // A negative ambient level does not wrap round.
  VornLight::SetAmbient(-2.0f);
  // The level of -2 outweighs the light and the sum is held at 0. Converted unclamped, it could
  // turn into a bright colour.
  mesh->BakeLighting(nullptr, nullptr);
  EXPECT_EQ(mesh->vertices[0].diffuse, 0xFF000000u);
}

// A 3 x 3 grid of vertices in the plane y = 0, u32 indices, clockwise from above.
struct Grid {
  std::vector<VornMeshVertex> vertices;
  std::vector<uint32_t> indices;
  Grid() {
    // The starting normals point the wrong way on purpose, so leftovers would be seen.
    for (int z = 0; z < 3; ++z)
      for (int x = 0; x < 3; ++x) vertices.push_back(MeshTest::Vertex(x, 0, z, 0.3f, 0, 0.7f));
    for (uint32_t z = 0; z < 2; ++z)
      for (uint32_t x = 0; x < 2; ++x) {
        // The cell's first corner; a + 3 is the next row. For x = 1, z = 1 it is 4, giving the
        // triangles 4 7 5 and 5 7 8.
        const uint32_t a = z * 3 + x;
        for (uint32_t i : {a, a + 3, a + 1, a + 1, a + 3, a + 4}) indices.push_back(i);
      }
  }
};

TEST_F(MeshTest, NormalsAreAngleWeightedFaceNormals) {
  StartMeshes();
  const auto run = [](const std::vector<VornMeshVertex>& v, const std::vector<uint32_t>& idx,
                      uint32_t indexCount) {
    auto* mesh = new VornMesh();
    // The last argument is the size of one index in bytes. The fixture's Make leaves it out for
    // 16-bit indices; here they are 32-bit.
    EXPECT_TRUE(mesh->AllocateCopies(static_cast<uint32_t>(v.size()),
                                     static_cast<uint32_t>(idx.size()), 4));
    std::memcpy(mesh->vertices, v.data(), v.size() * sizeof v[0]);
    std::memcpy(mesh->indices, idx.data(), idx.size() * 4);
    // Overrides the count set by the allocation, so a case can stop in the middle of a triangle
    // while the entries beyond it exist.
    mesh->indexCount = indexCount;
    mesh->ComputeNormals();
    // Copied out before the release, which frees the mesh's vertices.
    std::vector<VornMeshVertex> out(mesh->vertices, mesh->vertices + v.size());
    mesh->Release();
    return out;
  };
  const auto expectNormal = [](const VornMeshVertex& v, float x, float y, float z) {
    EXPECT_NEAR(v.normal[0], x, 1e-5f);
    EXPECT_NEAR(v.normal[1], y, 1e-5f);
    EXPECT_NEAR(v.normal[2], z, 1e-5f);
  };

  Grid grid;
  const auto n = static_cast<uint32_t>(grid.indices.size());
  for (const VornMeshVertex& v : run(grid.vertices, grid.indices, n)) expectNormal(v, 0, 1, 0);

  // A degenerate triangle (a repeated corner), one with an index past the copy, and two
  // entries that make no whole triangle (the next one lies beyond the count) change nothing.
  Grid extra;
  // Vertex 9 lies above the plane, so a face that used it would tilt the normals of the grid.
  extra.vertices.push_back(Vertex(0, 5, 0));
  for (uint32_t i : {0u, 0u, 9u, 1u, 4u, 99u, 9u, 2u, 4u}) extra.indices.push_back(i);
  // The grid has 24 indices. Eight more make two whole triangles, both to be skipped, and the two
  // entries 9 and 2 whose third lies past the count.
  const auto kept = run(extra.vertices, extra.indices, n + 8);
  for (size_t i = 0; i < 9; ++i) expectNormal(kept[i], 0, 1, 0);

  // Two faces meeting at a right angle, each with 90 degrees at the shared corner: the mean.
  const std::vector<VornMeshVertex> fold = {Vertex(0, 0, 0), Vertex(0, 0, 1), Vertex(1, 0, 0),
                                            Vertex(0, 1, 0)};
  // The first face has the normal +y and the second -x. The corners 2 and 3 belong to one face
  // each and keep its normal.
  const auto folded = run(fold, {0, 1, 2, 0, 1, 3}, 6);
  expectNormal(folded[0], -0.70710678f, 0.70710678f, 0);
  expectNormal(folded[2], 0, 1, 0);
  expectNormal(folded[3], -1, 0, 0);

  // A fan round the corner at the origin: a face with 30 degrees there (normal +y) and one
  // with 60 degrees (normal -x). The corner takes the weighted mean, (-2, 1, 0) / sqrt 5, not
  // the plain one.
  const float r3 = std::sqrt(3.0f) / 2;
  // All three edges from the origin have length 1. Along +z, the second vertex has the cosine sqrt
  // 3 / 2 (30 degrees) and the third 1 / 2 (60 degrees), so -x counts twice as much as +y.
  const std::vector<VornMeshVertex> fan = {Vertex(0, 0, 0), Vertex(0, 0, 1), Vertex(0.5f, 0, r3),
                                           Vertex(0, r3, 0.5f)};
  const auto fanned = run(fan, {0, 1, 2, 0, 1, 3}, 6);
  expectNormal(fanned[0], -2 / std::sqrt(5.0f), 1 / std::sqrt(5.0f), 0);
  expectNormal(fanned[2], 0, 1, 0);
}

TEST_F(MeshTest, UserConstantsAndMaterialValuesStayInTheirTables) {
  StartMeshes();
  VornMesh* mesh = Make(0, {Vertex(0, 0, 5), Vertex(1, 0, 5), Vertex(0, -1, 5)}, {0, 1, 2});
  // Make has already added one material, which brings the number to three.
  for (int i = 0; i < 2; ++i) mesh->materials.InsertEnd(new VornMaterial());
  auto value = [mesh](uint32_t material, uint32_t entry) {
    return static_cast<VornMaterial*>(mesh->materials.GetData(material))->GetValueTable()[entry];
  };
  // The arguments are entry, value and material index; the other materials keep their initial
  // entry.
  mesh->SetMaterialValue(4, 11, 1);
  EXPECT_EQ(value(0, 4), 0xFFFFFFFFu);
  EXPECT_EQ(value(1, 4), 11u);
  // -1 and an index one past the last material both address the whole list; the values written are
  // 19 and 23.
  for (int32_t every : {-1, 3}) {
    mesh->SetMaterialValue(5, static_cast<uint32_t>(20 + every), every);
    for (uint32_t m = 0; m < 3; ++m) EXPECT_EQ(value(m, 5), static_cast<uint32_t>(20 + every));
  }
  mesh->SetMaterialValue(256, 7, -1);  // past the table: ignored

  const float a[4] = {1, 2, 3, 4};
  mesh->SetVertexShaderConstant(95, 1, a);
  EXPECT_EQ(mesh->userVertexConstants[95].flag, 1u);
  EXPECT_EQ(mesh->userVertexConstants[95].value[3], 4.0f);
  mesh->SetVertexShaderConstant(95, 0, nullptr);  // the flag alone
  EXPECT_EQ(mesh->userVertexConstants[95].flag, 0u);
  EXPECT_EQ(mesh->userVertexConstants[95].value[3], 4.0f);
  // The next two calls go one past their tables, 96 vertex and 8 pixel registers. The shader
  // pointer and a neighbouring flag are watched for stray writes.
  VornVertexShader* shader = mesh->vertexShader;
  mesh->SetVertexShaderConstant(96, 1, a);
  mesh->SetPixelShaderConstant(8, 1, a);
  EXPECT_EQ(mesh->userPixelConstants[0].flag, 0u);
  EXPECT_EQ(mesh->vertexShader, shader);
  mesh->SetPixelShaderConstant(7, 2, a);
  // The flag is stored as given, not reduced to 0 or 1.
  EXPECT_EQ(mesh->userPixelConstants[7].flag, 2u);
  EXPECT_EQ(mesh->userPixelConstants[7].value[0], 1.0f);
}

TEST_F(MeshTest, WorldIsTheFrameMatrixThenTheModelsWorld) {
  StartMeshes();
  VornMesh mesh;
  VornMatrix frameMatrix, modelWorld, out;
  frameMatrix.Translation(1, 0, 0);
  modelWorld.RotationZ(16384);
  EXPECT_EQ(mesh.UpdateWorldMatrix(&out, &frameMatrix, &modelWorld), &out);
  // (0, 0, 0) moves to (1, 0, 0), then turns to (0, 1, 0).
  EXPECT_NEAR(out.Get(4, 1), 0.0f, 1e-6f);
  EXPECT_NEAR(out.Get(4, 2), 1.0f, 1e-6f);
  // The result is also kept in the mesh itself, all sixteen floats of it.
  EXPECT_EQ(std::memcmp(out.GetPointer(), mesh.world.GetPointer(), 64), 0);
}

TEST_F(MeshTest, FailedBufferCreationLogsAndStops) {
  StartMeshes();
  VornMesh* mesh = Make(0, {Vertex(0, 0, 5), Vertex(1, 0, 5), Vertex(0, -1, 5)}, {0, 1, 2});
  mesh->vertices[1].position[0] = 9.0f;  // would move the box if the bounds were recomputed

  // The index buffer is made first, so its failure also leaves no vertex buffer. The shader is
  // still created, but the bounds stay as they were.
  platform::testing::FailNextIndexBufferCreation();
  mesh->CreateBuffer(nullptr);
  // Log hands over the text gathered since its last call and empties it, so each failure is seen
  // by itself.
  EXPECT_EQ(Log(), "ERROR : インデックスバッファの生成に失敗\n");
  EXPECT_EQ(mesh->indexBuffer, nullptr);
  EXPECT_EQ(mesh->vertexBuffer, nullptr);
  ASSERT_NE(mesh->vertexShader, nullptr);
  EXPECT_NE(mesh->vertexShader->GetHandle(), VornShader::kNoHandle);
  EXPECT_EQ(mesh->boxMax[0], 1.0f);
  // With culling off, an empty draw can only be due to the missing buffers.
  mesh->frustumCull = 0;
  EXPECT_TRUE(Draw(mesh).empty());

  // The failure now comes one step later: the index buffer exists, but the build still stops
  // before the bounds.
  platform::testing::FailNextVertexBufferCreation();
  mesh->CreateBuffer(nullptr);
  EXPECT_EQ(Log(), "ERROR :頂点バッファの生成に失敗\n");
  EXPECT_NE(mesh->indexBuffer, nullptr);
  EXPECT_EQ(mesh->vertexBuffer, nullptr);
  EXPECT_NE(mesh->vertexShader, nullptr);
  EXPECT_EQ(mesh->boxMax[0], 1.0f);
  EXPECT_TRUE(Draw(mesh).empty());

  // The copies survive: the next build is whole again.
  mesh->CreateBuffer(nullptr);
  EXPECT_EQ(Log(), "");
  // A complete build recomputes the bounds and takes in the vertex moved at the start.
  EXPECT_EQ(mesh->boxMax[0], 9.0f);
  EXPECT_EQ(Draw(mesh).size(), 1u);
}

TEST_F(MeshTest, CopiesAreWholePagesFreedWithTheMesh) {
  StartMeshes();
  const size_t before = platform::testing::LiveVirtualAllocations();
  auto* mesh = new VornMesh();
  ASSERT_TRUE(mesh->AllocateCopies(100, 300));
  // One allocation for the vertices and one for the indices.
  EXPECT_EQ(platform::testing::LiveVirtualAllocations(), before + 2);
  EXPECT_EQ(mesh->vertexCount, 100u);
  EXPECT_EQ(mesh->indexCount, 300u);
  platform::testing::FailNextVirtualAlloc();
  // A failed call does not bring the earlier copies back: the mesh is left empty, with null
  // pointers and zero counts.
  EXPECT_FALSE(mesh->AllocateCopies(10, 30));
  EXPECT_EQ(mesh->vertices, nullptr);
  EXPECT_EQ(mesh->vertexCount, 0u);
  mesh->CreateBuffer(nullptr);  // nothing to copy: no crash, no vertices
  mesh->Release();
  // Back at the starting number, so the copies replaced by the failed call were freed too.
  EXPECT_EQ(platform::testing::LiveVirtualAllocations(), before);
}

TEST_F(MeshTest, DeviceLossWalksEveryMeshOfEveryModel) {
  StartMeshes();
  auto* model = new VornModel();
  VornModel::List().InsertEnd(model);
  for (int i = 0; i < 2; ++i) {
    VornMesh* mesh = Make(0, {Vertex(0, 0, 5), Vertex(1, 0, 5), Vertex(0, -1, 5)}, {0, 1, 2});
    // A second reference for the model's list, next to the one that the fixture releases in
    // TearDown.
    mesh->AddRef();
    model->meshes.InsertEnd(mesh);
  }
  VornModel::OnLostDeviceAll();
  for (VornMesh* m : meshes_) {
    EXPECT_EQ(m->vertexBuffer, nullptr);
    EXPECT_EQ(m->indexBuffer, nullptr);
    // The CPU copies must outlive the loss, since the reset rebuilds the device buffers from them.
    EXPECT_NE(m->vertices, nullptr);
  }
  VornModel::OnResetDeviceAll();
  for (VornMesh* m : meshes_) {
    EXPECT_NE(m->vertexBuffer, nullptr);
    EXPECT_NE(m->indexBuffer, nullptr);
  }
  // The model releases its meshes; the fixture's own references remain.
  model->Release();
  for (VornMesh* m : meshes_) EXPECT_EQ(m->GetRefCount(), 1u);
}

}  // namespace
