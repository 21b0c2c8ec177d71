/*
 * Checks the DirectSound layer by rendering the mix on demand and comparing its samples, and by
 * the codes its calls return. Most tests take a device at the priority level and filled buffers
 * from the shared fixture, while the class test builds its own object through COM. Rendering is
 * what moves play positions, so a position can be computed from the number of frames asked for.
 * The mix is interleaved stereo, so frame i has its left sample at 2 * i and its right one after
 * it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/dsound.h"
#include "platform/testing.h"
#include "platform/dsound/dsound_fixture.h"

namespace {

using dsound_test::DirectSoundTest;
using dsound_test::FakeWindow;

// A sine of about 90 samples a period, whose peak of 12000 stays well inside 16 bits. Neighbouring
// samples differ, so a shifted or resampled copy would not match.
std::vector<std::int16_t> Tone(std::size_t n) {
  std::vector<std::int16_t> s(n);
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<std::int16_t>(12000 * std::sin(i * 0.07));
  return s;
}

TEST_F(DirectSoundTest, PlayedBufferReachesTheMixUnchangedAndStopsAtItsEnd) {
  auto tone = Tone(500);
  IDirectSoundBuffer* b = Make(tone);
  // Starts at a value that is no valid answer here, so the zero expected below must have been
  // written by the call.
  DWORD status = 99;
  ASSERT_EQ(b->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, 0u);
  DWORD freq = 0;
  ASSERT_EQ(b->GetFrequency(&freq), DS_OK);
  EXPECT_EQ(freq, 44100u);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  ASSERT_EQ(b->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, DSBSTATUS_PLAYING);
  auto out = platform::testing::RenderAudio(600);
  // At full volume, centre pan and the buffer's own rate of 44100, each 16-bit sample appears as
  // its value divided by 32768.
  for (std::size_t i = 0; i < 500; ++i) ASSERT_FLOAT_EQ(out[2 * i], tone[i] / 32768.0f) << i;
  // Frame 550 lies after the 500 samples of the buffer, where a sound that does not loop leaves
  // silence.
  EXPECT_EQ(out[2 * 550], 0.0f);
  ASSERT_EQ(b->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, 0u);
}

TEST_F(DirectSoundTest, PositionLoopingAndRestart) {
  IDirectSoundBuffer* b = Make(Tone(400));
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  platform::testing::RenderAudio(1000);
  DWORD status = 0, play = 0;
  b->GetStatus(&status);
  EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  b->GetCurrentPosition(&play, nullptr);
  // Positions are in bytes. 1000 frames over a loop of 400 leave 200 samples, which is byte 400.
  EXPECT_EQ(play, (1000 % 400) * 2u);
  // Stop keeps the position; SetCurrentPosition(0) then Play starts from the beginning.
  b->Stop();
  // Rendering while stopped would move the position if Stop had not taken effect.
  platform::testing::RenderAudio(100);
  b->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(play, 400u);
  EXPECT_EQ(b->SetCurrentPosition(0), DS_OK);
  // The buffer is 800 bytes long, so 800 is the first offset outside it. The refusal leaves the
  // position at 0.
  EXPECT_EQ(b->SetCurrentPosition(800), DSERR_INVALIDPARAM);
  b->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(play, 0u);
}

TEST_F(DirectSoundTest, ControlsAreCheckedAndApplied) {
  // Made without any control flag, so each setter is refused for that reason although the volume
  // and pan values are in range.
  IDirectSoundBuffer* plain = Make(Tone(100), 1, 22050, DSBCAPS_STATIC);
  EXPECT_EQ(plain->SetVolume(-100), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(plain->SetPan(100), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(plain->SetFrequency(100), DSERR_CONTROLUNAVAIL);

  IDirectSoundBuffer* b = Make(std::vector<std::int16_t>(4410, 16384));
  // Each value is one step outside its range: volume goes down to -10000, pan up to 10000, and
  // frequency from 100 to 100000.
  EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetPan(10001), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetFrequency(99), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetFrequency(100001), DSERR_INVALIDPARAM);
  ASSERT_EQ(b->SetVolume(-600), DS_OK);
  ASSERT_EQ(b->SetPan(2000), DS_OK);
  LONG v = 0, p = 0;
  b->GetVolume(&v);
  b->GetPan(&p);
  EXPECT_EQ(v, -600);
  EXPECT_EQ(p, 2000);
  b->Play(0, 0, 0);
  auto out = platform::testing::RenderAudio(10);
  // The samples are half scale. A volume of -600 hundredths of a decibel multiplies by 10^-0.3,
  // about 0.501, and a pan of 2000 to the right takes another 20 dB, a factor of 0.1, off the left
  // only. That gives about 0.0251 on the left and 0.2506 on the right.
  EXPECT_NEAR(out[0], 0.5 * std::pow(10.0, -0.3) * 0.1, 1e-5);
  EXPECT_NEAR(out[1], 0.5 * std::pow(10.0, -0.3), 1e-5);
  ASSERT_EQ(b->SetFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
  DWORD f = 0;
  b->GetFrequency(&f);
  EXPECT_EQ(f, 44100u);
}

TEST_F(DirectSoundTest, LockWrapsAroundTheEnd) {
  IDirectSoundBuffer* b = Make(std::vector<std::int16_t>(100, 0));
  void *p1, *p2;
  DWORD n1, n2;
  // The buffer has 200 bytes. A lock of 100 from byte 150 gets the 50 up to the end and then the
  // first 50.
  ASSERT_EQ(b->Lock(150, 100, &p1, &n1, &p2, &n2, 0), DS_OK);
  EXPECT_EQ(n1, 50u);
  EXPECT_EQ(n2, 50u);
  std::memset(p1, 0x11, n1);
  std::memset(p2, 0x22, n2);
  ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
  b->Play(0, 0, 0);
  auto out = platform::testing::RenderAudio(100);
  // The second region is the start of the buffer, so 0x22 fills samples 0 to 24. Sample 25 is
  // untouched, and 0x11 fills samples 75 to 99.
  EXPECT_FLOAT_EQ(out[0], 0x2222 / 32768.0f);
  EXPECT_FLOAT_EQ(out[2 * 24], 0x2222 / 32768.0f);
  EXPECT_EQ(out[2 * 25], 0.0f);
  EXPECT_FLOAT_EQ(out[2 * 99], 0x1111 / 32768.0f);
  // Offset 200 is the end itself: a lock may wrap past it but not begin there.
  EXPECT_EQ(b->Lock(200, 4, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundTest, RefusalsAndFailures) {
  WAVEFORMATEX adpcm{2, 1, 22050, 11025, 512, 4, 0};
  DSBUFFERDESC desc{36, DSBCAPS_STATIC, 1024, 0, &adpcm, {}};
  IDirectSoundBuffer* b = nullptr;
  EXPECT_EQ(ds_->CreateSoundBuffer(&desc, &b, nullptr), DSERR_BADFORMAT);
  EXPECT_EQ(b, nullptr);

  // A primary buffer is described without a size or a format. It is released by hand because it
  // was not made by Make().
  DSBUFFERDESC primary{36, DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr, {}};
  ASSERT_EQ(ds_->CreateSoundBuffer(&primary, &b, nullptr), DS_OK);
  b->Release();

  platform::testing::RefuseDirectSoundPriority(true);
  EXPECT_NE(ds_->SetCooperativeLevel(FakeWindow(), DSSCL_PRIORITY), DS_OK);
  // The refusal covers the priority level only, so a caller can fall back to the normal one.
  EXPECT_EQ(ds_->SetCooperativeLevel(FakeWindow(), DSSCL_NORMAL), DS_OK);

  // One more buffer may be created; the one after it fails.
  platform::testing::FailSoundBuffersAfter(1);
  EXPECT_NE(Make(Tone(10)), nullptr);
  WAVEFORMATEX pcm{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
  DSBUFFERDESC second{36, DSBCAPS_STATIC, 64, 0, &pcm, {}};
  EXPECT_NE(ds_->CreateSoundBuffer(&second, &b, nullptr), DS_OK);

  platform::testing::FailDirectSoundCreate(true);
  // A non-null value that is never used as an object, so that null afterwards proves the failing
  // call cleared it.
  IDirectSound* none = reinterpret_cast<IDirectSound*>(1);
  EXPECT_EQ(DirectSoundCreate(nullptr, &none, nullptr), DSERR_NODRIVER);
  EXPECT_EQ(none, nullptr);
  // TearDown() does not lift this one, and left set it would break the next SetUp().
  platform::testing::FailDirectSoundCreate(false);
}

// The class made through CoCreateInstance: it needs Initialize (once), then a level.
TEST(DirectSoundClass, CreatedUninitialisedAndInitialisedOnce) {
  CoInitialize(nullptr);
  void* object = nullptr;
  platform::testing::FailDirectSoundClass(REGDB_E_CLASSNOTREG);
  EXPECT_EQ(CoCreateInstance(CLSID_DirectSound8, nullptr, 7, IID_IDirectSound8, &object),
            REGDB_E_CLASSNOTREG);
  // Succeeds with no reset in between: the injected class failure is used up by one creation.
  ASSERT_EQ(CoCreateInstance(CLSID_DirectSound8, nullptr, 7, IID_IDirectSound8, &object), S_OK);
  auto* ds = static_cast<IDirectSound8*>(object);
  EXPECT_EQ(ds->SetCooperativeLevel(FakeWindow(), DSSCL_PRIORITY), DSERR_UNINITIALIZED);
  EXPECT_EQ(ds->Initialize(nullptr), DS_OK);
  EXPECT_EQ(ds->Initialize(nullptr), DSERR_ALREADYINITIALIZED);
  EXPECT_EQ(ds->SetCooperativeLevel(FakeWindow(), DSSCL_NORMAL), DS_OK);
  EXPECT_EQ(ds->Compact(), DS_OK);
  // Under the normal level the primary format stays the device's own.
  DSBUFFERDESC desc{};
  desc.dwSize = 36;
  desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
  IDirectSoundBuffer* primary = nullptr;
  ASSERT_EQ(ds->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
  const WAVEFORMATEX cd{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
  EXPECT_EQ(primary->SetFormat(&cd), DSERR_PRIOLEVELNEEDED);
  // Release returns the references left, so zero shows that the buffer, and then the device, was
  // held only here.
  EXPECT_EQ(primary->Release(), 0u);
  EXPECT_EQ(ds->Release(), 0u);
  CoUninitialize();
}

TEST_F(DirectSoundTest, PrimaryFormatRefusedOnDemand) {
  DSBUFFERDESC desc{};
  desc.dwSize = 36;
  desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
  IDirectSoundBuffer* primary = nullptr;
  ASSERT_EQ(ds_->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
  const WAVEFORMATEX cd{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
  // This failure also serves one call: the same SetFormat succeeds further down. In between, the
  // format read back must still be the one from before the refusal.
  platform::testing::FailDirectSoundCall(platform::testing::DirectSoundCall::kPrimaryFormat);
  EXPECT_EQ(primary->SetFormat(&cd), DSERR_BADFORMAT);
  WAVEFORMATEX now{};
  primary->GetFormat(&now, sizeof(now), nullptr);
  EXPECT_EQ(now.nSamplesPerSec, 22050u);
  EXPECT_EQ(primary->SetFormat(&cd), DS_OK);
  primary->GetFormat(&now, sizeof(now), nullptr);
  EXPECT_EQ(now.nSamplesPerSec, 44100u);
  primary->Release();
}

TEST_F(DirectSoundTest, FormatsAndTheShortestBufferWithEffects) {
  WAVEFORMATEXTENSIBLE x{};
  x.Format = {WAVE_FORMAT_EXTENSIBLE, 2, 44100, 176400, 4, 16, 22};
  x.wValidBitsPerSample = 16;
  x.dwChannelMask = 3;
  x.SubFormat = KSDATAFORMAT_SUBTYPE_PCM;
  WAVEFORMATEXTENSIBLE floatX = x;
  // Only the first field of the subtype differs, which turns PCM into floating point. The rest of
  // the format still describes valid PCM, so the refusal must come from the subtype.
  floatX.SubFormat.Data1 = 3;
  const WAVEFORMATEX pcm8{WAVE_FORMAT_PCM, 1, 22050, 22050, 1, 8, 0};
  const WAVEFORMATEX floats{WAVE_FORMAT_IEEE_FLOAT, 1, 44100, 176400, 4, 32, 0};
  const DWORD fx = DSBCAPS_CTRLFX | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_LOCSOFTWARE;
  // The short buffers run at 22050 bytes a second, where 150 ms is 3307.5 bytes. So 3308 bytes is
  // just long enough for effects and 3285, about 149 ms, is not. Without DSBCAPS_CTRLFX that
  // minimum does not apply.
  const struct {
    const char* what;
    const WAVEFORMATEX* format;
    DWORD bytes, flags;
    HRESULT expected;
  } cases[] = {
      {"extensible PCM", &x.Format, 176400, fx, DS_OK},
      {"extensible float", &floatX.Format, 176400, fx, DSERR_BADFORMAT},
      {"8-bit", &pcm8, 22050, fx, DS_OK},
      {"float", &floats, 176400, fx, DSERR_BADFORMAT},
      {"150 ms with effects", &pcm8, 3308, fx, DS_OK},
      {"149 ms with effects", &pcm8, 3285, fx, DSERR_BUFFERTOOSMALL},
      {"149 ms without effects", &pcm8, 3285, DSBCAPS_CTRLVOLUME, DS_OK},
  };
  for (const auto& c : cases) {
    DSBUFFERDESC desc{};
    desc.dwSize = 36;
    desc.dwFlags = c.flags;
    desc.dwBufferBytes = c.bytes;
    desc.lpwfxFormat = const_cast<WAVEFORMATEX*>(c.format);
    IDirectSoundBuffer* b = nullptr;
    EXPECT_EQ(ds_->CreateSoundBuffer(&desc, &b, nullptr), c.expected) << c.what;
    if (b) buffers_.push_back(b);
  }
}

TEST_F(DirectSoundTest, EffectChainOnlyOnStoppedBuffersWithEffectControl) {
  IDirectSoundBuffer* plain = Make(Tone(8000));
  // 8000 samples last about 181 ms, above the shortest length allowed for a buffer with effects.
  IDirectSoundBuffer* first = Make(Tone(8000), 1, 44100, DSBCAPS_CTRLFX | DSBCAPS_CTRLVOLUME);
  void* object = nullptr;
  // QueryInterface adds a reference, released at the end of the test; the one from Make() stays
  // with the fixture.
  ASSERT_EQ(first->QueryInterface(IID_IDirectSoundBuffer8, &object), DS_OK);
  auto* b = static_cast<IDirectSoundBuffer8*>(object);
  ASSERT_EQ(plain->QueryInterface(IID_IDirectSoundBuffer8, &object), DS_OK);
  auto* p = static_cast<IDirectSoundBuffer8*>(object);

  DSEFFECTDESC echo{32, 0, GUID_DSFX_STANDARD_ECHO, 0, 0};
  DSEFFECTDESC gargle{32, 0, GUID_DSFX_STANDARD_GARGLE, 0, 0};
  // An interface's identifier serves as an effect class that does not exist.
  DSEFFECTDESC unknown{32, 0, IID_IDirectSound8, 0, 0};
  EXPECT_EQ(p->SetFX(1, &echo, nullptr), DSERR_CONTROLUNAVAIL);
  DWORD result = 99;
  EXPECT_EQ(b->SetFX(1, &unknown, &result), DSERR_FXUNAVAILABLE);
  EXPECT_EQ(result, DSFXR_UNKNOWN);
  EXPECT_EQ(b->SetFX(1, &echo, &result), DS_OK);
  EXPECT_EQ(result, DSFXR_LOCSOFTWARE);
  b->Play(0, 0, 0);
  // A playing buffer refuses a new chain, and the same call succeeds once it is stopped.
  EXPECT_EQ(b->SetFX(1, &gargle, nullptr), DSERR_INVALIDCALL);
  b->Stop();
  EXPECT_EQ(b->SetFX(1, &gargle, nullptr), DS_OK);
  // The new chain replaced the old one, so the echo is no longer found. The gargle is found but
  // has no echo interface, which gives a different error.
  EXPECT_EQ(b->GetObjectInPath(GUID_DSFX_STANDARD_ECHO, 0, IID_IDirectSoundFXEcho8, &object),
            DSERR_OBJECTNOTFOUND);
  EXPECT_EQ(b->GetObjectInPath(GUID_DSFX_STANDARD_GARGLE, 0, IID_IDirectSoundFXEcho8, &object),
            E_NOINTERFACE);
  ASSERT_EQ(b->GetObjectInPath(GUID_DSFX_STANDARD_GARGLE, 0, IID_IDirectSoundFXGargle8, &object),
            DS_OK);
  static_cast<IUnknown*>(object)->Release();
  EXPECT_EQ(b->SetFX(0, nullptr, nullptr), DS_OK);
  // GUID_All_Objects matches an effect of any class, so finding none shows that SetFX with a count
  // of 0 emptied the chain.
  EXPECT_EQ(b->GetObjectInPath(GUID_All_Objects, 0, IID_IDirectSoundFXGargle8, &object),
            DSERR_OBJECTNOTFOUND);

  // The reverb keeps its preset within the 30 environments.
  DSEFFECTDESC reverb{32, 0, GUID_DSFX_STANDARD_I3DL2REVERB, 0, 0};
  ASSERT_EQ(b->SetFX(1, &reverb, nullptr), DS_OK);
  ASSERT_EQ(b->GetObjectInPath(GUID_All_Objects, 0, IID_IDirectSoundFXI3DL2Reverb8, &object),
            DS_OK);
  auto* r = static_cast<IDirectSoundFXI3DL2Reverb8*>(object);
  EXPECT_EQ(r->SetPreset(29), DS_OK);
  // Presets run from 0 to 29. The refused 30 leaves the earlier 29 in place, as the read below
  // shows.
  EXPECT_EQ(r->SetPreset(30), E_INVALIDARG);
  DWORD preset = 0;
  r->GetPreset(&preset);
  EXPECT_EQ(preset, 29u);
  r->Release();
  b->Release();
  p->Release();
}

}  // namespace
