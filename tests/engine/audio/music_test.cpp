// The music module: its start-up and teardown logs, loading with every line of the loader and
// of the load, the object's commands, and playback by rendered frames with the square-wave
// synthesiser (a note's amplitude tells its key).
#include <functional>

#include "tests/engine/audio/failing_allocation.h"
#include "tests/engine/audio/music_helpers.h"
#include "tests/platform/dmusic/music_path_helpers.h"

namespace {

using namespace music_test;
using namespace smf_test;
using platform::testing::DirectMusicCall;
using platform::testing::RenderAudio;

const std::string kInitHead =
    "\n============================================== Initialize DirectMusic\n";
const std::string kDestroyHead =
    "\n============================================== Destroy DirectMusic\n";
const std::string kLoaderMade = "  ■ DirectMusicLoaderを生成\n";
const std::string kPerformanceMade = "  ■ パフォーマンスオブジェクトを生成\n";
const std::string kPerformanceReady = "  ■ パフォーマンスオブジェクトを初期化\n";
// Follows a class that could not be created at start-up; a refused InitAudio and the failures of a
// single load go without it.
const std::string kInstall = "    [ DirectX8.1以降をインストールしてください。 ]\n";
const std::string kPerformanceGone = "  ■ DirectMusicPerformanceを解体 [参照カウント0]\n";
const std::string kLoaderGone = "  ■ DirectMusicLoaderを解体 [参照カウント0]\n";
const std::string kMusicGone = "  ■ DirectMusicObjectを解体 [参照カウント0]\n";
// The ID varies, so the tests compare the text from NormalisedLog, where ######## stands for it.
const std::string kCreation = "○ CreateMusic   / ID [0x########] / ";
const std::string kRelease = "● ReleaseMusic / ID [0x########]\n";
const std::string kComplete = "76 ByteUse / Complete!\n";
const std::string kNoFile = "エラー : MIDIファイルの読み込みに失敗\n";

using MusicStartTest = MusicFixture;

// Each outcome of the loader set-up, then one load and the teardown with the piece still
// listed: the log byte for byte.
TEST_F(MusicStartTest, StartUpLoadAndTeardownLogs) {
  const std::string tune = WriteFile("tune", Scale(2));
  // start, load and end are the log's texts for Initialize, for the one load and for what Finalize
  // takes down after releasing the piece; box tells whether a message box is due.
  const struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string start, load, end;
    bool box;
  } cases[] = {
      {"normal", [] {}, kLoaderMade + kPerformanceMade + kPerformanceReady, kComplete,
       kPerformanceGone + kLoaderGone + kMusicGone, false},
      {"loader not installed",
       [] {
         // Without a loader Initialize goes no further: no performance is made, the load cannot
         // read its file, and the teardown has no object to report.
         platform::testing::FailDirectMusicClass(CLSID_DirectMusicLoader, REGDB_E_CLASSNOTREG);
       },
       "  エラー : DirectMusicLoaderの生成に失敗\n" + kInstall, kNoFile, "", true},
      {"performance not installed",
       [] {
         // This refusal is used up by Initialize. The piece makes a performance of its own during
         // its load, which therefore still completes.
         platform::testing::FailDirectMusicClass(CLSID_DirectMusicPerformance, REGDB_E_CLASSNOTREG);
       },
       kLoaderMade + "  エラー : パフォーマンスオブジェクトの生成に失敗\n" + kInstall, kComplete,
       kLoaderGone + kMusicGone, true},
      {"InitAudio refused",
       [] { platform::testing::FailDirectMusicCall(DirectMusicCall::kInitAudio); },
       kLoaderMade + kPerformanceMade + "  エラー : パフォーマンスオブジェクトの初期化に失敗\n",
       kComplete, kPerformanceGone + kLoaderGone + kMusicGone, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearLog();
    c.arrange();
    platform::testing::MessageBoxCapture boxes;
    // Initialize answers 1 even where start-up failed; the log and the message box are what tell
    // the outcomes apart.
    EXPECT_EQ(VornMusic::Initialize(), 1u);
    const auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), c.box ? 1u : 0u);
    if (c.box) {
      EXPECT_EQ(shown[0].caption, "Error");
      EXPECT_EQ(shown[0].text, "DirectX8.1が正しくインストールされていない可能性があります");
      EXPECT_EQ(shown[0].type, 0x10u);
    }
    VornMusic* music = CreateMusic(tune.c_str());
    VornMusic::WaitCommands();
    EXPECT_EQ(music->loaded(), c.load == kComplete ? 1u : 0u);
    VornMusic::Finalize();
    EXPECT_EQ(NormalisedLog(), kInitHead + c.start + kCreation + tune + " / " + c.load +
                                   kDestroyHead + kRelease + c.end);
    // Reset first, then the square-wave synthesiser again, in the order SetUp uses, so that the
    // next case begins from the same state.
    platform::testing::ResetDirectMusic();
    platform::testing::UseSquareWaveSynth(true);
  }
}

