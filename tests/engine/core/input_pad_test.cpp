// Pads over the virtual keyboard and joystick: bits from the devices, edges, auto-repeat, the
// mask, the cursor helpers, and recordings with their "PAD" files.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/input.h"
#include "engine/core/input_pad_record.h"
#include "engine/core/input_state.h"
#include "engine/core/input_window_fixture.h"
#include "platform/testing.h"
#include "platform/win32/base_temp_dir.h"

namespace {

namespace pt = platform::testing;

using Words = std::array<uint32_t, 4>;  // trigger, release, hold, repeat

// Masks for the result words. IsPad, SetPadKey and SetPadButton take bit numbers instead: 0 up, 1
// down, 2 left, 3 right.
constexpr uint32_t kUp = 0x1, kLeft = 0x4, kRight = 0x8;

class PadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The window has to exist and the virtual joystick has to be plugged in before Initialize sets
    // up the devices. The pads then start as two, with the keyboard on, a repeat delay of 20 and
    // an interval of 5.
    ASSERT_NO_FATAL_FAILURE(input_window::Open("padtest", VornApp::WindowProc, 0, 100, 100));
    pt::AddVirtualJoystick("pad", 2, 16, 0);
    ASSERT_EQ(VornInput::Initialize(nullptr), 1);
    VornInput::ConfigurePads(2, 1, 20, 5);
  }
  void TearDown() override {
    VornInput::Finalize();
    input_window::Close();
  }

  // Refers to the engine's live record, which changes with each RefreshPad; Results copies the
  // four words, so a test can keep them frame by frame.
  static const VornJoystickRecord& Pad(uint32_t pad) { return vorn_input::S().joysticks[pad]; }
  static Words Results(uint32_t pad) {
    const auto& r = Pad(pad);
    return {r.padTrigger, r.padRelease, r.padHold, r.padRepeat};
  }
  std::string File(const char* name) const { return dir_ / name; }
  void Write(const char* name, const std::string& bytes) const {
    base_test::WriteBytes(File(name), bytes);
  }
  std::string Read(const char* name) const { return base_test::ReadBytes(File(name)); }

  base_test::CwdGuard cwd_;  // the file operations make the program's folder current
  base_test::TempDir dir_;
};

// Low byte first, whatever the host's byte order: 300 gives 2C 01 00 00.
std::string U32(uint32_t v) {
  std::string s;
  for (int b = 0; b < 4; ++b) s += static_cast<char>(v >> (8 * b));
  return s;
}

// A 12-byte header (three magic bytes, a zero, the page count, the frames per page) and a
// patterned body. The body's size is a separate argument, so a file can contradict its own header.
std::string PadFile(uint32_t pages, uint32_t frames, size_t bodyBytes, const char* magic = "PAD") {
  std::string s(magic, 3);
  s += '\0';
  s += U32(pages) + U32(frames);
  for (size_t i = 0; i < bodyBytes; ++i) s += static_cast<char>(i * 7 + 1);
  return s;
}

TEST_F(PadTest, RepeatPulsesAfterTheDelayAtTheInterval) {
  struct {
    int32_t delay, interval;
    // The key goes down in frame 0 and is held from frame 1, which gives the first pulse. The next
    // comes after the delay plus one interval, 1 + 20 + 5 = 26, then one every 5 frames. An
    // interval of 0 leaves the first pulse alone; delay 0 with interval 1 pulses in every held
    // frame.
    std::vector<int> frames;
  } const cases[] = {
      {20, 5, {1, 26, 31, 36}},
      {20, 0, {1}},
      {0, 1, {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
              21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39}}};
  for (const auto& c : cases) {
    VornInput::ConfigurePads(1, 1, c.delay, c.interval);
    VornInput::SetPadKey(0, 0, DIK_UP);
    pt::SetInputKey(DIK_UP, true);
    std::vector<int> pulses;
    for (int frame = 0; frame < 40; ++frame) {
      VornInput::RefreshPad();
      if (VornInput::IsPad(0, VornInput::kPadWordRepeat, 0)) pulses.push_back(frame);
      // Trigger and hold never overlap: the frame of the press is a trigger only, the frames after
      // it are hold only.
      EXPECT_EQ(VornInput::IsPad(0, VornInput::kPadWordTrigger, 0), frame == 0 ? 1u : 0u);
      EXPECT_EQ(VornInput::IsPad(0, VornInput::kPadWordHold, 0), frame == 0 ? 0u : 1u);
    }
    EXPECT_EQ(pulses, c.frames) << c.delay << "/" << c.interval;
    // Letting go releases and restarts the counter.
    pt::SetInputKey(DIK_UP, false);
    VornInput::RefreshPad();
    // Release shows in the first refresh after the key goes up. With the counter back at 0, the
    // next case starts from its own first pulse.
    EXPECT_EQ(Results(0), (Words{0, 1, 0, 0}));
    EXPECT_EQ(Pad(0).padRepeatCount[0], 0);
  }
}

