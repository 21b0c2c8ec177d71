// The device fixture with the texture and movie modules, the null audio sink, a temporary
// folder that is the program's log folder and holds the test's movies, and read-back helpers.
#pragma once

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/app_state.h"
#include "engine/graphics/graphics_fixture.h"
#include "engine/graphics/temp_dir.h"
#include "engine/graphics/texture.h"
#include "engine/media/media.h"
#include "fixtures/movie/movie_fixture.h"
#include "platform/testing/media.h"

class MediaTest : public GraphicsTest {
 protected:
  static void SetUpTestSuite() { platform::testing::UseNullAudioSink(); }
  void SetUp() override {
    GraphicsTest::SetUp();
    CoInitialize(nullptr);
    platform::testing::ResetMovieControls();
    std::strncpy(vorn_app::S().exeDirectory, dir_.Path().c_str(), VornApp::kNameSize - 1);
    VornApp::SetLogFile("media.log");
    voices_ = platform::testing::AudioVoiceCount();
    surfaces_ = platform::testing::LiveMovieSurfaceCount();
  }
  void TearDown() override {
    VornMedia::List().ReleaseAll();
    VornTexture::List().ReleaseAll();
    EXPECT_EQ(platform::testing::AudioVoiceCount(), voices_);
    EXPECT_EQ(platform::testing::LiveMovieSurfaceCount(), surfaces_);
    platform::testing::ResetMovieControls();
    CoUninitialize();
    GraphicsTest::TearDown();
  }
  // The device (in the desktop's format) and the texture module; the log starts afresh.
  void StartModules(D3DFORMAT format = D3DFMT_X8R8G8B8) {
    platform::testing::SetDesktopMode({1024, 768, 60, format});
    Start();
    VornTexture::Initialize();
    VornApp::SetLogFile("media.log");
  }
  std::string WriteMovie(const std::string& name, const movie_fixture::Movie& movie) {
    const std::string path = dir_.File(name);
    movie_fixture::WriteFile(path, movie_fixture::MovieBytes(movie));
    return path;
  }
  std::string Log() const {
    std::ifstream in(dir_.File("media.log"), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::string text = all.str();  // written in text mode: lines end in CR LF
    std::erase(text, '\r');
    return text;
  }
  // The texture's pixels (its system-memory copy), 2 or 4 bytes each, widened to 32 bits.
  static std::vector<uint32_t> TexturePixels(VornTexture* texture) {
    std::vector<uint32_t> pixels;
    void* bits = nullptr;
    int32_t pitch = 0;
    if (!texture->Lock(&bits, &pitch)) return pixels;
    const int bytes = static_cast<int>(VornGraphics::GetFormatBytes(texture->GetFormat()));
    for (int y = 0; y < texture->GetHeight(); ++y)
      for (int x = 0; x < texture->GetWidth(); ++x) {
        uint32_t v = 0;
        std::memcpy(&v, static_cast<uint8_t*>(bits) + y * pitch + x * bytes,
                    static_cast<size_t>(bytes));
        pixels.push_back(bytes == 4 ? (v | 0xFF000000u) : v);
      }
    texture->Unlock();
    return pixels;
  }
  // The reference picture stretched over the texture by nearest pixel, packed as the texture.
  static std::vector<uint32_t> Stretched(const std::vector<uint8_t>& bgra, int width, int height,
                                         int texWidth, int texHeight, int bytes, bool green6) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < texHeight; ++y)
      for (int x = 0; x < texWidth; ++x) {
        const int sx = x * width / texWidth, sy = y * height / texHeight;
        pixels.push_back(
            movie_fixture::Pack(&bgra[(static_cast<size_t>(sy) * width + sx) * 4], bytes, green6));
      }
    return pixels;
  }

  TempDir dir_;
  size_t voices_ = 0;
  int surfaces_ = 0;
};
