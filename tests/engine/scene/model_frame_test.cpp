// The model module's state and teardown, and model frames' names and matrices.
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/graphics/graphics_fixture.h"
#include "engine/graphics/temp_dir.h"
#include "engine/scene/camera.h"
#include "engine/scene/frame.h"
#include "engine/scene/model.h"

namespace {

// Compares each element exactly, with no tolerance, so a matrix that is only nearly identity after
// arithmetic fails; Get counts rows and columns from 1.
bool IsIdentity(const VornMatrix& m) {
  for (int r = 1; r <= 4; ++r)
    for (int c = 1; c <= 4; ++c)
      if (m.Get(r, c) != (r == c ? 1.0f : 0.0f)) return false;
  return true;
}

class ModelModuleTest : public GraphicsTest {};

TEST_F(ModelModuleTest, InitializeClearsTheStateAndFinalizeReleasesEverything) {
  TempDir dir;
  // The log is named without a directory below and read back from the temporary one, so
  // exeDirectory has to point there first.
  vorn_app::CopyBounded(vorn_app::S().exeDirectory, dir.Path().c_str(), VornApp::kNameSize);
  VornApp::SetLogFile("model.log");
  VornModel::State& s = VornModel::Module();
  // Stale values make the checks after Initialize meaningful: left uncleared, this 7 would show up
  // in the counter sum.
  s.cubeCounter = 7;
  std::strcpy(s.textureArchive, "old.dat");
  EXPECT_EQ(VornModel::Initialize(), 1u);
  EXPECT_EQ(
      s.billboardCounter + s.sphereCounter + s.planeCounter + s.cubeCounter + s.heightFieldCounter,
      0u);
  EXPECT_EQ(s.shadowCamera, nullptr);
  EXPECT_EQ(s.mirrorFlag, 0u);
  EXPECT_STREQ(s.textureArchive, "");
  ASSERT_NE(s.mirrorMatrix, nullptr);
  EXPECT_TRUE(IsIdentity(*s.mirrorMatrix));

  // A listed model and the shadow camera's one reference go at Finalize.
  auto* model = new VornModel();
  model->AddRef();  // kept by the test to watch the count
  VornModel::List().InsertEnd(model);
  VornCamera::Initialize();
  s.shadowCamera = CreateCamera();
  // The reference from CreateCamera becomes the module's; this second one is the test's, so the
  // count can still be read after Finalize drops the module's.
  s.shadowCamera->AddRef();
  // Finalize nulls s.shadowCamera, so the pointer is saved before the call.
  VornCamera* camera = s.shadowCamera;
  VornModel::Finalize();
  EXPECT_EQ(model->GetRefCount(), 1u);
  EXPECT_EQ(VornModel::List().GetCount(), 0u);
  EXPECT_EQ(camera->GetRefCount(), 1u);
  EXPECT_EQ(s.shadowCamera, nullptr);
  EXPECT_EQ(s.mirrorMatrix, nullptr);
  model->Release();
  camera->Release();
  VornCamera::Finalize();

  // The banner is written with an empty list too.
  VornModel::Initialize();
  VornModel::Finalize();
  std::ifstream in(dir.File("model.log"), std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  const std::string banner = "============================================== Destroy Model";
  const std::string log = all.str();
  // Each of the two Finalize calls writes one banner, so a second search starting just past the
  // first match must succeed as well.
  const size_t first = log.find(banner);
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(log.find(banner, first + 1), std::string::npos);
  // The log path is global and outlives this test, unlike the temporary directory it refers to.
  vorn_app::S().logPath[0] = '\0';
}

TEST(FrameTest, NewFramesAndNames) {
  VornFrame frame;
  EXPECT_STREQ(frame.GetName(), "");
  EXPECT_EQ(frame.parent, nullptr);
  EXPECT_EQ(frame.animation, nullptr);
  EXPECT_EQ(frame.GetMatrix(), &frame.combinedMatrix);
  EXPECT_TRUE(IsIdentity(frame.localMatrix) && IsIdentity(frame.animatedMatrix) &&
              IsIdentity(*frame.GetMatrix()));

  frame.SetName("LongerName");
  frame.SetName("Arm");
  // The shorter name must zero the whole rest of the buffer: a plain string copy would end "Arm"
  // at index 3 but leave "erName" from index 4.
  for (int i = 3; i < VornFrame::kNameSize; ++i) ASSERT_EQ(frame.name[i], 0) << i;
  EXPECT_EQ(frame.IsName("Arm"), 1);
  // Matching is case-sensitive and covers the whole name, so a prefix is not enough.
  EXPECT_EQ(frame.IsName("arm"), 0);
  EXPECT_EQ(frame.IsName("Ar"), 0);

  // A name that does not fit keeps its first 255 bytes and the terminator.
  const std::string longName(300, 'x');
  frame.SetName(longName.c_str());
  EXPECT_EQ(std::strlen(frame.GetName()), 255u);
  EXPECT_EQ(frame.IsName(longName.substr(0, 255).c_str()), 1);
}

}  // namespace
