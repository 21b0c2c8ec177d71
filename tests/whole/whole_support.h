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

}  // namespace whole
