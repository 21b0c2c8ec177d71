// Height fields: the grid, cell meshes and names built from a surface's red bytes, the size and
// surface refusals, the quadtree's leaves and what a draw through it shows, and the queries.
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <string>

#include "engine/graphics/surface.h"
#include "engine/scene/frame.h"
#include "engine/scene/mesh_fixture.h"
#include "engine/scene/quadtree.h"

namespace {

// A surface that hands out its own bytes: B, G, R, A per pixel, rows pitch bytes apart.
class PixelSurface : public VornSurface {
 public:
  PixelSurface(int32_t width, int32_t height, D3DFORMAT format = D3DFMT_A8R8G8B8)
      : width_(width), height_(height), format_(format), pitch_(width * 4 + 12) {
    bytes_.assign(static_cast<size_t>(pitch_) * static_cast<size_t>(height), 0xEE);
  }
  int32_t GetWidth() override { return width_; }
  int32_t GetHeight() override { return height_; }
  D3DFORMAT GetFormat() override { return format_; }
  uint32_t Lock(void** bits, int32_t* pitch) override {
    if (lockFails) {
      *bits = nullptr;
      return 0;
    }
    ++locks;
    *bits = bytes_.data();
    *pitch = pitch_;
    return 1;
  }
  void Unlock() override { ++unlocks; }

  // Red of pixel (column j, row i); the other bytes keep their noise.
  void SetRed(int32_t j, int32_t i, uint8_t red) {
    bytes_[static_cast<size_t>(i) * pitch_ + static_cast<size_t>(j) * 4 + 2] = red;
  }
  void Fill(const std::function<uint8_t(int32_t, int32_t)>& red) {
    for (int32_t i = 0; i < height_; ++i)
      for (int32_t j = 0; j < width_; ++j) {
        uint8_t* p = &bytes_[static_cast<size_t>(i) * pitch_ + static_cast<size_t>(j) * 4];
        p[0] = static_cast<uint8_t>(j * 37 + i);  // blue, green and alpha: noise
        p[1] = static_cast<uint8_t>(i * 91 + 5);
        p[3] = static_cast<uint8_t>(i ^ j);
        p[2] = red(j, i);
      }
  }

  bool lockFails = false;
  int locks = 0, unlocks = 0;

 private:
  int32_t width_, height_;
  D3DFORMAT format_;
  int32_t pitch_;
  std::vector<uint8_t> bytes_;
};

class HeightFieldTest : public MeshTest {
 protected:
  void SetUp() override {
    MeshTest::SetUp();
    StartMeshes();
  }
  void TearDown() override {
    for (VornSurface* s : surfaces_) s->Release();
    surfaces_.clear();
    MeshTest::TearDown();
  }

  PixelSurface* Surface(int32_t width, int32_t height,
                        const std::function<uint8_t(int32_t, int32_t)>& red = nullptr,
                        D3DFORMAT format = D3DFMT_A8R8G8B8) {
    auto* s = new PixelSurface(width, height, format);
    s->Fill(red ? red : [](int32_t, int32_t) -> uint8_t { return 0; });
    surfaces_.push_back(s);
    return s;
  }

  static VornMesh* MeshOf(VornModel* model, uint32_t index) {
    return static_cast<VornMesh*>(model->meshes.GetData(index));
  }

  // The leaves of the model's tree, reached from the root, as mesh indices.
  static std::multiset<int32_t> Leaves(const VornQuadTree* node) {
    std::multiset<int32_t> out;
    if (!node) return out;
    if (node->leafMesh) out.insert(node->leafIndex);
    for (const VornQuadTree* child : node->children) {
      const auto sub = Leaves(child);
      out.insert(sub.begin(), sub.end());
    }
    return out;
  }

  // Draws the model once and returns the number of mesh draws the device took.
  size_t DrawField(VornModel* model) {
    platform::testing::RecordDraws(true);
    VornGraphics::BeginScene();
    model->Render();
    VornGraphics::EndScene();
    const size_t draws = platform::testing::RecordedDraws().size();
    platform::testing::RecordDraws(false);
    return draws;
  }

