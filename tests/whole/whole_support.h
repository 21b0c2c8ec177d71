// What the whole-program stage tests share: a folder of their own for the program, and reading
// back the game's screenshots and entries of its picture archives as 0x00RRGGBB pixels.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace whole {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Makes `dir`/game holding a copy of the program and links to the demo data beside the built
// one (all but its screenshots and the names in `leaveOut`), with an empty "screen" folder, so
// that the program's screenshots and saves are its own. Returns that folder.
std::filesystem::path MakeProgramFolder(const std::string& dir, const char* leaveOut = nullptr);

// A 24-bit screenshot as the game writes it; an empty picture when there is none.
Picture ReadShot(const std::filesystem::path& path);

// An entry of a picture archive, through the engine's own reader; with `alpha`, 0xAARRGGBB.
Picture ReadEntry(const std::filesystem::path& archive, const char* entry, bool alpha = false);

// A folder of its own under /tmp holding a copy of the program and the demo data that the
// generator writes there, with an empty "screen" folder; removed with the object. Home() is
// empty when it could not be made.
class DemoFolder {
 public:
  DemoFolder();
  ~DemoFolder();
  DemoFolder(const DemoFolder&) = delete;
  DemoFolder& operator=(const DemoFolder&) = delete;

  const std::filesystem::path& Home() const { return home_; }
  // Runs the copy there on the virtual clock with the key script `input` (PLATFORM_TEST_INPUT),
  // headless, or on the X display `display` when one is named; its exit code.
  int Run(const std::string& input, const std::string& display = "") const;
  // What the last run wrote to its standard output and error.
  std::string Output() const;

 private:
  std::filesystem::path home_;
};

constexpr const char* kXvfb = "/usr/bin/Xvfb";

// An X server with no window manager on a display number it picks itself, of the screen given
// (width x height x depth), gone with the object. Name() is empty when it did not start.
class PrivateDisplay {
 public:
  // `withoutExtension`: an X extension the server is started without (null: all of them).
  explicit PrivateDisplay(const char* screen = "1024x768x24",
                          const char* withoutExtension = nullptr);
  ~PrivateDisplay();
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;
  const std::string& Name() const { return name_; }

 private:
  int pid_ = -1;
  std::string name_;
};

}  // namespace whole
