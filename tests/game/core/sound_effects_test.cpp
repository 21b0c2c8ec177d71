/*
 * Loads WAV files and program resources into the sound layer and checks both its global tables and
 * the rendered mix. A test writes files through the fixture, loads them into SoundSlots, starts
 * voices by effect number or by slot, then calls RenderAudio. Rendering also moves the play
 * positions on, so the order and length of the renders are part of what is expected. Most waves
 * hold one constant value, so at full volume the mix shows how many voices are sounding.
 */
#include "game/core/sound_effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "game/core/run_state.h"
#include "game/core/sound_fixture.h"
#include "platform/testing.h"
#include "platform/win32.h"

namespace {

using platform::testing::RenderAudio;

using sound_fixture::Wave;
using SoundEffectsTest = sound_fixture::SoundTest;

// The mix is interleaved stereo: frame n has its left sample at 2n and its right one at 2n + 1.
float Left(const std::vector<float>& out, std::size_t frame) { return out[2 * frame]; }

TEST_F(SoundEffectsTest, RequestedEffectStartsOnceAFrameAndVoicesRotate) {
  Write("se/get.wav", Wave(44100, 4096));
  Write("se/fls.wav", Wave(100, 4096));
  LoadSoundEffects();
  const int32_t get = SoundEffectHandles[kSeGet];
  ASSERT_GE(get, 0);
  EXPECT_EQ(SoundSlots[get].voiceCount, 5);
  EXPECT_EQ(SoundEffectHandles[kSeDestroy], -1);  // no file
  ASSERT_GE(SoundEffectHandles[kSeFlash], 0);
  ASSERT_GE(SoundEffectHandles[kSeEffectFlash], 0);
  // Both effects play se/fls.wav, yet each has a slot of its own, so they do not share voices.
  EXPECT_NE(SoundEffectHandles[kSeFlash], SoundEffectHandles[kSeEffectFlash]);

  const float one = 4096 / 32768.0f;
  for (int frame = 1; frame <= 6; ++frame) {
    // The reset arms the flags for a new frame. The first of the 20 requests starts a voice and
    // clears the flag; the other 19 find it at 0 and start nothing.
    ResetSePlayFlags();
    for (int i = 0; i < 20; ++i) PlayRequestedSe(kSeGet);
    PlayRequestedSe(kSeDestroy);  // failed load: touches nothing
    EXPECT_EQ(SePlayFlags[kSeGet], 0);
    // 735 sample frames are 1/60 s at 44,100 Hz. Voices add up, so in frame 3 the left sample is 3
    // * 0.125 = 0.375.
    const auto out = RenderAudio(735);
    // One more voice each frame up to the five the effect has; the sixth play restarts voice 0.
    EXPECT_FLOAT_EQ(Left(out, 0), one * std::min(frame, 5)) << frame;
  }
  // Positions are in bytes, two per mono frame. Voice 0 was restarted in frame 6 and has played
  // one render, 1470 bytes; voice 1 started in frame 2 and has played five, 7350 bytes.
  DWORD play = 1;
  SoundSlots[get].voices[0]->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(play, 735u * 2);
  SoundSlots[get].voices[1]->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(play, 5u * 735 * 2);

  // Sound off: nothing starts and the flag keeps its value.
  StopSoundSlot(get, kSoundAllVoices);
  RunState.soundOn = 0;
  ResetSePlayFlags();
  PlayRequestedSe(kSeGet);
  EXPECT_EQ(SePlayFlags[kSeGet], 1);
  EXPECT_EQ(Left(RenderAudio(10), 0), 0.0f);
}

TEST_F(SoundEffectsTest, VolumePanAndFrequencyStepsClampAndSound) {
  Write("s.wav", Wave(44100, 8192));
  const int32_t slot = LoadSoundFile("\\s.wav", 2);
  ASSERT_GE(slot, 0);
  EXPECT_TRUE(SoundSlots[slot].multiVoice);
  EXPECT_EQ(SoundSlots[slot].loadedFrequency, 44100u);

  // A volume step is 1 dB (100 hundredths): -6 gives 10^(-6/20) = 0.501. Pan 20 turns the left
  // side down 20 dB, a factor of 0.1, so left is 0.25 * 0.501 * 0.1 = 0.0125 and right 0.125.
  StepSoundVolume(slot, -6, 0);
  SetSoundPan(slot, 20, 0);
  PlaySoundSlot(slot, 0);
  auto out = RenderAudio(10);
  const double full = 8192 / 32768.0;
  EXPECT_NEAR(out[0], full * std::pow(10.0, -0.3) * 0.1, 1e-5);
  EXPECT_NEAR(out[1], full * std::pow(10.0, -0.3), 1e-5);

  // Frequency counts in 100 Hz. Stepping -1000 from 44,100 falls below the floor and is held at
  // 100. Setting works from the loaded frequency, not the current one: 600 gives 104,100, held at
  // 100,000, and -440 gives exactly 100.
  StepSoundFrequency(slot, -1000, 1);
  EXPECT_EQ(SoundSlots[slot].frequency[1], 100u);
  SetSoundFrequency(slot, 600, 1);
  EXPECT_EQ(SoundSlots[slot].frequency[1], 100000u);
  SetSoundFrequency(slot, -440, 1);
  EXPECT_EQ(SoundSlots[slot].frequency[1], 100u);
  // Pan is held within 10,000 either way: +150 asks for 15,000. Volume runs from -10,000 to 0, so
  // a step up from 0 changes nothing.
  StepSoundPan(slot, 150, 1);
  EXPECT_EQ(SoundSlots[slot].pan[1], 10000);
  StepSoundPan(slot, -300, 1);
  EXPECT_EQ(SoundSlots[slot].pan[1], -10000);
  StepSoundVolume(slot, 5, 1);
  EXPECT_EQ(SoundSlots[slot].volume[1], 0);
  StepSoundVolume(slot, -200, 1);
  EXPECT_EQ(SoundSlots[slot].volume[1], -10000);
  DWORD hz = 0;
  SoundSlots[slot].voices[1]->GetFrequency(&hz);
  EXPECT_EQ(hz, 100u);

  // The next round-robin play of a multi-voice sound first resets every voice.
  SoundSlots[slot].nextVoice = 1;
  // Voice 1 is the last of two, so the counter wraps to 0. Voice 0 had pan 2000, so its 0 shows
  // that the reset reaches voices other than the one played.
  PlaySoundSlot(slot, kSoundNextVoice);
  EXPECT_EQ(SoundSlots[slot].frequency[1], 44100u);
  EXPECT_EQ(SoundSlots[slot].pan[0], 0);
  EXPECT_EQ(SoundSlots[slot].volume[1], 0);
  EXPECT_EQ(SoundSlots[slot].nextVoice, 0);
}

TEST_F(SoundEffectsTest, LoadRefusalsKeepNothing) {
  Write("a.wav", Wave(100, 100));
  platform::testing::MessageBoxCapture boxes;
  EXPECT_EQ(LoadSoundFile("\\a.wav", 11), -1);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, "SoundError");
  EXPECT_EQ(boxes.Boxes()[0].text, "ミックス数が多すぎます");