  std::vector<VornSurface*> surfaces_;
};

TEST_F(HeightFieldTest, FiveByFiveInTwoMeshesSharesItsEdges) {
  PixelSurface* s = Surface(5, 5, [](int32_t j, int32_t i) -> uint8_t {
    return static_cast<uint8_t>((j * 53 + i * i * 17) % 256);
  });
  VornModel* model = CreateModel(s, 2, 8.0f, 4.0f, 3.0f, 2, nullptr);
  EXPECT_EQ(s->locks, 1);
  EXPECT_EQ(s->unlocks, 1);
  char created[80];
  std::snprintf(created, sizeof created, "○ CreateModel   / ID [0x%08X] / ",
                static_cast<uint32_t>(reinterpret_cast<uintptr_t>(model)));
  const std::string log = Log();
  EXPECT_EQ(log.rfind(std::string(created) + "MeshNum [2 x 2 = 4] / CellSize [2 x 2] {\n", 0), 0u);
  EXPECT_NE(log.find("\tMesh { No.03, Vertex 9, Index 24, ("), std::string::npos);
  EXPECT_NE(log.find("M ByteUse / Complete!\n"), std::string::npos);
  EXPECT_EQ(log.find("ERROR"), std::string::npos);

  ASSERT_EQ(model->meshes.GetCount(), 4u);
  EXPECT_STREQ(model->rootFrame->name, "HightField_00");
  const char* names[4] = {"HightField_00_0_0", "HightField_00_1_0", "HightField_00_0_1",
                          "HightField_00_1_1"};
  for (uint32_t k = 0; k < 4; ++k) {
    VornMesh* mesh = MeshOf(model, k);
    EXPECT_STREQ(mesh->name, names[k]);
    EXPECT_EQ(mesh->vertexCount, 9u);
    EXPECT_EQ(mesh->indexCount, 24u);
    EXPECT_EQ(mesh->frame, model->rootFrame);
    EXPECT_EQ(mesh->frustumCull, 0u);
    EXPECT_NE(mesh->vertexBuffer, nullptr);
  }
  const uint16_t firstQuad[6] = {3, 1, 0, 4, 1, 3};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(MeshOf(model, 0)->indices[k], firstQuad[k]);

  // Mesh (1, 0) spans x from 0 to sizeX / 2 and z from -sizeZ / 2 to 0, heights from the red.
  const VornMesh* m10 = MeshOf(model, 1);
  EXPECT_FLOAT_EQ(m10->vertices[0].position[0], 0.0f);
  EXPECT_FLOAT_EQ(m10->vertices[8].position[0], 4.0f);
  EXPECT_FLOAT_EQ(m10->vertices[0].position[2], -2.0f);
  EXPECT_FLOAT_EQ(m10->vertices[8].position[2], 0.0f);
  // Its vertex (r 1, k 2) is grid pixel (column 4, row 1); u, v run 0..uvRepeat over the image.
  const VornMeshVertex& v = m10->vertices[1 * 3 + 2];
  EXPECT_NEAR(v.position[1], static_cast<float>((4 * 53 + 17) % 256) * 3.0f / 255.0f, 1e-5f);
  EXPECT_FLOAT_EQ(v.u, 2.0f);
  EXPECT_FLOAT_EQ(v.v, 0.5f);
  EXPECT_EQ(v.diffuse, 0xFFFFFFFFu);
  EXPECT_EQ(v.morphPosition[1], v.position[1]);

  // Neighbours share their edge vertices with equal (unit, non-trivial) normals.
  const VornMesh* m00 = MeshOf(model, 0);
  const VornMesh* m01 = MeshOf(model, 2);
  for (uint32_t r = 0; r < 3; ++r) {
    const VornMeshVertex& a = m00->vertices[r * 3 + 2];
    const VornMeshVertex& b = m10->vertices[r * 3 + 0];
    const VornMeshVertex& c = m00->vertices[2 * 3 + r];
    const VornMeshVertex& d = m01->vertices[0 * 3 + r];
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(a.position[k], b.position[k]);
      EXPECT_EQ(a.normal[k], b.normal[k]);
      EXPECT_EQ(c.position[k], d.position[k]);
      EXPECT_EQ(c.normal[k], d.normal[k]);
    }
    EXPECT_NEAR(std::hypot(a.normal[0], a.normal[1], a.normal[2]), 1.0f, 1e-5f);
    EXPECT_GT(a.normal[1], 0.0f);
  }
  EXPECT_NE(m00->vertices[4].normal[1], 1.0f);

