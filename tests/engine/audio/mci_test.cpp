/*
 * Checks the MCI module by the exact command strings it sends and by the state it keeps in S().
 * Commands() returns the log and empties it, so a test calls it once to drop the set-up's commands
 * and again to read those of the step under test. Pass moves the clock and dispatches the window's
 * messages, so the follow-up to a play that ends is in the next Commands().
 */
#include <functional>

#include "engine/audio/mci_fixture.h"

namespace {

using mci_test::MciFixture;
using vorn_mci::S;
using Sent = std::vector<std::string>;
namespace pt = platform::testing;

TEST_F(MciFixture, CdOperationsSendExactlyTheseCommands) {
  struct Case {
    const char* name;
    std::function<void()> before;  // not logged
    std::function<void()> action;
    Sent expected;
  };
  const auto nothing = [] {};
  const std::vector<Case> cases = {
      {"range",
       nothing,
       [] { VornMCI::PlayCDRange(1, 2); },
       {"play cdaudio from 0 to 3000 notify"}},
      {"range above the count", nothing, [] { VornMCI::LoopCDRange(2, 4); }, {}},
      {"negative track", nothing, [] { VornMCI::PlayCDRange(-1, 2); }, {}},
      {"track 0 is the whole disc",
       nothing,
       [] { VornMCI::PlayCDTrack(0); },
       {"play cdaudio from 0 to 6000 notify"}},
      {"all", nothing, [] { VornMCI::LoopCDAll(); }, {"play cdaudio from 0 to 6000 notify"}},
      {"playing again stops first",
       [] { VornMCI::PlayCDTrack(1); },
       [] { VornMCI::LoopCDTrack(3); },
       {"stop cdaudio", "play cdaudio from 3000 to 6000 notify"}},
      {"eject while playing",
       [] { VornMCI::PlayCDTrack(2); },
       [] { VornMCI::EjectCD(); },
       {"stop cdaudio", "set cdaudio door open"}},
      {"eject while stopped", nothing, [] { VornMCI::EjectCD(); }, {"set cdaudio door open"}},
      {"stop while stopped", nothing, [] { VornMCI::StopCD(); }, {}},
      {"pause while stopped", nothing, [] { VornMCI::PauseCD(); }, {}},
      {"close", [] { VornMCI::PlayCDTrack(2); }, [] { VornMCI::CloseCD(); }, {"close cdaudio"}},
      {"no play after an eject", [] { VornMCI::EjectCD(); }, [] { VornMCI::PlayCDAll(); }, {}},
  };
  // Module, MCI and disc start afresh for each case, because a case may leave the drive playing,
  // closed or ejected. Tracks 1 to 2 run from 0 to 1000 + 2000 = 3000, and track 3 from there to
  // 6000.
  for (const Case& c : cases) {
    vorn_mci::Reset();
    pt::ResetMci();
    InsertDisc();
    c.before();
    Commands();
    c.action();
    EXPECT_EQ(Commands(), c.expected) << c.name;
  }
  EXPECT_EQ(S().present, 0);  // the last case ejected
}

TEST_F(MciFixture, PauseTwiceResumesFromTheSavedTextToTheEndOfTheRange) {
  InsertDisc();
  VornMCI::LoopCDRange(1, 2);
  Pass(400);
  Commands();
  VornMCI::PauseCD();
  EXPECT_STREQ(S().savedPosition, "400");
  // The position stands still while paused: 2000 ms later the second PauseCD still seeks to the
  // saved 400 and plays on to 3000, the end of track 2.
  Pass(2000);
  VornMCI::PauseCD();
  EXPECT_EQ(Commands(), (Sent{"status cdaudio position", "stop cdaudio", "seek cdaudio to 400",
                              "play cdaudio from 400 to 3000 notify"}));
  EXPECT_EQ(S().playing, 1);
  EXPECT_EQ(S().paused, 0);
}

TEST_F(MciFixture, MediaCheckReadsTheTrackTable) {
  InsertDisc();
  EXPECT_EQ(S().present, 1);
  EXPECT_EQ(S().trackCount, 3);
  EXPECT_EQ(S().tracks[0].length, 6000);
  EXPECT_EQ(S().tracks[2].position, 1000);
  EXPECT_EQ(S().tracks[3].length, 3000);
  EXPECT_EQ(S().tracks[4].position, 6000);

  // Odd replies show how numbers are read: 200 tracks are cut to 126, the blanks before -12 and
  // the x after it are ignored, and text without a number counts as 0.
  pt::ScriptMciReply("status cdaudio number of tracks", "200");
  pt::ScriptMciReply("status cdaudio length", "  -12x");
  pt::ScriptMciReply("status cdaudio length track 2", "track two");
  VornMCI::CheckCDMedia();
  EXPECT_EQ(S().trackCount, 126);
  EXPECT_EQ(S().tracks[0].length, -12);
  EXPECT_EQ(S().tracks[127].position, -12);
  EXPECT_EQ(S().tracks[2].length, 0);
  // 4 + 2 * 126 = 256 commands: the walk over the tracks follows the clamped count and not the
  // reply of 200.
  EXPECT_EQ(Commands().size(), 4u + 2 * 126);

  // A negative count becomes 0. The scripted length of -12 still holds, and with no tracks the
  // closing entry is tracks[1].
  pt::ScriptMciReply("status cdaudio number of tracks", "-7");
  VornMCI::CheckCDMedia();
  EXPECT_EQ(S().trackCount, 0);
  EXPECT_EQ(S().tracks[1].position, -12);  // entry count + 1: the disc length
  Commands();

  pt::ScriptMciReply("status cdaudio media present", "false");
  VornMCI::CheckCDMedia();
  EXPECT_EQ(Commands(), Sent{"status cdaudio media present"});
  EXPECT_EQ(S().present, 0);
  EXPECT_EQ(S().trackCount, 0);

  // A disc without tracks cannot be played whole.
  pt::ClearMciScripts();
  pt::InsertVirtualDisc({});
  VornMCI::CheckCDMedia();
  Commands();
  VornMCI::PlayCDAll();
  EXPECT_EQ(Commands(), Sent{});
}

TEST_F(MciFixture, FileOperationsStopAndCloseBeforeTheyOpen) {
  VornMCI::Initialize();
  const std::string one = Wave("one.wav", 500, 0.25f);
  const std::string two = Wave("two.wav", 500, 0.5f);
  VornMCI::PlayWave(one.c_str());
  Commands();
  VornMCI::LoopWave(two.c_str());
  EXPECT_EQ(Commands(),
            (Sent{"stop wave", "close wave", "open \"" + two + "\" type waveaudio alias wave",
                  "seek wave to start", "play wave notify"}));
  EXPECT_EQ(S().wave.open, 1);
  EXPECT_EQ(S().wave.loop, 1);

  // A command that would not fit the buffer sends nothing and leaves the playing file alone.
  const std::string tooLong(230, 'x');
  // The open command for this wave name would be 6 + 230 + 27 = 263 characters. The length has to
  // be checked before the current file is stopped and closed, or the playing wave would be lost.
  VornMCI::PlayWave(tooLong.c_str());
  VornMCI::PlayMidi(tooLong.c_str());
  EXPECT_EQ(Commands(), Sent{});
  EXPECT_EQ(S().wave.loop, 1);
  char mode[32];
  mciSendStringA("status wave mode", mode, sizeof mode, nullptr);
  EXPECT_STREQ(mode, "playing");
  Commands();

  VornMCI::PauseWave();
  VornMCI::PauseWave();
  VornMCI::PauseMidi();  // not open: nothing
  EXPECT_EQ(Commands(), (Sent{"stop wave", "seek wave to start", "play wave notify"}));
}

TEST_F(MciFixture, TeardownStopsEverythingRestoresTheMixerAndClosesTheDrive) {
  InsertDisc();
  VornMCI::PlayCDRange(1, 1);
  // Moves the volume away from the fixture's 50000 so that the restore below has something to
  // undo. No VornMixer::Initialize is needed here: the VornMCI::Initialize in InsertDisc has made
  // the mixer ready.
  ASSERT_EQ(VornMixer::SetVolume(1000, VornMixer::kWaveOut), 1);
  Commands();
  VornMCI::Finalize();
  // MIDI and wave get their stop and close though this test opened neither, and the drive is
  // closed last.
  EXPECT_EQ(Commands(), (Sent{"stop cdaudio", "stop midi", "close midi", "stop wave", "close wave",
                              "close cdaudio"}));
  EXPECT_EQ(pt::MixerVolume(MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT), 50000u);
  EXPECT_EQ(S().present, 1);
  EXPECT_EQ(S().trackCount, 3);
  EXPECT_EQ(S().playing, 0);
}

TEST_F(MciFixture, NotificationsLoopWhatLoopsAndCloseTheRest) {
  InsertDisc();
  const std::string wave = Wave("loop.wav", 500, 0.5f);
  VornMCI::LoopWave(wave.c_str());
  Commands();
  // 500 ms is the wave's whole length, so its notification arrives in this Pass. The handler takes
  // midi, wave and CD in turn and finishes one before the next: the wave is restarted before the
  // CD is asked for its mode.
  std::vector<float> mix = Pass(500);
  EXPECT_EQ(Commands(), (Sent{"status midi mode", "status wave mode", "seek wave to start",
                              "play wave notify", "status cdaudio mode"}));
  mix = Pass(100);  // the wave goes on sounding
  // Wave-out and master both stand at 50000 of 65535, so 0.5 is scaled twice by about 0.763 and
  // comes out near 0.291.
  EXPECT_NEAR(mix[200], 0.5f * 50000 / 65535 * 50000 / 65535, 1e-3);

  VornMCI::PlayWave(wave.c_str());
  Commands();
  Pass(500);
  EXPECT_EQ(Commands(), (Sent{"status midi mode", "status wave mode", "stop wave", "close wave",
                              "status cdaudio mode"}));
  EXPECT_EQ(S().wave.open, 0);

  // A looping CD range is replayed with a stop first; one played once is stopped.
  VornMCI::LoopCDRange(1, 2);
  Pass(3000);
  EXPECT_EQ(Commands(),
            (Sent{"play cdaudio from 0 to 3000 notify", "status midi mode", "status wave mode",
                  "status cdaudio mode", "stop cdaudio", "play cdaudio from 0 to 3000 notify"}));
  VornMCI::PlayCDTrack(1);
  Commands();
  Pass(1000);
  EXPECT_EQ(Commands(),
            (Sent{"status midi mode", "status wave mode", "status cdaudio mode", "stop cdaudio"}));
  EXPECT_EQ(S().playing, 0);
}

TEST_F(MciFixture, PausedAliasesAreLeftAloneByOtherNotifications) {
  InsertDisc();
  const std::string wave = Wave("short.wav", 300, 0.5f);
  // The CD paused: only the CD step is skipped; the looping wave replays.
  VornMCI::LoopCDRange(1, 3);
  VornMCI::PauseCD();
  VornMCI::LoopWave(wave.c_str());
  Commands();
  Pass(300);
  EXPECT_EQ(Commands(), (Sent{"status midi mode", "status wave mode", "seek wave to start",
                              "play wave notify"}));
  // The wave paused: another alias's notification neither restarts nor closes it.
  VornMCI::PauseWave();
  const std::string other = Wave("other.wav", 200, 0.1f);
  VornMCI::PlayMidi(other.c_str());  // not a MIDI file: its status query fails quietly
  // This extra alias is opened past the module, to make a notification reach the window while wave
  // and CD are both paused; neither is then even asked for its mode.
  mciSendStringA(("open \"" + other + "\" type waveaudio alias extra").c_str(), nullptr, 0,
                 nullptr);
  // Needs window_: the notification goes there, and Commands() expects a callback on a command
  // that ends in "notify".
  mciSendStringA("play extra notify", nullptr, 0, window_);
  Commands();
  Pass(200);
  EXPECT_EQ(Commands(), Sent{"status midi mode"});
  EXPECT_EQ(S().wave.open, 1);
  EXPECT_EQ(S().wave.paused, 1);
}

}  // namespace
