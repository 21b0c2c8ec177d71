/*
 * Plays small generated movies through the multimedia stream interfaces and compares what comes
 * out with references: pictures decoded separately, and the measured pitch and loudness of the
 * mix. The fixture declares both streams, opens the file and walks from the stream to a sample
 * whose surface can be read. Time is a virtual clock that the picture test moves by hand, so the
 * picture due is exact. References go into one list, released after each test before voices and
 * surfaces are counted against their starting numbers. Failures are injected through process-wide
 * controls, which are reset around each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fixtures/movie/movie_fixture.h"
#include "platform/amstream.h"
#include "platform/testing.h"
#include "platform/testing/media.h"
#include "platform/win32.h"

namespace {

using movie_fixture::Movie;
// Stream times count units of 100 nanoseconds.
constexpr STREAM_TIME kSecond = 10000000;

// Tests pass what they obtain to Hold() and release nothing themselves, and TearDown() then checks
// that no voice or surface outlived them. Stream() and Sample() hold what they return.
class MovieStreamTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { platform::testing::UseNullAudioSink(); }
  void SetUp() override {
    CoInitialize(nullptr);
    // With the virtual clock, stream time moves by what AdvanceClock() is given and not by how
    // long decoding takes.
    platform::testing::UseVirtualClock(true);
    platform::testing::ResetMovieControls();
    char tmpl[] = "/tmp/movie_stream_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // These baselines are taken before a test opens anything, so leftovers of an earlier test are
    // not blamed on this one.
    voices_ = platform::testing::AudioVoiceCount();
    surfaces_ = platform::testing::LiveMovieSurfaceCount();
  }
  void TearDown() override {
    // Newest first, so that samples and media streams go before the stream they came from. The
    // counts below mean something only once all of these references are gone.
    for (auto it = held_.rbegin(); it != held_.rend(); ++it) (*it)->Release();
    EXPECT_EQ(platform::testing::AudioVoiceCount(), voices_);
    EXPECT_EQ(platform::testing::LiveMovieSurfaceCount(), surfaces_);
    std::system(("rm -rf " + dir_).c_str());
    // A test may end with a failure still injected; without this the next one would inherit it.
    platform::testing::ResetMovieControls();
    platform::testing::UseVirtualClock(false);
    CoUninitialize();
  }
  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = dir_ + "/" + name;
    movie_fixture::WriteFile(path, bytes);
    return path;
  }
  // Takes over one reference, which TearDown() releases, so the caller must not release it too.
  // Null passes through unrecorded, so the result of a failed call can be handed in unchecked.
  template <class T>
  T* Hold(T* p) {
    if (p) held_.push_back(p);
    return p;
  }
  // A stream with both streams declared (the sound played), and the result of opening path.
  IAMMultiMediaStream* Stream(const std::string& path, HRESULT* opened) {
    void* p = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_AMMultiMediaStream, nullptr, CLSCTX_ALL,
                               IID_IAMMultiMediaStream, &p),
              S_OK);
    auto* stream = Hold(static_cast<IAMMultiMediaStream*>(p));
    // Initialize has to come first: adding a media stream before it gives E_UNEXPECTED. Both
    // streams are declared before the file is opened, which makes OpenFile demand both of the
    // file.
    EXPECT_EQ(stream->Initialize(STREAMTYPE_READ, 0, nullptr), S_OK);
    EXPECT_EQ(stream->AddMediaStream(nullptr, &MSPID_PrimaryVideo, 0, nullptr), S_OK);
    EXPECT_EQ(
        stream->AddMediaStream(nullptr, &MSPID_PrimaryAudio, AMMSF_ADDDEFAULTRENDERER, nullptr),
        S_OK);
    // Widens byte by byte, which is right only for ASCII paths such as the ones made here. The
    // open result goes back to the caller unchecked, because some tests expect a refusal.
    std::u16string wide(path.begin(), path.end());
    *opened = stream->OpenFile(reinterpret_cast<LPCWSTR>(wide.c_str()), 0);
    return stream;
  }
  // Goes from the stream to its video stream, to that one's DirectDraw interface, to a new sample.
  // Each step hands out a reference of its own, and each is held. With no surface or rectangle
  // passed in, the sample brings its own surface, in the format set by SetMovieSurfaceFormat().
  IDirectDrawStreamSample* Sample(IAMMultiMediaStream* stream) {
    IMediaStream* video = nullptr;
    EXPECT_EQ(stream->GetMediaStream(MSPID_PrimaryVideo, &video), S_OK);
    Hold(video);
    void* p = nullptr;
    EXPECT_EQ(video->QueryInterface(IID_IDirectDrawMediaStream, &p), S_OK);
    auto* ddstream = Hold(static_cast<IDirectDrawMediaStream*>(p));
    IDirectDrawStreamSample* sample = nullptr;
    EXPECT_EQ(ddstream->CreateSample(nullptr, nullptr, 0, &sample), S_OK);
    return Hold(sample);
  }

  std::string dir_;
  std::vector<IUnknown*> held_;
  std::size_t voices_ = 0;
  int surfaces_ = 0;
};

// The surface's pixels equal the reference picture packed into the surface format.
void ExpectPicture(IDirectDrawStreamSample* sample, const std::vector<std::uint8_t>& bgra,
                   int width, int height, int bytes, bool green6) {
  IDirectDrawSurface* surface = nullptr;
  RECT rect{};
  ASSERT_EQ(sample->GetSurface(&surface, &rect), S_OK);
  EXPECT_EQ(rect.right - rect.left, width);
  EXPECT_EQ(rect.bottom - rect.top, height);
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof(desc);
  ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), S_OK);
  EXPECT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, static_cast<DWORD>(bytes * 8));
  // Wrong pixels are counted and reported once; an expectation for each pixel could print 76800
  // failures for a 320x240 picture.
  int wrong = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Rows are found by the surface's pitch, which may be larger than width * bytes.
      const auto* at =
          static_cast<const std::uint8_t*>(desc.lpSurface) + y * desc.lPitch + x * bytes;
      // Cleared first, because a 16-bit pixel fills only the low two bytes and the comparison
      // covers all four.
      std::uint32_t got = 0;
      std::memcpy(&got, at, static_cast<std::size_t>(bytes));
      // The top byte of an X8R8G8B8 pixel carries no colour, so it is set to a fixed value before
      // the comparison.
      if (bytes == 4) got |= 0xFF000000u;
      if (got !=
          movie_fixture::Pack(&bgra[(static_cast<std::size_t>(y) * width + x) * 4], bytes, green6))
        ++wrong;
    }
  EXPECT_EQ(wrong, 0);
  // The lock ends before the reference from GetSurface is given back. This surface is not held, so
  // it must be released here.
  surface->Unlock(nullptr);
  surface->Release();
}

// For each format the stream is taken through stop, run, stop, seek and run to the end, and the
// surface is compared with the reference at each stage. The movie has 30 pictures in one second,
// so picture n is due from n/30 of a second.
TEST_F(MovieStreamTest, SampleHoldsThePictureDueAtTheStreamTimeInEachSurfaceFormat) {
  const std::string path = Write("clip.avi", movie_fixture::MovieBytes({320, 240, 30, 440, 1}));
  int width = 0, height = 0;
  const auto pictures = movie_fixture::DecodePictures(path, &width, &height);
  ASSERT_EQ(pictures.size(), 30u);
  struct Case {
    D3DFORMAT format;
    int bytes;
    bool green6;
  };
  // The last flag tells the two 16-bit layouts apart: six bits of green or five.
  for (const Case c : {Case{D3DFMT_X8R8G8B8, 4, false}, Case{D3DFMT_R5G6B5, 2, true},
                       Case{D3DFMT_X1R5G5B5, 2, false}}) {
    SCOPED_TRACE(c.format);
    // Set before the stream is made, so that its sample's surface is created in this format.
    platform::testing::SetMovieSurfaceFormat(c.format);
    HRESULT opened = E_FAIL;
    IAMMultiMediaStream* stream = Stream(path, &opened);
    ASSERT_EQ(opened, S_OK);
    STREAM_TIME duration = 0;
    ASSERT_EQ(stream->GetDuration(&duration), S_OK);
    // The duration may be off by one picture at most, about 333333 units.
    EXPECT_NEAR(static_cast<double>(duration), kSecond, kSecond / 30.0);
    IDirectDrawStreamSample* sample = Sample(stream);
    // Stopped at 0: the first picture.
    ASSERT_EQ(sample->Update(0, nullptr, nullptr, 0), S_OK);
    ExpectPicture(sample, pictures[0], width, height, c.bytes, c.green6);
    // Half a second of running (plus a little, so the picture due is unambiguous).
    ASSERT_EQ(stream->SetState(STREAMSTATE_RUN), S_OK);
    // 0.51 s * 30 = 15.3, so picture 15 is due. At exactly 500 ms the time would lie on the
    // boundary between 14 and 15.
    platform::testing::AdvanceClock(510);
    ASSERT_EQ(sample->Update(0, nullptr, nullptr, 0), S_OK);
    ExpectPicture(sample, pictures[15], width, height, c.bytes, c.green6);
    // Stopping holds the clock; seeking back moves the picture back.
    ASSERT_EQ(stream->SetState(STREAMSTATE_STOP), S_OK);
    platform::testing::AdvanceClock(200);
    STREAM_TIME now = 0;
    ASSERT_EQ(stream->GetTime(&now), S_OK);
    // 510 ms is 5100000 units: the 200 ms that passed while stopped are not counted.
    EXPECT_EQ(now, 510 * kSecond / 1000);
    // Picture 3 begins at 1000000 units, and the one unit more puts the time just past that
    // boundary.
    ASSERT_EQ(stream->Seek(kSecond / 10 + 1), S_OK);
    ASSERT_EQ(sample->Update(0, nullptr, nullptr, 0), S_OK);
    ExpectPicture(sample, pictures[3], width, height, c.bytes, c.green6);
    // Past the last picture: the end of the stream, the last picture kept.
    ASSERT_EQ(stream->SetState(STREAMSTATE_RUN), S_OK);
    platform::testing::AdvanceClock(2000);
    // MS_S_ENDOFSTREAM is a success code, so it is compared by value; a FAILED() test would not
    // notice it.
    EXPECT_EQ(sample->Update(0, nullptr, nullptr, 0), MS_S_ENDOFSTREAM);
    ExpectPicture(sample, pictures[29], width, height, c.bytes, c.green6);
    ASSERT_EQ(stream->SetState(STREAMSTATE_STOP), S_OK);
  }
}

// First come files whose content is refused, then a missing file, then failures injected into a
// good one. In the table, silent.avi lacks sound, blind.avi lacks pictures, cut.avi is the first
// twentieth of a good movie and text.avi is no movie at all.
TEST_F(MovieStreamTest, OpenFileRefusesFilesWithoutBothStreamsThatDecode) {
  const auto good = movie_fixture::MovieBytes({64, 48, 10, 440, 0.5});
  std::vector<std::uint8_t> cut(good.begin(),
                                good.begin() + static_cast<std::ptrdiff_t>(good.size() / 20));
  const std::vector<std::uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'v', 'i', 'e'};
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  // clang-format off
  const Case cases[] = {
      {"silent.avi", movie_fixture::MovieBytes({64, 48, 10, 0, 0})},
      {"blind.avi", movie_fixture::MovieBytes({64, 48, 0, 440, 0.5})},
      {"cut.avi", cut},
      {"text.avi", text},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Starts as success, so an open that left the result unset would fail the check.
    HRESULT opened = S_OK;
    IAMMultiMediaStream* stream = Stream(Write(c.name, c.bytes), &opened);
    EXPECT_TRUE(FAILED(opened)) << c.name;
    STREAM_TIME t = 0;
    // After a refused open the stream still exists but counts as not initialised, so it has no
    // duration to give.
    EXPECT_EQ(stream->GetDuration(&t), MS_E_NOTINIT) << c.name;
  }
  HRESULT opened = S_OK;
  Stream(dir_ + "/missing.avi", &opened);
  EXPECT_EQ(opened, HRESULT_FROM_WIN32_FILE_NOT_FOUND);

  const std::string path = Write("good.avi", good);
  platform::testing::FailMovieOpenFile(E_OUTOFMEMORY);
  Stream(path, &opened);
  EXPECT_EQ(opened, E_OUTOFMEMORY);
  // S_OK takes the injected open failure away again. The sample failure set next leaves opening
  // alone and shows up only in CreateSample.
  platform::testing::FailMovieOpenFile(S_OK);
  platform::testing::FailMovieCreateSample(E_OUTOFMEMORY);
  IAMMultiMediaStream* stream = Stream(path, &opened);
  ASSERT_EQ(opened, S_OK);
  // The steps of Sample() are repeated here because that helper expects CreateSample to succeed.
  IMediaStream* video = nullptr;
  ASSERT_EQ(stream->GetMediaStream(MSPID_PrimaryVideo, &video), S_OK);
  Hold(video);
  void* p = nullptr;
  ASSERT_EQ(video->QueryInterface(IID_IDirectDrawMediaStream, &p), S_OK);
  IDirectDrawStreamSample* sample = nullptr;
  EXPECT_EQ(
      Hold(static_cast<IDirectDrawMediaStream*>(p))->CreateSample(nullptr, nullptr, 0, &sample),
      E_OUTOFMEMORY);
  EXPECT_EQ(sample, nullptr);
}

TEST_F(MovieStreamTest, SoundPlaysTheToneWhileRunningAndSilenceWhenStopped) {
  HRESULT opened = E_FAIL;
  IAMMultiMediaStream* stream =
      Stream(Write("tone.avi", movie_fixture::MovieBytes({64, 48, 30, 441, 1})), &opened);
  ASSERT_EQ(opened, S_OK);
  // RenderAudio() counts frames at the output rate, so rate / 2 frames are half a second whatever
  // that rate is.
  const std::uint32_t rate = platform::testing::AudioOutputRate();
  EXPECT_EQ(platform::testing::AudioPlayingVoiceCount(), 0u);
  ASSERT_EQ(stream->SetState(STREAMSTATE_RUN), S_OK);
  double hz = 0, rms = 0;
  movie_fixture::Measure(platform::testing::RenderAudio(rate / 2), rate, &hz, &rms);
  EXPECT_NEAR(hz, 441, 5);
  // 0.5 / sqrt(2) is about 0.354.
  EXPECT_NEAR(rms, 0.5 / std::sqrt(2.0), 0.02);  // a sine at half scale
  // A seek back keeps it playing from the start.
  ASSERT_EQ(stream->Seek(0), S_OK);
  movie_fixture::Measure(platform::testing::RenderAudio(rate / 2), rate, &hz, &rms);
  EXPECT_NEAR(hz, 441, 5);
  ASSERT_EQ(stream->SetState(STREAMSTATE_STOP), S_OK);
  movie_fixture::Measure(platform::testing::RenderAudio(rate / 4), rate, &hz, &rms);
  // Compared exactly: a stopped stream adds nothing to the mix, not even a faint rest of the tone.
  EXPECT_EQ(rms, 0.0);
}

TEST_F(MovieStreamTest, DirectDrawObjectInitialisesOnceAndItsFailuresAreInjectable) {
  void* p = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_DirectDraw, nullptr, CLSCTX_ALL, IID_IDirectDraw, &p), S_OK);
  auto* ddraw = Hold(static_cast<IDirectDraw*>(p));
  // The object is created uninitialised and refuses a cooperative level until Initialize has
  // succeeded.
  EXPECT_EQ(ddraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DDERR_NOTINITIALIZED);
  EXPECT_EQ(ddraw->Initialize(DDCREATE_EMULATIONONLY), S_OK);
  EXPECT_EQ(ddraw->Initialize(DDCREATE_EMULATIONONLY), DDERR_ALREADYINITIALIZED);
  EXPECT_EQ(ddraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL), S_OK);

  // The three results belong, in order, to creating the object, to Initialize and to
  // SetCooperativeLevel; S_OK lets a call through.
  platform::testing::FailDirectDraw(E_OUTOFMEMORY, S_OK, S_OK);
  EXPECT_EQ(CoCreateInstance(CLSID_DirectDraw, nullptr, CLSCTX_ALL, IID_IDirectDraw, &p),
            E_OUTOFMEMORY);
  // p still held the first object's address, so null shows that the failed call cleared it. That
  // object itself is kept in ddraw and held.
  EXPECT_EQ(p, nullptr);
  platform::testing::FailDirectDraw(S_OK, DDERR_GENERIC, DDERR_GENERIC);
  ASSERT_EQ(CoCreateInstance(CLSID_DirectDraw, nullptr, CLSCTX_ALL, IID_IDirectDraw, &p), S_OK);
  auto* failing = Hold(static_cast<IDirectDraw*>(p));
  EXPECT_EQ(failing->Initialize(DDCREATE_EMULATIONONLY), DDERR_GENERIC);
  // The injected result also reaches the older object, which was initialised before the failure
  // was set.
  EXPECT_EQ(ddraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DDERR_GENERIC);

  // A video stream takes the object; a surface is locked once at a time.
  platform::testing::ResetMovieControls();
  void* s = nullptr;
  ASSERT_EQ(
      CoCreateInstance(CLSID_AMMultiMediaStream, nullptr, CLSCTX_ALL, IID_IAMMultiMediaStream, &s),
      S_OK);
  auto* stream = Hold(static_cast<IAMMultiMediaStream*>(s));
  EXPECT_EQ(stream->AddMediaStream(ddraw, &MSPID_PrimaryVideo, 0, nullptr),
            E_UNEXPECTED);  // before Initialize
  ASSERT_EQ(stream->Initialize(STREAMTYPE_READ, 0, nullptr), S_OK);
  EXPECT_EQ(stream->AddMediaStream(ddraw, &MSPID_PrimaryVideo, 0, nullptr), S_OK);
  // A movie without sound opens here because only the video stream was declared. With both
  // declared, silent.avi is refused above.
  const std::string path = Write("v.avi", movie_fixture::MovieBytes({16, 16, 3, 0, 0}));
  std::u16string wide(path.begin(), path.end());
  ASSERT_EQ(stream->OpenFile(reinterpret_cast<LPCWSTR>(wide.c_str()), 0), S_OK);
  IDirectDrawStreamSample* sample = Sample(stream);
  IDirectDrawSurface* surface = nullptr;
  ASSERT_EQ(sample->GetSurface(&surface, nullptr), S_OK);
  Hold(surface);
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof(desc);
  ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), S_OK);
  // The second lock is refused and does not nest: one Unlock frees the surface, and another finds
  // nothing locked.
  EXPECT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
  EXPECT_EQ(surface->Unlock(nullptr), S_OK);
  EXPECT_EQ(surface->Unlock(nullptr), DDERR_NOTLOCKED);
}

}  // namespace