  EXPECT_EQ(model->gridSize, 2u);
  EXPECT_EQ(model->gridRowVertices, 3u);
  EXPECT_FLOAT_EQ(model->blockWidth, 4.0f);
  EXPECT_FLOAT_EQ(model->blockDepth, 2.0f);
  EXPECT_FLOAT_EQ(model->sampleSpacingX, 2.0f);
  EXPECT_FLOAT_EQ(model->sampleSpacingZ, 1.0f);
  EXPECT_NE(model->drawnTable, nullptr);
  // The next height field takes the next number.
  VornModel* second = CreateModel(Surface(5, 5), 2, 1.0f, 1.0f, 1.0f, 1, nullptr);
  EXPECT_STREQ(second->rootFrame->name, "HightField_01");
  EXPECT_STREQ(MeshOf(second, 3)->name, "HightField_01_1_1");
}

TEST_F(HeightFieldTest, RedOfARealSurfaceGivesTheHeightAndNothingElseCounts) {
  VornSurface* s = CreateSurface(5, 5, kVornSurfaceA8R8G8B8, nullptr);
  surfaces_.push_back(s);
  ASSERT_EQ(s->GetFormat(), D3DFMT_A8R8G8B8);
  void* bits = nullptr;
  int32_t pitch = 0;
  ASSERT_EQ(s->Lock(&bits, &pitch), 1u);
  for (int32_t i = 0; i < 5; ++i)
    for (int32_t j = 0; j < 5; ++j) {
      auto* p = static_cast<uint8_t*>(bits) + i * pitch + j * 4;
      p[0] = p[1] = p[3] = static_cast<uint8_t>(40 * j);
      p[2] = (i == 2 && j == 3) ? 255 : 0;
    }
  s->Unlock();
  VornModel* model = CreateModel(s, 2, 4.0f, 4.0f, 2.0f, 1, nullptr);
  ASSERT_EQ(model->meshes.GetCount(), 4u);
  // Pixel (column 3, row 2) is vertex (r 0, k 1) of mesh (1, 1) and (r 2, k 1) of mesh (1, 0).
  EXPECT_NEAR(MeshOf(model, 3)->vertices[1].position[1], 2.0f, 1e-5f);
  EXPECT_NEAR(MeshOf(model, 1)->vertices[7].position[1], 2.0f, 1e-5f);
  EXPECT_EQ(MeshOf(model, 1)->vertices[6].position[1], 0.0f);
  EXPECT_NEAR(model->GetHeight(1.0f, 0.0f, nullptr), 2.0f, 1e-5f);
}

TEST_F(HeightFieldTest, SixtyFiveSquareInFourMeshesPerSide) {
  VornModel* model = CreateModel(Surface(65, 65), 4, 128.0f, 64.0f, 1.0f, 1, nullptr);
  ASSERT_EQ(model->meshes.GetCount(), 16u);
  for (uint32_t k = 0; k < 16; ++k) {
    EXPECT_EQ(MeshOf(model, k)->vertexCount, 289u);
    EXPECT_EQ(MeshOf(model, k)->indexCount, 1536u);
  }
  const VornMesh* mesh = MeshOf(model, 5);  // (1, 1)
  EXPECT_FLOAT_EQ(mesh->vertices[1].position[0] - mesh->vertices[0].position[0], 128.0f / 64.0f);
  EXPECT_FLOAT_EQ(mesh->vertices[17].position[2] - mesh->vertices[0].position[2], 64.0f / 64.0f);
  EXPECT_EQ(model->quadNodes.GetCount(), 21u);  // root, 4 blocks, 16 leaves
  const auto leaves = Leaves(static_cast<VornQuadTree*>(model->quadNodes.GetTop()));
  EXPECT_EQ(leaves.size(), 16u);
  EXPECT_EQ(std::set<int32_t>(leaves.begin(), leaves.end()).size(), 16u);
}

// Every mesh is a leaf exactly once, whatever the mesh count, and every node's box holds its
// children's boxes.
TEST_F(HeightFieldTest, EveryMeshIsOneLeafForAnyMeshCount) {
  const int32_t counts[] = {2, 3, 5, 6, 7};
  for (int32_t m : counts) {
    VornModel* model = CreateModel(
        Surface(m * 2 + 1, m * 2 + 1,
                [](int32_t j, int32_t i) { return static_cast<uint8_t>(j * 11 + i * 29); }),
        m, 10.0f, 10.0f, 4.0f, 1, nullptr);
    ASSERT_EQ(model->meshes.GetCount(), static_cast<uint32_t>(m * m)) << m;
    const auto leaves = Leaves(static_cast<VornQuadTree*>(model->quadNodes.GetTop()));
    std::multiset<int32_t> all;
    for (int32_t k = 0; k < m * m; ++k) all.insert(k);
    EXPECT_EQ(leaves, all) << m;
    for (VornObject* o = model->quadNodes.GetTop(); o; o = o->GetNext()) {
      const auto* node = static_cast<VornQuadTree*>(o);
      if (node->leafMesh) {
        EXPECT_EQ(node->leafMesh, MeshOf(model, static_cast<uint32_t>(node->leafIndex)));
        EXPECT_EQ(node->width * node->depth, 1u);
      }
      for (const VornQuadTree* child : node->children)
        if (child)
          for (int a = 0; a < 3; ++a) {
            EXPECT_LE(node->boxMin[a], child->boxMin[a]) << m;
            EXPECT_GE(node->boxMax[a], child->boxMax[a]) << m;
          }
    }
  }
}

