/*
 * Runs the engine's VornApp::Main inside the test process and returns what it logged; it also
 * writes WAV files and reads samples out of the demo sound pack. Run keeps the caller's functions
 * and option in file-level variables, because the engine's hooks ConfigureApplication and GameMain
 * have no parameter for them. The hooks read these while Main runs, so only one program can run at
 * a time.
 */
#include "whole/engine/whole_program.h"

#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "engine/app/app_hooks.h"
#include "engine/audio/wave_data.h"
#include "engine/core/app.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "support/build_folders.h"

namespace wholeprogram {
namespace {

namespace fs = std::filesystem;

std::function<void()> g_body;
std::function<void()> g_configure;
unsigned g_option = 0x04;

// The process id keeps test processes that run side by side off each other's log. Runs within one
// process share the name, so Run deletes the file after reading it.
std::string LogName() { return "soundwhole_" + std::to_string(getpid()) + ".log"; }

}  // namespace

std::string Run(const std::function<void()>& body, int* exit_code, unsigned option,
                const std::function<void()>& configure) {
  char pattern[] = "/tmp/soundwhole-XXXXXX";
  // On failure the log is empty and *exit_code stays as the caller set it.
  if (!mkdtemp(pattern)) return {};
  platform::testing::SetMutexNamespace(pattern);
  platform::testing::UseNullAudioSink();
  // Several programs run one after another in this process: each starts with no windows or
  // classes left by the one before.
  platform::testing::ResetWindowSystem();
  platform::testing::RegisterSystemWindowClasses();
  g_body = body;
  g_configure = configure;
  g_option = option;
  VornApp::ResetState();
  *exit_code = VornApp::Main(GetModuleHandleA(nullptr));
  g_body = nullptr;
  g_configure = nullptr;
  platform::testing::SetMutexNamespace(nullptr);
  fs::remove_all(pattern);
  const fs::path exeDir = fs::read_symlink("/proc/self/exe").parent_path();
  std::string log;
  {
    std::ifstream in(exeDir / LogName(), std::ios::binary);
    for (auto it = std::istreambuf_iterator<char>(in); it != std::istreambuf_iterator<char>(); ++it)
      if (*it != '\r') log += *it;
  }
  fs::remove(exeDir / LogName());
  return log;
}

void WriteWave(const fs::path& path, const std::vector<float>& samples, int channels, int rate) {
  std::vector<std::uint8_t> b;
  auto put = [&](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  const std::uint32_t data = static_cast<std::uint32_t>(samples.size() * 2);
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  // 36 is the 4 bytes of WAVE, 24 of the fmt chunk and 8 of the data header: 100 samples give data
  // = 200 and a RIFF size of 236.
  put(36 + data, 4);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(16, 4);
  put(1, 2);
  put(static_cast<std::uint32_t>(channels), 2);
  put(static_cast<std::uint32_t>(rate), 4);
  put(static_cast<std::uint32_t>(rate * channels * 2), 4);
  put(static_cast<std::uint32_t>(channels * 2), 2);
  put(16, 2);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  put(data, 4);
  // Samples must lie within -1 to 1, as nothing clamps them; 0.5 becomes 16384.
  for (float v : samples)
    put(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767.0f))), 2);
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

std::string PackPath() { return BuildFolder() + "/bin/demo/sound/sounds.pak"; }

std::vector<float> DrumBar() {
  std::vector<float> out;
  std::FILE* f = std::fopen(PackPath().c_str(), "rb");
  if (!f) return out;
  std::uint32_t size = 0;
  WAVEFORMATEX format{};
  // The entry is read as a WAVEFORMATEX followed by size bytes of 16-bit samples; a short read of
  // either leaves the result empty.
  if (vorn_wave::FindPackEntry(f, "drum_bar", &size) == vorn_wave::PackSearch::kFound &&
      std::fread(&format, sizeof(format), 1, f) == 1) {
    std::vector<std::int16_t> s(size / 2);
    if (std::fread(s.data(), 2, s.size(), f) == s.size())
      for (std::int16_t v : s) out.push_back(v / 32768.0f);
  }
  std::fclose(f);
  return out;
}

fs::path OutputFolder() { return fs::path(BuildFolder()) / "tests" / "output"; }

}  // namespace wholeprogram

void ConfigureApplication() {
  VornApp::SetApplicationName("soundwhole");
  VornApp::SetUseOption(wholeprogram::g_option);
  VornApp::SetLogFile(wholeprogram::LogName().c_str());
  // Runs last, so it can override the settings above, but Run still looks for the log under
  // LogName.
  if (wholeprogram::g_configure) wholeprogram::g_configure();
}

int GameMain(int, char**) {
  // The result is 0 whatever the body does, so a body reports through its captures.
  if (wholeprogram::g_body) wholeprogram::g_body();
  return 0;
}
