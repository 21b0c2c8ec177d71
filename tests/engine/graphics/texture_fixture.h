// The device fixture with the texture, surface and blend-pass modules started, a temporary
// folder for archives and files, and helpers to make pictures and read the rendered frame.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/app_state.h"
#include "engine/graphics/effect.h"
#include "engine/graphics/graphics_fixture.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/temp_dir.h"
#include "engine/graphics/texture.h"
#include "tools/zag/zag_writer.h"

class TextureTest : public GraphicsTest {
 protected:
  void TearDown() override {
    VornTexture::List().ReleaseAll();
    VornSurface::List().ReleaseAll();
    VornTexture::ResetOffsets();
    platform::testing::RecordDraws(false);
    GraphicsTest::TearDown();
  }

  // The device and the picture modules, as the application starts them.
  void StartModules() {
    Start();
    VornTexture::Initialize();
    VornSurface::Initialize();
  }

  // A picture of w x h pixels, each 0xAARRGGBB from the function.
  static zagwriter::Picture Picture(uint32_t w, uint32_t h,
                                    const std::function<uint32_t(uint32_t, uint32_t)>& argb) {
    zagwriter::Picture p{w, h, {}};
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) {
        const uint32_t c = argb(x, y);
        p.bgra.insert(p.bgra.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8),
                                     static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 24)});
      }
    return p;
  }

  // Writes a one-entry archive "pictures.dat" (32-bit pixels) and returns its path.
  std::string Archive(const std::string& entry, const zagwriter::Picture& picture) {
    zagwriter::Archive archive;
    archive.AddPicture(entry, picture, 1);
    const std::string path = dir_.File("pictures.dat");
    EXPECT_TRUE(archive.WriteFile(path));
    return path;
  }

  // The back buffer as 0x00RRGGBB pixels (the target is X8R8G8B8 in these tests).
  uint32_t BackPixel(int32_t x, int32_t y) {
    void* bits = nullptr;
    int32_t pitch = 0;
    EXPECT_EQ(VornGraphics::LockBackBuffer(&bits, &pitch), 1u);
    uint32_t p = 0;
    std::memcpy(&p, static_cast<uint8_t*>(bits) + y * pitch + x * 4, 4);
    VornGraphics::UnlockBackBuffer();
    return p & 0xFFFFFFu;
  }

  int32_t Polygons() { return vorn_app::S().polygonsThisSecond; }

  static std::vector<VornTextureVertex> TexturedVertices(
      const platform::testing::RecordedDraw& draw) {
    std::vector<VornTextureVertex> v(draw.vertices.size() / sizeof(VornTextureVertex));
    std::memcpy(v.data(), draw.vertices.data(), v.size() * sizeof(VornTextureVertex));
    return v;
  }

  static std::vector<VornShapeVertex> ShapeVertices(const platform::testing::RecordedDraw& draw) {
    std::vector<VornShapeVertex> v(draw.vertices.size() / sizeof(VornShapeVertex));
    std::memcpy(v.data(), draw.vertices.data(), v.size() * sizeof(VornShapeVertex));
    return v;
  }

  TempDir dir_;
};
