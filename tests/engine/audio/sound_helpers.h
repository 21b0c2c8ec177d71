// Shared by the sound module's tests: a fixture with a main window, a log file and files beside
// the test program, WAV images built in memory, and the module's log with addresses hidden.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/sound.h"
#include "engine/core/app.h"
#include "engine/core/app_state.h"
#include "platform/dsound.h"
#include "platform/testing.h"
#include "platform/win32.h"

namespace sound_test {

using Bytes = std::vector<std::uint8_t>;

inline void Put16(Bytes& b, std::uint32_t v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
inline void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// One RIFF chunk; an odd-sized body is followed by its pad byte unless pad is false.
inline Bytes Chunk(const char* id, const Bytes& body, bool pad = true) {
  Bytes b(id, id + 4);
  Put32(b, static_cast<std::uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  if (pad && (body.size() & 1)) b.push_back(0);
  return b;
}

inline Bytes Riff(std::initializer_list<Bytes> chunks) {
  Bytes body{'W', 'A', 'V', 'E'};
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  Bytes b{'R', 'I', 'F', 'F'};
  Put32(b, static_cast<std::uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// The 16-byte PCM format chunk body.
inline Bytes PcmFormat(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
  Bytes b;
  Put16(b, WAVE_FORMAT_PCM);
  Put16(b, channels);
  Put32(b, rate);
  Put32(b, rate * channels * bits / 8);
  Put16(b, channels * bits / 8);
  Put16(b, bits);
  return b;
}

// Mono 16-bit samples whose values tell their index: sample i is 8 * (i % 4000) + 8.
inline std::int16_t RampSample(std::size_t i) {
  return static_cast<std::int16_t>(8 * (i % 4000) + 8);
}
inline Bytes RampData(std::size_t frames) {
  Bytes b;
  for (std::size_t i = 0; i < frames; ++i) Put16(b, static_cast<std::uint16_t>(RampSample(i)));
  return b;
}
inline float RampFloat(std::size_t i) { return RampSample(i) / 32768.0f; }

// A WAV of `frames` ramp samples, mono 16-bit at 44,100 Hz (the mix rate: played unscaled).
inline Bytes RampWave(std::size_t frames) {
  return Riff({Chunk("fmt ", PcmFormat(1, 44100, 16)), Chunk("data", RampData(frames))});
}

inline std::string ExeFolder() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

// A sound pack: "ZSD\0", then per entry a 32-byte name, the data size, an 18-byte format and
// the data. sizeOverride replaces an entry's stored size when not zero.
struct PackEntry {
  std::string name;
  Bytes format;  // 16 bytes of PCM format; cbSize 0 is appended
  Bytes data;
  std::uint32_t sizeOverride = 0;
};
inline Bytes Pack(const std::vector<PackEntry>& entries, const char* magic = "ZSD") {
  Bytes b(magic, magic + 4);
  for (const PackEntry& e : entries) {
    Bytes name(32, 0);
    std::memcpy(name.data(), e.name.data(), std::min<std::size_t>(32, e.name.size()));
    b.insert(b.end(), name.begin(), name.end());
    Put32(b, e.sizeOverride ? e.sizeOverride : static_cast<std::uint32_t>(e.data.size()));
    b.insert(b.end(), e.format.begin(), e.format.end());
    Put16(b, 0);
    b.insert(b.end(), e.data.begin(), e.data.end());
  }
  return b;
}

// Hides every "0x" and eight upper-case hex digits as 0x######## and turns \r\n into \n.
inline std::string Normalised(const std::string& log) {
  std::string out;
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (log.compare(i, 2, "\r\n") == 0) continue;
    if (log.compare(i, 2, "0x") == 0 && i + 10 <= log.size() &&
        std::all_of(log.begin() + i + 2, log.begin() + i + 10,
                    [](char c) { return std::isdigit(c) || (c >= 'A' && c <= 'F'); })) {
      out += "0x########";
      i += 9;
      continue;
    }
    out += log[i];
  }
  return out;
}

// The environment variable that hands a test's file tag to its death-test child.
inline constexpr char kTagVariable[] = "HALVORINTH_SOUND_TEST_TAG";

class SoundFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { platform::testing::UseNullAudioSink(); }

  void SetUp() override {
    CoInitialize(nullptr);
    platform::testing::ResetDirectSound();
    // A death test's child is this program started again: it takes its parent's tag, so that
    // it writes the log and reads the files the parent's test looks at.
    const char* inherited = std::getenv(kTagVariable);
    tag_ = inherited != nullptr ? inherited : std::to_string(getpid());
    char path[VornApp::kNameSize];
    GetModuleFileNameA(nullptr, path, sizeof(path));
    if (char* cut = std::strrchr(path, '\\')) *cut = '\0';
    std::strcpy(vorn_app::S().exeDirectory, path);
    logName_ = "soundtest_" + tag_ + ".log";
    VornApp::SetLogFile(logName_.c_str());
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "sound_test";
    RegisterClassA(&wc);
    window_ = CreateWindowExA(0, "sound_test", "sound", 0, 0, 0, 64, 64, nullptr, nullptr, nullptr,
                              nullptr);
    vorn_app::S().window = window_;
    handles_ = platform::testing::OpenKernelHandleCount();
  }

  void TearDown() override {
    VornSound::Finalize();
    platform::testing::ResetDirectSound();
    EXPECT_EQ(platform::testing::LiveSoundBufferCount(), 0);
    EXPECT_EQ(platform::testing::OpenKernelHandleCount(), handles_);
    vorn_app::S().window = nullptr;
    DestroyWindow(window_);
    vorn_app::S().logPath[0] = '\0';
    for (const std::string& f : files_) std::remove(f.c_str());
    std::remove((ExeFolder() + "/" + logName_).c_str());
    CoUninitialize();
  }

  // Writes a file beside the program under a name unique to this process; returns the name.
  std::string WriteFile(const std::string& base, const Bytes& bytes) {
    const std::string name = base + "_" + tag_;
    const std::string path = ExeFolder() + "/" + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    files_.push_back(path);
    return name;
  }

  std::string Unique(const std::string& base) const { return base + "_" + tag_; }

  std::string Log() const {
    std::ifstream in(ExeFolder() + "/" + logName_, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // The log with every sound address written as 0x######## and its text-mode line ends as \n.
  std::string NormalisedLog() const { return Normalised(Log()); }
  // Empties the log file.
  void ClearLog() { VornApp::SetLogFile(logName_.c_str()); }

  std::string tag_;
  std::string logName_;
  std::vector<std::string> files_;
  HWND window_ = nullptr;
  std::size_t handles_ = 0;
};

}  // namespace sound_test