  // The sign of the count carries the multiVoice choice: -3 makes three voices with multiVoice
  // off.
  const int32_t three = LoadSoundFile("\\a.wav", -3);
  ASSERT_EQ(three, 0);
  EXPECT_EQ(SoundSlots[three].voiceCount, 3);
  EXPECT_FALSE(SoundSlots[three].multiVoice);
  EXPECT_STREQ(SoundSlots[three].name, "\\a.wav");

  // A name too long for its slot, a buffer that cannot be made, a format the device refuses,
  // a missing file: -1, no slot taken, no buffer left behind.
  Write("a_name_longer_than_thirty_chars.wav", Wave(100, 100));
  EXPECT_EQ(LoadSoundFile("\\a_name_longer_than_thirty_chars.wav", 1), -1);
  // Buffer creation fails partway through this four-voice load. The voices made before that must
  // be released, or the live count below would exceed the 3 that slot 0 holds. Passing -1 ends the
  // failures.
  platform::testing::FailSoundBuffersAfter(2);
  EXPECT_EQ(LoadSoundFile("\\a.wav", 4), -1);
  platform::testing::FailSoundBuffersAfter(-1);
  Write("adpcm.wav", Wave(100, 100, 2, 32));
  EXPECT_EQ(LoadSoundFile("\\adpcm.wav", 2), -1);
  EXPECT_EQ(LoadSoundFile("\\none.wav", 1), -1);
  EXPECT_EQ(platform::testing::LiveSoundBufferCount(), 3);
  EXPECT_FALSE(SoundSlots[1].inUse);
  EXPECT_EQ(LoadSoundFile("\\a.wav", 1), 1);
}

