/*
 * Builds the scratch files and the window that the MCI tests run against, and moves time for them.
 * SetUp swaps in the virtual clock, the null sink and the square-wave synthesiser, then creates a
 * window whose procedure appends MM_MCINOTIFY messages to one global list. Notices dispatches what
 * is queued before it takes that list, so posted notifications are in it by then. Play moves the
 * clock first and then renders the same span of audio.
 */
#include "platform/winmm/mci_fixture.h"

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace mcitest {
namespace {

std::vector<Notice> g_notices;

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == MM_MCINOTIFY) g_notices.push_back({wParam, lParam});
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Little-endian, as RIFF needs: Put(b, 16, 2) appends the bytes 16 and 0. Bits above the n bytes
// are dropped.
void Put(std::vector<char>& b, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
}
void Put(std::vector<char>& b, const char* four) { b.insert(b.end(), four, four + 4); }

void Save(const std::string& path, const std::vector<char>& b) {
  std::ofstream(path, std::ios::binary).write(b.data(), static_cast<std::streamsize>(b.size()));
}

}  // namespace

void WriteConstantWave(const std::string& path, std::uint32_t rate, std::uint32_t channels,
                       std::size_t frames, float level) {
  std::vector<char> b;
  // Two bytes a sample: 22050 mono frames give 44100 data bytes and a RIFF size of 44136, which
  // leaves out the first 8 bytes of the file.
  const auto data = static_cast<std::uint32_t>(frames * channels * 2);
  Put(b, "RIFF");
  Put(b, 36 + data, 4);
  Put(b, "WAVE");
  Put(b, "fmt ");
  Put(b, 16, 4);
  Put(b, 1, 2);
  Put(b, channels, 2);
  Put(b, rate, 4);
  Put(b, rate * channels * 2, 4);
  Put(b, channels * 2, 2);
  Put(b, 16, 2);
  Put(b, "data");
  Put(b, data, 4);
  // A level of 0.5 gives 16383.5, rounded to 16384. The level must stay within -1 to 1 to fit 16
  // bits.
  const auto sample =
      static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(level * 32767)));
  for (std::size_t i = 0; i < frames * channels; ++i) Put(b, sample, 2);
  Save(path, b);
}

void WriteOneNoteMidi(const std::string& path) {
  // Delta times hold 7 bits a byte: 0x83 0x60 is 3 * 128 + 96 = 480 ticks.
  std::vector<char> track = {0x00,       char(0xFF), 0x51,       0x03, 0x07,
                             char(0xA1), 0x20,                                // 500000 us
                             0x00,       char(0x90), 0x3C,       0x64,        // note on
                             char(0x83), 0x60,       char(0x80), 0x3C, 0x00,  // 480 ticks: off
                             0x00,       char(0xFF), 0x2F,       0x00};
  std::vector<char> b;
  Put(b, "MThd");
  // MIDI numbers are big-endian, so Put cannot write them: length 6, format 0, one track, 0x01E0 =
  // 480 ticks a quarter note.
  b.insert(b.end(), {0, 0, 0, 6, 0, 0, 0, 1, 0x01, char(0xE0)});
  Put(b, "MTrk");
  // The length is written as one byte, which holds for a track this short (20 bytes).
  b.insert(b.end(), {0, 0, 0, static_cast<char>(track.size())});
  b.insert(b.end(), track.begin(), track.end());
  Save(path, b);
}

void MciTest::SetUp() {
  char pattern[] = "/tmp/mci_test_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  // mkdtemp fills in the X's in place, so the name is copied only after the call.
  dir_ = pattern;
  platform::testing::UseVirtualClock(true);
  platform::testing::UseNullAudioSink();
  platform::testing::UseSquareWaveSynth(true);
  platform::testing::ResetMci();
  platform::testing::SetMixerTopology(platform::testing::MixerTopology::kStandard);
  platform::testing::ResetWindowSystem();
  g_notices.clear();
  WNDCLASSA wc{};
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = "mci test";
  ASSERT_NE(RegisterClassA(&wc), 0);
  window_ = CreateWindowExA(0, "mci test", "mci", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr,
                            nullptr);
  ASSERT_NE(window_, nullptr);
}

void MciTest::TearDown() {
  platform::testing::ResetMci();
  platform::testing::ResetWindowSystem();
  platform::testing::UseSquareWaveSynth(false);
  platform::testing::UseVirtualClock(false);
  std::filesystem::remove_all(dir_);
}

std::string MciTest::Send(const std::string& command, bool notify) {
  // A command that succeeds without writing a reply would show up as "unchanged".
  char reply[256] = "unchanged";
  const MCIERROR e =
      mciSendStringA(command.c_str(), reply, sizeof reply, notify ? window_ : nullptr);
  return e ? "error " + std::to_string(e) : reply;
}

std::vector<Notice> MciTest::Notices() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  std::vector<Notice> out;
  out.swap(g_notices);
  return out;
}

std::vector<float> MciTest::Play(std::uint32_t milliseconds) {
  platform::testing::AdvanceClock(milliseconds);
  // 44.1 frames a millisecond, multiplied before dividing to stay in integers: 250 ms gives 11025
  // frames.
  return platform::testing::RenderAudio(milliseconds * 441 / 10);
}

}  // namespace mcitest
