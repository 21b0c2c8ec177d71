// The sound module: its start-up and teardown logs, loading from files, resources and packs
// with every error line, volume and pan, and playback on the null sink.
#include <cmath>
#include <functional>

#include "tests/engine/audio/failing_allocation.h"
#include "tests/engine/audio/sound_helpers.h"

namespace {

using namespace sound_test;
using platform::testing::DirectSoundCall;
using platform::testing::RenderAudio;

// Expected log text, kept in pieces that each test strings together in the order the module writes
// them. The comparison is exact, so spacing, punctuation and the encoding of this file all count.
// Line ends are plain \n and addresses are masked because the tests compare against NormalisedLog,
// not the raw log.
const std::string kInitHead =
    "\n============================================== Initialize DirectSound\n";
const std::string kDestroyHead =
    "\n============================================== Destroy DirectSound\n";
const std::string kCreated = "  ■ DirectSoundオブジェクトを生成\n";
const std::string kCreateFailed = "  エラー : DirectSoundオブジェクトの生成に失敗\n";
const std::string kInitialized = "  ■ DirectSoundオブジェクトを初期化\n";
const std::string kPriority = "  ■ 協調レベルを 優先レベル に設定\n";
// Stands in for kPriority when the priority level is refused and the module falls back. In that
// case the expected log also lacks kFormat: DirectSound lets a program set the primary buffer's
// format only at priority level or above.
const std::string kNormal = "  ■ 協調レベルを 通常レベル に設定\n";
const std::string kCompacted = "  ■ メモリのコンパクションを実行\n";
const std::string kPrimary = "  ■ プライマリサウンドバッファを生成\n";
const std::string kFormat = "     プライマリサウンドバッファのフォーマットを設定\n";
const std::string kPrimaryGone = "  ■ DirectSoundBufferを解体 [参照カウント0]\n";
const std::string kDeviceGone = "  ■ DirectSoundを解体 [参照カウント0]\n";
// Has no line end on purpose: the load later finishes this same line with the name, the format and
// the outcome. When no load writes anything, the release text follows directly, as in kCreation +
// kRelease.
const std::string kCreation = "○ CreateSound   / ID [0x########] / ";
const std::string kRelease = "● ReleaseSound / ID [0x########]\n";

using SoundStartTest = SoundFixture;

// Each start-up outcome, then one load and the teardown: the log byte for byte.
TEST_F(SoundStartTest, StartUpLoadAndTeardownLogs) {
  const std::string tone = WriteFile("tone", RampWave(8000));
  // 8000 mono 16-bit frames are 16,000 bytes, and 16,000 / 1,048,576 gives the 0.015MB. The name,
  // size and format are expected even in the cases without a usable device, since the wave is read
  // before its buffer is asked for.
  const std::string loaded = tone + " / DataSize 0.015MB / 16Bit 44.1KHz / ";
  const std::string noBuffer = loaded + " エラー : サウンドバッファの生成に失敗\n";
  const std::string complete = loaded + "Complete\n";
  // One start-up outcome: arrange arms the failure, while start, load and end are the log parts
  // expected from Initialize, from the one load and from Finalize after the sound's release line.
  // A part that was never created has no teardown line, so "primary refused" ends with kDeviceGone
  // alone and "not installed" with nothing. box tells whether a message box must appear.
  const struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string start, load, end;
    bool box;
  } cases[] = {
      {"normal", [] {}, kCreated + kInitialized + kPriority + kCompacted + kPrimary + kFormat,
       complete, kPrimaryGone + kDeviceGone, false},
      {"not installed", [] { platform::testing::FailDirectSoundClass(REGDB_E_CLASSNOTREG); },
       kCreateFailed + "    [ DirectX8.1以降をインストールしてください。 ]\n", noBuffer, "", true},
      {"initialize refused",
       [] { platform::testing::FailDirectSoundCall(DirectSoundCall::kInitialize); },
       kCreated + kCreateFailed, noBuffer, kDeviceGone, false},
      {"priority refused",
       [] { platform::testing::FailDirectSoundCall(DirectSoundCall::kCooperativeLevel, 1); },
       kCreated + kInitialized + kNormal + kCompacted + kPrimary, complete,
       kPrimaryGone + kDeviceGone, false},
      {"both levels refused",
       [] { platform::testing::FailDirectSoundCall(DirectSoundCall::kCooperativeLevel, 2); },
       kCreated + kInitialized + "  エラー : 協調レベルの設定に失敗\n", noBuffer, kDeviceGone,
       false},
      {"compact refused", [] { platform::testing::FailDirectSoundCall(DirectSoundCall::kCompact); },
       kCreated + kInitialized + kPriority + "  エラー : メモリのコンパクションに失敗\n" +
           kPrimary + kFormat,
       complete, kPrimaryGone + kDeviceGone, false},
      {"primary refused",
       [] { platform::testing::FailDirectSoundCall(DirectSoundCall::kPrimaryBuffer); },
       kCreated + kInitialized + kPriority + kCompacted +
           "  エラー : プライマリサウンドバッファの生成に失敗\n",
       complete, kDeviceGone, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearLog();
    // The failure has to be armed before Initialize. A count of 1 refuses only the first
    // cooperative level, so the normal level is then accepted; a count of 2 refuses both and
    // leaves the module without a usable device.
    c.arrange();
    platform::testing::MessageBoxCapture boxes;
    // Returns 1 in the failing cases as well, so the return value does not tell whether sounds can
    // load. Only the log, the box and loaded() show the difference.
    EXPECT_EQ(VornSound::Initialize(), 1u);
    // The box was shown (and answered) before Initialize returned.
    const auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), c.box ? 1u : 0u);
    if (c.box) {
      EXPECT_EQ(shown[0].caption, "Error");
      EXPECT_EQ(shown[0].text, "DirectX8.1が正しくインストールされていない可能性があります");
      EXPECT_EQ(shown[0].type, 0x10u);
    }
    VornSound* sound = CreateSound(tone.c_str());
    // Loading runs as a posted command, so loaded() and the rest of the log line can be relied on
    // only after this wait.
    VornSound::WaitCommands();
    EXPECT_EQ(sound->loaded(), c.load == complete ? 1u : 0u);
    // The sound is deliberately not released by the test: Finalize must do it, which puts kRelease
    // after the destroy heading and before the primary buffer and device lines. The pointer must
    // not be used after this.
    VornSound::Finalize();
    EXPECT_EQ(NormalisedLog(),
              kInitHead + c.start + kCreation + c.load + kDestroyHead + kRelease + c.end);
    // Disarms whatever this case arranged, so that the next one starts from a working DirectSound.
    platform::testing::ResetDirectSound();
  }
}

