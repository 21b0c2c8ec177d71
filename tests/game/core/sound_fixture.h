// The sound layer's tests: WAV images built byte by byte, and a fixture with the layer started
// over the null audio sink and a private program folder (with an "se" folder in it).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/core/run_state.h"
#include "game/core/sound_effects.h"
#include "platform/testing.h"
#include "platform/win32.h"

namespace sound_fixture {

inline void Put(std::vector<char>& v, const char* four) { v.insert(v.end(), four, four + 4); }
inline void Put16(std::vector<char>& v, unsigned x) {
  v.push_back(static_cast<char>(x));
  v.push_back(static_cast<char>(x >> 8));
}
// Low half first, so the whole value comes out low byte first as RIFF wants it: 0x12345678 becomes
// 78 56 34 12.
inline void Put32(std::vector<char>& v, std::uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

// A RIFF WAVE image of a format chunk and the sample bytes.
inline std::vector<char> WaveImage(const std::vector<char>& fmt, const std::vector<char>& samples) {
  std::vector<char> v;
  Put(v, "RIFF");
  // The RIFF size is not known yet; 0 holds its place until everything is in.
  Put32(v, 0);
  Put(v, "WAVE");
  Put(v, "fmt ");
  Put32(v, static_cast<std::uint32_t>(fmt.size()));
  v.insert(v.end(), fmt.begin(), fmt.end());
  Put(v, "data");
  Put32(v, static_cast<std::uint32_t>(samples.size()));
  v.insert(v.end(), samples.begin(), samples.end());
  // The RIFF size leaves out the id and the size field itself: 100 mono 16-bit frames make a
  // 244-byte image with 236 here.
  const std::uint32_t riff = static_cast<std::uint32_t>(v.size() - 8);
  std::memcpy(v.data() + 4, &riff, 4);
  return v;
}

// The 16-byte PCM format chunk.
inline std::vector<char> PcmFormat(unsigned channels, std::uint32_t rate, unsigned bits) {
  std::vector<char> fmt;
  Put16(fmt, 1);
  Put16(fmt, channels);
  Put32(fmt, rate);
  // Byte rate, then bytes per frame: 44,100 Hz mono 16-bit gives 88,200 and 2.
  Put32(fmt, rate * channels * bits / 8);
  Put16(fmt, channels * bits / 8);
  Put16(fmt, bits);
  return fmt;
}

// A canonical 16-bit WAV of `frames` frames of one value, mono 44,100 Hz unless told.
inline std::vector<char> Wave(std::size_t frames, std::int16_t value, unsigned tag = 1,
                              unsigned extra = 0) {
  std::vector<char> fmt = PcmFormat(1, 44100, 16);
  fmt[0] = static_cast<char>(tag);
  // A plain PCM chunk stays at 16 bytes and ignores `extra`; other tags get the count and that
  // many bytes of 7. The tag is written as one byte, so it must be under 256.
  if (tag != 1) {
    Put16(fmt, extra);
    fmt.insert(fmt.end(), extra, '\x7');
  }
  std::vector<char> samples;
  for (std::size_t i = 0; i < frames; ++i) Put16(samples, static_cast<std::uint16_t>(value));
  return WaveImage(fmt, samples);
}

// Gives each test its own folder, window and freshly started layer. The layer's state is global,
// so what a test leaves behind would otherwise reach the next.
class SoundTest : public ::testing::Test {
 protected:
  // The null sink has to be in place before SetUp opens the device.
  static void SetUpTestSuite() { platform::testing::UseNullAudioSink(); }
  void SetUp() override {
    char tmpl[] = "/tmp/sound_effects_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    std::system(("mkdir -p " + dir_ + "/se").c_str());
    std::snprintf(GameDirectory, sizeof(GameDirectory), "%s", dir_.c_str());
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "sound_effects_test";
    RegisterClassA(&wc);
    // DirectSound sets its cooperative level against a window, so this comes before InitSound.
    GameWindowHandle = CreateWindowExA(0, "sound_effects_test", "se", 0, 0, 0, 64, 64, nullptr,
                                       nullptr, nullptr, nullptr);
    RunState.soundOn = 1;
    ASSERT_EQ(InitSound(), 1);
    ResetSoundSlots();
  }
  void TearDown() override {
    ReleaseAllSounds();
    // A count above 0 here means a voice was lost along the way. The failure settings are then
    // undone, as they would outlive the test.
    EXPECT_EQ(platform::testing::LiveSoundBufferCount(), 0);
    platform::testing::FailSoundBuffersAfter(-1);
    platform::testing::ResetDirectSound();
    DestroyWindow(GameWindowHandle);
    GameWindowHandle = nullptr;
    std::system(("rm -rf " + dir_).c_str());
  }
  void Write(const std::string& name, const std::vector<char>& bytes) {
    std::ofstream(dir_ + "/" + name, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // A missing file reads as empty.
  std::vector<char> Read(const std::string& name) const {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string dir_;
};

}  // namespace sound_fixture
