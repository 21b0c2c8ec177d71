// A movie's sound is decoded on the thread that pulls the mix while the stream's thread seeks,
// runs and stops it: the pulls and the moves must not overlap.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "fixtures/movie/movie_fixture.h"
#include "platform/amstream.h"
#include "platform/testing.h"
#include "platform/win32.h"

namespace {

// The tone lasts one second and every seek lands between 0 and 0.9 seconds, so a run never starts
// from beyond the end of the sound. The results of the seeks and state changes are not checked:
// what is tested is that both threads get through and that no voice is left behind.
TEST(MovieSoundThreads, SeeksAndStateChangesWhileAnotherThreadPullsTheMix) {
  platform::testing::UseNullAudioSink();
  CoInitialize(nullptr);
  char tmpl[] = "/tmp/movie_sound_threads_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string path = std::string(tmpl) + "/tone.avi";
  movie_fixture::WriteFile(path, movie_fixture::MovieBytes({32, 32, 15, 441, 1}));
  // Taken before the stream exists, so that the count after its release can be compared with it.
  const std::size_t voices = platform::testing::AudioVoiceCount();

  void* p = nullptr;
  ASSERT_EQ(
      CoCreateInstance(CLSID_AMMultiMediaStream, nullptr, CLSCTX_ALL, IID_IAMMultiMediaStream, &p),
      S_OK);
  auto* stream = static_cast<IAMMultiMediaStream*>(p);
  ASSERT_EQ(stream->Initialize(STREAMTYPE_READ, 0, nullptr), S_OK);
  ASSERT_EQ(stream->AddMediaStream(nullptr, &MSPID_PrimaryVideo, 0, nullptr), S_OK);
  ASSERT_EQ(stream->AddMediaStream(nullptr, &MSPID_PrimaryAudio, AMMSF_ADDDEFAULTRENDERER, nullptr),
            S_OK);
  std::u16string wide(path.begin(), path.end());
  ASSERT_EQ(stream->OpenFile(reinterpret_cast<LPCWSTR>(wide.c_str()), 0), S_OK);

  std::atomic<bool> done{false};
  std::thread puller([&] {
    while (!done.load()) platform::testing::RenderAudio(256);
  });
  // No ASSERT may stand between here and the join: its early return would destroy a joinable
  // thread and end the process. The stream runs from i = 0, 50, 100 and 150 and stops at 49, 99,
  // 149 and 199, so the loop leaves it stopped.
  for (int i = 0; i < 200; ++i) {
    if (i % 50 == 0) stream->SetState(STREAMSTATE_RUN);
    stream->Seek((i % 10) * 1000000);
    if (i % 50 == 49) stream->SetState(STREAMSTATE_STOP);
  }
  done = true;
  puller.join();
  stream->Release();
  EXPECT_EQ(platform::testing::AudioVoiceCount(), voices);
  std::system((std::string("rm -rf ") + tmpl).c_str());
  CoUninitialize();
}

}  // namespace
