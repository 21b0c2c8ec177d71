// The model class: pose, world and frame matrices, screen position, lookups, attaching and
// releasing render data, the camera taking a model's pose.
#include <cmath>
#include <cstring>

#include "engine/scene/animation.h"
#include "engine/scene/frame.h"
#include "engine/scene/mesh_fixture.h"
#include "engine/virtual_slot.h"

namespace {

void ExpectVector(const VornVector& v, float x, float y, float z, const char* what) {
  EXPECT_NEAR(v.x, x, 1e-5f) << what;
  EXPECT_NEAR(v.y, y, 1e-5f) << what;
  EXPECT_NEAR(v.z, z, 1e-5f) << what;
}

void ExpectMatrixNear(const VornMatrix& a, const VornMatrix& b, const char* what) {
  for (int r = 1; r <= 4; ++r)
    for (int c = 1; c <= 4; ++c) EXPECT_NEAR(a.Get(r, c), b.Get(r, c), 1e-5f) << what << r << c;
}

class ModelTest : public MeshTest {
 protected:
  void SetUp() override {
    MeshTest::SetUp();
    StartMeshes();
  }

  // A listed model without meshes.
  static VornModel* Bare() {
    auto* model = new VornModel();
    VornModel::List().InsertEnd(model);
    return model;
  }

