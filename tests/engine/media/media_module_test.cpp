// The optional module start (option bit 0x40): the DirectDraw object and its failures, and the
// module stop that releases every movie still listed.
#include <string>

#include "media_fixture.h"

namespace {

const char kStartBanner[] =
    "\n============================================== Initialize MediaStream\n";
const char kStopBanner[] = "\n============================================== Destroy MediaStream\n";

TEST_F(MediaTest, InitializeMakesTheDirectDrawObjectOrLogsTheFailingStep) {
  StartModules();
  const int before = platform::testing::LiveMovieSurfaceCount();
  ASSERT_EQ(VornMedia::Initialize(), 1u);
  EXPECT_EQ(Log(), kStartBanner);
  EXPECT_EQ(platform::testing::LiveMovieSurfaceCount(), before + 1);  // the DirectDraw object

  // Movies take the object; one still listed at the stop is released with it.
  VornMedia* media =
      CreateMediaFile(WriteMovie("clip.avi", {64, 48, 10, 440, 0.5}).c_str(), nullptr);
  ASSERT_EQ(media->IsLoaded(), 1u);
  ASSERT_EQ(media->Play(1), 1u);
  VornApp::SetLogFile("media.log");
  VornMedia::Finalize();
  EXPECT_EQ(VornMedia::List().GetCount(), 0u);
  EXPECT_EQ(platform::testing::LiveMovieSurfaceCount(), before);
  EXPECT_EQ(Log().rfind(kStopBanner, 0), 0u) << Log();

  struct Case {
    HRESULT create, initialize, cooperative;
    const char* line;
  };
  // clang-format off
  const Case cases[] = {
      {E_OUTOFMEMORY, S_OK, S_OK, "  エラー : DirectDrawオブジェクトの生成に失敗\n"},
      {S_OK, E_FAIL, S_OK, "  エラー : DirectDrawオブジェクトの初期化に失敗\n"},
      {S_OK, S_OK, E_FAIL, "  エラー : 協調レベルの設定に失敗\n"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    platform::testing::FailDirectDraw(c.create, c.initialize, c.cooperative);
    VornApp::SetLogFile("media.log");
    EXPECT_EQ(VornMedia::Initialize(), 0u);
    EXPECT_EQ(Log(), std::string(kStartBanner) + c.line);
    VornMedia::Finalize();
    EXPECT_EQ(platform::testing::LiveMovieSurfaceCount(), before);
  }
}

}  // namespace
