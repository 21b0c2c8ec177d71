/*
 * Drives the MCI string interface from end to end: commands go in as text, and the replies, error
 * codes, notifications and rendered samples are checked. Devices stay open between commands, so
 * the order of the Send calls in a test is part of what it checks. Time is the fixture's virtual
 * clock, moved by Play, which lets positions be compared to the exact millisecond. The CD tests
 * put a three-track virtual disc in the drive before they open it.
 */
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "platform/winmm/mci_fixture.h"

namespace {

using mcitest::MciTest;
using mcitest::Notice;
namespace pt = platform::testing;

std::string Error(MCIERROR e) { return "error " + std::to_string(e); }

// The mix is interleaved stereo, so this takes the first channel of the frame.
float Level(const std::vector<float>& mix, std::size_t frame) { return mix[2 * frame]; }

// The square-wave synthesiser's amplitude for a key and velocity.
float Square(int key, int velocity) { return key / 256.0f * velocity / 127.0f; }

TEST_F(MciTest, CommandTextErrorsAndReplySize) {
  // The cases run in order against one drive with no disc. The second "open cdaudio" fails on the
  // name already in use, a new alias fails because the device itself is open, and after the close
  // the name is unknown again.
  struct Case {
    const char* command;
    std::string expected;
  } cases[] = {
      {"status nothing mode", Error(MCIERR_INVALID_DEVICE_NAME)},
      {"frobnicate cdaudio", Error(MCIERR_UNRECOGNIZED_COMMAND)},
      {"open \"unclosed.wav type waveaudio alias w", Error(MCIERR_NO_CLOSING_QUOTE)},
      {"open \"missing.wav\" type waveaudio alias w", Error(MCIERR_FILE_NOT_FOUND)},
      {"open cdaudio", ""},
      {"open cdaudio", Error(MCIERR_DUPLICATE_ALIAS)},
      {"open cdaudio alias second", Error(MCIERR_DEVICE_OPEN)},
      {"status cdaudio bogus", Error(MCIERR_UNRECOGNIZED_KEYWORD)},
      {"STATUS CDAUDIO MEDIA PRESENT", "false"},
      {"status cdaudio mode", "not ready"},
      {"play cdaudio", Error(MCIERR_DEVICE_NOT_READY)},
      {"close cdaudio", ""},
      {"status cdaudio mode", Error(MCIERR_INVALID_DEVICE_NAME)},
  };
  for (const Case& c : cases) EXPECT_EQ(Send(c.command), c.expected) << c.command;

  // A reply is cut to the buffer and still terminated.
  Send("open cdaudio");
  // Filled with x so that the terminator has to come from the call: "not ready" in four bytes
  // leaves "not" and a null.
  char small[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(mciSendStringA("status cdaudio mode", small, sizeof small, nullptr),
            MCIERR_PARAM_OVERFLOW);
  EXPECT_STREQ(small, "not");
  // The command may come from the reply buffer itself.
  char shared[64] = "status cdaudio media present";
  // The command must be read in full before the reply is written over it.
  EXPECT_EQ(mciSendStringA(shared, shared, sizeof shared, nullptr), 0u);
  EXPECT_STREQ(shared, "false");
}

TEST_F(MciTest, LogKeepsEveryCommandAndScriptsAnswerInsteadOfTheDevice) {
  pt::ClearMciCommandLog();
  // There is no disc in the drive, so "200" can come only from the script.
  pt::ScriptMciReply("status cdaudio number of tracks", "200");
  Send("open cdaudio");
  Send("status cdaudio number of tracks");
  EXPECT_EQ(Send("status cdaudio number of tracks"), "200");
  // Without a disc this play cannot start, yet it must still be logged. It is also the one command
  // sent with a window, and its entry is the one marked true.
  Send("play cdaudio notify", true);
  const std::vector<pt::MciCommand> expected = {{"open cdaudio", false},
                                                {"status cdaudio number of tracks", false},
                                                {"status cdaudio number of tracks", false},
                                                {"play cdaudio notify", true}};
  EXPECT_EQ(pt::MciCommandLog(), expected);
}

TEST_F(MciTest, WaveFileByRelativeNamePlaysOnTheWaveLineAndNotifiesAtItsEnd) {
  std::filesystem::create_directory(dir_ + "/Sounds");
  mcitest::WriteConstantWave(dir_ + "/Sounds/Tone.wav", 22050, 1, 22050, 0.5f);  // one second
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  // The current folder belongs to the whole process, so it is changed just around the open.
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  // The platform's path rules: backslashes, any letter case, relative to the current folder.
  const std::string opened = Send("open \"sounds\\TONE.wav\" type waveaudio alias wave");
  // Put back before the reply is asserted: a failed open must not leave the process in a folder
  // that TearDown deletes.
  ASSERT_EQ(chdir(old), 0);
  ASSERT_EQ(opened, "");
  EXPECT_EQ(Send("status wave length"), "1000");
  EXPECT_EQ(Send("status wave mode"), "stopped");
  EXPECT_EQ(Send("play wave notify", true), "");
  std::vector<float> mix = Play(400);
  EXPECT_EQ(Send("status wave mode"), "playing");
  EXPECT_EQ(Send("status wave position"), "400");
  EXPECT_NEAR(Level(mix, 100), 0.5f, 1e-3);
  EXPECT_TRUE(Notices().empty());
  // 400 + 600 ms is exactly the length of the file, so this call reaches the end and the
  // notification falls due.
  mix = Play(600);
  EXPECT_EQ(Send("status wave mode"), "stopped");
  EXPECT_EQ(Send("status wave position"), "1000");
  const std::vector<Notice> n = Notices();
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0].code, WPARAM{MCI_NOTIFY_SUCCESSFUL});
  // After its end the file is silent; from the start it sounds again.
  EXPECT_EQ(Level(Play(100), 10), 0.0f);
  // The position was still 1000, the end of the file, so it has to go back to 0 for the tone to be
  // heard.
  Send("seek wave to start");
  Send("play wave");
  EXPECT_NEAR(Level(Play(100), 10), 0.5f, 1e-3);
}