// A sound with no file of its name comes from the program's resources, "WAVE" first, then
// RT_RCDATA; a file of that name is preferred. The names are the test's own: resources stay for
// the rest of the process.
TEST_F(SoundEffectsTest, ASoundWithoutAFileComesFromTheProgramsResources) {
  const std::vector<char> chime = Wave(100, 3000);
  // Resources are looked up by the same string that is given to LoadSoundFile, leading backslash
  // included.
  platform::AddProgramResource("\\res_chime.wav", "WAVE", chime.data(), chime.size());
  const std::vector<char> bell = Wave(100, -2000);
  platform::AddProgramResource("\\res_bell.wav", RT_RCDATA, bell.data(), bell.size());

  const int32_t slot = LoadSoundFile("\\res_chime.wav", 2);
  ASSERT_EQ(slot, 0);
  EXPECT_EQ(SoundSlots[slot].voiceCount, 2);
  EXPECT_EQ(SoundSlots[slot].loadedFrequency, 44100u);
  EXPECT_STREQ(SoundSlots[slot].name, "\\res_chime.wav");
  PlaySoundSlot(slot, 1);
  EXPECT_FLOAT_EQ(Left(RenderAudio(10), 5), 3000 / 32768.0f);
  StopSoundSlot(slot, kSoundAllVoices);

  const int32_t other = LoadSoundFile("\\res_bell.wav", 1);
  ASSERT_EQ(other, 1);
  PlaySoundSlot(other, 0);
  EXPECT_FLOAT_EQ(Left(RenderAudio(10), 5), -2000 / 32768.0f);
  StopSoundSlot(other, kSoundAllVoices);

  // The resource and the file hold different levels, 7000 and 1000, so the rendered sample tells
  // which one was loaded.
  const std::vector<char> loud = Wave(100, 7000);
  platform::AddProgramResource("\\res_file.wav", "WAVE", loud.data(), loud.size());
  Write("res_file.wav", Wave(100, 1000));
  const int32_t file = LoadSoundFile("\\res_file.wav", 1);
  ASSERT_EQ(file, 2);
  PlaySoundSlot(file, 0);
  EXPECT_FLOAT_EQ(Left(RenderAudio(10), 5), 1000 / 32768.0f);
  StopSoundSlot(file, kSoundAllVoices);

  // A resource whose data size runs past its end, or one too short for the header, is refused
  // and takes no slot.
  std::vector<char> cut = Wave(100, 3000);
  // Byte 40 is the low byte of the data size: 100 frames make 200 bytes, and 201 claims one more
  // than there is.
  cut[40] = static_cast<char>(201);
  platform::AddProgramResource("\\res_cut.wav", "WAVE", cut.data(), cut.size());
  EXPECT_EQ(LoadSoundFile("\\res_cut.wav", 1), -1);
  platform::AddProgramResource("\\res_stub.wav", RT_RCDATA, chime.data(), 43);
  EXPECT_EQ(LoadSoundFile("\\res_stub.wav", 1), -1);
  EXPECT_FALSE(SoundSlots[3].inUse);
}

