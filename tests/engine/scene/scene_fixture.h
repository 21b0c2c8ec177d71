// The texture fixture with the camera and scene modules started, the log in the test's folder,
// and a ZSF file written there by the scene writer.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/app.h"
#include "engine/graphics/texture_fixture.h"
#include "engine/scene/camera.h"
#include "engine/scene/scene.h"
#include "tools/zsf/zsf_writer.h"

// A channel of one key: the value at every time.
inline zsfwriter::Channel Constant(float value) { return zsfwriter::Linear({{0, value}}); }

class SceneTest : public TextureTest {
 protected:
  void TearDown() override {
    VornScene::Finalize();
    VornCamera::Finalize();
    vorn_app::S().logPath[0] = '\0';
    TextureTest::TearDown();
  }

  void StartScenes() {
    StartModules();
    vorn_app::CopyBounded(vorn_app::S().exeDirectory, dir_.Path().c_str(), VornApp::kNameSize);
    VornApp::SetLogFile("scene.log");
    VornCamera::Initialize();
    VornScene::Initialize();
    Log();
  }

  // Writes the scene as "scene.zsf" (cut to `size` bytes when given) and loads it with the
  // given texture archive (null: the fixture's "pictures.dat").
  VornScene* Load(const zsfwriter::Scene& scene, const char* archive = nullptr,
                  size_t size = SIZE_MAX) {
    EXPECT_TRUE(zsfwriter::WriteFile(dir_.File("scene.zsf"), scene, size));
    const std::string pictures = dir_.File("pictures.dat");
    return LoadScene(dir_.File("scene.zsf").c_str(), archive ? archive : pictures.c_str());
  }

  // The log written since the last call, with the text file's line ends as "\n".
  std::string Log() {
    std::ifstream in(dir_.File("scene.log"), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    const std::string fresh = text.substr(std::min(logSeen_, text.size()));
    logSeen_ = text.size();
    std::string lines;
    for (size_t i = 0; i < fresh.size(); ++i)
      if (!(fresh[i] == '\r' && i + 1 < fresh.size() && fresh[i + 1] == '\n')) lines += fresh[i];
    return lines;
  }

  size_t logSeen_ = 0;
};
