// The sprite fixture with the primitive, list-sprite, sheet, target and text-effect modules
// started, and helpers to record the draws of any piece of drawing.
#pragma once

#include <functional>
#include <string>

#include "engine/sprite/font_fx.h"
#include "engine/sprite/list_sprite.h"
#include "engine/sprite/primitive.h"
#include "engine/sprite/sheet.h"
#include "engine/sprite/sprite_fixture.h"
#include "engine/sprite/target.h"

// The vertices of a recorded draw of the primitive or list-sprite batch.
inline std::vector<VornPrimitiveVertex> PrimitiveVertices(
    const platform::testing::RecordedDraw& draw) {
  std::vector<VornPrimitiveVertex> v(draw.vertices.size() / sizeof(VornPrimitiveVertex));
  std::memcpy(v.data(), draw.vertices.data(), v.size() * sizeof(VornPrimitiveVertex));
  return v;
}

class Batch2DTest : public SpriteTest {
 protected:
  void TearDown() override {
    VornFontFx::List().ReleaseAll();
    VornTarget::List().ReleaseAll();
    VornSheet::List().ReleaseAll();
    VornListSprite::List().ReleaseAll();
    VornPrimitive::List().ReleaseAll();
    SpriteTest::TearDown();
  }

  void StartBatches(bool softwareVertexProcessing = false) {
    StartSprites(softwareVertexProcessing);
    VornPrimitive::Initialize();
    VornListSprite::Initialize();
    VornSheet::Initialize();
    VornTarget::Initialize();
    VornFontFx::Initialize();
    Log();
  }

  // The draws made by `draw` inside one scene.
  std::vector<platform::testing::RecordedDraw> Record(const std::function<void()>& draw) {
    platform::testing::RecordDraws(true);
    VornGraphics::BeginScene();
    draw();
    VornGraphics::EndScene();
    auto draws = platform::testing::RecordedDraws();
    platform::testing::RecordDraws(false);
    return draws;
  }

  // A whole frame: cleared to the background, drawn, presented; the back buffer stays readable.
  void Frame(uint32_t background, const std::function<void()>& draw) {
    VornGraphics::BeginScene();
    VornGraphics::Clear(background);
    draw();
    VornGraphics::EndScene();
  }

 public:
  // The ID the log lines show for an object.
  static std::string Id(const void* p) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X",
                  static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)));
    return text;
  }
};