TEST_F(SoundEffectsTest, AfterReleaseAllNothingPlays) {
  Write("se/get.wav", Wave(1000, 4096));
  LoadSoundEffects();
  ReleaseAllSounds();
  EXPECT_FALSE(Sound.ready);
  EXPECT_EQ(Sound.device, nullptr);
  EXPECT_EQ(SoundSlots[0].voices[0], nullptr);
  EXPECT_EQ(platform::testing::LiveSoundBufferCount(), 0);
  ResetSePlayFlags();
  PlayRequestedSe(kSeGet);
  EXPECT_EQ(platform::testing::AudioPlayingVoiceCount(), 0u);
  // The file is still on disk; the load fails because there is no device to make buffers on.
  EXPECT_EQ(LoadSoundFile("\\se\\get.wav", 1), -1);
}

TEST_F(SoundEffectsTest, WithoutADeviceTheGameRunsSilentAndARefusedPriorityFallsBack) {
  Write("se/get.wav", Wave(1000, 4096));
  ReleaseAllSounds();
  platform::testing::FailDirectSoundCreate(true);
  EXPECT_EQ(InitSound(), 0);
  platform::testing::FailDirectSoundCreate(false);
  EXPECT_FALSE(Sound.ready);
  LoadSoundEffects();
  EXPECT_EQ(SoundEffectHandles[kSeGet], -1);
  ResetSePlayFlags();
  PlayRequestedSe(kSeGet);
  // With no device slot 0 has no buffer, so playing and stepping must pass over it and its status
  // is 0.
  PlaySoundSlot(0, 0);
  StepSoundVolume(0, -1, kSoundAllVoices);
  EXPECT_EQ(GetSoundStatus(0), 0u);
  EXPECT_EQ(platform::testing::LiveSoundBufferCount(), 0);

  // Normal cooperation is enough to load and play.
  platform::testing::RefuseDirectSoundPriority(true);
  EXPECT_EQ(InitSound(), 1);
  platform::testing::RefuseDirectSoundPriority(false);
  ResetSoundSlots();
  LoadSoundEffects();
  ASSERT_GE(SoundEffectHandles[kSeGet], 0);
  ResetSePlayFlags();
  PlayRequestedSe(kSeGet);
  EXPECT_FLOAT_EQ(Left(RenderAudio(1), 0), 4096 / 32768.0f);
}

TEST_F(SoundEffectsTest, PauseResumesWhereItStoppedAndAReleasedSlotIsFree) {
  std::vector<char> ramp = Wave(4000, 0);
  // Frame i holds i * 8, so a rendered sample tells its position in the file. The top value, 3999
  // * 8 = 31,992, still fits a signed 16-bit sample. Samples follow the 44-byte header, low byte
  // first.
  for (std::size_t i = 0; i < 4000; ++i) {
    const auto v = static_cast<std::uint16_t>(i * 8);
    ramp[44 + 2 * i] = static_cast<char>(v & 0xFF);
    ramp[45 + 2 * i] = static_cast<char>(v >> 8);
  }
  Write("ramp.wav", ramp);
  const int32_t slot = LoadSoundFile("\\ramp.wav", 1);
  ASSERT_EQ(slot, 0);
  PlaySoundSlot(slot, 0);
  EXPECT_EQ(GetSoundStatus(slot), DSBSTATUS_PLAYING);
  RenderAudio(1000);
  ToggleSoundPause(slot, 0);
  EXPECT_EQ(GetSoundStatus(slot), 0u);
  // 1000 frames of 2 bytes. The render during the pause must not move this position, and the
  // resumed voice starts with frame 1000: 8000 / 32768.
  EXPECT_EQ(SoundSlots[slot].pausedPosition[0], 2000u);
  EXPECT_EQ(Left(RenderAudio(100), 0), 0.0f);
  ToggleSoundPause(slot, 0);
  EXPECT_FLOAT_EQ(Left(RenderAudio(1), 0), 1000 * 8 / 32768.0f);
  StopSoundSlot(slot, kSoundAllVoices);
  EXPECT_EQ(GetSoundStatus(slot), 0u);

  ReleaseSoundSlot(slot);
  EXPECT_FALSE(SoundSlots[slot].inUse);
  EXPECT_EQ(SoundSlots[slot].voiceCount, 1);
  EXPECT_EQ(SoundSlots[slot].name[0], '\0');
  EXPECT_EQ(platform::testing::LiveSoundBufferCount(), 0);
  PlaySoundSlot(slot, 0);  // a free slot plays nothing
  EXPECT_EQ(platform::testing::AudioPlayingVoiceCount(), 0u);
  EXPECT_EQ(LoadSoundFile("\\ramp.wav", 1), slot);
}