// A notification still pending is superseded when another play with notify replaces it, and
// aborted when stop, seek or close ends the playback. The five plays here end as superseded,
// aborted, aborted, superseded, aborted, in that order.
TEST_F(MciTest, NotificationCodesForSupersededAbortedAndSuccessful) {
  mcitest::WriteConstantWave(dir_ + "/a.wav", 44100, 2, 44100, 0.25f);
  ASSERT_EQ(Send("open \"" + dir_ + "/a.wav\" type waveaudio alias wave"), "");
  Send("play wave notify", true);
  Send("play wave from 0 notify", true);  // replaces the first
  Send("stop wave");                      // cuts the second off
  Send("play wave from 0 to 500 notify", true);
  Send("seek wave to start");
  Send("play wave from 900 notify", true);
  // The range from 900 has 100 ms left, so after 50 ms the play is still under way and can be
  // superseded.
  Play(50);
  Send("play wave from 900 notify", true);
  Send("close wave");
  std::vector<Notice> n = Notices();
  ASSERT_EQ(n.size(), 5u);
  // The device number is not known beforehand, so it is taken from the first notice, and the other
  // four must carry the same one.
  const LPARAM id = n[0].device;
  EXPECT_GT(id, 0);
  const std::vector<Notice> expected = {{MCI_NOTIFY_SUPERSEDED, id},
                                        {MCI_NOTIFY_ABORTED, id},
                                        {MCI_NOTIFY_ABORTED, id},
                                        {MCI_NOTIFY_SUPERSEDED, id},
                                        {MCI_NOTIFY_ABORTED, id}};
  EXPECT_EQ(n, expected);
  // A range beyond the media is refused and changes nothing.
  ASSERT_EQ(Send("open \"" + dir_ + "/a.wav\" type waveaudio alias wave"), "");
  // The file lasts 1000 ms, so 1001 is the first end position out of range.
  EXPECT_EQ(Send("play wave from 0 to 1001"), Error(MCIERR_OUTOFRANGE));
  EXPECT_EQ(Send("status wave mode"), "stopped");
}

