// Cost of one game frame of movie playback on the main thread: VornMedia::UpdateFrame (the
// sample's decode and conversion of the picture due, the stretched copy into the frame
// texture) plus the texture's upload, for the demo movie (320 x 240, stretched to 512 x 256)
// and a 640 x 480 movie (1024 x 512 texture). The game clock advances 1/60 s a frame (virtual),
// so a 30-a-second movie decodes a picture every second frame; the movies loop. The sound goes
// to the null sink and is not pulled: its decoding runs on the mixer's thread, not in the frame.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/app_state.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/texture.h"
#include "engine/media/media.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "tools/mkdata/mkdata.h"
#include "tools/movie/movie_writer.h"

namespace {

std::string g_folder;

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

// The 640 x 480 movie: four seconds of moving bands (JPEG quality as the demo's) and a tone.
std::string LargeMovie() {
  movie_writer::MovieSpec spec;
  spec.width = 640;
  spec.height = 480;
  spec.frames = 120;
  spec.quality = 8;
  std::vector<std::int16_t> samples;
  for (int i = 0; i < 4 * spec.sampleRate; ++i) {
    const auto v = static_cast<std::int16_t>(8000 * std::sin(i * 0.05));
    samples.insert(samples.end(), {v, v});
  }
  std::vector<std::uint8_t> bytes;
  std::string error;
  movie_writer::WriteAvi(
      spec,
      [&](int index, std::uint8_t* bgra) {
        for (int y = 0; y < spec.height; ++y)
          for (int x = 0; x < spec.width; ++x, bgra += 4) {
            bgra[0] = static_cast<std::uint8_t>((x + index * 4) & 0xFF);
            bgra[1] = static_cast<std::uint8_t>((y * 2 + index) & 0xFF);
            bgra[2] = static_cast<std::uint8_t>(((x ^ y) + index * 8) & 0xFF);
            bgra[3] = 255;
          }
      },
      samples, &bytes, &error);
  const std::string path = g_folder + "/large.avi";
  WriteFile(path, bytes);
  return path;
}

// The engine as the game starts it, headless: a 640 x 480 window and device, the textures.
void StartEngine() {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  platform::testing::UseNullAudioSink();
  platform::testing::ResetWindowSystem();
  platform::testing::SetDesktopSize(1024, 768);
  platform::testing::SetDesktopMode({1024, 768, 60, D3DFMT_X8R8G8B8});
  platform::testing::UseVirtualClock(true);
  CoInitialize(nullptr);
  VornApp::SetScreenSize(640, 480);
  VornApp::SetWindowMode(1);
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "mediabench";
  RegisterClassA(&wc);
  vorn_app::S().window = CreateWindowExA(0, "mediabench", "mediabench", WS_POPUP | WS_VISIBLE, 0, 0,
                                         640, 480, nullptr, nullptr, nullptr, nullptr);
  VornGraphics::Initialize();
  VornTexture::Initialize();
}

void PlayMovie(benchmark::State& state, const std::string& path) {
  VornMedia* media = CreateMediaFile(path.c_str(), nullptr);
  if (!media->IsLoaded()) {
    state.SkipWithError("the movie did not load");
    media->Release();
    return;
  }
  media->Play(1);
  const Uint64 start = SDL_GetPerformanceCounter();
  for (auto _ : state) {
    platform::testing::AdvanceClockNanoseconds(16666667);
    benchmark::DoNotOptimize(media->UpdateFrame());
  }
  const double took = static_cast<double>(SDL_GetPerformanceCounter() - start) /
                      static_cast<double>(SDL_GetPerformanceFrequency());
  if (state.iterations())
    state.counters["ms_per_game_frame"] = took * 1000.0 / static_cast<double>(state.iterations());
  media->Release();
}

void DemoMovie(benchmark::State& state) { PlayMovie(state, g_folder + "\\se\\op.avi"); }
void Movie640x480(benchmark::State& state) { PlayMovie(state, g_folder + "/large.avi"); }

BENCHMARK(DemoMovie)->Unit(benchmark::kMicrosecond)->Iterations(600);
BENCHMARK(Movie640x480)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace

int main(int argc, char** argv) {
  char folder[] = "/tmp/media_bench_XXXXXX";
  if (!mkdtemp(folder)) return 1;
  g_folder = folder;
  std::string error;
  if (!mkdata::WriteFolder(g_folder, &error)) {
    std::fprintf(stderr, "media_bench: %s\n", error.c_str());
    return 1;
  }
  LargeMovie();
  StartEngine();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  VornTexture::Finalize();
  VornGraphics::Finalize();
  CoUninitialize();
  std::system(("rm -rf " + g_folder).c_str());
  return 0;
}