  static VornFrame* AddFrame(VornModel* model, const char* name, VornFrame* parent) {
    auto* frame = new VornFrame();
    frame->SetName(name);
    frame->parent = parent;
    model->frames.InsertEnd(frame);
    return frame;
  }
};

TEST_F(ModelTest, FreshModelGivesIdentityAndTurnsAboutItsOwnAxes) {
  VornModel* model = Bare();
  model->world.Scaling(5, 5, 5);
  model->UpdateMatrix(0.0f);
  VornMatrix identity;
  identity.Identity();
  ExpectMatrixNear(model->world, identity, "fresh");

  model->RotateY(16384);
  ExpectVector(model->front, 1, 0, 0, "front");
  ExpectVector(model->right, 0, 0, -1, "right");
  ExpectVector(model->up, 0, 1, 0, "up");

  // world = S x R with the axes as rows and the position as the last row.
  model->SetScale(2, 3, 4);
  model->SetPosition(7, 8, 9);
  model->UpdateMatrix(0.0f);
  VornVector p(1, 1, 1);
  p.TransformCoordSelf(model->world);
  ExpectVector(p, 7 + 4, 8 + 3, 9 - 2, "scaled point");  // 2 right + 3 up + 4 front
  model->ResetPose();
  model->UpdateMatrix(0.0f);
  ExpectMatrixNear(model->world, identity, "reset");
}

TEST_F(ModelTest, LookAtPolesAndOwnPosition) {
  VornModel* model = Bare();
  const VornVector origin(1, 2, 3), above(1, 5, 3), below(1, -5, 3);
  model->LookAt(&origin, &above, nullptr);
  ExpectVector(model->front, 0, 1, 0, "above front");
  ExpectVector(model->up, 0, 0, -1, "above up");
  model->LookAt(&origin, &below, nullptr);
  ExpectVector(model->front, 0, -1, 0, "below front");
  ExpectVector(model->up, 0, 0, 1, "below up");
  ExpectVector(model->position, 1, 2, 3, "position");
  EXPECT_EQ(model->GetPitch(), 49153);  // -16383.9993 truncated toward zero
  EXPECT_EQ(model->GetRoll(), 0);       // straight down: no roll to measure

  // A target on the position keeps the axes (and takes the position).
  const VornVector front = model->front, up = model->up, right = model->right;
  const VornVector elsewhere(4, 4, 4);
  model->LookAt(&elsewhere, &elsewhere, nullptr);
  EXPECT_EQ(std::memcmp(&model->front, &front, sizeof front), 0);
  EXPECT_EQ(std::memcmp(&model->up, &up, sizeof up), 0);
  EXPECT_EQ(std::memcmp(&model->right, &right, sizeof right), 0);
  ExpectVector(model->position, 4, 4, 4, "moved");

  // A plain look along +x: yaw a quarter turn, right = -(f x u) normalised.
  const VornVector east(11, 2, 3);
  model->LookAt(&origin, &east, nullptr);
  ExpectVector(model->right, 0, 0, -1, "east right");
  EXPECT_EQ(model->GetYaw(), 16383);  // pi / 2 times the constant is 16383.9993
  EXPECT_EQ(model->GetPitch(), 0);
}

TEST_F(ModelTest, AxisSettersAndAngles) {
  VornModel* model = Bare();
  model->Roll(16384);  // right turns to up
  ExpectVector(model->right, 0, 1, 0, "rolled right");
  // The table cosine of a quarter turn is a hair below 0: up.y < 0 takes pi - a.
  EXPECT_EQ(model->GetRoll(), 16384);
  model->Roll(16384);  // upside down: pi - asin(0)
  EXPECT_NEAR(model->GetRoll(), 32768, 1);

  model->ResetPose();
  const VornVector d(0, 0, 2);
  model->SetFront(&d);
  ExpectVector(model->front, 0, 0, 2, "front kept as given");
  ExpectVector(model->right, 1, 0, 0, "right");
  ExpectVector(model->up, 0, 2, 0, "up not normalised");

  VornMatrix m;
  m.RotationY(16384);
  m.Set(4, 1, 5);
  model->SetRotationMatrix(&m);
  ExpectVector(model->front, 1, 0, 0, "matrix front");
  ExpectVector(model->position, 5, 0, 0, "matrix position");

  const float h = std::sqrt(0.5f);
  model->SetRotationQuaternion(0, 0, 0, 1);
  ExpectVector(model->front, 0, 0, 1, "identity quaternion");
  model->SetRotationQuaternion(0, h, 0, h);
  EXPECT_NEAR(std::fabs(model->front.x), 1.0f, 1e-5f);
  ExpectVector(model->position, 5, 0, 0, "quaternion leaves the position");

  // SetUp normalises the new up, then builds front and right from it.
  model->ResetPose();
  const VornVector tall(0, 3, 0);
  model->SetUp(&tall);
  ExpectVector(model->up, 0, 1, 0, "up normalised");
  ExpectVector(model->front, 0, 0, 1, "front from up and right");
  ExpectVector(model->right, 1, 0, 0, "right = up x front");

  // Looking straight up or down the heading comes from the up axis.
  struct Pole {
    VornVector front, up;
    int32_t yaw;
  };
  const VornVector right(1, 0, 0);
  for (const Pole& p : {Pole{{0, 1, 0}, {1, 0, 0}, 16384}, Pole{{0, -1, 0}, {0, 0, -1}, 32768},
                        Pole{{0, -1, 0}, {-1, 0, 0}, 49152}}) {
    model->SetAxes(&p.front, &p.up, &right);
    EXPECT_NEAR(model->GetYaw(), p.yaw, 1) << p.front.y << " " << p.up.x << " " << p.up.z;
  }
}

TEST_F(ModelTest, ScreenPositionOnlyBetweenNearAndFar) {
  VornModel* model = Bare();
  float out[3] = {-9, -9, -9}, w = -9;
  struct Case {
    float z;
    int32_t result;
  };
  // Near 1, far 100: behind the eye, before the near plane, past the far plane are refused.
  for (const Case& c : {Case{-5, 0}, Case{0.5f, 0}, Case{150, 0}, Case{100.5f, 0}}) {
    model->SetPosition(0, 0, c.z);
    EXPECT_EQ(model->GetScreenPosition(out, &w), c.result) << c.z;
    EXPECT_EQ(out[0], -9.0f);
    EXPECT_EQ(out[2], -9.0f);
    EXPECT_EQ(w, -9.0f);
  }
  // Half the field of view up and right lands on the top right corner.
  model->SetPosition(10 / 0.75f, 10, 10);
  ASSERT_EQ(model->GetScreenPosition(out, &w), 1);
  EXPECT_NEAR(out[0], 640.0f, 1e-2f);
  EXPECT_NEAR(out[1], 0.0f, 1e-3f);
  EXPECT_NEAR(out[2], (100.0f / 99.0f) * (1.0f - 1.0f / 10.0f), 1e-5f);
  EXPECT_NEAR(w, 10.0f, 1e-5f);
  EXPECT_EQ(model->GetScreenPosition(out, nullptr), 1);

  VornMatrix view;
  view.Translation(1, 2, 3);
  VornCamera::SetCurrentView(view);
  VornVector v;
  model->GetViewPosition(&v);
  ExpectVector(v, 10 / 0.75f + 1, 12, 13, "view position");
}

TEST_F(ModelTest, FrameTracksKeepOrReplaceTheLoadedTranslation) {
  VornModel* model = Bare();
  VornFrame* root = AddFrame(model, "root", nullptr);
  VornFrame* turning = AddFrame(model, "turning", root);
  VornFrame* moving = AddFrame(model, "moving", root);
  VornFrame* child = AddFrame(model, "child", turning);
  turning->localMatrix.Translation(1, 2, 3);
  moving->localMatrix.Translation(4, 5, 6);
  child->localMatrix.Translation(0, 0, 1);
  const float h = std::sqrt(0.5f);

  auto* spin = new VornAnimation();
  spin->rotationCount = 2;
  spin->rotationKeys = new VornRotationKey[2]{{0, 0, h, 0, h}, {100, 0, h, 0, h}};
  model->animations.InsertEnd(spin);
  turning->SetAnimation(spin);
  auto* slide = new VornAnimation();
  slide->positionCount = 2;
  slide->positionKeys = new VornVectorKey[2]{{0, {0, 0, 0}}, {100, {10, 0, 0}}};
  model->animations.InsertEnd(slide);
  moving->SetAnimation(slide);

  model->SetPosition(0, 0, 20);
  model->UpdateMatrix(50.0f);
  // Rotation keys only: the loaded translation stays.
  EXPECT_FLOAT_EQ(turning->animatedMatrix.Get(4, 1), 1.0f);
  EXPECT_FLOAT_EQ(turning->animatedMatrix.Get(4, 3), 3.0f);
  // Position keys replace it.
  EXPECT_NEAR(moving->animatedMatrix.Get(4, 1), 5.0f, 1e-4f);
  EXPECT_EQ(moving->animatedMatrix.Get(4, 2), 0.0f);
  // The untracked child keeps its own matrix and moves with its turning parent.
  EXPECT_EQ(child->animatedMatrix.Get(4, 3), 1.0f);
  VornMatrix expected;
  expected.Multiply(child->localMatrix, turning->animatedMatrix);
  ExpectMatrixNear(child->combinedMatrix, expected, "child");
  VornVector tip(0, 0, 0);
  tip.TransformCoordSelf(child->combinedMatrix);
  EXPECT_NEAR(std::fabs(tip.x - 1.0f), 1.0f, 1e-4f);  // the unit offset turned onto x
  EXPECT_NEAR(tip.z, 3.0f, 1e-4f);

  VornMatrix out;
  out.Scaling(9, 9, 9);
  const VornMatrix animated = moving->animatedMatrix;
  model->GetFrameMatrix(&out, 2, 100.0f);
  EXPECT_NEAR(out.Get(4, 1), 10.0f, 1e-4f);
  ExpectMatrixNear(moving->animatedMatrix, animated, "nothing stored");
  model->GetFrameMatrix(&out, 3, 0.0f);
  ExpectMatrixNear(out, child->localMatrix, "untracked");
  out.Scaling(9, 9, 9);
  model->GetFrameMatrix(&out, 4, 0.0f);  // no such frame: untouched
  EXPECT_EQ(out.Get(1, 1), 9.0f);

  EXPECT_EQ(model->FindFrame("child"), 3);
  EXPECT_EQ(model->FindFrame("Child"), -1);
}

TEST_F(ModelTest, MeshesTakeFrameTimesWorldAndTheirBoxes) {
  VornModel* model = CreateModel(2.0f, 2.0f, 2.0f, nullptr);
  model->rootFrame->localMatrix.Translation(0, 1, 0);
  model->SetPosition(3, 0, 10);
  model->UpdateMatrix(0.0f);
  auto* mesh = static_cast<VornMesh*>(model->meshes.GetTop());
  VornMatrix world;
  model->GetMeshMatrix(0, &world);
  EXPECT_FLOAT_EQ(world.Get(4, 1), 3.0f);
  EXPECT_FLOAT_EQ(world.Get(4, 2), 1.0f);
  EXPECT_FLOAT_EQ(world.Get(4, 3), 10.0f);
  float lo = 1e9f, hi = -1e9f;
  for (auto& c : mesh->boxCorners) lo = std::min(lo, c[1]), hi = std::max(hi, c[1]);
  EXPECT_FLOAT_EQ(lo, 0.0f);
  EXPECT_FLOAT_EQ(hi, 2.0f);

  // SetMatrix takes the matrix as it is.
  VornMatrix given;
  given.Translation(0, 0, 50);
  model->SetMatrix(&given);
  model->GetMeshMatrix(0, &world);
  EXPECT_FLOAT_EQ(world.Get(4, 2), 1.0f);
  EXPECT_FLOAT_EQ(world.Get(4, 3), 50.0f);

  // Ids and indices outside the lists change nothing.
  world.Scaling(7, 7, 7);
  model->GetMeshMatrix(1, &world);
  EXPECT_EQ(world.Get(1, 1), 7.0f);
  const VornMatrix before = mesh->world;
  model->DrawMeshWithMatrix(1, &given);
  model->DrawMeshLikeMesh(0, model, 5);
  model->DrawMeshAtFrame(0, model, 1);
  ExpectMatrixNear(mesh->world, before, "ignored draws");
  EXPECT_EQ(model->FindMesh("Mesh_Cube_00"), 0);
  EXPECT_EQ(model->FindMesh("Mesh_Cube_01"), -1);
  EXPECT_EQ(model->GetMeshCount(), 1);
}

TEST_F(ModelTest, BillboardTurnsToTheCamera) {
  VornCamera* camera = CreateCamera();
  const VornVector eye(0, 0, -10), target(0, 0, 0);
  camera->LookAt(&eye, &target, nullptr);
  camera->UpdateView();
  camera->Apply();
  VornModel* model = CreateModel(1.0f, 1.0f, nullptr);
  model->SetPosition(10, 0, -10);
  model->UpdateMatrix(0.0f);
  ExpectVector(model->front, -1, 0, 0, "front to the camera");
  ExpectVector(model->position, 10, 0, -10, "position");
  camera->Release();
}

TEST_F(ModelTest, ReleaseRenderDataOnceThenAttach) {
  VornModel* owner = CreateModel(1.0f, 1.0f, 1.0f, nullptr);
  VornModel* other = CreateModel(1.0f, 1.0f, 1.0f, nullptr);
  EXPECT_EQ(owner->AttachModel(other), 0);  // still has its render data
  EXPECT_EQ(owner->attached, nullptr);
  EXPECT_EQ(owner->AttachModel(nullptr), 0);

  EXPECT_EQ(other->ReleaseRenderData(), 1);
  EXPECT_EQ(other->ReleaseRenderData(), 0);
  auto* mesh = static_cast<VornMesh*>(other->meshes.GetTop());
  EXPECT_EQ(mesh->materials.GetCount(), 0u);
  EXPECT_EQ(mesh->vertexBuffer, nullptr);
  EXPECT_EQ(mesh->indexBuffer, nullptr);
  EXPECT_EQ(mesh->visible, 0u);
  EXPECT_EQ(mesh->vertexCount, 24u);  // the geometry stays for boxes and picking

  EXPECT_EQ(owner->ReleaseRenderData(), 1);
  EXPECT_EQ(owner->AttachModel(owner), 0);  // not itself
  EXPECT_EQ(owner->attached, nullptr);
  EXPECT_EQ(owner->AttachModel(other), 1);
  EXPECT_EQ(other->GetRefCount(), 2u);
  EXPECT_EQ(owner->AttachModel(other), 1);  // again: still one reference held
  EXPECT_EQ(other->GetRefCount(), 2u);
  EXPECT_EQ(owner->attached, other);

  // The attached model takes the world and the time, nothing else.
  auto* frame = static_cast<VornFrame*>(other->frames.GetTop());
  frame->localMatrix.Translation(0, 4, 0);
  owner->SetPosition(1, 0, 0);
  owner->UpdateMatrix(0.0f);
  EXPECT_FLOAT_EQ(other->world.Get(4, 1), 1.0f);
  EXPECT_FLOAT_EQ(frame->combinedMatrix.Get(4, 2), 4.0f);

  owner->Release();  // drops its reference to the attached model
  EXPECT_EQ(other->GetRefCount(), 1u);
}

TEST_F(ModelTest, CameraTakesTheModelsPose) {
  VornCamera* camera = CreateCamera();
  VornModel* model = Bare();
  model->RotateY(16384);
  model->SetPosition(1, 2, 3);
  camera->SetPoseFromModel(model);
  VornVector v;
  camera->GetPosition(&v);
  ExpectVector(v, 1, 2, 3, "position");
  camera->GetFront(&v);
  ExpectVector(v, 1, 0, 0, "front");
  camera->GetRight(&v);
  ExpectVector(v, 0, 0, -1, "right");
  camera->GetUp(&v);
  ExpectVector(v, 0, 1, 0, "up");
  camera->SetPoseFromModel(nullptr);
  camera->GetPosition(&v);
  ExpectVector(v, 1, 2, 3, "null changes nothing");
  camera->Release();
}

// The quadtree builder follows the frame update; the grid queries follow the material value,
// and the screen probe follows the shader constants.
TEST(ModelTable, OperationsInTheirListedPlaces) {
  const long order[] = {
      VirtualSlot(&VornModel::UpdateFrames),
      VirtualSlot(&VornModel::BuildQuadTree),
      VirtualSlot(&VornModel::GetPosition),
  };
  EXPECT_EQ(order[1], order[0] + 1);
  EXPECT_EQ(order[2], order[1] + 1);
  const long tail[] = {
      VirtualSlot(&VornModel::SetMaterialValue),
      VirtualSlot(&VornModel::GetDrawnCount),
      VirtualSlot(&VornModel::IsCellDrawn),
      VirtualSlot(&VornModel::GetCell),
      VirtualSlot(&VornModel::GetHeight),
      VirtualSlot(&VornModel::SetVertexShaderConstant),
      VirtualSlot(&VornModel::SetPixelShaderConstant),
      VirtualSlot(&VornModel::ProbeScreenPoint),
      VirtualSlot(&VornModel::ReleaseRenderData),
  };
  for (size_t i = 1; i < sizeof tail / sizeof tail[0]; ++i)
    EXPECT_EQ(tail[i], tail[i - 1] + 1) << i;
}

}  // namespace