TEST_F(SoundEffectsTest, BadWaveFilesFailCleanly) {
  const std::vector<char> good = Wave(50, 1000);
  // Overwrites four bytes, low byte first. In this image the RIFF size is at 4, the fmt size at
  // 16, the data id at 36 and the data size at 40.
  auto with = [&](std::size_t at, std::uint32_t value) {
    std::vector<char> v = good;
    for (int i = 0; i < 4; ++i) v.at(at + i) = static_cast<char>(value >> (8 * i));
    return v;
  };
  std::vector<char> truncated(good.begin(), good.end() - 10);
  auto renamed = [&](std::size_t at, const char* id) {
    std::vector<char> v = good;
    for (int i = 0; i < 4; ++i) v.at(at + i) = id[i];
    return v;
  };
  const std::vector<char> no_fmt = renamed(12, "junk");
  const std::vector<char> no_data = renamed(36, "dat_");
  // A non-PCM wave has its extra-byte count at offset 36, after the 16 format bytes; it claims 400
  // while 4 are present.
  std::vector<char> lying_extra = Wave(50, 1000, 2, 4);
  const std::uint16_t big_extra = 400;
  lying_extra.at(36) = static_cast<char>(big_extra & 0xFF);
  lying_extra.at(37) = static_cast<char>(big_extra >> 8);
  // Each case but the empty file is a readable image with one change. "WAVE" read low byte first
  // is 0x45564157, so adding 1 turns the W into an X.
  const struct {
    const char* what;
    std::vector<char> bytes;
  } cases[] = {
      {"truncated data", truncated},
      {"riff size past the file", with(4, 5000)},
      {"data size past the file", with(40, 5000)},
      {"fmt size past the file", with(16, 5000)},
      {"fmt too small", with(16, 12)},
      {"no fmt chunk", no_fmt},
      {"no data chunk", no_data},
      {"not a wave", with(8, 0x45564157u + 1)},
      {"extra bytes past the fmt chunk", lying_extra},
      {"empty file", {}},
  };
  for (const auto& c : cases) {
    Write("bad.wav", c.bytes);
    // The outputs start as non-null junk, so null and 0 afterwards show that the reader clears
    // them itself on failure and leaves the caller nothing to free.
    WAVEFORMATEX* format = reinterpret_cast<WAVEFORMATEX*>(1);
    uint8_t* data = reinterpret_cast<uint8_t*>(1);
    uint32_t format_size = 1, data_size = 1;
    EXPECT_EQ(ReadWaveFile((dir_ + "/bad.wav").c_str(), &format, &format_size, &data, &data_size),
              1)
        << c.what;
    EXPECT_EQ(format, nullptr) << c.what;
    EXPECT_EQ(data, nullptr) << c.what;
    EXPECT_EQ(format_size + data_size, 0u) << c.what;
  }

  Write("ok.wav", Wave(50, 1000, 2, 4));
  WAVEFORMATEX* format = nullptr;
  uint8_t* data = nullptr;
  uint32_t format_size = 0, data_size = 0;
  ASSERT_EQ(ReadWaveFile((dir_ + "/ok.wav").c_str(), &format, &format_size, &data, &data_size), 0);
  // 18 bytes of WAVEFORMATEX plus 4 extra bytes, which follow it in the same block; the first is
  // at byte 18. The caller owns both blocks and releases them with free.
  EXPECT_EQ(format_size, 22u);
  EXPECT_EQ(format->cbSize, 4);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(format)[18], 7);
  EXPECT_EQ(data_size, 100u);
  std::free(format);
  std::free(data);
}

}  // namespace
