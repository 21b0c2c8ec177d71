// A program started with the graphics option alone that shows an object of every sprite, text
// and 3D module in one frame, loses the device, brings it back and draws the frame again. Each
// module's cell is checked at one pixel before and after the loss; the log shows the modules
// starting and stopping in the engine's order, and nothing of the device outlives the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/option.h"
#include "engine/graphics/graphics.h"
#include "platform/testing.h"
#include "whole/engine/together_frame.h"
#include "whole/engine/whole_program.h"
#include "support/build_folders.h"

namespace {

// The banners of the log ("\n=== ... Initialize X\n" and "... Destroy X\n"), in order.
std::vector<std::string> Banners(const std::string& log) {
  const std::string rule = "============================================== ";
  std::vector<std::string> out;
  for (size_t at = log.find(rule); at != std::string::npos; at = log.find(rule, at + 1)) {
    const size_t start = at + rule.size(), end = log.find('\n', start);
    out.push_back(log.substr(start, end - start));
  }
  return out;
}

// The banners of `log` that name one of `wanted`, in the log's order.
std::vector<std::string> Only(const std::vector<std::string>& log,
                              const std::vector<std::string>& wanted) {
  std::vector<std::string> out;
  for (const std::string& b : log)
    for (const std::string& w : wanted)
      if (b == w) {
        out.push_back(b);
        break;
      }
  return out;
}

std::string Lines(const together::Problems& problems) {
  std::string out;
  for (const std::string& p : problems) out += "  " + p + "\n";
  return out;
}

TEST(TogetherProgram, EveryModuleDrawsItsCellBeforeAndAfterTheDeviceIsLost) {
  platform::testing::ResetD3D8();
  platform::testing::SetDesktopMode({1024, 768, 60, D3DFMT_X8R8G8B8});
  std::string error;
  bool made = false;
  together::Problems before, lost, after;
  unsigned resets = 0;
  // The first frame is kept under tests/output of the build folder for a look.
  std::filesystem::create_directories(wholeprogram::OutputFolder());
  const std::string shot = (wholeprogram::OutputFolder() / "together_frame.bmp").string();
  HRESULT level = E_FAIL;
  const auto program = [&] {
    made = together::Setup(BuildFolder() + "/bin", &error);
    if (made) {
      together::DrawFrame();
      before = together::Check();
      VornGraphics::SaveScreenShot(shot.c_str());
      VornGraphics::Present();
      // The frame of a lost device draws nothing; its present brings the device back.
      platform::testing::LoseDevices(false);
      together::DrawFrame();
      VornGraphics::Present();
      resets = platform::testing::ResetCalls();
      level = VornGraphics::GetDevice()->TestCooperativeLevel();
      together::DrawFrame();
      after = together::Check();
      VornGraphics::Present();
    }
    together::Teardown();
  };
  const auto configure = [] {
    VornApp::SetScreenSize(640, 480);
    VornApp::SetWindowMode(1);
    VornApp::SetDrawStartupText(0);
    VornGraphics::SetUse32BitTexture();
  };
  int exit_code = -1;
  const std::string log = wholeprogram::Run(program, &exit_code, kVornOptionGraphics, configure);
  EXPECT_EQ(exit_code, 0);
  ASSERT_TRUE(made) << error << "\n" << log;

  EXPECT_TRUE(before.empty()) << "first frame:\n" << Lines(before);
  // The reset went through at the first try: every default-pool resource had been let go.
  EXPECT_EQ(resets, 1u);
  EXPECT_EQ(level, D3D_OK);
  EXPECT_TRUE(after.empty()) << "after the device came back:\n" << Lines(after);

  const std::vector<std::string> banners = Banners(log);
  EXPECT_EQ(Only(banners, together::ExpectedBanners()), together::ExpectedBanners());
  ASSERT_FALSE(banners.empty());
  EXPECT_EQ(banners.front(), "SystemInfomarion");
  EXPECT_EQ(banners.back(), "Destroy DirectXGraphics");
  EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;

  EXPECT_EQ(platform::testing::LiveD3D8Resources(), 0u);
  EXPECT_EQ(platform::testing::LiveVirtualAllocations(), 0u);
}

}  // namespace
