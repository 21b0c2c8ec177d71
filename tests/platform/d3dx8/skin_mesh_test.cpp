// Skin meshes read from X-file Mesh objects: triangles, split corners, colours, materials,
// bones, and malformed data failing with nothing created.
#include <cstring>

#include "platform/testing/d3dx8mesh.h"
#include "tests/platform/d3dx8/mesh_fixture.h"
#include "tools/xfile/x_writer.h"

namespace meshtest {
namespace {

using platform::testing::MeshCall;

// A quad (positions 0 to 3) and a triangle (0, 3, 4); positions 0 and 3 have a second normal
// in the triangle, position 1 a red colour.
const char kSplitMesh[] =
    "Mesh split {\n5;\n0;0;0;,\n0;0;1;,\n1;0;1;,\n1;0;0;,\n2;0;0;;\n"
    "2;\n4;0,1,2,3;,\n3;0,3,4;;\n"
    "MeshNormals {\n2;\n0;1;0;,\n1;0;0;;\n2;\n4;0,0,0,0;,\n3;1,1,1;;\n}\n"
    "MeshVertexColors {\n1;\n1;1;0;0;1;;;\n}\n}\n";

// Covers the two ways a file's mesh is reshaped on loading: a face with more than three corners
// becomes a fan of triangles around its first corner, and a position used with a second normal
// gets a further vertex. The vertex colour, given for position 1 only, must end up in the diffuse
// of the vertices made from it, with white for the rest.
TEST_F(MeshTest, FacesFanIntoTrianglesAndCornersSplitByNormal) {
  Loaded loaded;
  ASSERT_EQ(LoadText(kSplitMesh, &loaded), D3D_OK);
  ID3DXMesh* mesh = nullptr;
  ASSERT_EQ(loaded.skin->GetOriginalMesh(&mesh), D3D_OK);
  EXPECT_EQ(mesh->GetFVF(), D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE);
  EXPECT_EQ(mesh->GetOptions(), D3DXMESH_MANAGED);
  // The quad gives two triangles and the triangle one.
  EXPECT_EQ(mesh->GetNumFaces(), 3u);
  // Positions 0 and 3 with the triangle's normal become vertices 5 and 6.
  ASSERT_EQ(mesh->GetNumVertices(), 7u);
  // The quad 0,1,2,3 fans into 0,1,2 and 0,2,3. In the triangle 0,3,4 the first two corners bring
  // a new normal to positions already used, so they take the appended vertices 5 and 6. Position 4
  // is first used there and keeps its own number.
  EXPECT_EQ(IndicesOf(mesh), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 5, 6, 4}));
  struct Expected {
    DWORD vertex;
    float x, z, normalX;
    DWORD diffuse;
  };
  // Vertices 5 and 6 repeat the x and z of positions 0 and 3 but carry the triangle's normal.
  // Vertex 1 turns the colour 1;0;0;1 into opaque red, 0xFFFF0000.
  const Expected expected[] = {{0, 0, 0, 0, 0xFFFFFFFFu}, {1, 0, 1, 0, 0xFFFF0000u},
                               {3, 1, 0, 0, 0xFFFFFFFFu}, {4, 2, 0, 1, 0xFFFFFFFFu},
                               {5, 0, 0, 1, 0xFFFFFFFFu}, {6, 1, 0, 1, 0xFFFFFFFFu}};
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.vertex);
    EXPECT_EQ(PositionOf(mesh, e.vertex).x, e.x);
    EXPECT_EQ(PositionOf(mesh, e.vertex).z, e.z);
    // The byte offsets follow from the FVF checked above: 12 bytes of position, so the normal
    // starts at 12, and 12 more bytes of normal, so the diffuse starts at 24.
    EXPECT_EQ(NormalOf(mesh, e.vertex, 12).x, e.normalX);
    // Both normals in the text are unit axes, (0,1,0) or (1,0,0), so y is 1 where x is 0 and the
    // other way round.
    EXPECT_EQ(NormalOf(mesh, e.vertex, 12).y, 1 - e.normalX);
    EXPECT_EQ(DiffuseOf(mesh, e.vertex, 24), e.diffuse);
  }
  mesh->Release();
  // No material list: one white material without texture, every face on attribute 0.
  ASSERT_EQ(loaded.materialCount, 1u);
  EXPECT_EQ(loaded.Material(0)->pTextureFilename, nullptr);
  EXPECT_EQ(loaded.Material(0)->MatD3D.Diffuse.r, 1.0f);
  EXPECT_EQ(loaded.Material(0)->MatD3D.Diffuse.a, 1.0f);
  EXPECT_EQ(loaded.skin->GetNumBones(), 0u);
}

