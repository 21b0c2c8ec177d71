// Built-in shapes: exact vertex and index tables, names and counters, log lines and refusals.
#include <cstdio>
#include <string>

#include "engine/scene/frame.h"
#include "engine/scene/mesh_fixture.h"

namespace {

// Builds the built-in shapes, a billboard, two kinds of plane, a box and an ellipsoid, and checks
// the finished meshes against tables worked out by hand. The mesh modules are started before each
// test; a test then calls the creation overloads and takes the single mesh and material out of the
// model's lists to read vertices, indices and draw ranges. A log read returns what was written
// since the last one, so comparisons of a whole log must follow directly on the creation they
// check.
class ShapesTest : public MeshTest {
 protected:
  void SetUp() override {
    MeshTest::SetUp();
    StartMeshes();
  }

  static VornMesh* OnlyMesh(VornModel* model) {
    EXPECT_EQ(model->meshes.GetCount(), 1u);
    return static_cast<VornMesh*>(model->meshes.GetTop());
  }
  static VornMaterial* OnlyMaterial(VornMesh* mesh) {
    EXPECT_EQ(mesh->materials.GetCount(), 1u);
    return static_cast<VornMaterial*>(mesh->materials.GetTop());
  }
  static void ExpectPosition(const VornMeshVertex& v, float x, float y, float z, const char* what) {
    EXPECT_NEAR(v.position[0], x, 1e-5f) << what;
    EXPECT_NEAR(v.position[1], y, 1e-5f) << what;
    EXPECT_NEAR(v.position[2], z, 1e-5f) << what;
  }
  // The text ends without a newline, since the summary or error follows on the same line. The ID
  // is the low 32 bits of the model's address, so it can only be built once the model exists.
  static std::string Created(VornModel* model) {
    char text[64];
    std::snprintf(text, sizeof text, "○ CreateModel   / ID [0x%08X] / ",
                  static_cast<uint32_t>(reinterpret_cast<uintptr_t>(model)));
    return text;
  }
};

TEST_F(ShapesTest, BillboardCornersFlagAndItsOneLogLine) {
  uint32_t calls = 0;
  // A lambda without captures reaches only statics, so the local count is passed through this
  // pointer, set again on each run.
  static uint32_t* counter = nullptr;
  counter = &calls;
  VornModel* model = CreateModel(2.0f, 3.0f, [](uint32_t v) -> uint32_t {
    EXPECT_EQ(v, 0u);
    ++*counter;
    return 0;
  });
  EXPECT_GE(calls, 5u);
  EXPECT_EQ(model->faceCamera, 1u);
  EXPECT_EQ(VornModel::List().GetEnd(), model);
  VornMesh* mesh = OnlyMesh(model);
  ASSERT_EQ(mesh->vertexCount, 4u);
  ASSERT_EQ(mesh->indexCount, 6u);
  EXPECT_EQ(mesh->stride, 36u);
  EXPECT_EQ(mesh->vertexKind, 0u);
  EXPECT_EQ(mesh->frame, model->rootFrame);
  EXPECT_EQ(model->frames.GetTop(), model->rootFrame);
  // Columns are x, y, u, v: half of 2 by 3 gives 1 and 1.5, and v grows as y falls.
  const float corners[4][4] = {
      {-1, 1.5f, 0, 0}, {1, 1.5f, 1, 0}, {-1, -1.5f, 0, 1}, {1, -1.5f, 1, 1}};
  for (int k = 0; k < 4; ++k) {
    const VornMeshVertex& v = mesh->vertices[k];
    ExpectPosition(v, corners[k][0], corners[k][1], 0.0f, "billboard");
    EXPECT_EQ(v.u, corners[k][2]);
    EXPECT_EQ(v.v, corners[k][3]);
    EXPECT_EQ(v.normal[2], -1.0f);
    EXPECT_EQ(v.morphPosition[1], v.position[1]);
    EXPECT_EQ(v.diffuse, 0xFFFFFFFFu);
  }
  // The triangles share the edge 1-2 and both turn clockwise seen from -z, the side the normals
  // face.
  const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(mesh->indices[k], idx[k]);
  char summary[160];
  std::snprintf(summary, sizeof summary,
                "Vertex 4, Index 6, (  -1.000,  -1.500,   0.000)-(   1.000,   1.500,   0.000), "
                "%.3lfKB / Complete!\n",
                mesh->GetByteSize() * 0.0009765625);
  EXPECT_EQ(Log(), Created(model) + summary);
}

TEST_F(ShapesTest, VerticalPlaneTableWithTextureScale) {
  VornModel* model = CreateModel(4.0f, 2.0f, 3, 2, 2.0f, nullptr);
  VornMesh* mesh = OnlyMesh(model);
  ASSERT_EQ(mesh->vertexCount, 6u);
  ASSERT_EQ(mesh->indexCount, 12u);
  // A scale of 2 spreads the texture about its centre: u = (0 - 0.5) * 2 + 0.5 = -0.5 at the left
  // edge and 1.5 at the right.
  const float xs[3] = {-2, 0, 2}, us[3] = {-0.5f, 0.5f, 1.5f};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) {
      const VornMeshVertex& v = mesh->vertices[i * 3 + j];
      ExpectPosition(v, xs[j], i == 0 ? -1.0f : 1.0f, 0.0f, "plane");
      EXPECT_FLOAT_EQ(v.u, us[j]);
      EXPECT_FLOAT_EQ(v.v, i == 0 ? 1.5f : -0.5f);
      EXPECT_EQ(v.normal[2], -1.0f);
    }
  // With a the lower left corner of a cell and c = a + 3 above it, a cell gives (c, a + 1, a) and
  // (c + 1, a + 1, c). The second cell, a = 1, gives 4, 2, 1 and 5, 2, 4.
  const uint16_t idx[12] = {3, 1, 0, 4, 1, 3, 4, 2, 1, 5, 2, 4};
  for (int k = 0; k < 12; ++k) EXPECT_EQ(mesh->indices[k], idx[k]) << k;
  EXPECT_EQ(OnlyMaterial(mesh)->GetPrimitiveCount(), 4u);
}