// Without the module nothing is posted; the sound list releases the sound at process exit.
TEST_F(SoundStartTest, WithoutTheModuleSoundsNeverLoadAndAreReleasedAtExit) {
  const std::string tone = WriteFile("tone", RampWave(8000));
  // The child is the program started afresh (a fork would inherit the other threads' locks).
  setenv(kTagVariable, tag_.c_str(), 1);
  // The checks run in the child process, where a failed EXPECT would not be counted by the parent,
  // so the verdict travels as exit code 0 or 1. std::exit also skips the child's TearDown, which
  // would have deleted the log the parent reads next, yet still runs the static destructors that
  // release the sound.
  EXPECT_EXIT(
      {
        VornSound* sound = CreateSound(tone.c_str());
        VornSound::Play(sound, 1);
        VornSound::SetVolume(sound, 50);
        VornSound::SetEcho(sound);
        VornSound::WaitCommands();
        const bool idle = sound->loaded() == 0 && VornSound::IsPlay(sound) == 0 &&
                          VornSound::IsPlay(nullptr) == 0 &&
                          platform::testing::LiveSoundBufferCount() == 0;
        std::exit(idle ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  unsetenv(kTagVariable);
  EXPECT_EQ(NormalisedLog(), kCreation + kRelease);
}

// Fixture for tests that need the module running. The base SetUp must come first: it resets
// DirectSound, creates the window and counts the open kernel handles before Initialize can add its
// own. The base TearDown finalizes the module and expects that same count again.
class SoundTest : public SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    VornSound::Initialize();
  }
  // A loaded ramp sound in *out; a sound that did not load stops the test here.
  void Load(std::size_t frames, VornSound** out) {
    *out = nullptr;
    // files_ grows with each WriteFile, so repeated calls get different names: ramp0, ramp1 and so
    // on when no other file was written. ASSERT macros need a function returning void, hence the
    // out parameter, and they leave only this function, hence the ASSERT_NO_FATAL_FAILURE around
    // the calls.
    VornSound* sound =
        CreateSound(WriteFile("ramp" + std::to_string(files_.size()), RampWave(frames)).c_str());
    ASSERT_NE(sound, nullptr);
    VornSound::WaitCommands();
    ASSERT_EQ(sound->loaded(), 1u) << "the ramp sound did not load (no audio device?)";
    ASSERT_NE(sound->buffer(), nullptr);
    *out = sound;
  }
};

TEST_F(SoundTest, ASoundThatCannotBeAllocatedIsNullAndPostsNothing) {
  const std::string file = WriteFile("short", RampWave(100));
  const std::string before = Log();
  // Armed directly before the call under test, because any allocation in between, such as building
  // a string or reading the log, would use up the failure. The file and the earlier log are
  // therefore prepared above.
  FailNextAllocation();
  EXPECT_EQ(CreateSound(file.c_str()), nullptr);
  FailNextAllocation();
  // The pack need not exist: the sound object itself cannot be allocated, so no command to open
  // the file is ever posted.
  EXPECT_EQ(CreateSound("pack.dat", "entry"), nullptr);
  VornSound::WaitCommands();
  EXPECT_EQ(Log(), before);                      // no creation line, no load
  VornSound* sound = CreateSound(file.c_str());  // allocations work again
  ASSERT_NE(sound, nullptr);
  VornSound::Release(sound);
}

TEST_F(SoundTest, LoadingAndItsErrorLines) {
  const Bytes wave16 = RampWave(8000);
  // The variants differ in rate or sample size so that the log line reveals which source was
  // loaded: 32.0KHz can only come from this one, while the 8-bit wave marks the source that must
  // lose.
  const Bytes wave32k =
      Riff({Chunk("fmt ", PcmFormat(1, 32000, 16)), Chunk("data", RampData(8000))});
  const Bytes wave8 =
      Riff({Chunk("fmt ", PcmFormat(1, 44100, 8)), Chunk("data", Bytes(8000, 0x80))});
  const std::string tone = WriteFile("tone", wave16);
  // A file and a resource of the same name, and a name with both resource types.
  const std::string both = WriteFile("both", wave8);
  platform::AddProgramResource(both.c_str(), "WAVE", wave32k.data(), wave32k.size());
  const std::string types = Unique("types");
  platform::AddProgramResource(types.c_str(), RT_RCDATA, wave8.data(), wave8.size());
  platform::AddProgramResource(types.c_str(), "WAVE", wave32k.data(), wave32k.size());
  const std::string rcdata = Unique("rcdata");
  platform::AddProgramResource(rcdata.c_str(), RT_RCDATA, wave32k.data(), wave32k.size());

  const Bytes fmt = PcmFormat(1, 44100, 16);
  const std::string pack =
      WriteFile("pack", Pack({{"tone", fmt, RampData(8000)}, {"drum", fmt, RampData(9000)}}));
  const std::string badMagic = WriteFile("magic", Pack({{"tone", fmt, RampData(8000)}}, "ZSE"));
  // The entry claims 16,002 bytes while only 16,000 follow, so reading its data runs into the end
  // of the file and must be reported as a data error.
  const std::string lying = WriteFile("lying", Pack({{"tone", fmt, RampData(8000), 16002}}));
  // Names over the 32-byte field match over its 32 bytes only: a longer name never matches.
  const std::string longNames =
      WriteFile("long", Pack({{std::string(32, 'n'), fmt, RampData(8000)}}));

  // The 3-byte LIST body is followed by a pad byte, so the reader has to step over 8 + 3 + 1 = 12
  // bytes to land on "fmt ". Without counting the pad it would read every later chunk header one
  // byte off.
  const std::string odd = WriteFile("odd", Riff({Chunk("LIST", Bytes(3, 'x')), Chunk("fmt ", fmt),
                                                 Chunk("data", RampData(8000))}));
  const std::string early =
      WriteFile("early", Riff({Chunk("data", RampData(8000)), Chunk("fmt ", fmt)}));
  // 14 bytes stop just before the bits-per-sample field, so the format is incomplete and the wave
  // must be refused.
  const std::string shortFmt = WriteFile(
      "short",
      Riff({Chunk("fmt ", Bytes(fmt.begin(), fmt.begin() + 14)), Chunk("data", RampData(8000))}));
  // 4410 frames at 44,100 Hz last 100 ms and take 8820 bytes, shown as 0.008MB. DirectSound wants
  // at least 150 ms in a buffer that can carry effects, so the wave reads well but its buffer is
  // refused. The 8000-frame waves last about 181 ms and pass.
  const std::string click = WriteFile("click", RampWave(4410));
  const std::string tooLong(256, 'a');

  const std::string ok16 = "DataSize 0.015MB / 16Bit 44.1KHz / Complete\n";
  const std::string ok32k = "DataSize 0.015MB / 16Bit 32.0KHz / Complete\n";
  const std::string noWave = " エラー : ウェーブデータの取得に失敗\n";
  const std::string noData = "  エラー : データの取得に失敗\n";
  const std::string head16 = "DataSize 0.015MB / 16Bit 44.1KHz / ";
  // tail is what must follow kCreation on the log line. It is empty where a name is too long: the
  // sound object still exists, but nothing more is logged, not even the name. Pack entries log
  // "entry in pack" without size or format.
  const struct Case {
    const char* what;
    std::function<void()> arrange;
    std::function<VornSound*()> create;
    std::string tail;
  } cases[] = {
      {"file", [] {}, [&] { return CreateSound(tone.c_str()); }, tone + " / " + ok16},
      {"resource beats file", [] {}, [&] { return CreateSound(both.c_str()); },
       both + " / " + ok32k},
      {"WAVE beats RT_RCDATA", [] {}, [&] { return CreateSound(types.c_str()); },
       types + " / " + ok32k},
      {"RT_RCDATA", [] {}, [&] { return CreateSound(rcdata.c_str()); }, rcdata + " / " + ok32k},
      {"pack entry", [] {}, [&] { return CreateSound(pack.c_str(), "drum"); },
       "drum in " + pack + " / Complete\n"},
      {"pack entry missing", [] {}, [&] { return CreateSound(pack.c_str(), "bell"); },
       "bell in " + pack + " / " + noData},
      {"pack entry prefix", [] {}, [&] { return CreateSound(pack.c_str(), "ton"); },
       "ton in " + pack + " / " + noData},
      {"32-byte name", [] {},
       [&] { return CreateSound(longNames.c_str(), std::string(33, 'n').c_str()); },
       std::string(33, 'n') + " in " + longNames + " / " + noData},
      {"pack missing", [] {}, [&] { return CreateSound("nopack.dat", "tone"); },
       "tone in nopack.dat /   エラー : パックファイルが開けません\n"},
      {"bad magic", [] {}, [&] { return CreateSound(badMagic.c_str(), "tone"); },
       "tone in " + badMagic + " /   エラー : パックファイルが不正です\n"},
      {"lying size", [] {}, [&] { return CreateSound(lying.c_str(), "tone"); },
       "tone in " + lying + " / " + noData},
      {"odd chunk", [] {}, [&] { return CreateSound(odd.c_str()); }, odd + " / " + ok16},
      {"data before fmt", [] {}, [&] { return CreateSound(early.c_str()); },
       early + " / " + noWave},
      {"short fmt", [] {}, [&] { return CreateSound(shortFmt.c_str()); },
       shortFmt + " / " + noWave},
      {"100 ms click", [] {}, [&] { return CreateSound(click.c_str()); },
       click + " / DataSize 0.008MB / 16Bit 44.1KHz /  エラー : サウンドバッファの生成に失敗\n"},
      {"name too long", [] {}, [&] { return CreateSound(tooLong.c_str()); }, ""},
      {"pack name too long", [] {},
       [&] { return CreateSound(std::string(128, 'p').c_str(), "tone"); }, ""},
      {"entry name too long", [] {},
       [&] { return CreateSound(pack.c_str(), std::string(128, 'e').c_str()); }, ""},
      {"neither resource nor file", [] {}, [&] { return CreateSound("nothing.wav"); },
       "nothing.wav / "},
      {"buffer refused",
       [] { platform::testing::FailDirectSoundCall(DirectSoundCall::kSecondaryBuffer); },
       [&] { return CreateSound(tone.c_str()); },
       tone + " / " + head16 + " エラー : サウンドバッファの生成に失敗\n"},
      {"pack buffer refused",
       [] { platform::testing::FailDirectSoundCall(DirectSoundCall::kSecondaryBuffer); },
       [&] { return CreateSound(pack.c_str(), "tone"); },
       "tone in " + pack + " /   エラー : サウンドバッファの生成に失敗\n"},
      {"interface refused",
       [] { platform::testing::FailDirectSoundCall(DirectSoundCall::kQueryBuffer8); },
       [&] { return CreateSound(tone.c_str()); },
       tone + " / " + head16 + " エラー : IDirectSoundBuffer8の取得に失敗\n"},
      {"pack interface refused",
       [] { platform::testing::FailDirectSoundCall(DirectSoundCall::kQueryBuffer8); },
       [&] { return CreateSound(pack.c_str(), "tone"); },
       "tone in " + pack + " /   エラー : IDirectSoundBuffer8の取得に失敗\n"},
      {"lock refused", [] { platform::testing::FailDirectSoundCall(DirectSoundCall::kLock); },
       [&] { return CreateSound(tone.c_str()); },
       tone + " / " + head16 + " エラー : バッファのロックに失敗\n"},
      {"pack lock refused", [] { platform::testing::FailDirectSoundCall(DirectSoundCall::kLock); },
       [&] { return CreateSound(pack.c_str(), "tone"); },
       "tone in " + pack + " /   エラー : バッファのロックに失敗\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Nothing resets DirectSound between these cases, so an armed failure has to be used up by the
    // load of its own case. A new case whose load stops before the refused call would pass the
    // failure on to the next one.
    c.arrange();
    ClearLog();
    VornSound* sound = c.create();
    // Posted right behind the load without waiting: commands run in the order they were posted, so
    // a good sound is loaded by the time it is played, and a failed one must ignore the request.
    VornSound::Play(sound, 0);
    VornSound::WaitCommands();
    // "Complete\n" is 9 characters long. The size test comes first because size() - 9 would wrap
    // around for a shorter tail, such as the empty one, and compare would throw.
    const bool ok = c.tail.size() >= 9 && c.tail.compare(c.tail.size() - 9, 9, "Complete\n") == 0;
    EXPECT_EQ(NormalisedLog(), kCreation + c.tail);
    EXPECT_EQ(sound->loaded(), ok ? 1u : 0u);
    EXPECT_EQ(VornSound::IsPlay(sound), ok ? 1u : 0u);
    VornSound::Release(sound);
    VornSound::WaitCommands();
    // Released sounds must give up their buffers while the module is still running, not only at
    // Finalize; the wait above lets the posted release finish first.
    EXPECT_EQ(platform::testing::LiveSoundBufferCount(), 0);
  }
}

TEST_F(SoundTest, VolumeAndPanReadBackFromTheBuffer) {
  VornSound* sound = nullptr;
  ASSERT_NO_FATAL_FAILURE(Load(8000, &sound));
  // Volume falls with the square of the distance from 100%: 75 gives -(25 * 25) = -625, and 99.5
  // gives -0.25, cut to 0. Some results land one short of the square, as -2499 for 50 and -8099
  // for 10, and the table fixes those exact values. Percentages outside 0 to 100 are clamped.
  const struct {
    float percent;
    LONG volume;
  } volumes[] = {{150, 0},    {100, 0},    {99.5f, 0},  {90, -100},  {75, -625},
                 {50, -2499}, {10, -8099}, {0, -10000}, {-5, -10000}};
  for (const auto& c : volumes) {
    VornSound::SetVolume(sound, c.percent);
    VornSound::WaitCommands();
    // Starts at 1, a value no row expects, so a GetVolume that writes nothing cannot pass by
    // chance.
    LONG read = 1;
    sound->buffer()->GetVolume(&read);
    EXPECT_EQ(read, c.volume) << c.percent;
  }
  // Pan uses the same square but keeps the sign: 10 gives 100 and -10 gives -100. Beyond 100%
  // either way it stops at 10000, the end of DirectSound's range.
  const struct {
    float percent;
    LONG pan;
  } pans[] = {{50, 2499},  {10, 100},    {0.5f, 0},    {0, 0},
              {-10, -100}, {-50, -2499}, {150, 10000}, {-150, -10000}};
  for (const auto& c : pans) {
    VornSound::SetPan(sound, c.percent);
    VornSound::WaitCommands();
    LONG read = 1;
    sound->buffer()->GetPan(&read);
    EXPECT_EQ(read, c.pan) << c.percent;
  }

  // What the mix hears: 75% is -625 hundredths of a decibel below full.
  VornSound::SetPan(sound, 0);
  VornSound::SetVolume(sound, 100);
  VornSound::Play(sound, 1);
  VornSound::WaitCommands();
  const std::vector<float> full = RenderAudio(8000);
  VornSound::SetVolume(sound, 75);
  // Playing again starts from sample 0, so both recordings cover the same 8000 samples and differ
  // in volume alone.
  VornSound::Play(sound, 1);
  VornSound::WaitCommands();
  const std::vector<float> quiet = RenderAudio(8000);
  double a = 0, b = 0;
  // The output is interleaved stereo, so index 2 * i is the left channel of frame i.
  for (std::size_t i = 0; i < 8000; ++i) {
    a += double(full[2 * i]) * full[2 * i];
    b += double(quiet[2 * i]) * quiet[2 * i];
  }
  // The root of the energy ratio is the amplitude ratio. Decibels divide by 20 and hundredths of
  // them by 2000, so -625 expects 10^-0.3125, about 0.487.
  EXPECT_NEAR(std::sqrt(b / a), std::pow(10.0, -625 / 2000.0), 1e-4);
  VornSound::Release(sound);
}

TEST_F(SoundTest, PlayLoopPauseAndRestartOnTheMix) {
  VornSound* sound = nullptr;
  ASSERT_NO_FATAL_FAILURE(Load(8000, &sound));
  // A loop wraps from the last sample to the first.
  VornSound::Play(sound, 1);
  VornSound::WaitCommands();
  EXPECT_EQ(VornSound::IsPlay(sound), 1u);  // PLAYING | LOOPING counts as playing
  // 100 frames more than the sound holds: frame 7999 is its last sample, frame 8000 its first
  // again, and frame 8099 is sample 99. That leaves sample 100 as the next one, which the resume
  // check below relies on.
  std::vector<float> out = RenderAudio(8100);
  EXPECT_EQ(out[2 * 7999], RampFloat(7999));
  EXPECT_EQ(out[2 * 8000], RampFloat(0));
  EXPECT_EQ(out[2 * 8099], RampFloat(99));

  // Pause holds the place; Pause again goes on with the next sample.
  VornSound::Pause(sound);
  VornSound::WaitCommands();
  out = RenderAudio(500);
  // Ramp samples are all above zero, the first being 8 / 32768, so a maximum of 0 proves silence.
  EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.0f);
  EXPECT_EQ(VornSound::IsPlay(sound), 0u);
  VornSound::Pause(sound);
  VornSound::WaitCommands();
  out = RenderAudio(2);
  EXPECT_EQ(out[0], RampFloat(100));
  EXPECT_EQ(out[2], RampFloat(101));

  // Play starts again from the beginning.
  VornSound::Play(sound, 0);
  VornSound::WaitCommands();
  EXPECT_EQ(RenderAudio(1)[0], RampFloat(0));

  // Pause, Stop, Play: the next Pause pauses at once.
  VornSound::Pause(sound);
  VornSound::Stop(sound);
  VornSound::Play(sound, 0);
  VornSound::Pause(sound);
  VornSound::WaitCommands();
  EXPECT_EQ(sound->paused(), 1u);
  out = RenderAudio(100);
  EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.0f);

  // A sound played once ends by itself.
  VornSound::Play(sound, 0);
  VornSound::WaitCommands();
  // One frame more than the sound's 8000, so that playback passes its end.
  RenderAudio(8001);
  EXPECT_EQ(VornSound::IsPlay(sound), 0u);
  VornSound::Release(sound);
}

