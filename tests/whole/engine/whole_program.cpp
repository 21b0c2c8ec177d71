#include "tests/whole/engine/whole_program.h"

#include <cmath>
#include <cstdint>
#include <fstream>

#include "engine/app/app_hooks.h"

namespace whole_program {

std::function<void()> configure;
std::function<void()> body;

void WriteStereoWave(const std::filesystem::path& path, const std::vector<float>& stereo) {
  std::vector<std::uint8_t> b;
  auto put = [&](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  const std::uint32_t data = static_cast<std::uint32_t>(stereo.size() * 2);
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  put(36 + data, 4);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(16, 4);
  put(1, 2);
  put(2, 2);
  put(44100, 4);
  put(44100 * 4, 4);
  put(4, 2);
  put(16, 2);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  put(data, 4);
  for (float v : stereo) put(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767.0f))), 2);
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

}  // namespace whole_program

void ConfigureApplication() {
  if (whole_program::configure) whole_program::configure();
}

int GameMain(int, char**) {
  if (whole_program::body) whole_program::body();
  return 0;
}
