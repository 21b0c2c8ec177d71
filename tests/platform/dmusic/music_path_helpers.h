// Shared by the music class tests: a loader, pieces (performance, audiopath, buffer, segment)
// made from MIDI bytes, and the square-wave decoding of the mix.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <vector>

#include "platform/dmusic.h"
#include "platform/testing.h"
#include "tests/platform/dmusic/smf_bytes.h"

namespace music_test {

using smf_test::Bytes;

// The key that sounds on the left side at `frame` under the square-wave synthesiser at full
// velocity and full volume; 0 for silence.
inline int KeyAt(const std::vector<float>& mix, std::size_t frame) {
  // The mix interleaves left and right, so 2 * frame is the left sample. Its size is key / 256
  // with either sign, as the wave swings: key 60 gives 0.234375 or -0.234375, and both decode to
  // 60. A lower volume would decode as another key.
  return static_cast<int>(std::lround(std::fabs(mix[2 * frame]) * 256.0f));
}
// The first frame at or after `from` whose key is not `key`; mix size / 2 when none.
inline std::size_t NextChange(const std::vector<float>& mix, std::size_t from, int key) {
  std::size_t f = from;
  while (f < mix.size() / 2 && KeyAt(mix, f) == key) ++f;
  return f;
}

// Holds one reference for each pointer that is set; TearDown of the fixture releases them, as the
// struct has no destructor.
struct Piece {
  IDirectMusicPerformance8* performance = nullptr;
  IDirectMusicAudioPath8* path = nullptr;
  IDirectSoundBuffer8* buffer = nullptr;
  IDirectMusicSegment8* segment = nullptr;
  IDirectMusicSegmentState* state = nullptr;
};

// Owns the loader, the shared music and sound objects and the pieces, and checks after each test
// that no audio voice is left behind.
class MusicClassTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { platform::testing::UseNullAudioSink(); }

  void SetUp() override {
    CoInitialize(nullptr);
    platform::testing::ResetDirectMusic();
    platform::testing::UseSquareWaveSynth(true);
    voices_ = platform::testing::AudioVoiceCount();
    void* object = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_DirectMusicLoader, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IDirectMusicLoader8, &object),
              S_OK);
    loader_ = static_cast<IDirectMusicLoader8*>(object);
  }

  void TearDown() override {
    for (Piece& p : pieces_) {
      // The state is null until Play, and the segment is null when its MIDI was refused.
      if (p.state) p.state->Release();
      if (p.segment) p.segment->Release();
      if (p.buffer) p.buffer->Release();
      if (p.path) p.path->Release();
      if (p.performance) {
        // CloseDown comes before the release, so that the performance lets go of the objects it
        // uses.
        p.performance->CloseDown();
        p.performance->Release();
      }
    }
    // The shared objects go after the performances attached to them.
    if (music_) music_->Release();
    if (sound_) sound_->Release();
    if (loader_) loader_->Release();
    // Compared after the releases above, so a buffer that something still holds shows up as an
    // extra voice.
    EXPECT_EQ(platform::testing::AudioVoiceCount(), voices_);
    platform::testing::ResetDirectMusic();
    CoUninitialize();
  }

  // Returns null when the loader refuses the bytes; otherwise the caller owns the segment.
  IDirectMusicSegment8* FromMemory(const Bytes& midi) {
    DMUS_OBJECTDESC desc{};
    desc.dwSize = DMUS_OBJECTDESC_SIZE;
    desc.dwValidData = DMUS_OBJ_CLASS | DMUS_OBJ_MEMORY;
    desc.guidClass = CLSID_DirectMusicSegment;
    desc.pbMemData = const_cast<std::uint8_t*>(midi.data());
    desc.llMemLength = static_cast<LONGLONG>(midi.size());
    void* segment = nullptr;
    return SUCCEEDED(loader_->GetObject(&desc, IID_IDirectMusicSegment8, &segment))
               ? static_cast<IDirectMusicSegment8*>(segment)
               : nullptr;
  }

  // A performance attached to the shared objects, with its path, buffer and the segment.
  Piece& Make(const Bytes& midi) {
    Piece& p = pieces_.emplace_back();
    void* object = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_DirectMusicPerformance, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IDirectMusicPerformance8, &object),
              S_OK);
    p.performance = static_cast<IDirectMusicPerformance8*>(object);
    // The first piece finds music_ and sound_ null and has them created; later pieces pass the
    // same objects in and share them.
    EXPECT_EQ(
        p.performance->InitAudio(&music_, &sound_, nullptr, DMUS_APATH_SHARED_STEREOPLUSREVERB, 64,
                                 DMUS_AUDIOF_ALL, nullptr),
        S_OK);
    EXPECT_EQ(p.performance->CreateStandardAudioPath(DMUS_APATH_DYNAMIC_3D, 64, TRUE, &p.path),
              S_OK);
    object = nullptr;
    EXPECT_EQ(p.path->GetObjectInPath(DMUS_PCHANNEL_ALL, DMUS_PATH_BUFFER, 0, GUID_NULL, 0,
                                      IID_IDirectSoundBuffer8, &object),
              S_OK);
    p.buffer = static_cast<IDirectSoundBuffer8*>(object);
    p.segment = FromMemory(midi);
    EXPECT_NE(p.segment, nullptr);
    if (p.segment) {
      // Download readies the segment's instruments for this performance, so it precedes Play. It
      // is skipped without a segment, which has already failed the test.
      EXPECT_EQ(p.segment->Download(p.performance), S_OK);
    }
    return p;
  }

  void Play(Piece& p, DWORD repeats) {
    // A piece may be played again, and the new state would overwrite the pointer, so the old
    // reference is dropped first.
    if (p.state) p.state->Release();
    p.state = nullptr;
    // The count is of extra passes: 0 plays the segment once.
    p.segment->SetRepeats(repeats);
    EXPECT_EQ(
        p.performance->PlaySegmentEx(p.segment, nullptr, nullptr, 0, 0, &p.state, nullptr, p.path),
        S_OK);
  }

  static DWORD Status(const Piece& p) {
    // A value other than 0 to start with keeps a failed call from looking like a stopped buffer.
    DWORD status = 0xFF;
    p.buffer->GetStatus(&status);
    return status;
  }
  static MUSIC_TIME Seek(const Piece& p) {
    // No real seek is negative, so -1 shows that nothing was written.
    MUSIC_TIME seek = -1;
    EXPECT_EQ(p.state->GetSeek(&seek), S_OK);
    return seek;
  }

  IDirectMusicLoader8* loader_ = nullptr;
  IDirectMusic* music_ = nullptr;
  IDirectSound* sound_ = nullptr;
  std::deque<Piece> pieces_;  // references stay valid as pieces are added
  std::size_t voices_ = 0;
};

}  // namespace music_test
