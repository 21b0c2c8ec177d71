// The scene's frame: its shader, the view and projection it makes current, parenting, and the
// pixels of a textured wall seen by an animated camera, with the scene colour and after a
// device loss.
#include <array>
#include <cmath>
#include <cstring>

#include "scene_fixture.h"

namespace {

constexpr uint32_t kRed = 0xFF0000u, kBlue = 0x0000FFu;

zsfwriter::Item Placed(const char* name, float x, float y, float z) {
  zsfwriter::Item item;
  item.name = name;
  item.channels[0] = Constant(x);
  item.channels[1] = Constant(y);
  item.channels[2] = Constant(z);
  return item;
}

class SceneDrawTest : public SceneTest {
 protected:
  // A wall from (-4, -3) to (4, 3) at depth 10 to 11, its face to the camera red on the left
  // half and blue on the right; a camera looking along +z, its x going from 0 at time 0 to 2 at
  // time 10; 90 degrees of view at aspect 4 / 3.
  VornScene* Wall() {
    Archive("halves", Picture(8, 1, [](uint32_t x, uint32_t) {
              return 0xFF000000u | (x < 4 ? kRed : kBlue);
            }));
    zsfwriter::Scene s;
    const float mn[3] = {-4, -3, 10}, mx[3] = {4, 3, 11};
    s.models.push_back({"wall", {zsfwriter::Box(mn, mx, 0xFFFFFFFF, "halves")}, {}});
    s.fovB = 1.5707964f;
    s.aspect = 4.0f / 3.0f;
    s.camera.name = "camera";
    s.camera.channels[0] = zsfwriter::Linear({{0, 0}, {10, 2}});
    s.items.push_back(Placed("wall", 0, 0, 0));
    return Load(s);
  }

  void Draw(VornScene* scene, float time) {
    VornGraphics::GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    VornGraphics::BeginScene();
    scene->Update(time);
    scene->DrawLayer();
    VornGraphics::EndScene();
  }
};

TEST_F(SceneDrawTest, ShaderSourceAssemblesAndGoesAtFinalize) {
  StartScenes();
  const char* source = VornScene::GetShaderSource();
  EXPECT_EQ(std::strlen(source), 563u);  // Shift-JIS
  int lines = 0;
  for (const char* c = source; *c; ++c) lines += *c == '\n';
  EXPECT_EQ(lines, 17);
  EXPECT_NE(VornScene::GetShaderHandle(), VornScene::kNoShader);
  VornScene* kept = Wall();
  kept->AddRef();  // outlives the module's release of its scenes
  VornScene::Finalize();
  EXPECT_EQ(VornScene::GetShaderHandle(), VornScene::kNoShader);
  // Without a shader nothing is drawn.
  kept->Update(0);
  platform::testing::RecordDraws(true);
  kept->DrawLayer();
  EXPECT_TRUE(platform::testing::RecordedDraws().empty());
  kept->Release();
  EXPECT_NE(Log().find("============================================== Destroy Scene\n"),
            std::string::npos);
}

TEST_F(SceneDrawTest, UpdateMakesViewAndProjectionCurrentAndChainsParents) {
  StartScenes();
  zsfwriter::Scene s;
  s.camera = Placed("camera", 0, 0, -10);
  VornScene* empty = Load(s);
  float before[8][3], planes[6][4], after[8][3];
  VornCamera::GetFrustum(before, planes);
  empty->Update(0);
  VornMatrix view, projection;
  VornCamera::GetCurrentView(&view);
  VornCamera::GetCurrentProjection(&projection);
  EXPECT_FLOAT_EQ(view.Get(4, 3), 10);
  EXPECT_EQ(std::memcmp(projection.GetPointer(), empty->projection.GetPointer(), 64), 0);
  VornCamera::GetFrustum(after, planes);
  EXPECT_NE(std::memcmp(before, after, sizeof before), 0);
  platform::testing::RecordDraws(true);
  empty->DrawLayer();
  EXPECT_TRUE(platform::testing::RecordedDraws().empty());
  empty->Release();

  // Item 0 under the camera, the camera under item 1.
  s.camera = Placed("camera", 5, 0, 0);
  s.camera.parentNumber = 1;
  zsfwriter::Item follower = Placed("follower", 0, 0, 1);
  follower.parentKind = 3;
  s.items = {follower, Placed("rig", 0, 0, -5)};
  VornScene* scene = Load(s);
  scene->Update(0);
  const VornMatrix& world = static_cast<VornSceneItem*>(scene->items.GetTop())->world;
  EXPECT_FLOAT_EQ(world.Get(4, 1), 5);
  EXPECT_FLOAT_EQ(world.Get(4, 3), -4);
  // view = V(rig) x V(camera): the inverse of the camera's placement in the world.
  EXPECT_FLOAT_EQ(scene->view.Get(4, 1), -5);
  EXPECT_FLOAT_EQ(scene->view.Get(4, 3), 5);
  EXPECT_EQ(std::memcmp(scene->cameraItem->world.GetPointer(), scene->view.GetPointer(), 64), 0);
  scene->Release();
}

// 4 x 4 matrices as rows, for the expected values worked by hand.
using Rows = std::array<std::array<double, 4>, 4>;

Rows Times(const Rows& a, const Rows& b) {
  Rows r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) r[i][j] += a[i][k] * b[k][j];
  return r;
}

