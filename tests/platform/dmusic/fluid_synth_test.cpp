// The MIDI synthesiser's library is opened by the first synthesiser, not at program start; nor
// does the platform bring the movie decoders' libraries into a program as it starts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/dmusic/synth.h"

namespace {

// The shared objects the dynamic loader maps for this program before main, as it lists them.
std::string LoadedAtStart() {
  char self[4096] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return "";
  std::string list;
  if (FILE* out = popen(("LD_TRACE_LOADED_OBJECTS=1 '" + std::string(self) + "'").c_str(), "r")) {
    char line[1024];
    while (std::fgets(line, sizeof line, out)) list += line;
    pclose(out);
  }
  return list;
}

std::string MappedNow() {
  std::ifstream maps("/proc/self/maps");
  std::stringstream all;
  all << maps.rdbuf();
  return all.str();
}

TEST(FluidSynthTest, TheLibraryComesWithTheFirstSynthesiser) {
  const std::string start = LoadedAtStart();
  ASSERT_NE(start.find("libc.so"), std::string::npos) << "the loader lists the program:\n" << start;
  for (const char* library : {"libfluidsynth", "libavformat", "libavcodec", "libswscale"})
    EXPECT_EQ(start.find(library), std::string::npos) << library << " at start:\n" << start;

  auto synth = platform::dmusic::CreateFluidSynth(44100);
  ASSERT_NE(synth, nullptr) << "the soundfont " << platform::dmusic::kSoundfontPath;
  EXPECT_NE(MappedNow().find("libfluidsynth"), std::string::npos);
  // A note renders through the opened library.
  synth->Send(0x90, 69, 127);
  float out[2 * 512] = {};
  synth->Render(out, 512);
  float peak = 0.0f;
  for (float v : out) peak = std::max(peak, std::abs(v));
  EXPECT_GT(peak, 0.0f);
}

}  // namespace
