// The sprite fixture (device, picture modules, the log in the test's folder) with the camera and
// scene modules started, and a ZSF file written there by the scene writer.
#pragma once

#include <string>

#include "engine/sprite/sprite_fixture.h"
#include "engine/scene/camera.h"
#include "engine/scene/scene.h"
#include "tools/zsf/zsf_writer.h"

// A channel of one key: the value at every time.
inline zsfwriter::Channel Constant(float value) { return zsfwriter::Linear({{0, value}}); }

class SceneTest : public SpriteTest {
 protected:
  void TearDown() override {
    VornScene::Finalize();
    VornCamera::Finalize();
    SpriteTest::TearDown();
  }

  void StartScenes() {
    StartSprites();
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
};