TEST_F(ShapesTest, HorizontalPlaneFacesUpFromTheNearEdge) {
  VornModel* model = CreateModelPlaneXZ(4.0f, 6.0f, 2, 2, 1.0f, nullptr);
  VornMesh* mesh = OnlyMesh(model);
  ASSERT_EQ(mesh->vertexCount, 4u);
  EXPECT_EQ(mesh->indexCount, 6u);
  ExpectPosition(mesh->vertices[0], -2, 0, -3, "near left");
  ExpectPosition(mesh->vertices[3], 2, 0, 3, "far right");
  EXPECT_EQ(mesh->vertices[0].normal[1], 1.0f);
  EXPECT_EQ(mesh->vertices[0].v, 1.0f);
  EXPECT_EQ(OnlyMaterial(mesh)->GetStartIndex(), 0u);
  EXPECT_EQ(OnlyMaterial(mesh)->GetPrimitiveCount(), 2u);
  // (c, a + 1, a) turns clockwise seen from above (+y looking down).
  const float* a = mesh->vertices[mesh->indices[0]].position;
  const float* b = mesh->vertices[mesh->indices[1]].position;
  const float* c = mesh->vertices[mesh->indices[2]].position;
  // This is the y part of (b - a) x (c - a). For the triangle (2, 1, 0) it is (-6) * 0 - 4 * (-6)
  // = 24, positive for a face that looks up.
  const float ny = (b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2]);
  EXPECT_GT(ny, 0.0f);
}

