// The music classes with the square-wave synthesiser: loading, playback by rendered frames,
// the seek, stopping and starting again from a start point, and the path buffer's status.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/platform/dmusic/music_path_helpers.h"

namespace {

using namespace music_test;
using namespace smf_test;
using platform::testing::RenderAudio;

TEST_F(MusicClassTest, LoaderReadsMemoryAndRelativeFilesAndRefusesOtherData) {
  IDirectMusicSegment8* segment = FromMemory(Scale(3));
  ASSERT_NE(segment, nullptr);
  MUSIC_TIME length = 0;
  segment->GetLength(&length);
  // Music time has 768 units to a quarter whatever the file's division, so each of the file's 96
  // ticks counts for 8.
  EXPECT_EQ(length, 3 * 768);
  segment->Release();
  // The header is that of a wave file, not MIDI; FromMemory turns the loader's refusal into null.
  EXPECT_EQ(FromMemory(Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E', 0, 0}), nullptr);

  // A record of the wrong size, or without the memory flag, is refused.
  const Bytes midi = Scale(1);
  DMUS_OBJECTDESC desc{};
  desc.dwSize = 840;
  desc.dwValidData = DMUS_OBJ_CLASS | DMUS_OBJ_MEMORY;
  desc.guidClass = CLSID_DirectMusicSegment;
  desc.pbMemData = const_cast<std::uint8_t*>(midi.data());
  desc.llMemLength = static_cast<LONGLONG>(midi.size());
  // Starting from a non-null value proves that the failed call clears the pointer.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(loader_->GetObject(&desc, IID_IDirectMusicSegment8, &object), E_INVALIDARG);
  EXPECT_EQ(object, nullptr);
  desc.dwSize = DMUS_OBJECTDESC_SIZE;
  // The size is right now and the memory fields are still filled in, so the refusal comes from the
  // missing flag alone.
  desc.dwValidData = DMUS_OBJ_CLASS;
  EXPECT_TRUE(FAILED(loader_->GetObject(&desc, IID_IDirectMusicSegment8, &object)));

  namespace fs = std::filesystem;
  // The process id keeps test processes that run at the same time out of each other's folder.
  const fs::path folder = fs::temp_directory_path() / ("dmusic_" + std::to_string(getpid()));
  fs::create_directories(folder / "sub");
  // The stream is a temporary, so the file is flushed and closed at the end of the statement,
  // before the loader opens it.
  std::ofstream(folder / "sub" / "tune.mid", std::ios::binary)
      .write(reinterpret_cast<const char*>(midi.data()), midi.size());
  std::ofstream(folder / "sub" / "note.txt") << "not music";
  const fs::path before = fs::current_path();
  // The names below are relative, so they resolve against this folder. The old one is restored
  // before the folder is deleted.
  fs::current_path(folder);
  // The names use backslashes, as Windows programs write them, and must still find the files under
  // sub.
  std::u16string good = u"sub\\tune.mid", text = u"sub\\note.txt", missing = u"sub\\none.mid";
  object = nullptr;
  EXPECT_EQ(loader_->LoadObjectFromFile(CLSID_DirectMusicSegment, IID_IDirectMusicSegment8,
                                        good.data(), &object),
            S_OK);
  ASSERT_NE(object, nullptr);
  static_cast<IDirectMusicSegment8*>(object)->Release();
  EXPECT_TRUE(FAILED(loader_->LoadObjectFromFile(CLSID_DirectMusicSegment, IID_IDirectMusicSegment8,
                                                 text.data(), &object)));
  EXPECT_TRUE(FAILED(loader_->LoadObjectFromFile(CLSID_DirectMusicSegment, IID_IDirectMusicSegment8,
                                                 missing.data(), &object)));
  // The pointer still held the released segment's address before the failed loads, so null here
  // shows that they clear it.
  EXPECT_EQ(object, nullptr);
  fs::current_path(before);
  fs::remove_all(folder);
}

TEST_F(MusicClassTest, SeekFollowsTheRenderedFramesThroughATempoChange) {
  // Two quarters at 120 a minute, then 60 a minute.
  Bytes track;
  // Tempo is given in microseconds for a quarter: 500000 makes 120 a minute, 1000000 makes 60.
  Append(track, Tempo(0, 500000));
  Append(track, Tempo(2 * kDivision, 1000000));
  // Deltas add up: the end comes 4 quarters after the tempo change at 2, so the segment is 6 * 768
  // = 4608 long.
  Append(track, End(4 * kDivision));
  Piece& p = Make(File(0, kDivision, {track}));
  Play(p, 0);
  // The frames add up from row to row. The first 44100 cover two quarters, or 1536; at half the
  // tempo the next 22050 cover half a quarter, or 384 more.
  const struct {
    std::size_t frames;
    MUSIC_TIME expected;
  } steps[] = {{1000, 1000 * 768 / 22050}, {21050, 768}, {22050, 1536}, {22050, 1536 + 384}};
  for (const auto& s : steps) {
    RenderAudio(s.frames);
    EXPECT_NEAR(Seek(p), s.expected, 1) << "after " << s.frames;
  }
  MUSIC_TIME start = 0;
  // A start point must lie from 0 up to but not including the length: 4608 is refused and 4607
  // accepted.
  EXPECT_EQ(p.segment->SetStartPoint(6 * 768), DMUS_E_OUT_OF_RANGE);
  EXPECT_EQ(p.segment->SetStartPoint(-1), DMUS_E_OUT_OF_RANGE);
  EXPECT_EQ(p.segment->SetStartPoint(6 * 768 - 1), S_OK);
  p.segment->GetStartPoint(&start);
  EXPECT_EQ(start, 6 * 768 - 1);
}

TEST_F(MusicClassTest, OnceEndsWithStatusZeroAndRepeatsWrapToTheBeginning) {
  Piece& once = Make(Scale(2));
  Play(once, 0);
  EXPECT_EQ(Status(once), DSBSTATUS_PLAYING);
  // The extra 5000 frames run past the end of the song, so the silence and the stopped status
  // after it can be checked.
  const std::vector<float> a = RenderAudio(2 * kQuarterFrames + 5000);
  EXPECT_EQ(KeyAt(a, 0), 60);
  EXPECT_EQ(NextChange(a, 0, 60), kQuarterFrames);
  EXPECT_EQ(KeyAt(a, kQuarterFrames), 62);
  EXPECT_EQ(NextChange(a, kQuarterFrames, 62), 2 * kQuarterFrames);
  EXPECT_EQ(KeyAt(a, 2 * kQuarterFrames + 100), 0);
  EXPECT_EQ(Status(once), 0u);

  Piece& loop = Make(Scale(2));
  Play(loop, DMUS_SEG_REPEAT_INFINITE);
  const std::vector<float> b = RenderAudio(5 * kQuarterFrames);
  // The five quarters give keys 60, 62, 60, 62, 60. The first piece has ended, so it adds nothing
  // to the mix.
  for (std::size_t q = 0; q < 5; ++q)
    EXPECT_EQ(KeyAt(b, q * kQuarterFrames + 10), ScaleKey(q % 2)) << q;
  // The third quarter starts at frame 44100 and must end at exactly 66150, so the wrap neither
  // adds nor drops a frame.
  EXPECT_EQ(NextChange(b, 2 * kQuarterFrames, 60), 3 * kQuarterFrames);
  // Playing, never with the looping bit: the path's buffer itself does not loop.
  EXPECT_EQ(Status(loop), DSBSTATUS_PLAYING);
  // The seek is a place within the segment, not the total time played: 5 * 768 = 3840, less two
  // passes of 1536, is 768.
  EXPECT_NEAR(Seek(loop), 768, 1);
}

TEST_F(MusicClassTest, StopKeepsTheSeekAndAStartPointResumesWithTheNextNote) {
  Piece& p = Make(Scale(4));
  Play(p, 0);
  // One and a half quarters, which stops the piece in the middle of its second note.
  RenderAudio(kQuarterFrames + kQuarterFrames / 2);
  EXPECT_EQ(p.performance->Stop(p.segment, p.state, 0, 0), S_OK);
  EXPECT_EQ(Status(p), 0u);
  const MUSIC_TIME seek = Seek(p);
  EXPECT_NEAR(seek, 768 + 384, 1);
  // Stopped: nothing sounds, and the state keeps its time.
  EXPECT_EQ(KeyAt(RenderAudio(1000), 500), 0);
  EXPECT_EQ(Seek(p), seek);

  ASSERT_EQ(p.segment->SetStartPoint(seek), S_OK);
  Play(p, 0);
  const std::vector<float> mix = RenderAudio(2 * kQuarterFrames);
  // The note under the start point is not struck again: silence, then the next note on time.
  const std::size_t first = NextChange(mix, 0, 0);
  // Half a quarter, 11025 frames, remains before the third note. One unit of music time is about
  // 28.7 frames, so a seek rounded to whole units explains the tolerance of 30.
  EXPECT_NEAR(static_cast<double>(first), kQuarterFrames / 2.0, 30.0);
  EXPECT_EQ(KeyAt(mix, first + 10), ScaleKey(2));
}

TEST_F(MusicClassTest, ANewPrimarySegmentReplacesThePlayingOne) {
  Piece& p = Make(Scale(4));
  Play(p, 0);
  RenderAudio(1000);
  IDirectMusicSegmentState* first = p.state;
  // This is a reference of the test's own; the one in p.state is still dropped by TearDown.
  first->AddRef();
  Bytes other;
  // The note has no release event, so it sounds throughout the frames rendered below.
  Append(other, Ev(0, {0x90, 100, 127}));
  Append(other, End(4 * kDivision));
  IDirectMusicSegment8* second = FromMemory(File(0, kDivision, {other}));
  ASSERT_NE(second, nullptr);
  IDirectMusicSegmentState* state = nullptr;
  // Flags of 0 play it as a primary segment, and a performance has one of those at a time, so the
  // scale gives way.
  EXPECT_EQ(p.performance->PlaySegmentEx(second, nullptr, nullptr, 0, 0, &state, nullptr, p.path),
            S_OK);
  const std::vector<float> mix = RenderAudio(2000);
  EXPECT_EQ(KeyAt(mix, 0), 100);
  // NextChange returns the number of frames when the key never changes, so 2000 means the new note
  // held from the first frame to the last.
  EXPECT_EQ(NextChange(mix, 0, 100), 2000u);
  // The replaced state stays where it was replaced.
  MUSIC_TIME seek = 0;
  first->GetSeek(&seek);
  // The 2000 frames rendered after the replacement do not move it: 1000 * 768 / 22050 is 34.
  EXPECT_NEAR(seek, 1000 * 768 / 22050, 1);
  first->Release();
  state->Release();
  second->Release();
}

TEST_F(MusicClassTest, ControlsFailTheNamedCallsOnce) {
  using platform::testing::DirectMusicCall;
  platform::testing::FailDirectMusicClass(CLSID_DirectMusicPerformance, REGDB_E_CLASSNOTREG);
  void* object = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_DirectMusicPerformance, nullptr, CLSCTX_INPROC_SERVER,
                             IID_IDirectMusicPerformance8, &object),
            REGDB_E_CLASSNOTREG);
  // The three failures are armed together, and each waits for its own call, fails it once and lets
  // the repeat through.
  platform::testing::FailDirectMusicCall(DirectMusicCall::kInitAudio);
  platform::testing::FailDirectMusicCall(DirectMusicCall::kCreateAudioPath);
  platform::testing::FailDirectMusicCall(DirectMusicCall::kGetObjectInPath);
  ASSERT_EQ(CoCreateInstance(CLSID_DirectMusicPerformance, nullptr, CLSCTX_INPROC_SERVER,
                             IID_IDirectMusicPerformance8, &object),
            S_OK);
  auto* performance = static_cast<IDirectMusicPerformance8*>(object);
  EXPECT_TRUE(
      FAILED(performance->InitAudio(&music_, &sound_, nullptr, 1, 64, DMUS_AUDIOF_ALL, nullptr)));
  // The failed call must leave the shared pointers null, so the repeat can create the objects;
  // TearDown releases them.
  EXPECT_EQ(music_, nullptr);
  EXPECT_EQ(performance->InitAudio(&music_, &sound_, nullptr, 1, 64, DMUS_AUDIOF_ALL, nullptr),
            S_OK);
  IDirectMusicAudioPath8* path = nullptr;
  EXPECT_TRUE(FAILED(performance->CreateStandardAudioPath(DMUS_APATH_DYNAMIC_3D, 64, TRUE, &path)));
  ASSERT_EQ(performance->CreateStandardAudioPath(DMUS_APATH_DYNAMIC_3D, 64, TRUE, &path), S_OK);
  EXPECT_TRUE(FAILED(path->GetObjectInPath(DMUS_PCHANNEL_ALL, DMUS_PATH_BUFFER, 0, GUID_NULL, 0,
                                           IID_IDirectSoundBuffer8, &object)));
  ASSERT_EQ(path->GetObjectInPath(DMUS_PCHANNEL_ALL, DMUS_PATH_BUFFER, 0, GUID_NULL, 0,
                                  IID_IDirectSoundBuffer8, &object),
            S_OK);
  static_cast<IDirectSoundBuffer8*>(object)->Release();
  path->Release();
  // This performance is not in pieces_, so the test closes and releases it itself. A count of 0
  // shows that neither the path nor the buffer still holds it.
  performance->CloseDown();
  EXPECT_EQ(performance->Release(), 0u);
}

}  // namespace