TEST_F(MciTest, SequencerPlaysTheSongOnTheSynthesizerLineAndNotifies) {
  mcitest::WriteOneNoteMidi(dir_ + "/note.mid");
  ASSERT_EQ(Send("open \"" + dir_ + "/note.mid\" type sequencer alias midi"), "");
  EXPECT_EQ(Send("status midi length"), "500");
  Send("play midi notify", true);
  std::vector<float> mix = Play(250);
  // A square wave swings between plus and minus its amplitude, hence fabs. Key 60 at velocity 100
  // gives 60/256 * 100/127, about 0.185.
  EXPECT_NEAR(std::fabs(Level(mix, 10)), Square(60, 100), 1e-3);
  EXPECT_EQ(Send("status midi mode"), "playing");
  Play(250);
  EXPECT_EQ(Send("status midi mode"), "stopped");
  const std::vector<Notice> n = Notices();
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0].code, WPARAM{MCI_NOTIFY_SUCCESSFUL});
  // The synthesizer line's volume scales it.
  pt::SetMixerVolume(MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER, 32768);
  Send("play midi from 0");
  mix = Play(100);
  EXPECT_NEAR(std::fabs(Level(mix, 10)), Square(60, 100) * 32768 / 65535, 1e-3);
  EXPECT_EQ(Send("open \"" + dir_ + "/nothing.mid\" type sequencer alias m2"),
            Error(MCIERR_FILE_NOT_FOUND));
  // A well-formed WAV under a MIDI name: the content is judged, not the extension, and the error
  // differs from that of a missing file.
  mcitest::WriteConstantWave(dir_ + "/not_midi.mid", 8000, 1, 10, 0.0f);
  EXPECT_EQ(Send("open \"" + dir_ + "/not_midi.mid\" type sequencer alias m2"),
            Error(MCIERR_INVALID_FILE));
}

// Adds a disc with tracks of 1000, 1000 and 2500 ms, starting at 0, 1000 and 2000, and opens the
// drive in its default msf format.
class CdTest : public MciTest {
 protected:
  void SetUp() override {
    // Has to come first: it creates dir_, where the WAV files go.
    MciTest::SetUp();
    mcitest::WriteConstantWave(dir_ + "/one.wav", 44100, 2, 44100, 0.25f);
    // 11025 frames at 22050 Hz last 500 ms, so the second half of this 1000 ms track has no
    // samples.
    mcitest::WriteConstantWave(dir_ + "/two.wav", 22050, 1, 11025, -0.5f);  // half its track
    pt::InsertVirtualDisc({{1000, dir_ + "/one.wav"}, {1000, dir_ + "/two.wav"}, {2500, ""}});
    ASSERT_EQ(Send("open cdaudio"), "");
  }
};

TEST_F(CdTest, DiscTableInMillisecondsAndMsf) {
  EXPECT_EQ(Send("status cdaudio media present"), "true");
  EXPECT_EQ(Send("status cdaudio number of tracks"), "3");
  EXPECT_EQ(Send("status cdaudio time format"), "msf");
  // Msf counts 75 frames a second: 4500 ms is 4 s and 37.5 frames, cut to 37.
  EXPECT_EQ(Send("status cdaudio length"), "00:04:37");
  EXPECT_EQ(Send("set cdaudio time format milliseconds"), "");
  EXPECT_EQ(Send("status cdaudio length"), "4500");
  EXPECT_EQ(Send("status cdaudio position track 3"), "2000");
  EXPECT_EQ(Send("status cdaudio length track 3"), "2500");
  EXPECT_EQ(Send("status cdaudio length track 4"), Error(MCIERR_OUTOFRANGE));
  EXPECT_EQ(Send("status cdaudio position"), "0");
}

