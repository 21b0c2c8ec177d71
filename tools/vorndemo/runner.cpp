// vorndemo [--headless] [--frames N] [--shot FILE] [--data FOLDER] DEMO
//
// Runs the demo for N frames (default 120) in a 640 x 480 window, or without a display with
// --headless, saves the last frame as a BMP file (default "<demo>.bmp" in the current folder),
// and exits non-zero when a check fails: the demo's pixels, an error line in the log, or a
// device resource or page allocation still alive after the engine's shutdown. Demos that show
// files of the demo data read them from FOLDER (default: the executable's folder).
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/app/app_hooks.h"
#include "engine/core/app.h"
#include "engine/graphics/graphics.h"
#include "platform/testing/d3d8.h"
#include "platform/testing/kernel.h"
#include "platform/win32.h"
#include "tools/vorndemo/demo.h"

namespace vorndemo {
namespace {

struct Options {
  const Demo* demo = nullptr;
  int frames = 120;
  std::string shot;
  std::string logName;
  std::string data;
};

Options options;
Problems problems;
bool setupFailed = false;

int Usage() {
  std::fprintf(
      stderr,
      "usage: vorndemo [--headless] [--frames N] [--shot FILE] [--data FOLDER] DEMO\ndemos:");
  for (const Demo& d : Demos()) std::fprintf(stderr, " %s", d.name);
  std::fprintf(stderr, "\n");
  return 2;
}

std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return path;
  return std::string(cwd) + "/" + path;
}

std::string ExeFolder() {
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return ".";
  exe[n] = '\0';
  std::string path(exe);
  return path.substr(0, path.rfind('/'));
}

// Lines of the log that report an error (the engine writes "ERROR" or "エラー").
void CheckLog(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line))
    if (line.find("ERROR") != std::string::npos || line.find("エラー") != std::string::npos)
      problems.push_back("log: " + line);
}

}  // namespace

std::string DataFile(const char* name) {
  return (options.data.empty() ? ExeFolder() : options.data) + "\\" + name;
}

int Run(int argc, char** argv) {
  bool headless = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--headless") {
      headless = true;
    } else if (arg == "--frames" && i + 1 < argc) {
      options.frames = std::atoi(argv[++i]);
      if (options.frames < 1) return Usage();
    } else if (arg == "--shot" && i + 1 < argc) {
      options.shot = argv[++i];
    } else if (arg == "--data" && i + 1 < argc) {
      options.data = Absolute(argv[++i]);
    } else if (!arg.empty() && arg[0] != '-' && !options.demo) {
      for (const Demo& d : Demos())
        if (arg == d.name) options.demo = &d;
      if (!options.demo) return Usage();
    } else {
      return Usage();
    }
  }
  if (!options.demo) return Usage();
  if (headless) setenv("SDL_VIDEODRIVER", "dummy", 1);
  options.shot =
      Absolute(options.shot.empty() ? std::string(options.demo->name) + ".bmp" : options.shot);
  options.logName = std::string("vorndemo_") + options.demo->name + ".log";

  VornSetProcessArguments(argc, argv);
  const int code = VornApp::Main(GetModuleHandleA(nullptr));
  if (code != 0 || VornStartupRefused()) {
    std::fprintf(stderr, "vorndemo: the engine did not start\n");
    return 1;
  }
  if (setupFailed) return 1;
  CheckLog(ExeFolder() + "/" + options.logName);
  if (const unsigned live = platform::testing::LiveD3D8Resources())
    problems.push_back("device resources alive after shutdown: " + std::to_string(live));
  if (const size_t pages = platform::testing::LiveVirtualAllocations())
    problems.push_back("page allocations alive after shutdown: " + std::to_string(pages));
  for (const std::string& p : problems)
    std::fprintf(stderr, "vorndemo %s: %s\n", options.demo->name, p.c_str());
  if (!problems.empty()) return 1;
  std::printf("vorndemo %s: %d frames, saved %s\n", options.demo->name, options.frames,
              options.shot.c_str());
  return 0;
}

}  // namespace vorndemo

void ConfigureApplication() {
  VornApp::SetApplicationName("vorndemo");
  VornApp::SetScreenSize(640, 480);
  VornApp::SetFrameRate(60);
  VornApp::SetWindowMode(1);
  VornApp::SetDrawTitleInfo(0);
  VornApp::SetDrawStartupText(0);
  VornApp::SetUseOption(kVornOptionGraphics);
  VornGraphics::SetUse32BitTexture();
  VornApp::SetLogFile(vorndemo::options.logName.c_str());
}

int GameMain(int, char**) {
  using vorndemo::options;
  const vorndemo::Demo& demo = *options.demo;
  std::string error;
  if (!demo.setup(&error)) {
    std::fprintf(stderr, "vorndemo %s: %s\n", demo.name, error.c_str());
    vorndemo::setupFailed = true;
    demo.teardown();
    return 0;
  }
  int frame = 0;
  while (frame < options.frames && VornApp::Run()) {
    VornGraphics::BeginScene();
    VornGraphics::Clear(demo.clear);
    demo.frame(frame);
    VornGraphics::EndScene();
    if (frame + 1 == options.frames) {
      demo.check(&vorndemo::problems);
      VornGraphics::SaveScreenShot(options.shot.c_str());
    }
    VornGraphics::Present();
    ++frame;
  }
  if (frame < options.frames)
    vorndemo::problems.push_back("the window closed before the last frame");
  demo.teardown();
  return 0;
}