// One material is written inside the list and the other stands before the mesh and is only
// referenced by name. Numbering must follow the order within the list, not the order in the file:
// the inline one is 0 and shiny is 1.
TEST_F(MeshTest, MaterialsComeFromChildrenAndReferences) {
  const std::string text =
      "Material shiny {\n0;1;0;0.5;;\n16;\n1;1;1;;\n0;0;0;;\n}\n"
      "Mesh two {\n4;\n0;0;0;,\n0;0;1;,\n1;0;1;,\n1;0;0;;\n2;\n3;0,1,2;,\n3;0,2,3;;\n"
      "MeshMaterialList {\n2;\n2;\n1,\n0;;\n"
      "Material {\n1;0;0;1;;\n4;\n0;0;0;;\n0.25;0;0;;\n"
      "TextureFilename {\n\"Models\\skin.bmp\";\n}\n}\n"
      "{ shiny }\n}\n}\n";
  Loaded loaded;
  ASSERT_EQ(LoadText(text, &loaded), D3D_OK);
  ASSERT_EQ(loaded.materialCount, 2u);
  ASSERT_NE(loaded.Material(0)->pTextureFilename, nullptr);
  // The escapes in the C++ text leave a single backslash in the file, and the name must come back
  // with that single backslash.
  EXPECT_STREQ(loaded.Material(0)->pTextureFilename, "Models\\skin.bmp");
  EXPECT_EQ(loaded.Material(0)->MatD3D.Diffuse.r, 1.0f);
  EXPECT_EQ(loaded.Material(0)->MatD3D.Power, 4.0f);
  EXPECT_EQ(loaded.Material(0)->MatD3D.Emissive.r, 0.25f);
  EXPECT_EQ(loaded.Material(1)->pTextureFilename, nullptr);
  EXPECT_EQ(loaded.Material(1)->MatD3D.Diffuse.g, 1.0f);
  EXPECT_EQ(loaded.Material(1)->MatD3D.Diffuse.a, 0.5f);
  EXPECT_EQ(loaded.Material(1)->MatD3D.Specular.b, 1.0f);
  ID3DXMesh* mesh = nullptr;
  ASSERT_EQ(loaded.skin->GetOriginalMesh(&mesh), D3D_OK);
  DWORD* attributes = nullptr;
  mesh->LockAttributeBuffer(0, &attributes);
  // The list assigns material 1 to the first face and 0 to the second, so a loader that left the
  // attributes at zero or numbered materials by file position would be caught.
  EXPECT_EQ(attributes[0], 1u);
  EXPECT_EQ(attributes[1], 0u);
  mesh->UnlockAttributeBuffer();
  mesh->Release();
}