TEST_F(CdTest, RangePlaysTrackSamplesThenNotifiesAtItsEnd) {
  // The drive starts in msf, so this must come before a play whose range is given in milliseconds.
  Send("set cdaudio time format milliseconds");
  Send("play cdaudio from 500 to 2000 notify", true);
  // Mix frame 0 is disc position 500. The remaining 500 ms of track 1 fill 22050 frames, and track
  // 2 starts there.
  const std::vector<float> mix = Play(1500);
  EXPECT_NEAR(Level(mix, 100), 0.25f, 1e-3);          // track 1
  EXPECT_NEAR(Level(mix, 22050 + 100), -0.5f, 1e-3);  // track 2, its WAV
  // Frame 55125 is 1250 ms into the mix, which is disc position 1750: 750 ms into track 2, whose
  // WAV ended at 500.
  EXPECT_EQ(Level(mix, 22050 + 33075), 0.0f);         // past the WAV: silence
  EXPECT_EQ(Send("status cdaudio mode"), "stopped");
  EXPECT_EQ(Send("status cdaudio position"), "2000");
  const std::vector<Notice> n = Notices();
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0].code, WPARAM{MCI_NOTIFY_SUCCESSFUL});
  // The CD-audio line's volume scales the drive, the master every line.
  pt::SetMixerVolume(MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC, 65535 / 2);
  pt::SetMixerVolume(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, 65535 / 2);
  Send("play cdaudio from 0 to 1000");
  EXPECT_NEAR(Level(Play(10), 10), 0.25f / 4, 1e-3);
}

TEST_F(CdTest, DoorAndDiscChangeWhatTheDriveAnswers) {
  Send("set cdaudio time format milliseconds");
  Send("play cdaudio notify", true);
  Play(300);
  EXPECT_EQ(Send("status cdaudio position"), "300");
  // Opening the door ends the playback, which is where the aborted notice below comes from. The
  // disc stays in the drive but is reported as absent until the door closes.
  Send("set cdaudio door open");
  EXPECT_TRUE(pt::VirtualDriveDoorOpen());
  EXPECT_EQ(Send("status cdaudio mode"), "open");
  EXPECT_EQ(Send("status cdaudio media present"), "false");
  EXPECT_EQ(Send("status cdaudio number of tracks"), Error(MCIERR_DEVICE_NOT_READY));
  Send("set cdaudio door closed");
  // Closing the door does not resume the play.
  EXPECT_EQ(Send("status cdaudio mode"), "stopped");
  pt::RemoveVirtualDisc();
  EXPECT_EQ(Send("status cdaudio mode"), "not ready");
  const std::vector<Notice> n = Notices();
  // Removing the disc adds no second notice, because nothing was playing by then.
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0].code, WPARAM{MCI_NOTIFY_ABORTED});
}

TEST_F(CdTest, PausedDeviceReportsPausedAndResumesWhereItStopped) {
  Send("set cdaudio time format milliseconds");
  Send("play cdaudio from 0 to 2000 notify", true);
  Play(700);
  Send("pause cdaudio");
  EXPECT_EQ(Send("status cdaudio mode"), "paused");
  // Far longer than the 1300 ms left, so a pause that let time run on would show in the position.
  Play(5000);
  EXPECT_EQ(Send("status cdaudio position"), "700");
  Send("resume cdaudio");
  // 700 + 1300 reaches the end of the range at 2000. The notification survives the pause and
  // resume and arrives once, as successful.
  Play(1300);
  EXPECT_EQ(Send("status cdaudio mode"), "stopped");
  const std::vector<Notice> n = Notices();
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0].code, WPARAM{MCI_NOTIFY_SUCCESSFUL});
}

}  // namespace
