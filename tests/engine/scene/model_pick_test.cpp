// Picking: segments and screen points against hand-built triangles and shapes, the hit list and
// its limits, mesh-against-mesh tests, the w-dividing unprojection, and the mirror settings.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/scene/mesh_fixture.h"

namespace {

class ModelPickTest : public MeshTest {
 protected:
  void SetUp() override {
    MeshTest::SetUp();
    StartMeshes();
  }

  static VornModel* NewModel() {
    auto* model = new VornModel();
    VornModel::List().InsertEnd(model);
    return model;
  }

  // A plain mesh on the model from the given copies; buffers only when asked (picking reads the
  // copies alone).
  static VornMesh* AddMesh(VornModel* model, const std::vector<VornMeshVertex>& vertices,
                           const std::vector<uint16_t>& indices, bool buffers = false) {
    auto* mesh = new VornMesh();
    model->meshes.InsertEnd(mesh);
    EXPECT_TRUE(mesh->AllocateCopies(static_cast<uint32_t>(vertices.size()),
                                     static_cast<uint32_t>(indices.size())));
    for (size_t i = 0; i < vertices.size(); ++i) mesh->vertices[i] = vertices[i];
    for (size_t i = 0; i < indices.size(); ++i) mesh->indices[i] = indices[i];
    mesh->vertexKind = VORN_MESH_PLAIN;
    mesh->stride = 36;
    auto* material = new VornMaterial();
    material->SetRange(0, static_cast<uint32_t>(indices.size() / 3));
    mesh->materials.InsertEnd(material);
    mesh->shaderDesc.color = VS_COLOR_VERTEX;
    if (buffers) mesh->CreateBuffer(nullptr);
    return mesh;
  }

  // The square (-1, -1)-(1, 1) at depth z facing the camera: triangle 0 is the half with
  // x + y > 0, triangle 1 the other; the diagonal is their shared edge.
  static VornMesh* AddSquare(VornModel* model, float z, uint32_t diffuse = 0xFFFFFFFFu,
                             float x0 = -1, float y0 = -1, float x1 = 1, float y1 = 1) {
    std::vector<VornMeshVertex> v;
    std::vector<uint16_t> idx;
    Square(&v, &idx, x0, y0, x1, y1, z, diffuse);
    return AddMesh(model, v, idx, true);
  }

