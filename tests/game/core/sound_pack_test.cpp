// Sound packs: the builder's bytes, the entry search, packed and streamed sounds played through
// the null sink, and the format change that reloads every slot.
#include "game/core/sound_pack.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/core/sound_fixture.h"
#include "game/data/sound_pack_file.h"
#include "platform/testing.h"

namespace {

using platform::testing::RenderAudio;
using sound_fixture::PcmFormat;
using sound_fixture::Put16;
using sound_fixture::Put32;
using sound_fixture::Wave;
using sound_fixture::WaveImage;

constexpr uint32_t kRate = 44100;
constexpr uint32_t kBytesPerSecond = kRate * 2;  // mono 16-bit

// Distinct non-zero samples, so that a chunk in the wrong place shows.
int16_t Sample(size_t i, int seed) {
  // Values run from -30,000 to 30,000 and repeat only after 60,001 frames, since 37 shares no
  // factor with 60,001. Each seed shifts the series by 1013: Sample(0, 1) is -28,987.
  return static_cast<int16_t>(static_cast<int>((i * 37 + seed * 1013) % 60001) - 30000);
}

// A negative seed gives silence.
std::vector<char> Samples(size_t frames, int seed) {
  std::vector<char> v;
  for (size_t i = 0; i < frames; ++i)
    Put16(v, static_cast<uint16_t>(seed < 0 ? 0 : Sample(i, seed)));
  return v;
}

std::vector<char> MonoWave(size_t frames, int seed) {
  return WaveImage(PcmFormat(1, kRate, 16), Samples(frames, seed));
}

// The bytes of one entry as the builder writes it (PCM: an 18-byte format, no extra bytes).
std::vector<char> Entry(const char* name, const std::vector<char>& fmt16,
                        const std::vector<char>& data) {
  // For X.WAV the format size is at byte 10, the format at 14 and the samples at 32; the damage
  // cases further down rely on these offsets.
  std::vector<char> v;
  Put32(v, static_cast<uint32_t>(data.size()));
  v.insert(v.end(), name, name + std::strlen(name) + 1);
  Put32(v, 18);
  v.insert(v.end(), fmt16.begin(), fmt16.end());
  Put16(v, 0);
  v.insert(v.end(), data.begin(), data.end());
  return v;
}

// Adds play in 1/60 s steps to the fixture, because a stream's buffer gets new data when
// RefillSoundStreams is called, not by rendering alone.
class SoundPackTest : public sound_fixture::SoundTest {
 protected:
  // Plays on with a refill before each 1/60 s of mix; returns the left channel.
  std::vector<float> PlayFrames(size_t steps) {
    std::vector<float> left;
    for (size_t i = 0; i < steps; ++i) {
      last_refill_ = RefillSoundStreams();
      const std::vector<float> out = RenderAudio(735);
      for (size_t f = 0; f < 735; ++f) left.push_back(out[2 * f]);
    }
    return left;
  }
  // Result of the latest refill, 0 when a stream could not be refilled; the next step overwrites
  // it.
  int32_t last_refill_ = 1;
};

TEST_F(SoundPackTest, BuilderWritesEntriesInNameOrderAndSkipsUnreadableWaves) {
  std::system(("mkdir -p " + dir_ + "/pk").c_str());
  // Names are stored in capitals and sorted, so A.WAV comes before B.WAV whatever the case on
  // disk.
  Write("pk/b.wav", MonoWave(10, 1));
  Write("pk/A.WAV", MonoWave(4, 2));
  Write("pk/bad.wav", {'R', 'I', 'F', 'F'});
  Write("pk/notes.txt", {'x'});
  EXPECT_EQ(BuildSoundPack("\\sounds.pak", "\\pk", 1), 0);  // bad.wav could not be read
  std::vector<char> expected = Entry("A.WAV", PcmFormat(1, kRate, 16), Samples(4, 2));
  const std::vector<char> b = Entry("B.WAV", PcmFormat(1, kRate, 16), Samples(10, 1));
  expected.insert(expected.end(), b.begin(), b.end());
  EXPECT_EQ(Read("sounds.pak"), expected);

  std::remove((dir_ + "/pk/bad.wav").c_str());
  // notes.txt is still there and the result is now 1, so a file that is not a wave is passed over
  // without counting as a failure. A last argument of 0 appends, 1 starts the pack anew.
  EXPECT_EQ(BuildSoundPack("\\sounds.pak", "\\pk", 0), 1);  // appended after what was there
  EXPECT_EQ(Read("sounds.pak").size(), 2 * expected.size());
  EXPECT_EQ(BuildSoundPack("\\sounds.pak", "\\pk", 1), 1);
  EXPECT_EQ(Read("sounds.pak"), expected);

  // An empty folder name is the program's folder itself.
  Write("top.wav", MonoWave(2, 3));
  EXPECT_EQ(BuildSoundPack("\\top.pak", "", 1), 1);
  // The waves under pk are not included: the folder is not searched below its top level.
  EXPECT_EQ(Read("top.pak"), Entry("TOP.WAV", PcmFormat(1, kRate, 16), Samples(2, 3)));
  EXPECT_EQ(AppendToSoundPack("\\top.pak", "\\missing.wav"), 0);
  EXPECT_EQ(Read("top.pak").size(),
            Entry("TOP.WAV", PcmFormat(1, kRate, 16), Samples(2, 3)).size());
}

TEST_F(SoundPackTest, EntrySearchMatchesAnyCaseTakesTheFirstAndStopsAtDamage) {
  std::vector<char> pack = Entry("ONE.WAV", PcmFormat(1, kRate, 16), Samples(3, 1));
  const std::vector<char> two = Entry("TWO.WAV", PcmFormat(1, kRate, 16), Samples(5, 2));
  const std::vector<char> twoAgain = Entry("TWO.WAV", PcmFormat(1, kRate, 16), Samples(7, 3));
  pack.insert(pack.end(), two.begin(), two.end());
  pack.insert(pack.end(), twoAgain.begin(), twoAgain.end());
  Write("p.pak", pack);
  FILE* f = PlatformFopen((dir_ + "/p.pak").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  SoundPackEntry e;
  // The same open file is searched three times, so each search must start from the beginning and
  // not where the last one stopped.
  for (const char* name : {"two.wav", "Two.Wav", "TWO.WAV"}) {
    ASSERT_EQ(FindSoundPackEntry(f, name, &e), 0) << name;
    EXPECT_EQ(e.dataSize, 10u);
    // The ONE.WAV entry takes 40 bytes and the header of TWO.WAV 34 (4 + 8 + 4 + 18), so the
    // samples start at 74. The size of 10 marks the first TWO.WAV; the second has 14.
    EXPECT_EQ(e.dataOffset, two.size() - 10 + (pack.size() - two.size() - twoAgain.size()));
    EXPECT_EQ(e.format->nSamplesPerSec, kRate);
    // A found entry's format belongs to the caller; when nothing is found it is null.
    std::free(e.format);
  }
  EXPECT_EQ(FindSoundPackEntry(f, "THREE.WAV", &e), -1);
  EXPECT_EQ(e.format, nullptr);
  std::fclose(f);

  const std::vector<char> good = Entry("X.WAV", PcmFormat(1, kRate, 16), Samples(3, 1));
  auto with = [&](size_t at, uint32_t value) {
    std::vector<char> v = good;
    std::memcpy(v.data() + at, &value, 4);
    return v;
  };
  std::vector<char> longName;
  Put32(longName, 0);
  longName.insert(longName.end(), 200, 'X');
  // The intact entry has 38 bytes: 32 before the samples and 6 of samples, so a size of 7 is one
  // too many. With 0xFFFFFFF0 a 32-bit sum of offset and size wraps to 16, which would seem to lie
  // inside the file.
  struct {
    const char* what;
    std::vector<char> bytes;
  } const damaged[] = {
      {"empty", {}},
      {"cut in the size", {'\x06', 0}},
      {"name not terminated in 128 bytes", longName},
      {"format under 18 bytes", with(10, 16)},
      {"format past the end", with(10, 1000)},
      {"data past the end", with(0, 7)},
      {"data size overflowing", with(0, 0xFFFFFFF0u)},
      {"cut in the data", std::vector<char>(good.begin(), good.end() - 1)},
  };
  for (const auto& d : damaged) {
    Write("bad.pak", d.bytes);
    f = PlatformFopen((dir_ + "/bad.pak").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(FindSoundPackEntry(f, "X.WAV", &e), -1) << d.what;
    std::fclose(f);
  }
}

TEST_F(SoundPackTest, PackedSoundsPlayTheirDataAndRefusals) {
  Write("se/long.wav", MonoWave(kRate * 49 / 10, 4));  // 4.9 s: too short to stream
  Write("se/short.wav", MonoWave(500, 5));
  ASSERT_EQ(BuildSoundPack("\\se.pak", "\\se", 1), 1);
  MakeSoundPath("\\se.pak");
  const int32_t packed = LoadPackedSound("short.wav", 3);
  ASSERT_GE(packed, 0);
  EXPECT_EQ(SoundSlots[packed].voiceCount, 3);
  EXPECT_EQ(SoundSlots[packed].origin, 1);
  // Asked to stream, but the sound is short, so it is loaded whole: its stream keeps a dataSize of
  // 0.
  const int32_t notStreamed = LoadPackedSoundStream("LONG.wav", 0);
  ASSERT_GE(notStreamed, 0);
  EXPECT_EQ(SoundSlots[notStreamed].stream.dataSize, 0u);
  EXPECT_EQ(SoundSlots[notStreamed].voiceCount, 1);
  EXPECT_FALSE(SoundSlots[notStreamed].multiVoice);

  PlaySoundSlot(packed, 0);
  const std::vector<float> left = PlayFrames(1);
  for (size_t i = 0; i < 500; ++i) ASSERT_FLOAT_EQ(left[i], Sample(i, 5) / 32768.0f) << i;
  EXPECT_EQ(left[600], 0.0f);

  platform::testing::MessageBoxCapture boxes;
  // Unlike LoadSoundFile, the packed load refuses 11 voices without a message box.
  EXPECT_EQ(LoadPackedSound("short.wav", 11), -1);
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(LoadPackedSound("none.wav", 1), -1);
  EXPECT_EQ(LoadPackedSoundStream("none.wav", 0), -1);
  MakeSoundPath("\\missing.pak");
  EXPECT_EQ(LoadPackedSound("short.wav", 1), -1);
  MakeSoundPath(("\\" + std::string(300, 'p')).c_str());
  EXPECT_EQ(LoadPackedSound("short.wav", 1), -1);
  EXPECT_EQ(LoadPackedSoundStream("short.wav", 0), -1);

  // A format without a byte rate cannot stream.
  std::vector<char> fmt = PcmFormat(1, kRate, 16);
  // Bytes 8 to 11 hold the byte rate. Six seconds of samples would be long enough to stream, so
  // the zero rate is the cause of the refusal.
  std::memset(fmt.data() + 8, 0, 4);
  Write("zero.pak", Entry("Z.WAV", fmt, Samples(kRate * 6, 1)));
  MakeSoundPath("\\zero.pak");
  EXPECT_EQ(LoadPackedSoundStream("z.wav", 0), -1);
}

TEST_F(SoundPackTest, StreamPlaysItsChunksThenSilenceAndStops) {
  // 5.5 s is 485,100 bytes. The buffer holds 4 s in two 2 s chunks, and loading already consumes
  // the first.
  const size_t frames = kRate * 11 / 2;  // 5.5 s
  Write("se/music.wav", MonoWave(frames, 6));
  ASSERT_EQ(BuildSoundPack("\\se.pak", "\\se", 1), 1);
  MakeSoundPath("\\se.pak");
  const int32_t slot = LoadPackedSoundStream("music.wav", 0);
  ASSERT_GE(slot, 0);
  const SoundStream& stream = SoundSlots[slot].stream;
  EXPECT_EQ(stream.dataSize, frames * 2);
  EXPECT_EQ(stream.chunkSize, 2 * kBytesPerSecond);
  EXPECT_EQ(stream.bufferSize, 4 * kBytesPerSecond);
  EXPECT_EQ(stream.consumed, 2 * kBytesPerSecond);
  DWORD status = 0;
  PlaySoundSlot(slot, kSoundNextVoice);
  SoundSlots[slot].voices[0]->GetStatus(&status);
  // The buffer loops, so a stream does not end by itself: the refills must write silence after the
  // last data and then stop it.
  EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);

  // The lengths of the chunks the refills write, and whether each was silent.
  std::vector<std::pair<uint32_t, bool>> chunks;
  std::vector<float> left;
  for (int step = 0; step < 420 && GetSoundStatus(slot) != 0; ++step) {
    // Both are read before PlayFrames, whose refill changes them; a countdown of 2 beforehand
    // marks the silent chunk.
    const uint32_t before = stream.writeCursor;
    const uint8_t countdown = stream.endCountdown;
    const std::vector<float> part = PlayFrames(1);
    // Adding the buffer size before the remainder handles a cursor that wrapped: from 3.75 s to
    // 1.5 s in a 4 s buffer is 1.75 s.
    if (stream.writeCursor != before)
      chunks.push_back(
          {(stream.writeCursor + stream.bufferSize - before) % stream.bufferSize, countdown == 2});
    left.insert(left.end(), part.begin(), part.end());
  }
  // After the 2 s loaded at the start 3.5 s remain, split into two equal chunks rather than 2 s
  // and 1.5 s. Then comes one 2 s chunk of silence.
  const std::vector<std::pair<uint32_t, bool>> expected = {{kBytesPerSecond * 7 / 4, false},
                                                           {kBytesPerSecond * 7 / 4, false},
                                                           {2 * kBytesPerSecond, true}};
  EXPECT_EQ(chunks, expected);
  EXPECT_EQ(GetSoundStatus(slot), 0u);
  ASSERT_GE(left.size(), frames);
  for (size_t i = 0; i < frames; ++i) ASSERT_FLOAT_EQ(left[i], Sample(i, 6) / 32768.0f) << i;
  for (size_t i = frames; i < left.size(); ++i) ASSERT_EQ(left[i], 0.0f) << i;
  EXPECT_LE(left.size(), frames + 735);

  // Played again it starts over from its first chunk.
  PlaySoundSlot(slot, 0);
  // 200 steps are 3.3 s, past the first refill, so the second play has to rewind both the buffer
  // and the reading position.
  PlayFrames(200);
  PlaySoundSlot(slot, 0);
  EXPECT_EQ(stream.consumed, 2 * kBytesPerSecond);
  EXPECT_EQ(stream.endCountdown, 0);
  const std::vector<float> again = PlayFrames(400);
  for (size_t i = 0; i < frames; ++i) ASSERT_FLOAT_EQ(again[i], Sample(i, 6) / 32768.0f) << i;
}

TEST_F(SoundPackTest, AStreamWhosePackIsGoneDoesNotHoldBackTheOther) {
  // Seed -1 makes this stream silent, so the mix holds the other one alone and can be compared
  // sample by sample.
  Write("quiet.pak", Entry("Q.WAV", PcmFormat(1, kRate, 16), Samples(kRate * 6, -1)));
  Write("loud.pak", Entry("L.WAV", PcmFormat(1, kRate, 16), Samples(kRate * 11 / 2, 7)));
  MakeSoundPath("\\quiet.pak");
  const int32_t quiet = LoadPackedSoundStream("q.wav", 0);
  MakeSoundPath("\\loud.pak");
  const int32_t loud = LoadPackedSoundStream("l.wav", 0);
  ASSERT_GE(quiet, 0);
  ASSERT_GE(loud, 0);
  PlaySoundSlot(quiet, 0);
  PlaySoundSlot(loud, 0);
  // Removed after loading: a refill reads the pack again, so the quiet stream fails from here on,
  // while the loud one must still get its data.
  std::remove((dir_ + "/quiet.pak").c_str());
  std::vector<float> left;
  bool failed = false;
  for (int step = 0; step < 400 && GetSoundStatus(loud) != 0; ++step) {
    const std::vector<float> part = PlayFrames(1);
    failed = failed || last_refill_ == 0;
    left.insert(left.end(), part.begin(), part.end());
  }
  EXPECT_TRUE(failed);
  EXPECT_EQ(GetSoundStatus(loud), 0u);
  EXPECT_NE(GetSoundStatus(quiet), 0u);  // it loops what it holds until stopped
  const size_t frames = kRate * 11 / 2;
  ASSERT_GE(left.size(), frames);
  for (size_t i = 0; i < frames; ++i) ASSERT_FLOAT_EQ(left[i], Sample(i, 7) / 32768.0f) << i;
}

TEST_F(SoundPackTest, FormatChangeReloadsEverySlotWhereItCameFrom) {
  Write("se/loose.wav", MonoWave(300, 8));
  Write("se/packed.wav", MonoWave(400, 9));
  Write("se/stream.wav", MonoWave(kRate * 6, 10));
  ASSERT_EQ(BuildSoundPack("\\se.pak", "\\se", 1), 1);
  const int32_t loose = LoadSoundFile("\\se\\loose.wav", 2);
  MakeSoundPath("\\se.pak");
  const int32_t packed = LoadPackedSound("packed.wav", -3);
  const int32_t streamed = LoadPackedSoundStream("stream.wav", 1000);
  ASSERT_EQ(loose, 0);
  ASSERT_EQ(packed, 1);
  ASSERT_EQ(streamed, 2);
  // Each slot gets one setting away from its default, to be found again on the new buffers: +1000
  // Hz, pan -2000 and volume -500.
  SetSoundFrequency(loose, 10, kSoundAllVoices);
  SetSoundPan(packed, -20, 1);
  StepSoundVolume(streamed, -5, 0);

  // A rate of 44 stands for 44,100 Hz. The bytes per second are 44,100 * 2 channels * 2 bytes =
  // 176,400.
  ASSERT_EQ(SetSoundFormat(2, 44, 16), 1);
  WAVEFORMATEX primary{};
  Sound.primary->GetFormat(&primary, sizeof(primary), nullptr);
  EXPECT_EQ(primary.nSamplesPerSec, 44100u);
  EXPECT_EQ(primary.nChannels, 2);
  EXPECT_EQ(primary.nAvgBytesPerSec, 176400u);
  EXPECT_FALSE(Sound.reloading);
  // The path in use is the chosen pack's again after the reload, so later packed loads still look
  // there.
  EXPECT_STREQ(Sound.path, (dir_ + "\\se.pak").c_str());

  struct {
    int32_t slot, voices;
    bool multi;
    int32_t voice;
    DWORD frequency;
    LONG volume, pan;
  } const slots[] = {{loose, 2, true, 1, kRate + 1000, 0, 0},
                     {packed, 3, false, 1, kRate, 0, -2000},
                     {streamed, 1, false, 0, kRate, -500, 0}};
  for (const auto& c : slots) {
    const SoundSlot& s = SoundSlots[c.slot];
    ASSERT_TRUE(s.inUse) << c.slot;
    EXPECT_EQ(s.voiceCount, c.voices) << c.slot;
    EXPECT_EQ(s.multiVoice, c.multi) << c.slot;
    ASSERT_NE(s.voices[c.voice], nullptr) << c.slot;
    DWORD frequency = 0;
    // Starting values that no row expects, so a call that writes nothing shows.
    LONG volume = 1, pan = 1;
    s.voices[c.voice]->GetFrequency(&frequency);
    s.voices[c.voice]->GetVolume(&volume);
    s.voices[c.voice]->GetPan(&pan);
    EXPECT_EQ(frequency, c.frequency) << c.slot;
    EXPECT_EQ(volume, c.volume) << c.slot;
    EXPECT_EQ(pan, c.pan) << c.slot;
  }
  // The loop start is kept as an offset from the start of the entry's data.
  EXPECT_EQ(SoundSlots[streamed].stream.loopStart - SoundSlots[streamed].stream.dataStart, 1000u);
  EXPECT_EQ(SoundSlots[streamed].stream.dataSize, kRate * 12u);
  PlaySoundSlot(packed, 2);
  const std::vector<float> left = PlayFrames(1);
  EXPECT_FLOAT_EQ(left[10], Sample(10, 9) / 32768.0f);

  // The primary buffer refuses the new format. SetSoundFormat returns 0 and the slots stay in use,
  // but their voices are null and no buffer is left alive.
  platform::testing::FailDirectSoundCall(platform::testing::DirectSoundCall::kPrimaryFormat);
  EXPECT_EQ(SetSoundFormat(1, 22050, 8), 0);
  for (int32_t slot : {loose, packed, streamed}) {
    EXPECT_TRUE(SoundSlots[slot].inUse);
    for (IDirectSoundBuffer* b : SoundSlots[slot].voices) EXPECT_EQ(b, nullptr);
  }
  EXPECT_EQ(platform::testing::LiveSoundBufferCount(), 0);
}

}  // namespace