TEST_F(MusicStartTest, ReleasedPiecesLeaveTheModuleTheLastReferences) {
  const std::string tune = WriteFile("tune", Scale(2));
  VornMusic::Initialize();
  VornMusic* music = CreateMusic(tune.c_str());
  VornMusic::Play(music, 1);
  VornMusic::Release(music);
  VornMusic::WaitCommands();
  // Cleared after the release has run, so what remains is the teardown alone. Its lines must show
  // a count of 0, which a piece still holding a reference would raise.
  ClearLog();
  VornMusic::Finalize();
  EXPECT_EQ(NormalisedLog(), kDestroyHead + kPerformanceGone + kLoaderGone + kMusicGone);
}

TEST_F(MusicStartTest, WithoutTheModuleNothingIsPostedAndFinalizeOnlyLogs) {
  const std::string tune = WriteFile("tune", Scale(2));
  VornMusic::Finalize();
  EXPECT_EQ(NormalisedLog(), kDestroyHead);
  ClearLog();
  // Without a running module the piece is made and its creation logged, but no load is posted:
  // loaded() stays 0, the commands have no effect, and WaitCommands must still return.
  VornMusic* music = CreateMusic(tune.c_str());
  VornMusic::Play(music, 1);
  VornMusic::SetVolume(music, 50);
  VornMusic::WaitCommands();
  EXPECT_EQ(music->loaded(), 0u);
  EXPECT_EQ(VornMusic::IsPlay(music), 0u);
  EXPECT_EQ(VornMusic::IsPlay(nullptr), 0u);
  VornMusic::Play(nullptr, 1);
  // The module's start empties the list: this piece is the caller's to release.
  VornMusic::Initialize();
  VornMusic::Finalize();
  // The qualified call is needed because the static VornMusic::Release, which takes a piece, hides
  // the inherited member. The release line comes last in the log, after a Finalize that no longer
  // knew the piece.
  music->VornObject::Release();
  EXPECT_EQ(NormalisedLog(), kCreation + kInitHead + kLoaderMade + kPerformanceMade +
                                 kPerformanceReady + kDestroyHead + kPerformanceGone + kLoaderGone +
                                 kMusicGone + kRelease);
}

class MusicTest : public MusicFixture {
 protected:
  void SetUp() override {
    MusicFixture::SetUp();
    VornMusic::Initialize();
  }
  // Writes the bytes to a file, posts the load and waits for it. A failed load is reported by
  // EXPECT, so the piece is returned even then.
  VornMusic* Loaded(const Bytes& midi) {
    VornMusic* music = CreateMusic(WriteFile("tune" + std::to_string(files_.size()), midi).c_str());
    VornMusic::WaitCommands();
    EXPECT_EQ(music->loaded(), 1u);
    return music;
  }
  // Waits for the posted commands first; otherwise frames could be rendered before the preceding
  // play or pause had run. Rendered frames are the clock here: a playing tune moves on by as many
  // as are asked for.
  static std::vector<float> Render(std::size_t frames) {
    VornMusic::WaitCommands();
    return RenderAudio(frames);
  }
};

