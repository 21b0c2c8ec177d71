// What the MCI and mixer tests share: a window that collects MM_MCINOTIFY, the virtual clock,
// the null sink, and small WAV and MIDI files written into a scratch folder.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "platform/win32.h"
#include "platform/winmm.h"

namespace mcitest {

struct Notice {
  WPARAM code;
  LPARAM device;
  bool operator==(const Notice&) const = default;
};

// A 16-bit PCM WAV of `frames` frames holding the constant `level` on every channel.
void WriteConstantWave(const std::string& path, std::uint32_t rate, std::uint32_t channels,
                       std::size_t frames, float level);
// A format-0 MIDI file: middle C for one quarter note at 120 a minute (500 ms).
void WriteOneNoteMidi(const std::string& path);

class MciTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs the command; the reply when it succeeded, "error <code>" when not.
  std::string Send(const std::string& command, bool notify = false);
  // The notifications posted to the window since the last call.
  std::vector<Notice> Notices();
  // Advances the clock and lets the mixer render that much.
  std::vector<float> Play(std::uint32_t milliseconds);

  HWND window_ = nullptr;
  std::string dir_;
};

}  // namespace mcitest
