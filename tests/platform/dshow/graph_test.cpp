// tests/fixtures/audio/tone.mp3: two seconds of a 440 Hz sine at half scale, 44,100 Hz mono,
// made with Debian's sox and lame ("sox -n -r 44100 -c 1 -b 16 tone.wav synth 2.0 sine 440
// vol 0.5", "lame -b 64 -m m tone.wav tone.mp3").
#include <gtest/gtest.h>
#include <mpg123.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/dshow.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "support/build_folders.h"

namespace {

const std::string kTone = SourceFolder() + "/tests/fixtures/audio/tone.mp3";

// The fixture decoded by libmpg123 directly, as float.
std::vector<float> DecodeDirectly(const std::string& path) {
  mpg123_init();
  mpg123_handle* h = mpg123_new(nullptr, nullptr);
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  // Clears the formats the decoder may pick from, so that the next call leaves mono float at
  // 44,100 Hz as its single choice. Otherwise the samples could come in another format and the
  // buffer would be misread.
  mpg123_format_none(h);
  mpg123_format(h, 44100, MPG123_MONO, MPG123_ENC_FLOAT_32);
  EXPECT_EQ(mpg123_open(h, path.c_str()), MPG123_OK);
  std::vector<float> all;
  float buf[4096];
  size_t done = 0;
  int r;
  // The first read may report a new format without giving data, and the last may return
  // MPG123_DONE together with the final bytes. Both have to enter the loop, so that the tail is
  // added before the break. done counts bytes, hence the division by sizeof(float).
  while ((r = mpg123_read(h, reinterpret_cast<unsigned char*>(buf), sizeof buf, &done)) ==
             MPG123_OK ||
         r == MPG123_NEW_FORMAT || done > 0) {
    all.insert(all.end(), buf, buf + done / sizeof(float));
    if (r == MPG123_DONE) break;
  }
  mpg123_close(h);
  mpg123_delete(h);
  return all;
}

class GraphTest : public ::testing::Test {
 protected:
  // With the null sink the tests pull the mix themselves through RenderAudio, so the sound
  // advances by the frames they ask for and not by a device's clock.
  static void SetUpTestSuite() { platform::testing::UseNullAudioSink(); }
  void SetUp() override {
    CoInitialize(nullptr);
    // A writable array, since mkdtemp puts the real name in place of the Xs.
    char tmpl[] = "/tmp/graph_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    // Query and Render hand out pointers that the tests do not release. Their references are given
    // up here, before CoUninitialize.
    for (IUnknown* u : held_) u->Release();
    std::system(("rm -rf " + dir_).c_str());
    CoUninitialize();
  }
  template <class I>
  I* Query(IUnknown* from, REFIID iid) {
    void* p = nullptr;
    EXPECT_EQ(from->QueryInterface(iid, &p), S_OK);
    held_.push_back(static_cast<IUnknown*>(static_cast<I*>(p)));
    return static_cast<I*>(p);
  }
  // A graph with `path` rendered (the path given to RenderFile with backslashes).
  IGraphBuilder* Render(const std::string& path, HRESULT expect = S_OK) {
    void* p = nullptr;
    EXPECT_EQ(
        CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, &p),
        S_OK);
    auto* graph = static_cast<IGraphBuilder*>(p);
    held_.push_back(graph);
    std::string engine_path = path;
    for (char& c : engine_path)
      if (c == '/') c = '\\';
    // Widens byte by byte, which is right for ASCII paths alone.
    std::u16string wide(engine_path.begin(), engine_path.end());
    EXPECT_EQ(graph->RenderFile(wide.c_str(), nullptr), expect) << path;
    return graph;
  }
  std::string dir_;
  std::vector<IUnknown*> held_;
};

// out holds stereo frames with the channels interleaved: frame i has its left sample at 2 * i and
// its right one at 2 * i + 1. from and to count frames, and to must be the larger, or the division
// has no samples to divide by.
double Rms(const std::vector<float>& out, std::size_t from, std::size_t to, int channel) {
  double sum = 0;
  for (std::size_t i = from; i < to; ++i)
    sum += double(out[2 * i + channel]) * out[2 * i + channel];
  return std::sqrt(sum / double(to - from));
}