TEST_F(MusicTest, APieceThatCannotBeAllocatedIsNullAndPostsNothing) {
  const std::string file = WriteFile("short", Scale(1));
  const std::string before = Log();
  // Armed last, because the flag is spent by the first allocation on this thread and the strings
  // above may allocate. Allocations on other threads do not matter, since the flag is per thread.
  FailNextAllocation();
  EXPECT_EQ(CreateMusic(file.c_str()), nullptr);
  VornMusic::WaitCommands();
  EXPECT_EQ(Log(), before);  // no creation line, no load
}

TEST_F(MusicTest, EveryLineOfTheLoad) {
  const Bytes tune = Scale(2);
  const std::string file = WriteFile("file", tune);
  const std::string text = WriteFile("text", Bytes{'n', 'o', 't', ' ', 'M', 'I', 'D', 'I'});
  // A "MIDI" resource over a file that is no MIDI file; an RT_RCDATA resource; a "MIDI"
  // resource the loader refuses in front of a good file.
  const std::string both = WriteFile("both", Bytes{'x'});
  // The file of this name holds just 'x', so a complete load can only have come from the resource.
  platform::AddProgramResource(both.c_str(), "MIDI", tune.data(), tune.size());
  const std::string rcdata = Unique("rcdata");
  platform::AddProgramResource(rcdata.c_str(), RT_RCDATA, tune.data(), tune.size());
  const std::string fallback = WriteFile("fallback", tune);
  platform::AddProgramResource(fallback.c_str(), "MIDI", "junk", 4);
  // 251 + 4 = 255 bytes is the longest name that gets as far as a load, which then finds no file;
  // one of 256 is turned down by CreateMusic itself, before the name is logged.
  const std::string longest = std::string(255 - 4, 'n') + ".mid";
  const std::string tooLong = std::string(256, 'n');
  const struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string name;
    std::string tail;
  } cases[] = {
      {"file", [] {}, file, kComplete},
      {"resource beats file", [] {}, both, "from Resource / " + kComplete},
      {"RT_RCDATA resource", [] {}, rcdata, "from Resource / " + kComplete},
      {"refused resource falls back to the file", [] {}, fallback, kComplete},
      {"no such file", [] {}, "none.mid", kNoFile},
      {"not a MIDI file", [] {}, text, kNoFile},
      {"255-byte name", [] {}, longest, kNoFile},
      {"performance refused",
       [] { platform::testing::FailDirectMusicClass(CLSID_DirectMusicPerformance, E_OUTOFMEMORY); },
       file, "エラー : パフォーマンスオブジェクトの生成に失敗\n"},
      {"InitAudio refused",
       [] { platform::testing::FailDirectMusicCall(DirectMusicCall::kInitAudio); }, file,
       "エラー : パフォーマンスオブジェクトの初期化に失敗\n"},
      {"audiopath refused",
       [] { platform::testing::FailDirectMusicCall(DirectMusicCall::kCreateAudioPath); }, file,
       "エラー : オーディオパスの生成に失敗\n"},
      {"buffer refused",
       [] { platform::testing::FailDirectMusicCall(DirectMusicCall::kGetObjectInPath); }, file,
       "エラー : DirectSoundバッファの取得に失敗\n"},
  };
  // An armed failure strikes once, during its own case's load, so the later cases get past that
  // step and fail at their own.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    ClearLog();
    VornMusic* music = CreateMusic(c.name.c_str());
    // Posted without waiting for the load. Commands run in posting order, so the play meets a
    // piece whose load has ended, well or badly.
    VornMusic::Play(music, 1);
    VornMusic::WaitCommands();
    EXPECT_EQ(NormalisedLog(), kCreation + c.name + " / " + c.tail);
    const bool ok = c.tail.find("Complete!") != std::string::npos;
    EXPECT_EQ(music->loaded(), ok ? 1u : 0u);
    // A failed load ignores the play; its release still logs and frees what it made.
    EXPECT_EQ(music->playing(), ok ? 1u : 0u);
    EXPECT_EQ(VornMusic::IsPlay(music), ok ? 1u : 0u);
    ClearLog();
    VornMusic::Release(music);
    VornMusic::WaitCommands();
    EXPECT_EQ(NormalisedLog(), kRelease);
  }
  // Over 255 bytes: refused at once, nothing posted.
  ClearLog();
  VornMusic* music = CreateMusic(tooLong.c_str());
  VornMusic::WaitCommands();
  EXPECT_EQ(NormalisedLog(), kCreation);
  EXPECT_EQ(music->loaded(), 0u);
  VornMusic::Release(music);
  VornMusic::WaitCommands();
}

