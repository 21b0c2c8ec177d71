// The DirectSound tests' fixture: a device at the priority level on the null sink, and
// buffers made from 16-bit samples, released after each test.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/dsound.h"
#include "platform/testing.h"

namespace dsound_test {

// A non-null value that belongs to no real window; it may be passed as a handle but not used as
// one.
inline HWND FakeWindow() { return reinterpret_cast<HWND>(std::uintptr_t{0x1000}); }

// Make() keeps the reference to each buffer it returns, and TearDown() releases it, so tests must
// not release that one. Buffers a test creates directly must be released there or added to
// buffers_.
class DirectSoundTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { platform::testing::UseNullAudioSink(); }
  void SetUp() override {
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds_, nullptr), DS_OK);
    ASSERT_EQ(ds_->SetCooperativeLevel(FakeWindow(), DSSCL_PRIORITY), DS_OK);
  }
  void TearDown() override {
    // The buffers go before the device. The injected failures are process-wide, so they are lifted
    // here for the next test, and only then must the count of live buffers be zero.
    for (auto* b : buffers_) b->Release();
    ds_->Release();
    platform::testing::RefuseDirectSoundPriority(false);
    platform::testing::FailSoundBuffersAfter(-1);
    EXPECT_EQ(platform::testing::LiveSoundBufferCount(), 0);
  }
  // A 16-bit buffer of the given samples (interleaved when stereo).
  IDirectSoundBuffer* Make(const std::vector<std::int16_t>& samples, WORD channels = 1,
                           DWORD rate = 44100,
                           DWORD flags = DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN |
                                         DSBCAPS_CTRLVOLUME) {
    WAVEFORMATEX f{WAVE_FORMAT_PCM,
                   channels,
                   rate,
                   rate * 2 * channels,
                   static_cast<WORD>(2 * channels),
                   16,
                   0};
    DSBUFFERDESC desc{};
    desc.dwSize = 36;
    desc.dwFlags = flags;
    desc.dwBufferBytes = static_cast<DWORD>(samples.size() * 2);
    desc.lpwfxFormat = &f;
    IDirectSoundBuffer* b = nullptr;
    EXPECT_EQ(ds_->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
    // A failed creation is reported above and gives null, with nothing recorded for release.
    if (!b) return nullptr;
    void *p1, *p2;
    DWORD n1, n2;
    // A lock of the whole buffer from offset 0 does not wrap, so it comes as one region and the
    // second pointer is null.
    EXPECT_EQ(b->Lock(0, desc.dwBufferBytes, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(n1, desc.dwBufferBytes);
    EXPECT_EQ(p2, nullptr);
    std::memcpy(p1, samples.data(), n1);
    EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    buffers_.push_back(b);
    return b;
  }
  IDirectSound* ds_ = nullptr;
  std::vector<IDirectSoundBuffer*> buffers_;
};

}  // namespace dsound_test