TEST_F(ShapesTest, BoxSpansAndFaces) {
  VornModel* model = CreateModel(2.0f, 4.0f, 6.0f, nullptr);
  VornMesh* mesh = OnlyMesh(model);
  // Faces share no vertices, because each needs its own normal at the corners: 6 * 4 = 24, with
  // two triangles a face giving 36 indices.
  ASSERT_EQ(mesh->vertexCount, 24u);
  ASSERT_EQ(mesh->indexCount, 36u);
  const float lo[3] = {-1, -2, -3}, hi[3] = {1, 2, 3};
  for (int a = 0; a < 3; ++a) {
    EXPECT_FLOAT_EQ(mesh->boxMin[a], lo[a]);
    EXPECT_FLOAT_EQ(mesh->boxMax[a], hi[a]);
  }
  EXPECT_EQ(OnlyMaterial(mesh)->GetStartIndex(), 0u);
  EXPECT_EQ(OnlyMaterial(mesh)->GetPrimitiveCount(), 12u);
  // Every triangle turns clockwise seen from outside: (B - A) x (C - A) along the normal.
  for (uint32_t t = 0; t < 12; ++t) {
    const float* p[3];
    for (int k = 0; k < 3; ++k) p[k] = mesh->vertices[mesh->indices[3 * t + k]].position;
    const float e1[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
    const float e2[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
    const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                        e1[0] * e2[1] - e1[1] * e2[0]};
    // The first corner's normal stands for the whole triangle, so the dot product goes negative
    // when either the winding or the normal is flipped.
    const float* normal = mesh->vertices[mesh->indices[3 * t]].normal;
    EXPECT_GT(n[0] * normal[0] + n[1] * normal[1] + n[2] * normal[2], 0.0f) << t;
  }
  // Face 2 (front): (-hx, hy, -hz) first, texture (0, 0); its fourth corner (1, 1).
  ExpectPosition(mesh->vertices[8], -1, 2, -3, "front face");
  EXPECT_EQ(mesh->vertices[11].u, 1.0f);
  EXPECT_EQ(mesh->vertices[11].v, 1.0f);
}

TEST_F(ShapesTest, EllipsoidRingsAndPoles) {
  VornModel* model = CreateModel(1.0f, 2.0f, 3.0f, 3, 4, nullptr);
  VornMesh* mesh = OnlyMesh(model);
  // Three rings of five vertices, as four slices need a fifth column to close the seam. Two bands
  // of four slices at six indices give 48, the zero-area triangles at the poles included.
  ASSERT_EQ(mesh->vertexCount, 15u);
  ASSERT_EQ(mesh->indexCount, 48u);
  for (int j = 0; j <= 4; ++j) {
    ExpectPosition(mesh->vertices[j], 0, 2, 0, "top pole");
    EXPECT_NEAR(mesh->vertices[j].v, 0.0f, 1e-6f);
    ExpectPosition(mesh->vertices[10 + j], 0, -2, 0, "bottom pole");
    EXPECT_NEAR(mesh->vertices[10 + j].v, 1.0f, 1e-6f);
  }
  // Ring 1 is the equator. It starts at +z with the third radius, and a quarter turn leads to -x
  // with the first, where u has come to 1 - 1/4 = 0.75.
  ExpectPosition(mesh->vertices[5], 0, 0, 3, "vertex 5");
  ExpectPosition(mesh->vertices[6], -1, 0, 0, "vertex 6");
  EXPECT_NEAR(mesh->vertices[6].normal[0], -1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(mesh->vertices[6].u, 0.75f);
  EXPECT_NEAR(mesh->vertices[6].v, 0.5f, 1e-6f);
  // Band 0, slice 1: (a, a + 1, a + n), (a + 1, a + n + 1, a + n) with a = 1, n = 5.
  const uint16_t first[6] = {1, 2, 6, 2, 7, 6};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(mesh->indices[6 + k], first[k]);
}

TEST_F(ShapesTest, NamesCountPerKindFrom00Past99) {
  for (int n = 0; n < 101; ++n) CreateModel(1.0f, 1.0f, nullptr);
  auto* last = static_cast<VornModel*>(VornModel::List().GetEnd());
  EXPECT_STREQ(last->rootFrame->name, "Frame_Billboard_100");
  EXPECT_STREQ(OnlyMesh(last)->name, "Mesh_Billboard_100");
  auto* first = static_cast<VornModel*>(VornModel::List().GetTop());
  EXPECT_STREQ(first->rootFrame->name, "Frame_Billboard_00");
  EXPECT_STREQ(OnlyMesh(first)->name, "Mesh_Billboard_00");

  // Both plane functions draw on one counter, so the horizontal plane gets 01 after the vertical
  // one's 00. Box and ellipsoid start at 00 in spite of the 101 billboards.
  VornModel* vertical = CreateModel(1.0f, 1.0f, 2, 2, 1.0f, nullptr);
  VornModel* horizontal = CreateModelPlaneXZ(1.0f, 1.0f, 2, 2, 1.0f, nullptr);
  EXPECT_STREQ(vertical->rootFrame->name, "Frame_Plane_00");
  EXPECT_STREQ(OnlyMesh(horizontal)->name, "Mesh_Plane_01");
  EXPECT_STREQ(CreateModel(1.0f, 1.0f, 1.0f, nullptr)->rootFrame->name, "Frame_Cube_00");
  EXPECT_STREQ(CreateModel(1.0f, 1.0f, 1.0f, 3, 3, nullptr)->rootFrame->name, "Frame_Sphere_00");
}

TEST_F(ShapesTest, RefusedArgumentsLogTheirLineAndKeepTheCounters) {
  struct Case {
    const char* what;
    VornModel* (*make)();
    const char* line;
  };
  static const char* kFew = "Error 頂点数は最低でも各軸2つ必要です\n";
  static const char* kThin = "Error スライスとスタックが少なすぎます\n";
  static const char* kMany = "Error 頂点数が多すぎます\n";
  // The upper limit is 65,536 vertices, as many as a 16-bit index can reach. 257 * 256 = 65,792 is
  // over it, and so is 256 * (256 + 1), since an ellipsoid's ring has one vertex more than its
  // slices.
  const Case cases[] = {
      {"plane 1 column", [] { return CreateModel(1.0f, 1.0f, 1, 5, 1.0f, nullptr); }, kFew},
      {"plane 1 row", [] { return CreateModelPlaneXZ(1.0f, 1.0f, 5, 1, 1.0f, nullptr); }, kFew},
      {"sphere 2 stacks", [] { return CreateModel(1.0f, 1.0f, 1.0f, 2, 8, nullptr); }, kThin},
      {"sphere 2 slices", [] { return CreateModel(1.0f, 1.0f, 1.0f, 8, 2, nullptr); }, kThin},
      {"plane 257 x 256", [] { return CreateModel(1.0f, 1.0f, 257, 256, 1.0f, nullptr); }, kMany},
      {"plane xz 257 x 256", [] { return CreateModelPlaneXZ(1.0f, 1.0f, 257, 256, 1.0f, nullptr); },
       kMany},
      {"sphere 256 x 256", [] { return CreateModel(1.0f, 1.0f, 1.0f, 256, 256, nullptr); }, kMany},
  };
  const VornModel::State& s = VornModel::Module();
  for (const Case& c : cases) {
    // A refusal still returns a model, listed last but without frames or meshes, so callers can't
    // recognise it by a null pointer.
    VornModel* model = c.make();
    EXPECT_EQ(Log(), Created(model) + c.line) << c.what;
    EXPECT_EQ(model->meshes.GetCount(), 0u) << c.what;
    EXPECT_EQ(model->frames.GetCount(), 0u) << c.what;
    EXPECT_EQ(model->rootFrame, nullptr) << c.what;
    EXPECT_EQ(VornModel::List().GetEnd(), model) << c.what;
    EXPECT_EQ(s.planeCounter + s.sphereCounter, 0u) << c.what;
  }
  // The largest grids that fit: 256 x 256 vertices and 255 x 256 rings.
  EXPECT_EQ(OnlyMesh(CreateModel(1.0f, 1.0f, 256, 256, 1.0f, nullptr))->vertexCount, 65536u);
  EXPECT_EQ(OnlyMesh(CreateModel(1.0f, 1.0f, 1.0f, 256, 255, nullptr))->vertexCount, 65536u);
  // A count of 1 shows that the refused attempts above used up no number.
  EXPECT_EQ(s.planeCounter, 1u);
  EXPECT_EQ(s.sphereCounter, 1u);
}

}  // namespace