TEST_F(MusicTest, PauseResumesWithTheNextNoteAndPlayStartsAgain) {
  VornMusic* music = Loaded(Scale(4));
  VornMusic::Play(music, 0);
  // One and a half quarters in, the pause falls in the middle of the second note and leaves half a
  // quarter before the third, ScaleKey(2).
  Render(kQuarterFrames + kQuarterFrames / 2);
  VornMusic::Pause(music);
  VornMusic::WaitCommands();
  EXPECT_EQ(music->paused(), 1u);
  EXPECT_EQ(music->playing(), 1u);
  EXPECT_EQ(VornMusic::IsPlay(music), 0u);
  EXPECT_EQ(KeyAt(Render(2000), 1000), 0);
  // Resume: the rest of the paused note is not heard; the next note comes on time.
  VornMusic::Pause(music);
  std::vector<float> mix = Render(kQuarterFrames);
  EXPECT_EQ(music->paused(), 0u);
  // The 2000 frames rendered during the pause did not move the tune on: the first sound comes half
  // a quarter after the resume, give or take 30 frames.
  std::size_t first = NextChange(mix, 0, 0);
  EXPECT_NEAR(static_cast<double>(first), kQuarterFrames / 2.0, 30.0);
  EXPECT_EQ(KeyAt(mix, first + 10), ScaleKey(2));

  // Pause, then play: from the beginning, and the next pause pauses.
  VornMusic::Pause(music);
  VornMusic::Play(music, 0);
  mix = Render(1000);
  EXPECT_EQ(music->paused(), 0u);
  EXPECT_EQ(KeyAt(mix, 0), ScaleKey(0));
  VornMusic::Pause(music);
  VornMusic::WaitCommands();
  EXPECT_EQ(music->paused(), 1u);
  EXPECT_EQ(VornMusic::IsPlay(music), 0u);
  // Pause, then stop: the next play and pause pause too.
  VornMusic::Stop(music);
  VornMusic::Play(music, 1);
  VornMusic::Pause(music);
  VornMusic::WaitCommands();
  EXPECT_EQ(music->paused(), 1u);
  VornMusic::Release(music);
}

TEST_F(MusicTest, LoopsWrapAndAPieceThatEndedIsNoLongerPlaying) {
  VornMusic* looped = Loaded(Scale(2));
  VornMusic::Play(looped, 7);
  const std::vector<float> mix = Render(5 * kQuarterFrames);
  // Two notes over five quarters give scale steps 0, 1, 0, 1, 0, so the piece wrapped twice. Each
  // is read 10 frames in, clear of the change of note.
  for (std::size_t q = 0; q < 5; ++q)
    EXPECT_EQ(KeyAt(mix, q * kQuarterFrames + 10), ScaleKey(q % 2)) << q;
  EXPECT_EQ(looped->loop(), 7u);
  EXPECT_EQ(VornMusic::IsPlay(looped), 1u);
  VornMusic::Stop(looped);
  VornMusic::WaitCommands();
  EXPECT_EQ(VornMusic::IsPlay(looped), 0u);
  EXPECT_EQ(looped->loop(), 0u);

  VornMusic* once = Loaded(Scale(1));
  VornMusic::Play(once, 0);
  // The piece is one quarter long, so 100 frames more take it past its end. playing() keeps the 1
  // set by the play, while IsPlay notices the end and agrees with the buffer's status.
  Render(kQuarterFrames + 100);
  EXPECT_EQ(once->playing(), 1u);
  EXPECT_EQ(VornMusic::IsPlay(once), 0u);
  DWORD status = 0xFF;
  once->buffer()->GetStatus(&status);
  EXPECT_EQ(status, 0u);
  VornMusic::Release(looped);
  VornMusic::Release(once);
}