  static VornVector V(float x, float y, float z) { return VornVector(x, y, z); }
  static void ExpectVec(const VornVector& v, float x, float y, float z, const char* what) {
    EXPECT_NEAR(v.x, x, 1e-4f) << what;
    EXPECT_NEAR(v.y, y, 1e-4f) << what;
    EXPECT_NEAR(v.z, z, 1e-4f) << what;
  }
  static std::vector<uint32_t> Faces(uint32_t record) {
    std::vector<uint32_t> out(VornModel::GetHitFaces(record, nullptr));
    VornModel::GetHitFaces(record, out.data());
    return out;
  }
};

TEST_F(ModelPickTest, SegmentsAgainstOneSquare) {
  VornModel* model = NewModel();
  AddSquare(model, 5.0f);
  model->UpdateMatrix(0.0f);
  struct Case {
    const char* what;
    VornVector p0, p1;
    uint32_t twoSided;
    std::vector<uint32_t> faces;
  };
  const Case cases[] = {
      {"ends on the face (t = length)", V(0.5f, 0.5f, 0), V(0.5f, 0.5f, 5), 0, {0}},
      {"ends before the face", V(0.5f, 0.5f, 0), V(0.5f, 0.5f, 4.9f), 0, {}},
      {"starts on the face (t = 0)", V(-0.5f, -0.5f, 5), V(-0.5f, -0.5f, 9), 0, {1}},
      {"back face, one-sided", V(0.5f, 0.5f, 9), V(0.5f, 0.5f, 1), 0, {}},
      {"back face, two-sided", V(0.5f, 0.5f, 9), V(0.5f, 0.5f, 1), 1, {0}},
      {"through the shared edge", V(0, 0, 0), V(0, 0, 9), 0, {0, 1}},
      {"in the edges' parallelogram, outside the square", V(2, -0.5f, 0), V(2, -0.5f, 9), 1, {}},
      {"slanted through the square", V(-3, 0.2f, 0), V(3, 0.2f, 10), 0, {0}},
      {"no length", V(0.5f, 0.5f, 5), V(0.5f, 0.5f, 5), 1, {}},
  };
  for (const Case& c : cases) {
    const uint32_t hit = VornModel::HitCheckRay(model, -1, &c.p0, &c.p1, c.twoSided, 1);
    EXPECT_EQ(hit, c.faces.empty() ? 0u : 1u) << c.what;
    EXPECT_EQ(VornModel::GetHitMeshes(nullptr), hit) << c.what;
    EXPECT_EQ(Faces(0), c.faces) << c.what;
    for (uint32_t k = 0; k < c.faces.size(); ++k) {
      // The recorded normal is the stored winding's, also for a hit from behind.
      VornVector local, world;
      VornModel::GetHitNormal(0, k, &local, &world);
      ExpectVec(local, 0, 0, -1, c.what);
      VornModel::GetHitPoint(0, k, &local, &world);
      EXPECT_NEAR(local.z, 5.0f, 1e-5f) << c.what;
    }
  }
}

TEST_F(ModelPickTest, HitPointsAndNormalsGoThroughTheWorldMatrix) {
  VornModel* model = NewModel();
  AddSquare(model, 5.0f);
  model->SetScale(2.0f, 2.0f, 2.0f);
  model->SetPosition(10.0f, 0.0f, 0.0f);
  model->UpdateMatrix(0.0f);
  // World square: x 8..12, y -2..2, z 10. Local point (0.25, 0.5, 5).
  const VornVector p0 = V(10.5f, 1.0f, 0.0f), p1 = V(10.5f, 1.0f, 20.0f);
  ASSERT_EQ(VornModel::HitCheckRay(model, 0, &p0, &p1, 0, 1), 1u);
  VornVector local, world;
  VornModel::GetHitPoint(0, 0, &local, &world);
  ExpectVec(local, 0.25f, 0.5f, 5.0f, "local point");
  ExpectVec(world, 10.5f, 1.0f, 10.0f, "world point");
  VornModel::GetHitNormal(0, 0, &local, &world);
  ExpectVec(local, 0, 0, -1, "local normal");
  ExpectVec(world, 0, 0, -2, "world normal, not normalised again");
  // Without the request no normal is written.
  ASSERT_EQ(VornModel::HitCheckRay(model, 0, &p0, &p1, 0, 0), 1u);
  VornModel::GetHitNormal(0, 0, &local, &world);
  ExpectVec(local, 0, 0, 0, "no normal asked");

  // Indices past the counts leave the outputs alone.
  VornVector untouched(7, 7, 7), also(7, 7, 7);
  VornModel::GetHitPoint(0, 1, &untouched, &also);
  VornModel::GetHitPoint(1, 0, &untouched, &also);
  VornModel::GetHitNormal(300, 0, &untouched, &also);
  ExpectVec(untouched, 7, 7, 7, "past the counts");
  EXPECT_EQ(VornModel::GetHitFaces(300, nullptr), 0u);
}

TEST_F(ModelPickTest, MeshSelectionAndTheAttachedModel) {
  VornModel* model = NewModel();
  AddSquare(model, 5.0f);
  AddSquare(model, 8.0f, 0xFFFFFFFFu, -1, -1, 0, 0);  // only the lower-left quarter
  AddSquare(model, 9.0f);
  model->UpdateMatrix(0.0f);
  const VornVector p0 = V(-0.5f, -0.25f, 0), p1 = V(-0.5f, -0.25f, 20);
  struct Case {
    int32_t meshNo;
    std::vector<uint32_t> meshes;
  };
  const Case cases[] = {{-1, {0, 1, 2}}, {3, {0, 1, 2}}, {0, {0}}, {1, {1}}, {2, {2}}};
  for (const Case& c : cases) {
    EXPECT_EQ(VornModel::HitCheckRay(model, c.meshNo, &p0, &p1, 0, 0), 1u);
    std::vector<uint32_t> hit(VornModel::GetHitMeshes(nullptr));
    VornModel::GetHitMeshes(hit.data());
    EXPECT_EQ(hit, c.meshes) << c.meshNo;
  }
  // The point lies in triangle 1 of the whole squares and in triangle 0 of the quarter.
  VornModel::HitCheckRay(model, -1, &p0, &p1, 0, 0);
  EXPECT_EQ(Faces(0), std::vector<uint32_t>{1});
  EXPECT_EQ(Faces(1), std::vector<uint32_t>{0});
  EXPECT_EQ(Faces(2), std::vector<uint32_t>{1});

  // The attached model's meshes are tested in the model's place.
  VornModel* other = NewModel();
  AddSquare(other, 30.0f);
  other->ReleaseRenderData();
  ASSERT_EQ(model->AttachModel(other), 1);
  model->UpdateMatrix(0.0f);
  other->UpdateMatrix(0.0f);
  const VornVector far = V(-0.5f, -0.25f, 40);
  EXPECT_EQ(VornModel::HitCheckRay(model, -1, &p0, &far, 0, 0), 1u);
  EXPECT_EQ(VornModel::GetHitMeshes(nullptr), 1u);
  VornVector local, world;
  VornModel::GetHitPoint(0, 0, &local, &world);
  EXPECT_NEAR(world.z, 30.0f, 1e-4f);
}

// 300 meshes hit: the list stops at 256. 300 triangles of one mesh hit: the record stops too.
TEST_F(ModelPickTest, HitListAndRecordsStopAt256) {
  VornModel* many = NewModel();
  for (int k = 0; k < 300; ++k) {
    const float z = 1.0f + static_cast<float>(k) * 0.1f;
    AddMesh(many, {Vertex(-1, 1, z), Vertex(1, 1, z), Vertex(1, -1, z)}, {0, 1, 2});
  }
  many->UpdateMatrix(0.0f);
  const VornVector p0 = V(0.5f, 0.5f, 0), p1 = V(0.5f, 0.5f, 100);
  EXPECT_EQ(VornModel::HitCheckRay(many, -1, &p0, &p1, 0, 0), 1u);
  std::vector<uint32_t> hit(400, 0xFFFFu);
  EXPECT_EQ(VornModel::GetHitMeshes(hit.data()), 256u);
  EXPECT_EQ(hit[255], 255u);
  EXPECT_EQ(hit[256], 0xFFFFu);

  VornModel* stack = NewModel();
  std::vector<VornMeshVertex> v;
  std::vector<uint16_t> idx;
  for (int k = 0; k < 300; ++k) {
    const float z = 1.0f + static_cast<float>(k) * 0.1f;
    for (const VornMeshVertex& p : {Vertex(-1, 1, z), Vertex(1, 1, z), Vertex(1, -1, z)}) {
      idx.push_back(static_cast<uint16_t>(v.size()));
      v.push_back(p);
    }
  }
  AddMesh(stack, v, idx);
  stack->UpdateMatrix(0.0f);
  EXPECT_EQ(VornModel::HitCheckRay(stack, -1, &p0, &p1, 0, 1), 1u);
  const std::vector<uint32_t> faces = Faces(0);
  ASSERT_EQ(faces.size(), 256u);
  EXPECT_EQ(faces[255], 255u);  // in triangle order
}

TEST_F(ModelPickTest, IntersectTriangleGivesDistanceAndBarycentrics) {
  const VornVector v0 = V(0, 0, 4), v1 = V(0, 2, 4), v2 = V(2, 0, 4);
  const VornVector orig = V(0.5f, 0.25f, 0), dir = V(0, 0, 1);
  float t = -1, u = -1, v = -1;
  ASSERT_EQ(VornModel::IntersectTriangle(&orig, &dir, &v0, &v1, &v2, &t, &u, &v), 1u);
  EXPECT_FLOAT_EQ(t, 4.0f);
  EXPECT_FLOAT_EQ(u, 0.125f);  // along v1 - v0
  EXPECT_FLOAT_EQ(v, 0.25f);   // along v2 - v0
  t = -1;
  EXPECT_EQ(VornModel::IntersectTriangle(&orig, &dir, &v0, &v2, &v1, &t, &u, &v), 0u);
  EXPECT_EQ(t, -1.0f);
  const VornVector along = V(1, 0, 0);
  EXPECT_EQ(VornModel::IntersectTriangle(&orig, &along, &v0, &v1, &v2, &t, &u, &v), 0u);
}

TEST_F(ModelPickTest, MeshAgainstMeshBySpheresAndBoxes) {
  VornModel* a = CreateModel(2.0f, 2.0f, 2.0f, nullptr);
  VornModel* b = CreateModel(2.0f, 2.0f, 2.0f, nullptr);
  auto* meshA = static_cast<VornMesh*>(a->meshes.GetTop());
  auto* meshB = static_cast<VornMesh*>(b->meshes.GetTop());
  meshA->radius = meshB->radius = 1.0f;
  struct Case {
    uint32_t mode;
    float distance;
    uint32_t hit;
  };
  const Case cases[] = {{0, 2.0f, 0}, {0, 1.99f, 1}, {1, 2.0f, 1}, {1, 2.01f, 0},
                        {2, 1.5f, 1}, {2, 2.5f, 0},  {3, 0.0f, 0}};
  for (const Case& c : cases) {
    a->SetPosition(3.0f, 1.0f, 10.0f);
    b->SetPosition(3.0f + c.distance, 1.0f, 10.0f);
    a->UpdateMatrix(0.0f);
    b->UpdateMatrix(0.0f);
    EXPECT_EQ(VornModel::HitCheckModel(c.mode, a, 0, b, 0), c.hit)
        << "mode " << c.mode << " at " << c.distance;
  }
  b->SetPosition(3.0f, 1.0f, 10.0f);
  b->UpdateMatrix(0.0f);
  EXPECT_EQ(VornModel::HitCheckModel(0, a, 1, b, 0), 0u);
  EXPECT_EQ(VornModel::HitCheckModel(0, a, 0, b, -1), 0u);
  EXPECT_EQ(VornModel::HitCheckModel(0, a, 0, b, 0), 1u);
}

// The fixture's camera is a perspective one: the division by w is what puts the picked point
// under the screen point.
TEST_F(ModelPickTest, ScreenPointsPickWhatLiesUnderThemThroughAPerspectiveCamera) {
  for (const Vec p : {Vec{3, -2, 10}, Vec{-5, 1, 40}, Vec{0, 0, 1.5f}}) {
    VornVector screen, back;
    VornGraphics::WorldToScreen(&screen, VornVector(p.x, p.y, p.z));
    VornGraphics::UnprojectScreenPointW(&back, screen);
    EXPECT_NEAR(back.x, p.x, 1e-3f * p.z);
    EXPECT_NEAR(back.y, p.y, 1e-3f * p.z);
    EXPECT_NEAR(back.z, p.z, 1e-3f * p.z);
  }
  VornModel* shapes = CreateModel(2.0f, 2.0f, 2.0f, nullptr);
  shapes->SetPosition(4.0f, 2.0f, 12.0f);
  shapes->UpdateMatrix(0.0f);
  VornModel* beside = NewModel();
  AddSquare(beside, 20.0f, 0xFFFFFFFFu, -30, -1, -20, 1);  // far off to the left
  AddSquare(beside, 20.0f, 0xFFFFFFFFu, 7, 3, 9, 5);       // behind the box's line of sight
  beside->UpdateMatrix(0.0f);

  int32_t x = 0, y = 0;
  Screen({4.3f, 2.2f, 11.0f}, &x, &y);  // on the box's near face
  const VornVector over(static_cast<float>(x), static_cast<float>(y), 0.5f);
  EXPECT_EQ(VornModel::HitCheckSegment(shapes, -1, &over, 0, 0), 1u);
  VornVector local, world;
  VornModel::GetHitPoint(0, 0, &local, &world);
  EXPECT_NEAR(world.z, 11.0f, 1e-3f);
  EXPECT_NEAR(world.x, 4.3f, 0.05f);
  EXPECT_EQ(shapes->ProbeScreenPoint(over.x, over.y, 0.0f), 0);
  EXPECT_EQ(beside->ProbeScreenPoint(over.x, over.y, 0.0f), 1);
  // The segment starts at the point's own depth: from behind the box it meets nothing, even
  // with back faces counted.
  VornVector behind;
  VornGraphics::WorldToScreen(&behind, VornVector(4.3f, 2.2f, 14.0f));
  const VornVector deep(over.x, over.y, behind.z);
  EXPECT_EQ(VornModel::HitCheckSegment(shapes, -1, &deep, 1, 0), 0u);

  Screen({-1.0f, 2.0f, 12.0f}, &x, &y);  // beside the box
  const VornVector next(static_cast<float>(x), static_cast<float>(y), 0.0f);
  EXPECT_EQ(VornModel::HitCheckSegment(shapes, -1, &next, 1, 0), 0u);
  EXPECT_EQ(shapes->ProbeScreenPoint(next.x, next.y, 0.0f), -1);
  EXPECT_EQ(beside->ProbeScreenPoint(next.x, next.y, 0.0f), -1);
}

TEST_F(ModelPickTest, ShadowCameraAndTextureArchiveSettings) {
  VornCamera* camera = CreateCamera();
  ASSERT_NE(camera, nullptr);
  const uint32_t before = camera->GetRefCount();
  VornModel::SetShadowCamera(camera);
  EXPECT_EQ(VornModel::Module().shadowCamera, camera);
  EXPECT_EQ(camera->GetRefCount(), before + 1);
  VornModel::SetShadowCamera(camera);  // the same camera again keeps one reference
  EXPECT_EQ(camera->GetRefCount(), before + 1);
  VornModel::SetShadowCamera(nullptr);
  EXPECT_EQ(camera->GetRefCount(), before);
  EXPECT_EQ(VornModel::Module().shadowCamera, nullptr);
  camera->Release();

  VornModel::SetTextureArchive("models\\tex.dat");
  EXPECT_STREQ(VornModel::Module().textureArchive, "models\\tex.dat");
  const std::string longPath(300, 'p');
  VornModel::SetTextureArchive(longPath.c_str());
  EXPECT_EQ(std::string(VornModel::Module().textureArchive), longPath.substr(0, 255));
  VornModel::SetTextureArchive("a");
  EXPECT_EQ(VornModel::Module().textureArchive[1], '\0');
  EXPECT_EQ(VornModel::Module().textureArchive[2], '\0');
}

// A mirror in the plane z = 10 (x -2..2, y -1..1) and a red square at z 6 (x -4..-1) whose
// image lies at z 14. Screen x of a world point is (0.75 x / z + 1) x 320.
TEST_F(ModelPickTest, MirrorMatrixAndItsClipPlanes) {
  VornGraphics::SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  VornGraphics::SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  const VornVector p1 = V(-2, 1, 10), p2 = V(2, 1, 10), p3 = V(-2, -1, 10), p4 = V(2, -1, 10);
  VornModel::SetMirror(&p1, &p2, &p3, &p4);
  VornVector reflected;
  reflected.TransformCoord(V(-1.5f, 0.5f, 6.0f), *VornModel::Module().mirrorMatrix);
  ExpectVec(reflected, -1.5f, 0.5f, 14.0f, "reflection");

  // Each clip plane holds its projected edge and the clip-space origin, and keeps the mirror's
  // inside (its centre) while cutting off what lies past that edge.
  VornMatrix vp;
  VornCamera::GetViewProjection(&vp);
  auto project = [&vp](const VornVector& p) {
    VornVector s;
    s.TransformProjected(p, vp);
    return s;
  };
  const VornVector s[4] = {project(p1), project(p2), project(p3), project(p4)};
  const int edges[4][2] = {{1, 0}, {3, 1}, {2, 3}, {0, 2}};
  const VornVector outside[4] = {project(V(0, 3, 10)), project(V(4, 0, 10)), project(V(0, -3, 10)),
                                 project(V(-4, 0, 10))};
  const VornVector centre = project(V(0, 0, 10));
  for (DWORD k = 0; k < 4; ++k) {
    float plane[4] = {};
    VornGraphics::GetDevice()->GetClipPlane(k, plane);
    auto side = [&plane](const VornVector& q) {
      return plane[0] * q.x + plane[1] * q.y + plane[2] * q.z + plane[3];
    };
    EXPECT_NEAR(plane[3], 0.0f, 1e-6f) << k;
    EXPECT_NEAR(side(s[edges[k][0]]), 0.0f, 1e-5f) << k;
    EXPECT_NEAR(side(s[edges[k][1]]), 0.0f, 1e-5f) << k;
    EXPECT_GT(side(centre), 0.0f) << k;
    EXPECT_LT(side(outside[k]), 0.0f) << k;
  }
  DWORD enabled = 7;
  VornGraphics::GetDevice()->GetRenderState(D3DRS_CLIPPLANEENABLE, &enabled);
  EXPECT_EQ(enabled, 0u);

  VornModel* model = NewModel();
  AddSquare(model, 6.0f, 0xFFFF0000u, -4.0f, -0.5f, -1.0f, 0.5f);
  model->UpdateMatrix(0.0f);
  auto frame = [&](DWORD clipPlanes) {
    VornGraphics::BeginScene();
    VornGraphics::Clear(0xFF000000u);
    VornGraphics::SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    VornGraphics::GetDevice()->SetRenderState(D3DRS_CLIPPLANEENABLE, clipPlanes);
    model->RenderMirror();
    VornGraphics::EndScene();
    VornGraphics::GetDevice()->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
  };
  // Inside the mirror: image point (-1.4, 0, 14), x/z = -0.1. Outside it (x/z < -0.2) but in the
  // image: (-3.5, 0, 14), x/z = -0.25.
  int32_t insideX = 0, insideY = 0, outsideX = 0, outsideY = 0;
  Screen({-1.4f, 0.0f, 14.0f}, &insideX, &insideY);
  Screen({-3.5f, 0.0f, 14.0f}, &outsideX, &outsideY);
  frame(0);
  EXPECT_EQ(BackPixel(insideX, insideY), 0xFF0000u);
  EXPECT_EQ(BackPixel(outsideX, outsideY), 0xFF0000u);
  // The square's own place (x/z -0.4) is left empty by the mirrored draw.
  int32_t ownX = 0, ownY = 0;
  Screen({-2.4f, 0.0f, 6.0f}, &ownX, &ownY);
  EXPECT_EQ(BackPixel(ownX, ownY), 0u);
  frame(0xF);
  EXPECT_EQ(BackPixel(insideX, insideY), 0xFF0000u);
  EXPECT_EQ(BackPixel(outsideX, outsideY), 0u);
}

}  // namespace