TEST_F(PadTest, StickButtonsAndKeysSetTheirBits) {
  // Button 7 sets bit 4 (0x10), and key Z below sets bit 11 (0x800). The settings with an
  // impossible button, bit or key must leave no trace in the cases that follow.
  VornInput::SetPadButton(0, 4, 7);
  VornInput::SetPadButton(0, 5, 200);  // no such button: never pressed
  VornInput::SetPadButton(0, 12, 0);   // no such bit
  VornInput::SetPadKey(0, 11, DIK_Z);
  VornInput::SetPadKey(0, 10, 300);  // no such key
  // Positions as the hardware reports them; the engine normalises them to +-65535, and a push
  // counts once it passes 32768.
  struct {
    // The threshold falls between neighbouring positions. The centre is 32767 on the device scale
    // and the half range 32768, so 16384 becomes 49152, then 16385 * 65535 / 32768 = 32769, a
    // push; 16383 gives 32767, no push. On the other side -16386 gives -32769 and -16385 gives
    // -32767.
    int32_t x, y;
    int button;
    bool key;
    uint32_t bits;
  } const cases[] = {
      {0, 0, -1, false, 0},          {32767, 0, -1, false, kRight},
      {-32768, 0, -1, false, kLeft}, {16384, -16386, -1, false, kRight | kUp},
      {16383, -16385, -1, false, 0}, {0, 32767, 7, false, 0x2 | 0x10},
      {0, 0, 5, true, 0x800},
  };
  for (const auto& c : cases) {
    pt::SetJoystickAxis(0, 0, c.x);
    pt::SetJoystickAxis(0, 1, c.y);
    for (int b = 0; b < 16; ++b) pt::SetJoystickButton(0, b, b == c.button);
    pt::SetInputKey(DIK_Z, c.key);
    VornInput::RefreshPad();
    EXPECT_EQ(Pad(0).padCurrent, c.bits) << c.x << "," << c.y;
  }
  // With the keyboard off only the devices count.
  VornInput::ConfigurePads(1, 0, 20, 5);
  // Z is still down from the last case, so the 0 shows that the key is ignored and not merely
  // released.
  VornInput::RefreshPad();
  EXPECT_EQ(Pad(0).padCurrent, 0u);
}

TEST_F(PadTest, MaskClearsResultWordsButNotCurrent) {
  VornInput::SetPadKey(0, 2, DIK_LEFT);
  VornInput::SetPadKey(0, 4, DIK_Z);
  // The mask names the bits to hide, here 0 to 3: LEFT on bit 2 vanishes from the result words,
  // while Z on bit 4 passes.
  VornInput::SetPadMask(0, 0xF);
  pt::SetInputKey(DIK_LEFT, true);
  pt::SetInputKey(DIK_Z, true);
  // The press, the first held frame with its repeat pulse, and a held frame inside the delay of
  // 20.
  const Words expected[] = {{0x10, 0, 0, 0}, {0, 0, 0x10, 0x10}, {0, 0, 0x10, 0}};
  for (const Words& w : expected) {
    VornInput::RefreshPad();
    EXPECT_EQ(Results(0), w);
    EXPECT_EQ(Pad(0).padCurrent, 0x14u);
  }
  pt::SetInputKey(DIK_LEFT, false);
  pt::SetInputKey(DIK_Z, false);
  VornInput::RefreshPad();
  EXPECT_EQ(Results(0), (Words{0, 0x10, 0, 0}));
  // The previous word is unmasked as well: it still has LEFT and Z from the frame before.
  EXPECT_EQ(Pad(0).padPrevious, 0x14u);
}

TEST_F(PadTest, StateWordsAndBoundedIndices) {
  // 0x800 is bit 11 alone, so the neighbouring bit 12 must read 0.
  VornInput::SetPadState(0, VornInput::kPadWordPrevious, 0x800);
  EXPECT_EQ(VornInput::IsPad(0, VornInput::kPadWordPrevious, 11), 1u);
  EXPECT_EQ(VornInput::IsPad(0, VornInput::kPadWordPrevious, 12), 0u);
  // Neither a word 6 nor a pad 16 exists: the writes are ignored and the reads below give 0.
  VornInput::SetPadState(0, 6, 0xFFFF);
  VornInput::SetPadState(16, 0, 0xFFFF);
  EXPECT_EQ(VornInput::IsPad(0, 6, 0), 0u);
  EXPECT_EQ(VornInput::IsPad(16, 0, 0), 0u);
  // The count is cut to the number of joystick records, so the refresh below stays within them.
  VornInput::ConfigurePads(1000, 1, 20, 5);
  EXPECT_EQ(vorn_input::S().pads.count, VornInput::kMaxJoysticks);
  VornInput::RefreshPad();
}