TEST_F(MusicTest, EffectsRestartAPlayingPieceWithItsLoopAndStartNothingWhenStopped) {
  VornMusic* music = Loaded(Scale(4));
  VornMusic::SetEcho(music);
  VornMusic::WaitCommands();
  EXPECT_EQ(music->playing(), 0u);
  EXPECT_EQ(KeyAt(Render(100), 50), 0);
  VornMusic::Play(music, 1);
  // Goes on into the second note, so that hearing ScaleKey(0) right after the effect proves a
  // restart and not a first note still sounding.
  Render(kQuarterFrames + 500);
  VornMusic::SetReverb(music, 5);
  std::vector<float> mix = Render(kQuarterFrames * 4 + 100);
  EXPECT_EQ(KeyAt(mix, 10), ScaleKey(0));
  // Looped: the first note again, under the reverb's tail of the last one.
  EXPECT_NEAR(KeyAt(mix, 4 * kQuarterFrames + 10), ScaleKey(0), 2);
  // Ten frames before the wrap another key still sounds, so the first one heard after it has come
  // back by looping.
  EXPECT_NE(KeyAt(mix, 4 * kQuarterFrames - 10), ScaleKey(0));
  EXPECT_EQ(music->loop(), 1u);
  void* reverb = nullptr;
  ASSERT_EQ(music->buffer()->GetObjectInPath(GUID_All_Objects, 0, IID_IDirectSoundFXI3DL2Reverb8,
                                             &reverb),
            S_OK);
  DWORD preset = 0;
  static_cast<IDirectSoundFXI3DL2Reverb8*>(reverb)->GetPreset(&preset);
  static_cast<IDirectSoundFXI3DL2Reverb8*>(reverb)->Release();
  EXPECT_EQ(preset, 5u);
  // The second effect replaces the first; clearing removes it and starts again too.
  VornMusic::SetGargle(music);
  VornMusic::WaitCommands();
  void* object = nullptr;
  EXPECT_EQ(music->buffer()->GetObjectInPath(GUID_DSFX_STANDARD_I3DL2REVERB, 0,
                                             IID_IDirectSoundFXI3DL2Reverb8, &object),
            DSERR_OBJECTNOTFOUND);
  // Past the first note again, so that ScaleKey(0) after ClearEffect means a new start.
  Render(kQuarterFrames + 500);
  VornMusic::ClearEffect(music);
  mix = Render(100);
  EXPECT_EQ(KeyAt(mix, 10), ScaleKey(0));
  EXPECT_EQ(
      music->buffer()->GetObjectInPath(GUID_All_Objects, 0, IID_IDirectSoundFXGargle8, &object),
      DSERR_OBJECTNOTFOUND);
  VornMusic::Release(music);
}

TEST_F(MusicTest, TwoPiecesMixWithTheirOwnGains) {
  Bytes low, high;
  Append(low, Ev(0, {0x90, 64, 127}));
  Append(low, End(4 * kDivision));
  // Keys 64 and 127 sound with amplitudes 64 / 256 = 0.25 and 127 / 256, about 0.496, so each
  // piece's share of a sum can be told.
  Append(high, Ev(0, {0x90, 128 - 1, 127}));
  Append(high, End(4 * kDivision));
  VornMusic* a = Loaded(File(0, kDivision, {low}));
  VornMusic* b = Loaded(File(0, kDivision, {high}));
  VornMusic::SetVolume(a, 50);  // -2499 hundredths of a decibel
  VornMusic::SetPan(b, 100);    // right only
  VornMusic::Play(a, 0);
  VornMusic::Play(b, 0);
  // The first frame of both squares is high: each side is the sum of what reaches it.
  const std::vector<float> mix = Render(10);
  // -24.99 dB is a factor of about 0.0563. The left side hears only the low piece, 0.25 * 0.0563 =
  // 0.0141; the right side adds the high one at full level, 0.0141 + 0.4961 = 0.5102.
  const double ga = std::pow(10.0, -2499 / 2000.0);
  EXPECT_NEAR(mix[0], 64 / 256.0 * ga, 1e-5);
  EXPECT_NEAR(mix[1], 64 / 256.0 * ga + 127 / 256.0, 1e-5);
  VornMusic::Release(a);
  VornMusic::Release(b);
}

}  // namespace