TEST_F(GraphTest, Mp3PlaysAsLibmpg123DecodesItAndCompletes) {
  const std::vector<float> expected = DecodeDirectly(kTone);
  // Two seconds at 44,100 Hz are 88,200 samples. If decoding had failed, the loops below would
  // compare nothing and pass.
  ASSERT_GT(expected.size(), 80000u);
  IGraphBuilder* graph = Render(kTone);
  auto* control = Query<IMediaControl>(graph, IID_IMediaControl);
  auto* seeking = Query<IMediaSeeking>(graph, IID_IMediaSeeking);
  auto* events = Query<IMediaEventEx>(graph, IID_IMediaEventEx);
  auto* video = Query<IVideoWindow>(graph, IID_IVideoWindow);
  EXPECT_TRUE(FAILED(video->put_Owner(0)));  // audio only

  LONGLONG earliest = -1, latest = -1;
  ASSERT_EQ(seeking->GetAvailable(&earliest, &latest), S_OK);
  EXPECT_EQ(earliest, 0);
  // Positions are in units of 100 ns: 88,200 samples would make 88,200 * 1e7 / 44,100 = 2e7. The
  // tolerance of 1e4 is one millisecond.
  EXPECT_NEAR(static_cast<double>(latest), expected.size() * 1e7 / 44100, 1e4);

  ASSERT_EQ(control->Run(), S_OK);
  // A thousand frames more than the file holds, so that the silence after its end is rendered too
  // and the end is reached.
  std::vector<float> out = platform::testing::RenderAudio(expected.size() + 1000);
  // Identical within float rounding: the mixer copies a voice at its own rate unchanged.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // A decoder may overshoot full scale slightly, while the output is held within -1 and 1, so
    // the expected value is clamped as well.
    ASSERT_NEAR(out[2 * i], std::clamp(expected[i], -1.0f, 1.0f), 1e-6f) << i;
    ASSERT_EQ(out[2 * i], out[2 * i + 1]) << i;
  }
  for (std::size_t i = expected.size(); i < expected.size() + 1000; ++i)
    ASSERT_EQ(out[2 * i], 0.0f);

  LONG code = 0;
  LONG_PTR p1 = 0, p2 = 0;
  ASSERT_EQ(events->GetEvent(&code, &p1, &p2, 10000), S_OK);
  EXPECT_EQ(code, EC_COMPLETE);
  EXPECT_EQ(events->FreeEventParams(code, p1, p2), S_OK);
  // With a timeout of 0 this returns at once, and E_ABORT says that the queue is empty: completion
  // was reported a single time.
  EXPECT_EQ(events->GetEvent(&code, &p1, &p2, 0), E_ABORT);
}