// The size refusals: no frame, no mesh, no tree, the drawn table still there.
TEST_F(HeightFieldTest, SizesThatDoNotCutIntoMeshesAreRefused) {
  const std::string sizeError =
      "ERROR : 画像サイズが不正です\n    << 画像サイズ = (mesh_num * "
      "１メッシュの１列の頂点数) + 1 >>\n";
  struct Case {
    int32_t width, height, meshNum;
    const char* meshLine;
    bool square;
  };
  const Case cases[] = {
      {64, 64, 4, "MeshNum [4 x 4 = 16] / CellSize [16 x 16] {\n", true},
      {11, 11, 4, "MeshNum [4 x 4 = 16] / CellSize [2 x 2] {\n", true},
      {5, 5, 1, "MeshNum [1 x 1 = 1] / CellSize [5 x 5] {\n", true},
      {5, 5, 0, "MeshNum [0 x 0 = 0] / CellSize [0 x 0] {\n", true},
      {5, 5, -2, "MeshNum [-2 x -2 = 4] / CellSize [0 x 0] {\n", true},
      {3, 3, 5, "MeshNum [5 x 5 = 25] / CellSize [0 x 0] {\n", true},
      {5, 6, 2, "MeshNum [2 x 2 = 4] / CellSize [2 x 2] {\n", false},
  };
  for (const Case& c : cases) {
    VornModel* model = CreateModel(Surface(c.width, c.height), c.meshNum, 1, 1, 1, 1, nullptr);
    const std::string log = Log();
    EXPECT_NE(log.find(c.meshLine), std::string::npos) << log;
    const std::string error =
        c.square ? sizeError : std::string("ERROR : 画像サイズが正方形では有りません\n");
    EXPECT_EQ(log.substr(log.size() - std::min(log.size(), error.size())), error) << c.width;
    EXPECT_EQ(model->frames.GetCount(), 0u);
    EXPECT_EQ(model->meshes.GetCount(), 0u);
    EXPECT_EQ(model->quadNodes.GetCount(), 0u);
    EXPECT_NE(model->drawnTable, nullptr);
    EXPECT_EQ(model->GetHeight(0.0f, 0.0f, nullptr), 0.0f);
    EXPECT_EQ(VornModel::List().GetEnd(), model);
  }
  EXPECT_EQ(VornModel::Module().heightFieldCounter, 0u);
}

TEST_F(HeightFieldTest, SurfaceFormatAndLockFailuresKeepTheNamedFrame) {
  VornModel* wrong = CreateModel(Surface(5, 5, nullptr, D3DFMT_X8R8G8B8), 2, 1, 1, 1, 1, nullptr);
  std::string log = Log();
  EXPECT_NE(log.find("ERROR : FORMAT_WIDEUSE を指定して作成されたサーフェイスではありません\n"),
            std::string::npos);
  EXPECT_STREQ(wrong->rootFrame->name, "HightField_00");
  EXPECT_EQ(wrong->meshes.GetCount(), 0u);
  EXPECT_NE(wrong->drawnTable, nullptr);

  PixelSurface* locked = Surface(5, 5);
  locked->lockFails = true;
  VornModel* failed = CreateModel(locked, 2, 1, 1, 1, 1, nullptr);
  log = Log();
  EXPECT_NE(log.find("ERROR : サーフェイスロックに失敗\n"), std::string::npos);
  EXPECT_STREQ(failed->rootFrame->name, "HightField_01");
  EXPECT_EQ(failed->meshes.GetCount(), 0u);
  EXPECT_EQ(locked->unlocks, 0);
  failed->Render();  // a refused field draws nothing and does not fault
  EXPECT_EQ(failed->GetDrawnCount(), 0u);
}