Rows Turn(int axis, double engineAngle) {
  const double a = engineAngle * 2 * 3.14159265358979323846 / 65536, c = std::cos(a),
               s = std::sin(a);
  Rows m{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  const int p = axis == 0 ? 1 : 0, q = axis == 2 ? 1 : 2;  // the plane the turn moves in
  // x: m22 = c, m23 = s, m32 = -s; y: m11 = c, m13 = -s, m31 = s; z: m11 = c, m12 = s, m21 = -s.
  const double sign = axis == 1 ? -1 : 1;
  m[p][p] = c, m[q][q] = c, m[p][q] = sign * s, m[q][p] = -sign * s;
  return m;
}

Rows Diagonal(double x, double y, double z) {
  return Rows{{{x, 0, 0, 0}, {0, y, 0, 0}, {0, 0, z, 0}, {0, 0, 0, 1}}};
}

Rows Moved(double x, double y, double z) {
  Rows m = Diagonal(1, 1, 1);
  m[3][0] = x, m[3][1] = y, m[3][2] = z;
  return m;
}

void ExpectRows(const VornMatrix& got, const Rows& want, const char* what) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      EXPECT_NEAR(got.Get(i + 1, j + 1), want[i][j], 2e-4)
          << what << " (" << i + 1 << ", " << j + 1 << ")";
}

// Turned on all three axes and scaled unequally: the item's world is S x Rz x Rx x Ry x T and
// the view the inverse of the camera's Rz x Rx x Ry x T, which undoes the camera's placement.
TEST_F(SceneDrawTest, TurnedAndScaledItemsAndCameraFollowTheirOrder) {
  StartScenes();
  zsfwriter::Scene s;
  s.camera = Placed("camera", 1, 2, -30);
  s.camera.channels[3] = Constant(3000);   // about y
  s.camera.channels[4] = Constant(-2000);  // about x
  s.camera.channels[5] = Constant(5000);   // about z
  zsfwriter::Item item = Placed("item", 4, -3, 7);
  item.channels[3] = Constant(9000);
  item.channels[4] = Constant(14000);
  item.channels[5] = Constant(21000);
  item.channels[6] = Constant(2);
  item.channels[7] = Constant(3);
  item.channels[8] = Constant(0.5f);
  s.items = {item};
  VornScene* scene = Load(s);
  scene->Update(0);
  const Rows world =
      Times(Times(Times(Times(Diagonal(2, 3, 0.5), Turn(2, 21000)), Turn(0, 14000)), Turn(1, 9000)),
            Moved(4, -3, 7));
  ExpectRows(static_cast<VornSceneItem*>(scene->items.GetTop())->world, world, "item");
  const Rows view =
      Times(Times(Times(Moved(-1, -2, 30), Turn(1, -3000)), Turn(0, 2000)), Turn(2, -5000));
  ExpectRows(scene->view, view, "view");
  scene->Release();
}

TEST_F(SceneDrawTest, AnimatedCameraSeesTheWallWhereTheKeysPutIt) {
  StartScenes();
  VornScene* scene = Wall();
  // Screen x = 320 + 320 x 0.75 x (wall x - camera x) / 10; wall u = (x + 4) / 8.
  Draw(scene, 0);
  EXPECT_EQ(BackPixel(260, 240), kRed);   // x -2.5
  EXPECT_EQ(BackPixel(380, 240), kBlue);  // x 2.5
  EXPECT_EQ(BackPixel(100, 240), 0u);     // x -9.2: beside the wall
  EXPECT_EQ(BackPixel(320, 100), 0u);     // y 5.8: above it
  const int32_t polygons = Polygons();
  Draw(scene, 10);  // camera at x 2
  EXPECT_EQ(Polygons() - polygons, 12);
  EXPECT_EQ(BackPixel(200, 240), kRed);   // x -3
  EXPECT_EQ(BackPixel(340, 240), kBlue);  // x 2.8
  EXPECT_EQ(BackPixel(380, 240), 0u);     // x 4.5

  // Device loss: nothing is drawn without buffers; after the reset the same picture.
  VornScene::OnLostDeviceAll();
  auto* layer = static_cast<VornSceneLayer*>(scene->layers.GetTop());
  EXPECT_EQ(layer->vertexBuffer, nullptr);
  Draw(scene, 10);
  EXPECT_EQ(BackPixel(200, 240), 0u);
  VornScene::OnResetDeviceAll();
  Draw(scene, 10);
  EXPECT_EQ(BackPixel(200, 240), kRed);
  EXPECT_EQ(BackPixel(340, 240), kBlue);
  EXPECT_EQ(BackPixel(380, 240), 0u);

  // An item whose box lies behind the camera is culled.
  const VornSceneKey far{3, 0, 20};
  scene->cameraItem->channels[2].SetKeys(&far, 1);
  scene->cameraItem->channels[2].SetBehaviours(1, 1);
  scene->Update(0);
  EXPECT_EQ(static_cast<VornSceneItem*>(scene->items.GetTop())->visible, 0u);
}

TEST_F(SceneDrawTest, SceneColourScalesTheDrawnAlpha) {
  StartScenes();
  VornScene* scene = Wall();
  VornGraphics::SetBlendingType(kVornBlendNormal);
  scene->SetColor(0.5f, 1, 1, 1);
  Draw(scene, 0);
  const uint32_t half = BackPixel(260, 240);
  EXPECT_GE(half >> 16, 0x7Fu);
  EXPECT_LE(half >> 16, 0x80u);
  EXPECT_EQ(half & 0xFFFF, 0u);
  scene->SetColor(1, 1, 1, 1);
  Draw(scene, 0);
  EXPECT_EQ(BackPixel(260, 240), kRed);
}

}  // namespace