// The same arm is written in four forms, text or binary with 32 or 64-bit floats, and each must
// give identical bones, material and geometry.
TEST_F(MeshTest, ArmReadsAlikeFromTextAndBinary) {
  for (bool binary : {false, true})
    for (bool doubles : {false, true}) {
      SCOPED_TRACE(std::string(binary ? "binary" : "text") + (doubles ? " 64" : " 32"));
      xwriter::Options options;
      options.encoding = binary ? xwriter::Encoding::kBinary : xwriter::Encoding::kText;
      options.doubles = doubles;
      Loaded arm;
      ASSERT_EQ(Load(xwriter::SkinnedArm(options), &arm), D3D_OK);
      ASSERT_EQ(arm.skin->GetNumBones(), 2u);
      EXPECT_EQ(arm.BoneName(0), "arm_upper");
      EXPECT_EQ(arm.BoneName(1), "arm_lower");
      // One matrix a bone, packed without gaps: two of 16 floats make 128 bytes.
      EXPECT_EQ(arm.transforms->GetBufferSize(), 2 * sizeof(D3DXMATRIX));
      EXPECT_EQ(arm.Offset(0)._42, 0.0f);
      // Element _42 is the y translation of a row-vector matrix. Element _44 is the last of the
      // sixteen, so it also shows that the matrix was read to its end.
      EXPECT_EQ(arm.Offset(1)._42, -2.0f);
      EXPECT_EQ(arm.Offset(1)._44, 1.0f);
      ASSERT_EQ(arm.materialCount, 1u);
      EXPECT_STREQ(arm.Material(0)->pTextureFilename, "arm.bmp");
      EXPECT_EQ(arm.Material(0)->MatD3D.Power, 8.0f);
      ID3DXMesh* mesh = nullptr;
      ASSERT_EQ(arm.skin->GetOriginalMesh(&mesh), D3D_OK);
      EXPECT_EQ(mesh->GetFVF(), D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
      EXPECT_EQ(mesh->GetNumVertices(), 12u);  // one normal a position: no split
      EXPECT_EQ(mesh->GetNumFaces(), 16u);
      // With no vertex split, vertex numbers equal position numbers, so vertex 9 can be compared
      // with position 9 directly.
      EXPECT_EQ(PositionOf(mesh, 9).y, 4.0f);
      mesh->Release();
    }
}

// Switches on one writer fault at a time and checks whether the result still loads. A refused load
// must also leave the Loaded object empty.
TEST_F(MeshTest, WriterFaultsFailCleanlyOrLoad) {
  enum Outcome { kFileRefused, kLoadFails, kLoads };
  struct Case {
    const char* name;
    // A pointer to a bool member of Faults, so the table can name the switch that the loop sets.
    bool xwriter::Faults::*knob;
    bool arm;
    Outcome outcome;
  };
  const Case cases[] = {
      {"unknown template", &xwriter::Faults::unknownTemplate, true, kFileRefused},
      {"nValues mismatch", &xwriter::Faults::nValuesMismatch, true, kFileRefused},
      {"cut data", &xwriter::Faults::cutData, true, kFileRefused},
      {"long name", &xwriter::Faults::longName, false, kFileRefused},
      {"material index", &xwriter::Faults::materialIndexOverCount, false, kLoadFails},
      {"quad faces", &xwriter::Faults::quadFaces, false, kLoads},
      {"four influences", &xwriter::Faults::fourInfluences, true, kLoads},
      {"missing reference", &xwriter::Faults::missingReference, true, kLoads},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    xwriter::Options options;
    // Member access binds tighter than .*, so this reads c.knob first and then applies it to
    // options.faults.
    options.faults.*c.knob = true;
    Loaded loaded;
    const HRESULT hr =
        Load(c.arm ? xwriter::SkinnedArm(options) : xwriter::TexturedBox(options), &loaded);
    switch (c.outcome) {
      case kFileRefused:
        // Any failure code will do except kNoMesh, which would be a different answer from refusing
        // the data.
        EXPECT_TRUE(FAILED(hr) && hr != kNoMesh);
        EXPECT_TRUE(loaded.Empty());
        break;
      case kLoadFails:
        EXPECT_TRUE(FAILED(hr) && hr != kNoMesh) << std::hex << hr;
        EXPECT_TRUE(loaded.Empty());
        break;
      // Only the result is checked here; the geometry of the quad faces is checked after the loop.
      case kLoads: EXPECT_EQ(hr, D3D_OK); break;
    }
  }
  // The box's quads fan into the same twelve triangles as its split faces.
  xwriter::Options quads;
  quads.faults.quadFaces = true;
  Loaded box;
  ASSERT_EQ(Load(xwriter::TexturedBox(quads), &box), D3D_OK);
  ID3DXMesh* mesh = nullptr;
  ASSERT_EQ(box.skin->GetOriginalMesh(&mesh), D3D_OK);
  // Two triangles a quad means six quads, and 24 vertices means four for each: the fan reuses
  // corners and adds none.
  EXPECT_EQ(mesh->GetNumFaces(), 12u);
  EXPECT_EQ(mesh->GetNumVertices(), 24u);
  mesh->Release();
}

// Each case breaks one rule of an otherwise valid mesh. The shared pieces below keep the rest of
// the text equal, so the failure comes from the named defect.
TEST_F(MeshTest, MalformedMeshesFailWithNothingCreated) {
  const std::string quad = "4;\n0;0;0;,\n0;0;1;,\n1;0;1;,\n1;0;0;;\n";
  const std::string faces = "1;\n4;0,1,2,3;;\n";
  // Ends with the brace that closes SkinWeights, so users of this piece open that block themselves
  // and then close only the mesh.
  const std::string bone = "\"b\";\n1;\n0;\n1;\n1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;;\n}\n";
  struct Case {
    const char* name;
    std::string text;
  };
  // The quad has positions 0 to 3, so index 4 is the first one out of range for a face, a colour
  // or a weight. In the case with too few materials the face uses index 1, which is within the
  // stated count of 2; only the second material is absent. Cases with skin data put kSkinTemplates
  // in front.
  const Case cases[] = {
      {"index past the positions", "Mesh m {\n" + quad + "1;\n3;0,1,4;;\n}\n"},
      {"face of two corners", "Mesh m {\n" + quad + "1;\n2;0,1;;\n}\n"},
      {"texture coordinates short",
       "Mesh m {\n" + quad + faces + "MeshTextureCoords {\n3;\n0;0;,\n0;0;,\n0;0;;\n}\n}\n"},
      {"normal faces short",
       "Mesh m {\n" + quad + faces + "MeshNormals {\n1;\n0;1;0;;\n0;\n;\n}\n}\n"},
      {"normal face of other size",
       "Mesh m {\n" + quad + faces + "MeshNormals {\n1;\n0;1;0;;\n1;\n3;0,0,0;;\n}\n}\n"},
      {"normal index past the normals",
       "Mesh m {\n" + quad + faces + "MeshNormals {\n1;\n0;1;0;;\n1;\n4;0,0,1,0;;\n}\n}\n"},
      {"colour of no position",
       "Mesh m {\n" + quad + faces + "MeshVertexColors {\n1;\n4;1;1;1;1;;;\n}\n}\n"},
      {"fewer materials than counted",
       "Mesh m {\n" + quad + faces + "MeshMaterialList {\n2;\n1;\n1;;\n" +
           "Material {\n1;1;1;1;;\n0;\n0;0;0;;\n0;0;0;;\n}\n}\n}\n"},
      {"material of no name",
       "Mesh m {\n" + quad + faces + "MeshMaterialList {\n1;\n1;\n0;;\n{ nowhere }\n}\n}\n"},
      {"weight of no position",
       std::string(kSkinTemplates) + "Mesh m {\n" + quad + faces +
           "SkinWeights {\n\"b\";\n1;\n4;\n1;\n1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;;\n}\n}\n"},
      {"header counts other bones", std::string(kSkinTemplates) + "Mesh m {\n" + quad + faces +
                                        "XSkinMeshHeader {\n1;\n1;\n2;\n}\nSkinWeights {\n" + bone +
                                        "}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded loaded;
    const HRESULT hr = LoadText(c.text, &loaded);
    EXPECT_TRUE(FAILED(hr) && hr != kNoMesh) << std::hex << hr;
    EXPECT_TRUE(loaded.Empty());
  }
  // The last one with its counts agreeing loads.
  Loaded agreeing;
  // Only the bone count in the header changes, from 2 to 1, which shows that the templates and the
  // bone text were not what failed above.
  EXPECT_EQ(LoadText(std::string(kSkinTemplates) + "Mesh m {\n" + quad + faces +
                         "XSkinMeshHeader {\n1;\n1;\n1;\n}\nSkinWeights {\n" + bone + "}\n",
                     &agreeing),
            D3D_OK);
}

// Each requested failure applies to one call only, which is why the second load and the last
// GetOriginalMesh succeed.
TEST_F(MeshTest, SkinMeshCallsFailOnRequestAndCreateNothing) {
  constexpr HRESULT kFailure = E_OUTOFMEMORY;
  platform::testing::FailNextMeshCall(MeshCall::kLoadSkinMeshFromXof, kFailure);
  Loaded failed;
  EXPECT_EQ(Load(xwriter::SkinnedArm({}), &failed), kFailure);
  EXPECT_TRUE(failed.Empty());

  Loaded arm;
  ASSERT_EQ(Load(xwriter::SkinnedArm({}), &arm), D3D_OK);
  platform::testing::FailNextMeshCall(MeshCall::kGetOriginalMesh, kFailure);
  // Starts as a non-null pointer, so finding null afterwards proves that the failing call cleared
  // it. The value is never used as a mesh.
  ID3DXMesh* mesh = reinterpret_cast<ID3DXMesh*>(arm.skin);
  EXPECT_EQ(arm.skin->GetOriginalMesh(&mesh), kFailure);
  EXPECT_EQ(mesh, nullptr);

  platform::testing::FailNextMeshCall(MeshCall::kConvertToIndexedBlendedMesh, kFailure);
  DWORD count = 7;
  // Count and combinations also start non-zero to show that they are cleared. This is a plain copy
  // of the pointer, so clearing it leaves arm.names and its reference alone.
  LPD3DXBUFFER combinations = arm.names;
  EXPECT_EQ(arm.skin->ConvertToIndexedBlendedMesh(D3DXMESH_SYSTEMMEM, nullptr, 2, nullptr, &count,
                                                  &combinations, nullptr, nullptr, &mesh),
            kFailure);
  EXPECT_EQ(mesh, nullptr);
  EXPECT_EQ(combinations, nullptr);
  EXPECT_EQ(count, 0u);
  // The skin mesh is the only holder of its original mesh.
  ASSERT_EQ(arm.skin->GetOriginalMesh(&mesh), D3D_OK);
  // Release returns the references left. Once the test gives up its own, 1 remains, so the failed
  // calls left none behind.
  EXPECT_EQ(mesh->Release(), 1u);
}

}  // namespace
}  // namespace meshtest
