// Fuzz target of MCI command strings. The input, split at its line ends, is sent command by
// command (up to 8) with reply buffers of the sizes its first byte picks, on the platform's
// virtual clock with the null audio sink; the virtual CD drive holds a two-track disc and the
// working folder a short WAV file, "a.wav". A reply always ends within its buffer and nothing
// is written past it; closing every device leaves no voice in the mixer. Eight commands take a
// device through opening, settings, play, seek, status and stop; a run of 32 cost four times
// as much (and the fuzzer's bookkeeping of what each command reached) for no branch more.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/testing/audio.h"
#include "platform/testing/base.h"
#include "platform/testing/winmm.h"
#include "platform/winmm_mci.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// A tenth of a second of 8-bit mono sound at 8,000 frames a second.
void WriteShortWave(const char* name) {
  const uint32_t frames = 800;
  std::FILE* f = std::fopen(name, "wb");
  Check(f != nullptr);
  auto u32 = [f](uint32_t v) {
    for (int b = 0; b < 4; ++b) std::fputc(static_cast<int>(v >> (8 * b) & 0xFF), f);
  };
  auto u16 = [f](uint32_t v) {
    std::fputc(static_cast<int>(v & 0xFF), f);
    std::fputc(static_cast<int>(v >> 8 & 0xFF), f);
  };
  std::fputs("RIFF", f);
  u32(36 + frames);
  std::fputs("WAVEfmt ", f);
  u32(16);
  u16(1);
  u16(1);
  u32(8000);
  u32(8000);
  u16(1);
  u16(8);
  std::fputs("data", f);
  u32(frames);
  for (uint32_t i = 0; i < frames; ++i) std::fputc(i % 32 < 16 ? 0x60 : 0xA0, f);
  Check(std::fclose(f) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::testing::UseNullAudioSink();
  platform::testing::UseVirtualClock(true);
  char folder[] = "/tmp/halvorinth-mci-fuzz-XXXXXX";
  Check(mkdtemp(folder) != nullptr && chdir(folder) == 0);
  WriteShortWave("a.wav");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  platform::testing::ResetMci();
  platform::testing::InsertVirtualDisc({{2000, ""}, {1500, ""}});
  const uint8_t sizes = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  size_t at = 0;
  for (int n = 0; n < 8 && at <= text.size(); ++n) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    // The command as a C string: it ends at its first NUL byte, as a caller's would.
    const std::string command = text.substr(at, end - at);
    at = end + 1;
    char reply[80];
    std::memset(reply, 0x5A, sizeof reply);
    const unsigned replySize = (sizes >> (n % 8) & 1) ? 64 : (sizes + n) % 12;
    const MCIERROR result = mciSendStringA(command.c_str(), reply, replySize, nullptr);
    Check(result == 0 || (result > MCIERR_BASE && result < MCIERR_BASE + 100));
    if (replySize > 0) Check(std::memchr(reply, 0, replySize) != nullptr);
    for (size_t i = replySize; i < sizeof reply; ++i) Check(reply[i] == 0x5A);
    platform::testing::AdvanceClock(150);
    // Only a playing voice moves on as the mix is rendered; mixing silence reads nothing.
    if (platform::testing::AudioPlayingVoiceCount() > 0) platform::testing::RenderAudio(256);
  }
  Check(mciSendStringA("close all", nullptr, 0, nullptr) == 0);
  Check(platform::testing::AudioVoiceCount() == 0);
  return 0;
}