TEST_F(GraphTest, SeekingRateVolumeAndBalance) {
  IGraphBuilder* graph = Render(kTone);
  auto* control = Query<IMediaControl>(graph, IID_IMediaControl);
  auto* seeking = Query<IMediaSeeking>(graph, IID_IMediaSeeking);
  auto* audio = Query<IBasicAudio>(graph, IID_IBasicAudio);
  ASSERT_EQ(control->Run(), S_OK);
  const std::vector<float> full = platform::testing::RenderAudio(44100 / 2);
  // Measured from 0.1 s to 0.5 s, clear of the mp3's start. A sine with a peak of 0.5 has an RMS
  // of 0.5 / sqrt(2), about 0.354.
  const double reference = Rms(full, 4410, 22050, 0);
  EXPECT_NEAR(reference, 0.5 / std::sqrt(2.0), 0.02);

  // Volume and balance are in hundredths of a decibel. -2500 is -25 dB, a factor of 10^(-25/20),
  // about 0.056, on both sides. A balance of -1000 takes a further 10 dB off the right side, which
  // leaves about 0.018 there.
  ASSERT_EQ(audio->put_Volume(-2500), S_OK);
  ASSERT_EQ(audio->put_Balance(-1000), S_OK);
  // 0 is full volume and the top of the range. The refused value must leave -2500 in force, as the
  // levels measured next show.
  EXPECT_EQ(audio->put_Volume(1), E_INVALIDARG);
  std::vector<float> quiet = platform::testing::RenderAudio(44100 / 4);
  EXPECT_NEAR(Rms(quiet, 0, quiet.size() / 2, 0) / reference, std::pow(10.0, -1.25), 0.01);
  EXPECT_NEAR(Rms(quiet, 0, quiet.size() / 2, 1) / reference, std::pow(10.0, -1.25 - 0.5), 0.005);
  // Both go back to neutral, since the replayed start is compared below with samples taken at full
  // volume.
  audio->put_Volume(0);
  audio->put_Balance(0);

  // Stop holds the position; a rewind to 0 plays the start again.
  ASSERT_EQ(control->Stop(), S_OK);
  LONGLONG at = 0;
  seeking->GetCurrentPosition(&at);
  // Half a second and then a quarter were rendered, so 0.75 s or 0.75e7 units, within 10 ms.
  EXPECT_NEAR(static_cast<double>(at), 0.75e7, 1e5);
  EXPECT_EQ(platform::testing::RenderAudio(100)[0], 0.0f);
  LONGLONG zero = 0;
  ASSERT_EQ(seeking->SetPositions(&zero, AM_SEEKING_AbsolutePositioning, nullptr,
                                  AM_SEEKING_NoPositioning),
            S_OK);
  ASSERT_EQ(control->Run(), S_OK);
  std::vector<float> again = platform::testing::RenderAudio(1000);
  for (std::size_t i = 0; i < 1000; ++i) ASSERT_NEAR(again[2 * i], full[2 * i], 1e-4f) << i;

  // Double rate: half a second of output moves a second through the file.
  ASSERT_EQ(seeking->SetRate(2.0), S_OK);
  // The refused rate must leave 2.0 in force: the 22,050 frames rendered below stand for 44,100 of
  // the file, one second or 1e7 units.
  EXPECT_EQ(seeking->SetRate(0.0), E_INVALIDARG);
  // The graph is still running here, so this also seeks during playback, where the rewind above
  // was made while stopped.
  seeking->SetPositions(&zero, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
  platform::testing::RenderAudio(44100 / 2);
  seeking->GetCurrentPosition(&at);
  EXPECT_NEAR(static_cast<double>(at), 1e7, 1e5);
  control->Stop();
}

TEST_F(GraphTest, WaveFilesRenderAndBadFilesFail) {
  // A 16-bit mono PCM file of 52 bytes: 44 of headers and 8 of data. The RIFF size is 52 - 8 = 44,
  // and the rate is 0xAC44 = 44,100. The samples, low byte first, are 0x4000, 0xC000, 0x2000 and
  // 0, which divided by 32,768 give 0.5, -0.5, 0.25 and 0.
  std::vector<char> wav = {'R',
                           'I',
                           'F',
                           'F',
                           44,
                           0,
                           0,
                           0,
                           'W',
                           'A',
                           'V',
                           'E',
                           'f',
                           'm',
                           't',
                           ' ',
                           16,
                           0,
                           0,
                           0,
                           1,
                           0,
                           1,
                           0,
                           0x44,
                           static_cast<char>(0xAC),
                           0,
                           0,
                           static_cast<char>(0x88),
                           0x58,
                           1,
                           0,
                           2,
                           0,
                           16,
                           0,
                           'd',
                           'a',
                           't',
                           'a',
                           8,
                           0,
                           0,
                           0,
                           0,
                           0x40,
                           0,
                           static_cast<char>(0xC0),
                           0,
                           0x20,
                           0,
                           0};
  std::ofstream(dir_ + "/Short.wav", std::ios::binary)
      .write(wav.data(), static_cast<std::streamsize>(wav.size()));
  // Written as Short.wav and opened as short.WAV: file names have to be found whatever their case,
  // even where the file system tells the cases apart.
  IGraphBuilder* graph = Render(dir_ + "/short.WAV");
  auto* control = Query<IMediaControl>(graph, IID_IMediaControl);
  control->Run();
  auto out = platform::testing::RenderAudio(5);
  EXPECT_FLOAT_EQ(out[0], 0.5f);
  EXPECT_FLOAT_EQ(out[2], -0.5f);
  EXPECT_FLOAT_EQ(out[4], 0.25f);
  // Frame 4, the first past the file's four samples, must be silent.
  EXPECT_EQ(out[8], 0.0f);

  Render(dir_ + "/missing.mp3", HRESULT_FROM_WIN32_FILE_NOT_FOUND);
  std::ofstream(dir_ + "/noise.mp3", std::ios::binary) << std::string(3000, 'x');
  Render(dir_ + "/noise.mp3", VFW_E_UNSUPPORTED_STREAM);
  // Byte 40 is the low byte of the data chunk's length: 100 bytes are claimed and 8 are there.
  wav[40] = 100;  // the data chunk claims more than the file holds
  std::ofstream(dir_ + "/lying.wav", std::ios::binary)
      .write(wav.data(), static_cast<std::streamsize>(wav.size()));
  Render(dir_ + "/lying.wav", VFW_E_INVALID_FILE_FORMAT);
  // A data chunk shorter than one frame (2 bytes here) holds no sound at all.
  wav[4] = 37, wav[40] = 1;
  // 44 bytes of headers and one of data, which agrees with the sizes just set: 45 - 8 = 37, and 1.
  // The lengths are thus true, and the missing whole frame is the reason left to refuse the file.
  wav.resize(45);
  std::ofstream(dir_ + "/empty.wav", std::ios::binary)
      .write(wav.data(), static_cast<std::streamsize>(wav.size()));
  Render(dir_ + "/empty.wav", VFW_E_INVALID_FILE_FORMAT);
}

}  // namespace
