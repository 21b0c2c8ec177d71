// The texture fixture with the sprite module started, the log written to the test's folder,
// and the caller-side rectangle and point classes the drawing operations read.
#pragma once

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/app_state.h"
#include "engine/graphics/texture_fixture.h"
#include "engine/sprite/sprite.h"

class TestRect : public VornRect {
 public:
  TestRect(float l, float t, float r, float b) {
    values_[0] = l, values_[1] = t, values_[2] = r, values_[3] = b;
  }
  float GetLeft() const override { return values_[0]; }
  float GetTop() const override { return values_[1]; }
  float GetRight() const override { return values_[2]; }
  float GetBottom() const override { return values_[3]; }
  float GetWidth() const override { return values_[2] - values_[0]; }
  float GetHeight() const override { return values_[3] - values_[1]; }
};

class TestPoint : public VornPoint {
 public:
  TestPoint(float x, float y) { Set(x, y); }
  void Set(float x, float y) override { values_[0] = x, values_[1] = y; }
  float GetX() const override { return values_[0]; }
  float GetY() const override { return values_[1]; }
};

// The vertices of a recorded draw as working vertices (fields beyond the stride stay 0).
inline std::vector<VornSpriteVertex> Vertices(const platform::testing::RecordedDraw& draw) {
  std::vector<VornSpriteVertex> out(draw.vertices.size() / draw.stride);
  for (size_t i = 0; i < out.size(); ++i) {
    std::memset(&out[i], 0, sizeof out[i]);
    std::memcpy(&out[i], &draw.vertices[i * draw.stride],
                std::min<size_t>(draw.stride, sizeof out[i]));
  }
  return out;
}

class SpriteTest : public TextureTest {
 protected:
  void TearDown() override {
    VornSprite::List().ReleaseAll();
    vorn_app::S().logPath[0] = '\0';
    TextureTest::TearDown();
  }

  // The device (hardware vertex processing unless software is asked for), the picture
  // modules and the sprite module; the log goes to "sprite.log" in the test's folder.
  void StartSprites(bool softwareVertexProcessing = false) {
    if (softwareVertexProcessing) VornGraphics::SetSoftwareEmulation();
    StartModules();
    VornEffect::Initialize();
    vorn_app::CopyBounded(vorn_app::S().exeDirectory, dir_.Path().c_str(), VornApp::kNameSize);
    VornApp::SetLogFile("sprite.log");
    VornSprite::Initialize();
    Log();
  }

  // The log written since the last call, with the text file's line ends as "\n".
  std::string Log() {
    std::ifstream in(dir_.File("sprite.log"), std::ios::binary);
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

  // A triangle of one colour around (x, y).
  static void Triangle(VornSpriteVertex v[3], float x, float y, uint32_t colour) {
    std::memset(v, 0, 3 * sizeof(VornSpriteVertex));
    const float xy[3][2] = {{x, y}, {x + 4, y}, {x, y + 4}};
    for (int i = 0; i < 3; ++i) {
      v[i].x = xy[i][0];
      v[i].y = xy[i][1];
      v[i].rhw = 1.0f;
      v[i].diffuse = colour;
    }
  }

  // Records the draws of one Rendering of the batch.
  std::vector<platform::testing::RecordedDraw> Render(VornSprite* sprite) {
    platform::testing::RecordDraws(true);
    VornGraphics::BeginScene();
    sprite->Rendering();
    VornGraphics::EndScene();
    auto draws = platform::testing::RecordedDraws();
    platform::testing::RecordDraws(false);
    return draws;
  }

  size_t logSeen_ = 0;
};
