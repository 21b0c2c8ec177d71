#include "whole_support.h"

#include <fstream>
#include <iterator>

#include "bullet_kind_colours.h"

namespace whole {

std::filesystem::path MakeProgramFolder(const std::string& dir, const char* leaveOut) {
  namespace fs = std::filesystem;
  const fs::path home = fs::path(dir) / "game";
  fs::create_directories(home / "screen");
  const fs::path bin = fs::path(HALVORINTH_BINARY_DIR) / "bin";
  for (const auto& e : fs::directory_iterator(bin)) {
    const std::string name = e.path().filename().string();
    if (name == "screen" || name == "halvorinth" || (leaveOut && name == leaveOut)) continue;
    fs::create_symlink(e.path(), home / name);
  }
  fs::copy_file(bin / "halvorinth", home / "halvorinth");
  return home;
}

Picture ReadShot(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
  Picture p;
  if (b.size() != 54u + kWidth * kHeight * 3u) return p;
  p.width = kWidth;
  p.height = kHeight;
  p.pixels.resize(static_cast<size_t>(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const unsigned char* q = &b[54 + (static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 3];
      p.pixels[static_cast<size_t>(y) * kWidth + x] = q[0] | q[1] << 8 | q[2] << 16;
    }
  return p;
}

Picture ReadEntry(const std::filesystem::path& archive, const char* entry, bool alpha) {
  const bullet_kinds::Sheet sheet = bullet_kinds::ReadEntryArgb(archive.string(), entry);
  Picture p;
  p.width = sheet.width;
  p.height = sheet.height;
  p.pixels = sheet.argb;
  if (!alpha)
    for (uint32_t& px : p.pixels) px &= 0xFFFFFFu;
  return p;
}

}  // namespace whole
