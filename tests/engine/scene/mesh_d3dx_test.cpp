// Meshes from D3DX: the materials of an X file with their textures and ranges, and the system
// copies taken from a D3DX mesh.
#include <cstring>

#include "engine/graphics/texture.h"
#include "engine/scene/xmodel_fixture.h"
#include "platform/d3dx8mesh.h"
#include "tools/xfile/x_writer.h"
#include "tools/zag/zag_writer.h"

namespace {

using xtext::XMaterial;

// Checks how D3DX data becomes engine meshes, by three routes: a written X file loaded through
// CreateModel, a skin mesh passed to ConvertSkinMesh, and a D3DX mesh copied by SetMeshData. The
// last two build their input with D3dxMesh and the receiving mesh with Empty, whose kind and
// counts must be set before SetMeshData compares them with the source. SetUp runs the base fixture
// first and then StartMeshes. Each D3DX mesh is released by the test that made it, while engine
// meshes are handed to the fixture's list.
class MeshD3dxTest : public XModelTest {
 protected:
  void SetUp() override {
    XModelTest::SetUp();
    StartMeshes();
  }

  // A mesh of the layout with the vertices' bytes and the indices given.
  static ID3DXMesh* D3dxMesh(DWORD fvf, uint32_t vertexCount, const std::vector<uint8_t>& bytes,
                             const std::vector<uint16_t>& indices) {
    ID3DXMesh* mesh = nullptr;
    // The face count is the index count over three, so indices must come in whole triangles.
    // Without the 32-bit option D3DX keeps two bytes per index, which the copy below relies on.
    // EXPECT is used because a gtest ASSERT cannot return from a function that yields a value; a
    // failure gives null instead.
    EXPECT_EQ(D3DXCreateMeshFVF(static_cast<DWORD>(indices.size() / 3), vertexCount,
                                D3DXMESH_SYSTEMMEM, fvf, nullptr, &mesh),
              D3D_OK);
    if (!mesh) return nullptr;
    BYTE* bits = nullptr;
    // Empty bytes leave the vertices unwritten, which suits tests that look only at indices,
    // counts or attributes.
    if (!bytes.empty() && SUCCEEDED(mesh->LockVertexBuffer(0, &bits))) {
      std::memcpy(bits, bytes.data(), bytes.size());
      mesh->UnlockVertexBuffer();
    }
    if (SUCCEEDED(mesh->LockIndexBuffer(0, &bits))) {
      std::memcpy(bits, indices.data(), indices.size() * 2);
      mesh->UnlockIndexBuffer();
    }
    return mesh;
  }

