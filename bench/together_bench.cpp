// The mixed frame: one 640 x 480 frame with an object of every sprite, text and 3D module of the
// engine (the whole-program test's frame), drawn and presented by a program started with the
// graphics option. Headless software device, X8R8G8B8, single-threaded. The program checks the
// frame's pixels once before it times anything and fails when they are wrong.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/app/app_hooks.h"
#include "engine/core/app.h"
#include "engine/core/option.h"
#include "engine/graphics/graphics.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "whole/engine/together_frame.h"

namespace {

bool failed = false;

void BM_MixedFrame(benchmark::State& state) {
  for (auto _ : state) {
    together::DrawFrame();
    VornGraphics::Present();
  }
}

BENCHMARK(BM_MixedFrame)->Unit(benchmark::kMillisecond);

}  // namespace

void ConfigureApplication() {
  VornApp::SetApplicationName("togetherbench");
  VornApp::SetScreenSize(640, 480);
  VornApp::SetFrameRate(60);
  VornApp::SetWindowMode(1);
  VornApp::SetDrawTitleInfo(0);
  VornApp::SetDrawStartupText(0);
  VornApp::SetUseOption(kVornOptionGraphics);
  VornGraphics::SetUse32BitTexture();
}

int GameMain(int, char**) {
  std::string error;
  if (!together::Setup(std::string(HALVORINTH_BINARY_DIR) + "/bin", &error)) {
    std::fprintf(stderr, "together_bench: %s\n", error.c_str());
    failed = true;
  } else {
    together::DrawFrame();
    for (const std::string& p : together::Check()) {
      std::fprintf(stderr, "together_bench: %s\n", p.c_str());
      failed = true;
    }
    if (!failed) benchmark::RunSpecifiedBenchmarks();
  }
  together::Teardown();
  return 0;
}

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  benchmark::Initialize(&argc, argv);
  char folder[] = "/tmp/togetherbench-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  platform::testing::SetMutexNamespace(folder);
  platform::testing::SetDesktopMode({1024, 768, 60, D3DFMT_X8R8G8B8});
  VornSetProcessArguments(argc, argv);
  const int code = VornApp::Main(GetModuleHandleA(nullptr));
  platform::testing::SetMutexNamespace(nullptr);
  std::filesystem::remove_all(folder);
  return code != 0 || failed || VornStartupRefused() ? 1 : 0;
}