TEST_F(PadTest, CursorHelpers) {
  using Op = int32_t (*)(uint32_t, int32_t*, int32_t);
  const Op wrapV = VornInput::CursorWrapVertical, clampV = VornInput::CursorClampVertical;
  const Op wrapH = VornInput::CursorWrapHorizontal, clampH = VornInput::CursorClampHorizontal;
  struct {
    // The result names the move: 0 up, 1 down, 2 left, 3 right, 13 for none. With both directions
    // set, up beats down and left beats right. So clampV with 0x3 at index 0 gives 13: up wins,
    // cannot move, and down is not tried.
    Op op;
    uint32_t repeat;
    int32_t index, after, result;
  } const cases[] = {
      {wrapV, 0x1, 2, 1, 0},   {wrapV, 0x1, 0, 4, 0},   {wrapV, 0x2, 4, 0, 1},
      {wrapV, 0x2, 1, 2, 1},   {wrapV, 0x3, 2, 1, 0},   {wrapV, 0x4, 2, 2, 13},
      {wrapV, 0, 2, 2, 13},    {clampV, 0x1, 0, 0, 13}, {clampV, 0x3, 0, 0, 13},
      {clampV, 0x2, 4, 4, 13}, {clampV, 0x2, 3, 4, 1},  {clampV, 0x1, 3, 2, 0},
      {wrapH, 0x4, 0, 4, 2},   {wrapH, 0x8, 4, 0, 3},   {wrapH, 0xC, 1, 0, 2},
      {wrapH, 0x1, 1, 1, 13},  {clampH, 0x4, 0, 0, 13}, {clampH, 0x4, 1, 0, 2},
      {clampH, 0x8, 4, 4, 13}, {clampH, 0x8, 0, 1, 3},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    // The repeat word is written directly and no refresh follows, since RefreshPad would replace
    // it with what the devices say.
    VornInput::SetPadState(0, VornInput::kPadWordRepeat, c.repeat);
    int32_t index = c.index;
    EXPECT_EQ(c.op(0, &index, 5), c.result) << "case " << i;
    EXPECT_EQ(index, c.after) << "case " << i;
  }
}

// A key pattern that presses, holds and releases in an irregular rhythm.
bool Pressed(int frame) { return (frame * 7 / 3) % 5 < 2 || (frame / 40) % 2 == 1; }

TEST_F(PadTest, RecordingSavedLoadedAndPlayedBack) {
  VornInput::SetPadKey(0, 6, DIK_X);
  VornInput::SetPadKey(1, 0, DIK_UP);
  VornInput::InitializeRecord(0, 1, 300);
  VornInput::StartRecord(0, 0, 1);
  std::vector<Words> recorded;
  for (int frame = 0; frame < 300; ++frame) {
    pt::SetInputKey(DIK_X, Pressed(frame));
    VornInput::RefreshPad();
    recorded.push_back(Results(0));
  }
  VornInput::RefreshPad();  // the page is full: nothing more is stored
  EXPECT_EQ(vorn_input::Recording(0).position, 300u);
  pt::SetInputKey(DIK_X, false);
  ASSERT_EQ(VornInput::SaveRecord(0, File("run.pad").c_str()), 1u);
  const std::string bytes = Read("run.pad");
  // Each frame is four 32-bit words (trigger, release, hold, repeat), 16 bytes, so 300 frames and
  // the header make 4,812 bytes.
  ASSERT_EQ(bytes.size(), 12u + 300 * 16);
  EXPECT_EQ(bytes.substr(0, 12), std::string("PAD\0", 4) + U32(1) + U32(300));

  ASSERT_EQ(VornInput::LoadRecord(1, File("run.pad").c_str()), 1u);
  VornInput::StartPlay(1, 0, 1);
  // Playback replaces the four result words only. The current and previous words go on following
  // the pad's own devices, here UP on bit 0.
  pt::SetInputKey(DIK_UP, true);  // pad 1's own device input
  for (int frame = 0; frame < 300; ++frame) {
    VornInput::RefreshPad();
    ASSERT_EQ(Results(1), recorded[frame]) << frame;
    EXPECT_EQ(Pad(1).padCurrent, kUp);
    EXPECT_EQ(Pad(1).padPrevious, frame == 0 ? 0u : kUp);
  }
  // Past the end the devices speak again.
  VornInput::RefreshPad();
  // UP was in the previous word all through the playback, so it now reads as held and not as a new
  // press.
  EXPECT_EQ(Results(1), (Words{0, 0, kUp, 0}));
}