// A cell mesh of 257 x 257 vertices cannot be reached by 16-bit indices: logged, then refused.
TEST_F(HeightFieldTest, CellMeshBeyondSixteenBitIndicesEndsTheBuild) {
  VornModel* model = CreateModel(Surface(513, 513), 2, 10, 10, 1, 1, nullptr);
  const std::string log = Log();
  const std::string tail =
      "ERROR : Vertex Overflow!!! [66049]\nERROR : Index Overflow!!! [393216]\n";
  EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
  EXPECT_EQ(log.find("\tMesh {"), std::string::npos);
  EXPECT_EQ(model->quadNodes.GetCount(), 0u);
  EXPECT_EQ(model->gridSize, 0u);
  EXPECT_NE(model->drawnTable, nullptr);
}

// The fixture's camera at the origin looks along +z (x to +-4/3 z, y to +-z, near 1). A narrow
// field 8 wide and 40 deep under it, rows of 10: rows 0 and 1 lie behind the near plane, rows 2
// and 3 in full view.
TEST_F(HeightFieldTest, ADrawShowsExactlyTheLeavesInView) {
  VornModel* model = CreateModel(
      Surface(17, 17,
              [](int32_t j, int32_t i) { return static_cast<uint8_t>((i * 7 + j * 13) % 200); }),
      4, 8.0f, 40.0f, 1.0f, 1, nullptr);
  model->SetPosition(0.0f, -5.0f, 0.0f);
  model->UpdateMatrix(0.0f);
  EXPECT_EQ(DrawField(model), 8u);
  EXPECT_EQ(model->GetDrawnCount(), 8u);
  for (uint32_t z = 0; z < 4; ++z)
    for (uint32_t x = 0; x < 4; ++x)
      EXPECT_EQ(model->IsCellDrawn(x, z), z >= 2 ? 1u : 0u) << x << z;
  EXPECT_EQ(model->IsCellDrawn(4, 3), 0u);
  EXPECT_EQ(model->IsCellDrawn(0, 4), 0u);

  // Out of sight: nothing drawn, and the last draw's flags are gone.
  model->SetPosition(0.0f, -5.0f, -200.0f);
  model->UpdateMatrix(0.0f);
  EXPECT_EQ(DrawField(model), 0u);
  EXPECT_EQ(model->GetDrawnCount(), 0u);
  for (uint32_t z = 0; z < 4; ++z)
    for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(model->IsCellDrawn(x, z), 0u);

  // The boxes of a height field are not drawn.
  platform::testing::RecordDraws(true);
  VornGraphics::BeginScene();
  model->DrawBoundingBox(0xFFFFFFFFu);
  VornGraphics::EndScene();
  EXPECT_TRUE(platform::testing::RecordedDraws().empty());
  platform::testing::RecordDraws(false);
}

TEST_F(HeightFieldTest, ThreeMeshesPerSideDrawAllNine) {
  VornModel* model = CreateModel(Surface(61, 61), 3, 6.0f, 6.0f, 1.0f, 1, nullptr);
  model->SetPosition(0.0f, -2.0f, 20.0f);
  model->UpdateMatrix(0.0f);
  EXPECT_EQ(DrawField(model), 9u);
  EXPECT_EQ(model->GetDrawnCount(), 9u);
  for (uint32_t k = 0; k < 9; ++k) EXPECT_EQ(model->IsCellDrawn(k % 3, k / 3), 1u);
}

TEST_F(HeightFieldTest, CellsUnderPointsWithTheirEdges) {
  VornModel* model = CreateModel(Surface(9, 9), 4, 8.0f, 16.0f, 1.0f, 1, nullptr);
  struct Case {
    float x, z;
    int32_t inside;
    uint32_t cx, cz;
  };
  const Case cases[] = {
      {-4.0f, -8.0f, 1, 0, 0},
      {0.0f, 0.0f, 1, 2, 2},
      {-2.0f, 3.9f, 1, 1, 2},
      {3.99f, 7.99f, 1, 3, 3},
      {std::nextafter(4.0f, 0.0f), 0.0f, 1, 3, 2},
      {4.0f, 0.0f, 0, 9, 9},
      {0.0f, 8.0f, 0, 9, 9},
      {-4.01f, 0.0f, 0, 9, 9},
      {NAN, 0.0f, 0, 9, 9},
  };
  for (const Case& c : cases) {
    uint32_t cx = 9, cz = 9;
    EXPECT_EQ(model->GetCell(c.x, c.z, &cx, &cz), c.inside) << c.x << "," << c.z;
    EXPECT_EQ(cx, c.cx) << c.x;
    EXPECT_EQ(cz, c.cz) << c.z;
  }
  VornVector normal(7, 7, 7);
  EXPECT_EQ(model->GetHeight(4.0f, 0.0f, &normal), 0.0f);
  EXPECT_EQ(normal.x, 7.0f);
  // Not a height field: no cell, nothing drawn.
  VornModel* box = CreateModel(1.0f, 1.0f, 1.0f, nullptr);
  uint32_t cx = 0, cz = 0;
  EXPECT_EQ(box->GetCell(0.0f, 0.0f, &cx, &cz), 0);
  EXPECT_EQ(box->IsCellDrawn(0, 0), 0u);
  EXPECT_EQ(box->GetHeight(0.0f, 0.0f, nullptr), 0.0f);
}