  VornMesh* Empty(uint32_t kind, uint32_t vertexCount, uint32_t indexCount) {
    // Holds only the description: kind, stride and counts. The vertices and indices are left for
    // SetMeshData to fill.
    auto* mesh = new VornMesh();
    meshes_.push_back(mesh);
    mesh->vertexKind = kind;
    mesh->stride = VornMesh::StrideOf(kind);
    mesh->vertexCount = vertexCount;
    mesh->indexCount = indexCount;
    return mesh;
  }
};

TEST_F(MeshD3dxTest, MaterialsTakeDiffuseAsAmbientTexturesAndKeepOnlyUsedOnes) {
  const std::string ground = Write("ground.bmp", xwriter::CheckerBmp(0x102030, 0x405060));
  zagwriter::Archive archive;
  // 4 by 4 pixels at four bytes each make the 64 bytes.
  zagwriter::Picture picture{4, 4, std::vector<uint8_t>(64, 0x80)};
  archive.AddPicture("wall", picture, 1);
  ASSERT_TRUE(archive.WriteFile(dir_.File("models.dat")));
  // Must be set before CreateModel, which looks up the textures while loading.
  std::strcpy(VornModel::Module().textureArchive, dir_.File("models.dat").c_str());

  // Faces use materials 3, 0, 3 and 1; material 2 has none.
  const std::string text =
      std::string(xtext::kHeader) +
      xtext::Quads("walls", 2,
                   xtext::MaterialList({3, 0, 3, 1}, {{0.5, 0.25, 1.0, "pics\\" + ground},
                                                      {0.1, 0.2, 0.3, "none.bmp"},
                                                      {0.9, 0.9, 0.9, ""},
                                                      {0.2, 0.4, 0.6, "wall.png"}}));
  VornModel* model = CreateModel(Write("walls.x", text).c_str(), nullptr);
  ASSERT_EQ(model->meshes.GetCount(), 1u);
  VornMesh* mesh = MeshAt(model, 0);
  ASSERT_EQ(mesh->materials.GetCount(), 3u);
  const float diffuse[3][3] = {{0.5f, 0.25f, 1.0f}, {0.1f, 0.2f, 0.3f}, {0.2f, 0.4f, 0.6f}};
  // Faces sorted by material: material 0 first, then 1, then 3.
  const uint32_t starts[3] = {0, 3, 6}, counts[3] = {1, 1, 2};
  // Starts count indices and counts are triangles. One face each for materials 0 and 1 puts them
  // at 0 and 3, and material 3 follows at 6 with two faces. Unused material 2 is dropped, so list
  // position 2 holds the file's material 3.
  for (uint32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    D3DMATERIAL8 m;
    MaterialAt(mesh, i)->GetMaterial(&m);
    EXPECT_FLOAT_EQ(m.Diffuse.r, diffuse[i][0]);
    EXPECT_FLOAT_EQ(m.Diffuse.b, diffuse[i][2]);
    EXPECT_EQ(std::memcmp(&m.Ambient, &m.Diffuse, sizeof m.Diffuse), 0);
    EXPECT_EQ(MaterialAt(mesh, i)->GetStartIndex(), starts[i]);
    EXPECT_EQ(MaterialAt(mesh, i)->GetPrimitiveCount(), counts[i]);
  }
  // The picture of the name's last part, nothing, and the archive's entry named without the
  // extension.
  auto* picture0 = static_cast<VornTexture*>(MaterialAt(mesh, 0)->GetTexture(0));
  auto* wall = static_cast<VornTexture*>(MaterialAt(mesh, 2)->GetTexture(0));
  ASSERT_NE(picture0, nullptr);
  EXPECT_TRUE(picture0->IsValid());
  EXPECT_EQ(MaterialAt(mesh, 1)->GetTexture(0), nullptr);
  ASSERT_NE(wall, nullptr);
  EXPECT_TRUE(wall->IsValid());
  // One reference, the material's own: loading leaves no second one behind.
  EXPECT_EQ(picture0->GetRefCount(), 1u);
}

// A skin mesh that hands out one mesh as its original.
class OriginalOnly : public ID3DXSkinMesh {
 public:
  // Takes no reference on the mesh, so the caller must keep it alive while this object is in use.
  explicit OriginalOnly(ID3DXMesh* mesh) : mesh_(mesh) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // The object lives on the stack, so the counts are constant and Release never deletes.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  DWORD STDMETHODCALLTYPE GetNumBones() override { return 0; }
  HRESULT STDMETHODCALLTYPE GetOriginalMesh(ID3DXMesh** mesh) override {
    // By COM rules a returned interface carries its own reference; without this, the receiver's
    // Release would use up the test's.
    mesh_->AddRef();
    *mesh = mesh_;
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE ConvertToIndexedBlendedMesh(DWORD, const DWORD*, DWORD, DWORD*, DWORD*,
                                                        LPD3DXBUFFER*, DWORD*, LPD3DXBUFFER*,
                                                        ID3DXMesh**) override {
    return E_NOTIMPL;
  }

 private:
  ID3DXMesh* mesh_;
};

TEST_F(MeshD3dxTest, ConvertLeavesOutFacesOfAMaterialPastTheList) {
  // Four faces of attributes 2, 0, 5, 0 (positions only: the normals are computed), and two
  // materials.
  ID3DXMesh* original = D3dxMesh(D3DFVF_XYZ, 12, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  // The attribute buffer holds one DWORD per face, naming that face's material.
  DWORD* attributes = nullptr;
  ASSERT_EQ(original->LockAttributeBuffer(0, &attributes), D3D_OK);
  const DWORD ids[4] = {2, 0, 5, 0};
  std::memcpy(attributes, ids, sizeof ids);
  original->UnlockAttributeBuffer();
  VornMesh* mesh = Empty(VORN_MESH_EMPTY, 0, 0);
  // Three materials, 0 to 2: attribute 5 lies past the list, and no face names material 1.
  for (int i = 0; i < 3; ++i) mesh->materials.InsertEnd(new VornMaterial());
  OriginalOnly skin(original);
  ID3DXMesh* out = nullptr;
  EXPECT_EQ(mesh->ConvertSkinMesh(&skin, &out, nullptr), 1u);
  original->Release();
  ASSERT_NE(out, nullptr);
  // 0x152 is position 0x002, normal 0x010, diffuse 0x040 and one texture coordinate set 0x100, so
  // the normals were added to a mesh that had only positions.
  EXPECT_EQ(out->GetFVF(), 0x152u);
  EXPECT_EQ(mesh->vertexKind, VORN_MESH_PLAIN);
  // Material 1 had no faces and is gone; attribute 5 had no material.
  ASSERT_EQ(mesh->materials.GetCount(), 2u);
  EXPECT_EQ(MaterialAt(mesh, 0)->GetStartIndex(), 0u);
  EXPECT_EQ(MaterialAt(mesh, 0)->GetPrimitiveCount(), 2u);
  // Faces 1 and 3 carry attribute 0 and fill indices 0 to 5, so the single face of attribute 2
  // starts at 6.
  EXPECT_EQ(MaterialAt(mesh, 1)->GetStartIndex(), 6u);
  EXPECT_EQ(MaterialAt(mesh, 1)->GetPrimitiveCount(), 1u);
  out->Release();
}

TEST_F(MeshD3dxTest, MeshDataCopiesBothLayouts) {
  struct Plain {
    float p[3], n[3];
    uint32_t diffuse;
    float u, v;
  };
  struct Blended {
    float p[3], beta1, beta2;
    uint8_t index[4];
    float n[3];
    uint32_t diffuse;
    float u, v;
  };
  const Plain plain[3] = {{{1, 2, 3}, {0, 0, -1}, 0xFF112233u, 0.25f, 0.75f},
                          {{4, 5, 6}, {0, 1, 0}, 0xFF445566u, 1, 0},
                          {{7, 8, 9}, {1, 0, 0}, 0xFF778899u, 0, 1}};
  const Blended blended[3] = {
      {{1, 2, 3}, 0.25f, 0.5f, {2, 1, 0, 0}, {0, 0, -1}, 0xFFABCDEFu, 0.5f, 0.5f},
      {{4, 5, 6}, 1, 0, {0, 0, 0, 0}, {0, 1, 0}, 0xFF000000u, 0, 0},
      {{7, 8, 9}, 0, 0, {1, 1, 1, 0}, {1, 0, 0}, 0xFF000000u, 0, 0}};
  // The structs are copied byte for byte into the vertex buffers, so their sizes must equal the
  // strides of formats 0x152 and 0x115a.
  static_assert(sizeof(Plain) == 36 && sizeof(Blended) == 48);
  auto bytes = [](const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    return std::vector<uint8_t>(b, b + n);
  };

  ID3DXMesh* d3dx = D3dxMesh(0x152, 3, bytes(plain, sizeof plain), {0, 1, 2});
  VornMesh* mesh = Empty(VORN_MESH_PLAIN, 3, 3);
  EXPECT_EQ(mesh->SetMeshData(d3dx, nullptr), 1u);
  // Released before the checks, so what they read must be the mesh's own copy.
  d3dx->Release();
  ASSERT_NE(mesh->vertices, nullptr);
  const VornMeshVertex& a = mesh->vertices[0];
  EXPECT_FLOAT_EQ(a.position[2], 3.0f);
  // Position and normal are also copied to the morph fields.
  EXPECT_FLOAT_EQ(a.morphPosition[1], 2.0f);
  EXPECT_FLOAT_EQ(a.morphNormal[2], -1.0f);
  EXPECT_EQ(a.diffuse, 0xFF112233u);
  EXPECT_FLOAT_EQ(a.v, 0.75f);
  EXPECT_EQ(a.weight0, 0.0f);
  EXPECT_EQ(mesh->indices[2], 2);
  EXPECT_NE(mesh->vertexBuffer, nullptr);
  // The largest x among the three vertices 1, 4 and 7.
  EXPECT_FLOAT_EQ(mesh->boxMax[0], 7.0f);

  // 0x115a has three blend values, the last packed as four byte indices (0x1000), hence two float
  // weights and then index[4]. The reversed indices show that the order is copied and not
  // generated.
  d3dx = D3dxMesh(0x115a, 3, bytes(blended, sizeof blended), {2, 1, 0});
  mesh = Empty(VORN_MESH_SKIN, 3, 3);
  EXPECT_EQ(mesh->SetMeshData(d3dx, nullptr), 1u);
  d3dx->Release();
  const VornMeshVertex& b = mesh->vertices[0];
  EXPECT_FLOAT_EQ(b.weight0, 0.25f);
  EXPECT_FLOAT_EQ(b.weight1, 0.5f);
  EXPECT_EQ(b.boneIndex[0], 2);
  EXPECT_EQ(b.boneIndex[1], 1);
  EXPECT_FLOAT_EQ(b.normal[2], -1.0f);
  EXPECT_EQ(b.diffuse, 0xFFABCDEFu);
  EXPECT_FLOAT_EQ(b.u, 0.5f);
  EXPECT_EQ(mesh->indices[0], 2);
}

TEST_F(MeshD3dxTest, MeshDataRefusesWhatSixteenBitIndicesCannotHold) {
  // An index equal to the vertex count.
  ID3DXMesh* d3dx = D3dxMesh(0x152, 3, {}, {0, 1, 3});
  VornMesh* mesh = Empty(VORN_MESH_PLAIN, 3, 3);
  EXPECT_EQ(mesh->SetMeshData(d3dx, nullptr), 0u);
  // A refusal leaves the mesh with neither a vertex copy nor a vertex buffer.
  EXPECT_EQ(mesh->vertices, nullptr);
  EXPECT_EQ(mesh->vertexBuffer, nullptr);
  d3dx->Release();

  // The last vertex 16-bit indices reach.
  d3dx = D3dxMesh(0x152, 65536, {}, {0, 1, 65535});
  // 65536 vertices are numbered 0 to 65535, and 65535 is the largest 16-bit value.
  mesh = Empty(VORN_MESH_PLAIN, 65536, 3);
  EXPECT_EQ(mesh->SetMeshData(d3dx, nullptr), 1u);
  EXPECT_NE(mesh->vertices, nullptr);
  d3dx->Release();

  // Counts beyond what the D3DX mesh holds would read past its buffers.
  d3dx = D3dxMesh(0x152, 3, {}, {0, 1, 2});
  // The source has one face, so 3 indices, while this mesh claims 6.
  mesh = Empty(VORN_MESH_PLAIN, 3, 6);
  EXPECT_EQ(mesh->SetMeshData(d3dx, nullptr), 0u);
  d3dx->Release();
}

}  // namespace