TEST_F(PadTest, PagesOfALoadedFile) {
  // 3 pages of 600 frames at 16 bytes each are 28,800 bytes, exactly the body given.
  Write("three.pad", PadFile(3, 600, 28800));
  ASSERT_EQ(VornInput::LoadRecord(0, File("three.pad").c_str()), 1u);
  const VornPadRecording& r = vorn_input::Recording(0);
  ASSERT_EQ(r.pageCount, 3u);
  ASSERT_EQ(r.framesPerPage, 600u);
  const std::string body = PadFile(3, 600, 28800).substr(12);
  // The last word of the last page is the file's last four bytes.
  const auto* last = reinterpret_cast<const unsigned char*>(body.data() + body.size() - 4);
  // Pages lie one after another in the file, four words to a frame, so word 599 * 4 + 3 of page 2
  // is the very last one, the repeat word of the last frame.
  EXPECT_EQ(r.page[2][599 * 4 + 3],
            uint32_t{last[0]} | last[1] << 8 | last[2] << 16 | uint32_t{last[3]} << 24);
  VornInput::StartPlay(0, 2, 1);
  VornInput::RefreshPad();
  EXPECT_EQ(Results(0), (Words{r.page[2][0], r.page[2][1], r.page[2][2], r.page[2][3]}));
}

TEST_F(PadTest, RecordingAndPlaybackOnTwoPagesStayInStep) {
  VornInput::SetPadKey(0, 1, DIK_DOWN);
  VornInput::InitializeRecord(0, 2, 100);
  for (int frame = 0; frame < 100; ++frame)
    vorn_input::Recording(0).page[0][frame * 4 + 3] = frame + 1;
  // Starting on a page that does not exist changes nothing, also for 256, which would pass for
  // page 0 if cut to eight bits.
  VornInput::StartRecord(0, 5, 1);  // no such page
  VornInput::StartPlay(0, 256, 1);
  VornInput::StartPlay(0, 0, 1);
  VornInput::StartRecord(0, 1, 0);
  for (int frame = 0; frame < 100; ++frame) {
    pt::SetInputKey(DIK_DOWN, Pressed(frame));
    VornInput::RefreshPad();
    // Page 0 holds only the numbers 1 to 100 in its repeat words, so they show which frame is
    // being played.
    EXPECT_EQ(Pad(0).padRepeat, static_cast<uint32_t>(frame + 1)) << frame;
    const uint32_t* stored = &vorn_input::Recording(0).page[1][frame * 4];
    // The page being recorded gets the device's results and not the played ones: page 0 has no
    // trigger at all, yet page 1 gets 0x2 wherever DOWN was newly pressed.
    const bool edge = Pressed(frame) && (frame == 0 || !Pressed(frame - 1));
    EXPECT_EQ(stored[0], edge ? 0x2u : 0u) << frame;
  }
  // Recording and playback share one position, which moves once per frame: 100 after 100 frames,
  // not 200.
  EXPECT_EQ(vorn_input::Recording(0).position, 100u);
}

TEST_F(PadTest, DamagedFilesLeaveTheRecordingUnchanged) {
  VornInput::InitializeRecord(0, 2, 4);
  // A marker in the old contents: a load that resized, cleared or partly filled the recording
  // before failing would lose it.
  vorn_input::Recording(0).page[1][5] = 0xABCD;
  struct {
    const char* what;
    // Some files have a body that fits their header, so another check has to refuse them: 300
    // pages or none by the page count, "PAX" by the magic. In the overflow case 16 * 0x10000001 *
    // 16 is 0x1000000100, which in 32 bits becomes 256, just the size of the body.
    std::string bytes;
  } const files[] = {
      {"300 pages", PadFile(300, 1, 300 * 16)},
      {"no pages", PadFile(0, 1, 0)},
      {"cut short", PadFile(2, 10, 2 * 10 * 16 - 1)},
      {"too long", PadFile(2, 10, 2 * 10 * 16 + 1)},
      {"wrong magic", PadFile(1, 1, 16, "PAX")},
      {"magic without terminator", std::string("PADX") + U32(1) + U32(1) + std::string(16, 'x')},
      {"sizes that overflow 32 bits", PadFile(16, 0x10000001, 256)},
      {"header only", std::string("PAD\0", 4) + U32(1)},
  };
  for (const auto& f : files) {
    Write("bad.pad", f.bytes);
    EXPECT_EQ(VornInput::LoadRecord(0, File("bad.pad").c_str()), 0u) << f.what;
    const VornPadRecording& r = vorn_input::Recording(0);
    EXPECT_EQ(r.pageCount, 2u) << f.what;
    EXPECT_EQ(r.framesPerPage, 4u) << f.what;
    EXPECT_EQ(r.page[1][5], 0xABCDu) << f.what;
  }
  EXPECT_EQ(VornInput::LoadRecord(0, File("missing.pad").c_str()), 0u);
  EXPECT_EQ(vorn_input::Recording(0).pageCount, 2u);
}

}  // namespace
