// Every D3DX function the engine calls, each against a value worked out by hand.
#include <cmath>
#include <cstring>
#include <functional>

#include "tests/platform/d3dx8/mesh_fixture.h"
#include "tools/xfile/x_writer.h"

namespace meshtest {
namespace {

using Values = std::vector<float>;

// Takes the matrix row by row and needs exactly sixteen values, since nothing checks the count.
// Vectors are rows here, so a translation sits in the fourth row, values 13 to 15.
D3DXMATRIX Rows(std::initializer_list<float> values) {
  float f[16];
  int i = 0;
  for (float v : values) f[i++] = v;
  return D3DXMATRIX(f);
}

Values Of(const D3DXVECTOR3& v) { return {v.x, v.y, v.z}; }

// The vector arrives by value, so it can be transformed in place without touching the caller's.
Values Moved(const D3DXMATRIX& m, D3DXVECTOR3 v) {
  D3DXVec3TransformCoord(&v, &v, &m);
  return Of(v);
}

// Picks entries by zero-based row and column, in the order listed, so `want` must follow the same
// order.
Values Entries(const D3DXMATRIX& m, std::initializer_list<std::pair<int, int>> at) {
  Values out;
  for (const auto& [r, c] : at) out.push_back(m(r, c));
  return out;
}

// Each row flattens its result into floats, with yes or no as 1 or 0, so that one loop can compare
// them all. The rows share `arm` and `original`.
TEST_F(MeshTest, EveryFunctionTheEngineCallsGivesItsDocumentedResult) {
  const float pi = 3.14159265f;
  const float s45 = std::sqrt(0.5f);
  Loaded arm;
  ASSERT_EQ(Load(xwriter::SkinnedArm({}), &arm), D3D_OK);
  ID3DXMesh* original = nullptr;
  ASSERT_EQ(arm.skin->GetOriginalMesh(&original), D3D_OK);

  // `got` is stored, not run, while the table is built. The lambdas that capture by reference need
  // their locals alive until the loop has called them.
  struct Row {
    const char* function;
    std::function<Values()> got;
    Values want;
  };
  const Row rows[] = {
      {"D3DXVec3TransformCoord divides by w",
       [] {
         // The sum is (3, 6, 9) with w = 2, so halving gives (1.5, 3, 4.5).
         return Moved(Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 4, 6, 2}), {1, 2, 3});
       },
       {1.5f, 3, 4.5f}},
      {"D3DXVec3Normalize",
       [] {
         // Length 5 turns (3, 0, 4) into (0.6, 0, 0.8). The zero vector has no direction and must
         // come back as zero rather than as a division by zero.
         D3DXVECTOR3 a(3, 0, 4), zero(0, 0, 0);
         D3DXVec3Normalize(&a, &a);
         D3DXVec3Normalize(&zero, &zero);
         Values out = Of(a), z = Of(zero);
         out.insert(out.end(), z.begin(), z.end());
         return out;
       },
       {0.6f, 0, 0.8f, 0, 0, 0}},
      {"D3DXMatrixInverse",
       [] {
         // The scales invert to 0.5, 0.25 and 2. The translation is negated and scaled by them: -1
         // * 0.5, -2 * 0.25 and -3 * 2.
         const D3DXMATRIX m = Rows({2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0.5f, 0, 1, 2, 3, 1});
         D3DXMATRIX inverse;
         D3DXMatrixInverse(&inverse, nullptr, &m);
         return Entries(inverse, {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {3, 1}, {3, 2}, {3, 3}});
       },
       {0.5f, 0.25f, 2, -0.5f, -0.5f, -6, 1}},
      {"D3DXMatrixRotationX quarter turn: y to z",
       [&] {
         D3DXMATRIX m;
         D3DXMatrixRotationX(&m, pi / 2);
         return Moved(m, {0, 1, 0});
       },
       {0, 0, 1}},
      {"D3DXMatrixRotationY quarter turn: x to -z",
       [&] {
         D3DXMATRIX m;
         D3DXMatrixRotationY(&m, pi / 2);
         return Moved(m, {1, 0, 0});
       },
       {0, 0, -1}},
      {"D3DXMatrixRotationQuaternion quarter turn about y",
       [&] {
         // A quaternion holds half the angle, so 45 degrees in y and w is a quarter turn, and the
         // result must agree with the D3DXMatrixRotationY row.
         const D3DXQUATERNION q(0, s45, 0, s45);
         D3DXMATRIX m;
         D3DXMatrixRotationQuaternion(&m, &q);
         return Moved(m, {1, 0, 0});
       },
       {0, 0, -1}},
      {"D3DXMatrixPerspectiveFovLH 640 x 480",
       [&] {
         D3DXMATRIX m;
         // Half the field of view is 45 degrees, whose cotangent is 1, and dividing by the 4:3
         // aspect gives 0.75. Depth uses far / (far - near) = 100 / 99, and its negative times
         // near for the offset.
         D3DXMatrixPerspectiveFovLH(&m, pi / 2, 640.0f / 480.0f, 1, 100);
         return Entries(m, {{0, 0}, {1, 1}, {2, 2}, {2, 3}, {3, 2}, {3, 3}});
       },
       {0.75f, 1, 100.0f / 99, 1, -100.0f / 99, 0}},
      {"D3DXMatrixOrthoLH 640 x 480",
       [] {
         D3DXMATRIX m;
         // With near 0 and far 1 depth passes through unchanged, hence 1 and 0 in the third
         // column.
         D3DXMatrixOrthoLH(&m, 640, 480, 0, 1);
         return Entries(m, {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {3, 3}});
       },
       {2.0f / 640, 2.0f / 480, 1, 0, 1}},
      {"D3DXMatrixReflect in y = 0",
       [] {
         const D3DXPLANE ground(0, 1, 0, 0);
         D3DXMATRIX m;
         D3DXMatrixReflect(&m, &ground);
         return Moved(m, {1, 2, 3});
       },
       {1, -2, 3}},
      {"D3DXQuaternionSlerp across the short arc",
       [&] {
         const D3DXQUATERNION a(0, 0, 0, 1), b(0, -s45, 0, -s45);  // a quarter turn, far sign
         D3DXQUATERNION q;
         // The dot product of the two is negative, so the slerp must flip one sign to take the
         // short way. Half of a quarter turn is 45 degrees, stored as pi / 8.
         D3DXQuaternionSlerp(&q, &a, &b, 0.5f);
         return Values{q.x, q.y, q.z, q.w};
       },
       {0, std::sin(pi / 8), 0, std::cos(pi / 8)}},
      {"D3DXPlaneFromPoints",
       [] {
         // The edges (0, 0, 1) and (1, 0, 0) have the cross product (0, 1, 0), and d is minus its
         // dot product with a, -2. Swapping b and c would turn the plane over.
         const D3DXVECTOR3 a(0, 2, 0), b(0, 2, 1), c(1, 2, 0);
         D3DXPLANE p;
         D3DXPlaneFromPoints(&p, &a, &b, &c);
         return Values{p.a, p.b, p.c, p.d};
       },
       {0, 1, 0, -2}},
      {"D3DXPlaneNormalize",
       [] {
         // The normal's length is 5, and d must be divided by it too: 10 becomes 2.
         const D3DXPLANE in(0, 3, 4, 10);
         D3DXPLANE p;
         D3DXPlaneNormalize(&p, &in);
         return Values{p.a, p.b, p.c, p.d};
       },
       {0, 0.6f, 0.8f, 2}},
      {"D3DXPlaneIntersectLine (parallel: null)",
       [] {
         // The plane is y = 2. The first line climbs from y = 0 to 4 and crosses it halfway; the
         // second runs along x at y = 0 and never meets it.
         const D3DXPLANE p(0, 1, 0, -2);
         const D3DXVECTOR3 a(1, 0, 1), b(1, 4, 1), c(0, 0, 0), d(1, 0, 0);
         D3DXVECTOR3 hit, none;
         Values out = Of(*D3DXPlaneIntersectLine(&hit, &p, &a, &b));
         out.push_back(D3DXPlaneIntersectLine(&none, &p, &c, &d) == nullptr ? 1.0f : 0.0f);
         return out;
       },
       {1, 2, 1, 1}},
      {"D3DXAssembleShader (bad line negative) and ID3DXBuffer",
       [] {
         const char good[] = "vs.1.1\nmov oPos, v0\n", bad[] = "vs.1.1\nbogus r0\n";
         LPD3DXBUFFER code = nullptr, failed = nullptr;
         // sizeof counts the terminating zero, so one is taken off to pass the length of the text
         // alone.
         const HRESULT ok = D3DXAssembleShader(good, sizeof good - 1, 0, nullptr, &code, nullptr);
         const HRESULT no = D3DXAssembleShader(bad, sizeof bad - 1, 0, nullptr, &failed, nullptr);
         DWORD version = 0;
         if (code) std::memcpy(&version, code->GetBufferPointer(), 4);
         // Release returns the references still held, so 0 shows that the caller had the only one.
         // Without a buffer the 1 makes the row fail instead of reading through null.
         const ULONG left = code ? code->Release() : 1;
         return Values{SUCCEEDED(ok) ? 1.0f : 0.0f, version == 0xFFFE0101u ? 1.0f : 0.0f,
                       static_cast<float>(left), FAILED(no) ? 1.0f : 0.0f,
                       failed == nullptr ? 1.0f : 0.0f};
       },
       {1, 1, 0, 1, 1}},
      {"D3DXLoadSkinMeshFromXof: materials, bones, offsets",
       [&] {
         return Values{static_cast<float>(arm.materialCount), arm.Material(0)->MatD3D.Power,
                       static_cast<float>(arm.names->GetBufferSize() >= 2 * sizeof(char*)),
                       arm.Offset(1)._42};
       },
       {1, 8, 1, -2}},
      {"ID3DXSkinMesh GetNumBones, GetOriginalMesh",
       [&] {
         // These counts and flags are small enough for a float to hold exactly, so the comparison
         // loses nothing.
         return Values{static_cast<float>(arm.skin->GetNumBones()),
                       static_cast<float>(original->GetFVF()),
                       static_cast<float>(original->GetOptions()),
                       static_cast<float>(original->GetNumVertices()),
                       static_cast<float>(original->GetNumFaces())};
       },
       {2, 0x112, 0x220, 12, 16}},
      {"ID3DXMesh CloneMeshFVF, Optimize, GetAttributeTable, locks",
       [&] {
         ID3DXMesh *clone = nullptr, *sorted = nullptr;
         // The clone adds a diffuse colour the source lacks, which is expected to read as opaque
         // white. The stride becomes 12 + 12 + 4 + 8 = 36, with the colour at byte 24.
         original->CloneMeshFVF(0, 0x152, nullptr, &clone);
         clone->Optimize(D3DXMESHOPT_ATTRSORT, nullptr, nullptr, nullptr, nullptr, &sorted);
         D3DXATTRIBUTERANGE range{};
         DWORD count = 0;
         // The first call, without a table, fetches only the count; the second fills the table.
         // There is room for one range, which is what this mesh should have.
         sorted->GetAttributeTable(nullptr, &count);
         sorted->GetAttributeTable(&range, &count);
         BYTE *v = nullptr, *x = nullptr;
         float y = 0;
         uint16_t last = 0;
         sorted->LockVertexBuffer(0, &v);
         // Reads the y of vertex 11, the last of twelve. Index 47 below is likewise the last of 16
         // * 3 and must still name an existing vertex.
         std::memcpy(&y, v + 36 * 11 + 4, 4);
         sorted->UnlockVertexBuffer();
         sorted->LockIndexBuffer(0, &x);
         std::memcpy(&last, x + 2 * 47, 2);
         sorted->UnlockIndexBuffer();
         DWORD diffuse = 0;
         std::memcpy(&diffuse, v + 24, 4);
         const Values out = {static_cast<float>(clone->GetNumBytesPerVertex()),
                             static_cast<float>(count),
                             static_cast<float>(range.FaceCount),
                             static_cast<float>(range.VertexCount),
                             y,
                             static_cast<float>(last < 12),
                             static_cast<float>(diffuse == 0xFFFFFFFFu)};
         sorted->Release();
         clone->Release();
         return out;
       },
       {36, 1, 16, 12, 4, 1, 1}},
      {"D3DXComputeNormals",
       [] {
         // The edges (0, 0, 1) and (1, 0, 0) from the first corner have the cross product (0, 1,
         // 0), so the single face points up.
         ID3DXMesh* m = MakeMesh({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {0, 1, 2});
         D3DXComputeNormals(m, nullptr);
         const Values out = Of(NormalOf(m, 2, 12));
         m->Release();
         return out;
       },
       {0, 1, 0}},
      {"ID3DXSkinMesh ConvertToIndexedBlendedMesh",
       [&] {
         DWORD count = 0;
         LPD3DXBUFFER combinations = nullptr;
         ID3DXMesh* blended = nullptr;
         arm.skin->ConvertToIndexedBlendedMesh(D3DXMESH_SYSTEMMEM, nullptr, 2, nullptr, &count,
                                               &combinations, nullptr, nullptr, &blended);
         const auto* c = static_cast<const D3DXBONECOMBINATION*>(combinations->GetBufferPointer());
         // `c` points into the combination buffer, so its values are copied out before the buffer
         // is released.
         const Values out = {static_cast<float>(count), static_cast<float>(c->FaceCount),
                             static_cast<float>(c->BoneId[1]),
                             static_cast<float>(blended->GetFVF())};
         blended->Release();
         combinations->Release();
         return out;
       },
       {1, 16, 1, 0x111a}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.function);
    const Values got = row.got();
    // Checked first because the loop below indexes both lists by the same i.
    ASSERT_EQ(got.size(), row.want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], row.want[i], 1e-5f) << i;
  }
  // Released only after the loop, since the rows read this mesh when they run.
  original->Release();
}

}  // namespace
}  // namespace meshtest
