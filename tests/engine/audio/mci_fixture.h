// Shared by the MCI and mixer module tests: the engine's own window procedure on a window of the
// test (so notifications reach VornMCI::OnNotify as in a program), the virtual clock, the null
// sink, a log file beside the program and the MCI command log.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/mci.h"
#include "engine/audio/mci_state.h"
#include "engine/audio/mixer.h"
#include "engine/core/app.h"
#include "engine/core/app_state.h"
#include "platform/testing.h"
#include "platform/win32.h"

namespace mci_test {

namespace pt = platform::testing;

class MciFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    pt::UseVirtualClock(true);
    pt::UseNullAudioSink();
    pt::UseSquareWaveSynth(true);
    pt::ResetMci();
    pt::SetMixerTopology(pt::MixerTopology::kStandard, 50000);
    pt::ResetWindowSystem();
    vorn_mci::Reset();
    tag_ = std::to_string(getpid());
    char path[VornApp::kNameSize];
    GetModuleFileNameA(nullptr, path, sizeof(path));
    if (char* cut = std::strrchr(path, '\\')) *cut = '\0';
    std::strcpy(vorn_app::S().exeDirectory, path);
    logName_ = "mcitest_" + tag_ + ".log";
    VornApp::SetLogFile(logName_.c_str());
    WNDCLASSA wc{};
    wc.lpfnWndProc = VornApp::WindowProc;
    wc.lpszClassName = "mci_test";
    RegisterClassA(&wc);
    window_ =
        CreateWindowExA(0, "mci_test", "mci", 0, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    vorn_app::S().window = window_;
    dir_ = std::filesystem::temp_directory_path() / ("mcitest_" + tag_);
    std::filesystem::create_directories(dir_);
  }

  void TearDown() override {
    vorn_app::S().window = nullptr;
    pt::ResetMci();
    pt::ResetWindowSystem();
    pt::SetMixerTopology(pt::MixerTopology::kStandard);
    pt::UseSquareWaveSynth(false);
    pt::UseVirtualClock(false);
    vorn_app::S().logPath[0] = '\0';
    std::remove((ExeFolder() + "/" + logName_).c_str());
    std::filesystem::remove_all(dir_);
  }

  static std::string ExeFolder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
  }
  std::string Log() const {
    std::ifstream in(ExeFolder() + "/" + logName_, std::ios::binary);
    std::string text;
    for (auto it = std::istreambuf_iterator<char>(in); it != std::istreambuf_iterator<char>(); ++it)
      if (*it != '\r') text += *it;
    return text;
  }
  void ClearLog() { VornApp::SetLogFile(logName_.c_str()); }

  // The commands sent since the last call. A command is sent with the engine window exactly
  // when it asks for a notification.
  std::vector<std::string> Commands() {
    std::vector<std::string> out;
    for (const pt::MciCommand& c : pt::MciCommandLog()) {
      const bool notify = c.text.size() >= 6 && c.text.compare(c.text.size() - 6, 6, "notify") == 0;
      EXPECT_EQ(c.callback, notify) << c.text;
      out.push_back(c.text);
    }
    pt::ClearMciCommandLog();
    return out;
  }

  // Lets `milliseconds` pass, renders them and runs the window's messages.
  std::vector<float> Pass(std::uint32_t milliseconds) {
    pt::AdvanceClock(milliseconds);
    std::vector<float> mix = pt::RenderAudio(milliseconds * 441 / 10);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    return mix;
  }

  // A mono 16-bit WAV at 44,100 Hz holding `level` for `milliseconds`.
  std::string Wave(const std::string& name, std::uint32_t milliseconds, float level) {
    const std::string path = (dir_ / name).string();
    const std::uint32_t frames = milliseconds * 441 / 10;
    std::vector<char> b;
    auto put = [&](std::uint32_t v, int n) {
      for (int i = 0; i < n; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
    };
    auto tag = [&](const char* four) { b.insert(b.end(), four, four + 4); };
    tag("RIFF");
    put(36 + frames * 2, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(44100, 4);
    put(88200, 4);
    put(2, 2);
    put(16, 2);
    tag("data");
    put(frames * 2, 4);
    const auto s =
        static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(level * 32767)));
    for (std::uint32_t i = 0; i < frames; ++i) put(s, 2);
    std::ofstream(path, std::ios::binary).write(b.data(), static_cast<std::streamsize>(b.size()));
    return path;
  }

  // The disc the CD tests use: tracks of 1, 2 and 3 seconds at 0, 1000 and 3000 ms.
  void InsertDisc() {
    pt::InsertVirtualDisc({{1000, ""}, {2000, ""}, {3000, ""}});
    VornMCI::Initialize();
    VornMCI::CheckCDMedia();
    Commands();
  }

  std::string tag_, logName_;
  std::filesystem::path dir_;
  HWND window_ = nullptr;
};

}  // namespace mci_test