TEST_F(SoundTest, EffectsReplaceEachOtherAndRestartAPlayingSound) {
  VornSound* sound = nullptr;
  ASSERT_NO_FATAL_FAILURE(Load(8000, &sound));
  // On a stopped sound an effect starts nothing.
  VornSound::SetEcho(sound);
  VornSound::WaitCommands();
  EXPECT_EQ(VornSound::IsPlay(sound), 0u);
  std::vector<float> out = RenderAudio(100);
  EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.0f);

  // On a playing one it restarts it from its beginning, looping still.
  VornSound::Play(sound, 1);
  VornSound::WaitCommands();
  // Moves the position to sample 3000, so that a restart can be told from playing on.
  RenderAudio(3000);
  VornSound::SetChorus(sound);
  VornSound::WaitCommands();
  DWORD status = 0;
  sound->buffer()->GetStatus(&status);
  EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  out = RenderAudio(1);
  // From its beginning: the chorus's dry half, its delayed half not yet arrived.
  EXPECT_EQ(out[0], 0.5f * RampFloat(0));

  // Echo after Chorus leaves only Echo.
  VornSound::SetEcho(sound);
  VornSound::WaitCommands();
  void* effect = nullptr;
  // Asking for the chorus at index 0 must fail, and so must asking for a second echo at index 1
  // below: effects replace one another instead of piling up.
  EXPECT_NE(
      sound->buffer()->GetObjectInPath(GUID_All_Objects, 0, IID_IDirectSoundFXChorus8, &effect),
      DS_OK);
  ASSERT_EQ(sound->buffer()->GetObjectInPath(GUID_All_Objects, 0, IID_IDirectSoundFXEcho8, &effect),
            DS_OK);
  // GetObjectInPath hands out a counted reference, which must be given back or the effect would
  // outlive its use here.
  static_cast<IUnknown*>(effect)->Release();
  EXPECT_EQ(sound->buffer()->GetObjectInPath(GUID_All_Objects, 1, IID_IDirectSoundFXEcho8, &effect),
            DSERR_OBJECTNOTFOUND);

  // The reverb takes its preset.
  VornSound::SetReverb(sound, 7);
  VornSound::WaitCommands();
  ASSERT_EQ(sound->buffer()->GetObjectInPath(GUID_All_Objects, 0, IID_IDirectSoundFXI3DL2Reverb8,
                                             &effect),
            DS_OK);
  DWORD preset = 0;
  static_cast<IDirectSoundFXI3DL2Reverb8*>(effect)->GetPreset(&preset);
  static_cast<IUnknown*>(effect)->Release();
  EXPECT_EQ(preset, 7u);

  // Clearing restarts a playing sound too, with no effect left.
  RenderAudio(500);
  VornSound::ClearEffect(sound);
  VornSound::WaitCommands();
  EXPECT_EQ(RenderAudio(1)[0], RampFloat(0));
  EXPECT_EQ(sound->buffer()->GetObjectInPath(GUID_All_Objects, 0, IID_IDirectSoundFXI3DL2Reverb8,
                                             &effect),
            DSERR_OBJECTNOTFOUND);
  VornSound::Release(sound);
}

}  // namespace