TEST_F(HeightFieldTest, HeightAndNormalOfFlatSlopedAndBumpyFields) {
  // Flat at red 102, scale 5: height 2 everywhere, normal straight up.
  VornModel* flat = CreateModel(Surface(9, 9, [](int32_t, int32_t) -> uint8_t { return 102; }), 2,
                                8.0f, 8.0f, 5.0f, 1, nullptr);
  for (float x : {-4.0f, -1.3f, 0.0f, 2.7f, 3.999f})
    for (float z : {-4.0f, 0.5f, 3.25f}) {
      VornVector n;
      EXPECT_NEAR(flat->GetHeight(x, z, &n), 2.0f, 1e-5f) << x << "," << z;
      EXPECT_NEAR(n.x, 0.0f, 1e-6f);
      EXPECT_NEAR(n.y, 1.0f, 1e-6f);
      EXPECT_NEAR(n.z, 0.0f, 1e-6f);
    }

  // Rising along x: red 30 j, scale 255 / 30, so vertex column j stands at height j. Points just
  // short of every mesh's far edge (and of the field's upper edges) take the last sample square
  // of their mesh; field sizes whose spacings are not exact in binary make the rounding land on
  // the edge itself.
  const struct {
    int32_t meshNum;
    float size;
  } fields[] = {{2, 8.0f}, {2, 2.2f}, {2, 13.1f}, {4, 0.4932f}, {4, 0.9316f}};
  for (const auto& [meshNum, size] : fields) {
    VornModel* slope =
        CreateModel(Surface(9, 9, [](int32_t j, int32_t) { return static_cast<uint8_t>(30 * j); }),
                    meshNum, size, size, 255.0f / 30.0f, 1, nullptr);
    const float h = size / 2.0f, k = 8.0f / size;
    std::vector<float> xs = {-h, -h * 0.37f};
    for (int32_t c = 1; c <= meshNum; ++c) {
      const float edge = c == meshNum ? h : static_cast<float>(c * 8 / meshNum) * size / 8.0f - h;
      xs.push_back(std::nextafter(edge, -1.0f));
      xs.push_back(std::nextafter(std::nextafter(edge, -1.0f), -1.0f));
    }
    for (float x : xs)
      for (float z : {-h, std::nextafter(0.0f, -1.0f), std::nextafter(h, 0.0f)}) {
        VornVector n;
        EXPECT_NEAR(slope->GetHeight(x, z, &n), (x + h) * k, 1e-4f * k)
            << size << ": " << x << "," << z;
        EXPECT_NEAR(n.x, -k / std::sqrt(1.0f + k * k), 1e-5f);
        EXPECT_NEAR(n.y, 1.0f / std::sqrt(1.0f + k * k), 1e-5f);
        EXPECT_NEAR(n.z, 0.0f, 1e-6f);
      }
  }

  // A bumpy field: at each grid vertex the height is the vertex's own.
  PixelSurface* s = Surface(9, 9, [](int32_t j, int32_t i) {
    return static_cast<uint8_t>((j * 97 + i * 61 + i * j * 13) % 256);
  });
  VornModel* bumpy = CreateModel(s, 4, 16.0f, 8.0f, 3.0f, 1, nullptr);
  for (int32_t i = 0; i < 8; ++i)
    for (int32_t j = 0; j < 8; ++j) {
      const float red = static_cast<float>((j * 97 + i * 61 + i * j * 13) % 256);
      EXPECT_NEAR(bumpy->GetHeight(-8.0f + 2.0f * j, -4.0f + 1.0f * i, nullptr),
                  red * 3.0f / 255.0f, 1e-4f)
          << j << "," << i;
    }
}

}  // namespace
