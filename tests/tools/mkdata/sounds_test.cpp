// The sound effects through the game's wave reader, the music through libmpg123.
#include <gtest/gtest.h>
#include <mpg123.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "folder_helpers.h"
#include "engine/audio/wave_data.h"
#include "game/core/sound_effects.h"
#include "tools/mkdata/mkdata.h"

namespace {

using mkdatatest::OnDisk;
using mkdatatest::TempFolder;

// Each pass loads one effect, checks its format fields, length and peak, then compares its bytes
// with those of the effects before it.
TEST(MkdataSounds, EveryEffectIsA16BitMonoWaveOfItsOwnThatTheGameReads) {
  TempFolder folder;
  mkdatatest::LinkBuildFolder(folder.path());

  // Holds the sample bytes of the effects already read. An insert that finds equal bytes returns
  // false in second, so a duplicate fails on the later file.
  std::set<std::vector<uint8_t>> seen;
  for (const std::string& file : mkdatatest::kEffectFiles) {
    SCOPED_TRACE(file);
    // The game appends the table's name to its folder, leading backslash and all.
    const std::string path = folder.path() + file;
    WAVEFORMATEX* format = nullptr;
    uint32_t formatSize = 0;
    uint8_t* data = nullptr;
    uint32_t dataSize = 0;
    // Must be an ASSERT: the lines below dereference format and data, which stay null unless the
    // reader fills them. Both buffers are then this test's to free.
    ASSERT_EQ(ReadWaveFile(path.c_str(), &format, &formatSize, &data, &dataSize), 0);
    EXPECT_EQ(formatSize, 18u);
    EXPECT_EQ(format->wFormatTag, 1);
    EXPECT_EQ(format->nChannels, 1);
    EXPECT_EQ(format->wBitsPerSample, 16);
    // One channel of 16 bits makes 2 bytes a frame, and 22050 frames a second make the 44100 bytes
    // checked below.
    EXPECT_EQ(format->nBlockAlign, 2);
    EXPECT_EQ(format->nSamplesPerSec, 22050u);
    EXPECT_EQ(format->nAvgBytesPerSec, 44100u);
    // 44100 bytes a second is 44.1 bytes a millisecond, so 22050 bytes last 500 ms. The upper
    // limit leaves half a millisecond for rounding.
    const double ms = dataSize / 44.1;
    EXPECT_GE(ms, 150.0);
    EXPECT_LE(ms, 500.5);

    int peak = 0;
    // The bound n + 1 keeps the two-byte copy inside the data when the size is odd. Without data
    // the peak stays 0 and fails the audible check.
    for (uint32_t n = 0; n + 1 < dataSize; n += 2) {
      int16_t s;
      std::memcpy(&s, data + n, 2);
      peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    EXPECT_GT(peak, 9000) << "audible";
    EXPECT_LT(peak, 12000) << "well under full scale: room for the other voices of the mix";
    EXPECT_TRUE(seen.insert(std::vector<uint8_t>(data, data + dataSize)).second) << "distinct";
    std::free(format);
    std::free(data);
  }
}

// With more than one channel the samples would be interleaved. After a failed decode this may hold
// the part read so far.
struct Decoded {
  long rate = 0;
  int channels = 0;
  std::vector<int16_t> samples;
};

// Decodes a file from disk as the game's player opens it.
bool DecodeFile(const std::string& path, Decoded* out) {
  mpg123_init();
  int err = 0;
  mpg123_handle* h = mpg123_new(nullptr, &err);
  if (h == nullptr) return false;
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  // Clears the accepted output formats, so that the loop below admits signed 16-bit alone, at the
  // library's native rates. The int16_t buffer further down relies on that.
  mpg123_format_none(h);
  const long* rates = nullptr;
  size_t count = 0;
  mpg123_rates(&rates, &count);
  for (size_t i = 0; i < count; ++i)
    mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  int encoding = 0;
  // The order matters: the format can be asked for once the file is open, and asking takes up the
  // new-format notice that the first read would otherwise return in place of MPG123_OK.
  bool ok = mpg123_open(h, path.c_str()) == MPG123_OK &&
            mpg123_getformat(h, &out->rate, &out->channels, &encoding) == MPG123_OK;
  while (ok) {
    int16_t buffer[4096];
    size_t done = 0;
    const int r = mpg123_read(h, buffer, sizeof(buffer), &done);
    // Appended before r is looked at, since a read can deliver samples along with its end or error
    // code. done counts bytes, hence the halving.
    out->samples.insert(out->samples.end(), buffer, buffer + done / 2);
    if (r == MPG123_DONE) break;
    ok = r == MPG123_OK;
  }
  mpg123_close(h);
  mpg123_delete(h);
  return ok;
}

TEST(MkdataSounds, EveryMusicFileDecodesTrackZeroAndThePlaceholderAreSilent) {
  TempFolder folder;
  mkdatatest::LinkBuildFolder(folder.path());

  // Takes the audible tunes only; the silent files may equal each other.
  std::set<std::vector<int16_t>> tunes;
  for (const std::string& file : mkdatatest::kMusicFiles) {
    SCOPED_TRACE(file);
    Decoded d;
    ASSERT_TRUE(DecodeFile(OnDisk(folder.path(), file), &d));
    EXPECT_EQ(d.channels, 1);
    EXPECT_EQ(d.rate, 22050);
    EXPECT_GE(d.samples.size(), 22050u) << "at least a second";
    EXPECT_LE(d.samples.size(), 22050u * 8) << "a short loop";
    int peak = 0;
    for (int16_t s : d.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    const bool silent = file == "se\\bgm_00.mp3" || file == "se\\bgm00.mp3";
    if (silent) {
      // Not exactly 0, because lossy coding can leave tiny values in silence.
      EXPECT_LT(peak, 8);
    } else {
      EXPECT_GT(peak, 8000);
      EXPECT_TRUE(tunes.insert(d.samples).second) << "a tune of its own";
    }
  }
}

// The demo sounds through the engine's own readers: lengths, a bar whose end meets its start,
// and a pack whose entries hold exactly the samples of the WAV files.
TEST(MkdataSounds, DemoSoundsAndTheirPack) {
  TempFolder folder;
  mkdatatest::LinkBuildFolder(folder.path());
  // ASSERT macros need a function returning void, so the samples come back through data.
  auto samplesOf = [&](const std::string& name, std::vector<uint8_t>* data) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(mkdata::ReadWholeFile(OnDisk(folder.path(), name), &bytes));
    vorn_wave::WaveChunks chunks;
    WAVEFORMATEXTENSIBLE format;
    ASSERT_TRUE(vorn_wave::FindWaveChunks(bytes.data(), bytes.size(), &chunks));
    ASSERT_TRUE(vorn_wave::BuildWaveFormat(chunks.format, chunks.formatSize, &format));
    EXPECT_EQ(format.Format.nSamplesPerSec, 44100u);
    EXPECT_EQ(format.Format.nChannels, 1);
    EXPECT_EQ(format.Format.wBitsPerSample, 16);
    data->assign(chunks.data, chunks.data + chunks.dataSize);
  };
  std::vector<uint8_t> tone, bar, click;
  samplesOf("demo\\sound\\tone.wav", &tone);
  samplesOf("demo\\sound\\drum_bar.wav", &bar);
  samplesOf("demo\\sound\\click.wav", &click);
  // 150 ms at 2 bytes a sample is 13230 bytes; the click below is exactly 100 ms, 8820 bytes.
  EXPECT_GE(tone.size(), 44100u * 2 * 150 / 1000);
  EXPECT_EQ(click.size(), 44100u * 2 / 10);
  // The loop's seam: the bar ends and begins near silence.
  auto at = [&](size_t i) { return static_cast<int16_t>(bar[2 * i] | (bar[2 * i + 1] << 8)); };
  EXPECT_LT(std::abs(at(0)), 400);
  EXPECT_LT(std::abs(at(bar.size() / 2 - 1)), 400);

  for (const auto& [entry, expected] : {std::pair{"tone", &tone}, std::pair{"drum_bar", &bar}}) {
    SCOPED_TRACE(entry);
    std::FILE* f = std::fopen(OnDisk(folder.path(), "demo\\sound\\sounds.pak").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    uint32_t size = 0;
    // A found entry leaves f at its WAVEFORMATEX, with the samples right behind it. size counts
    // the samples alone, so the header is added for the read and skipped in the comparison.
    ASSERT_EQ(vorn_wave::FindPackEntry(f, entry, &size), vorn_wave::PackSearch::kFound);
    std::vector<uint8_t> data(sizeof(WAVEFORMATEX) + size);
    EXPECT_EQ(std::fread(data.data(), 1, data.size(), f), data.size());
    std::fclose(f);
    EXPECT_EQ(std::vector<uint8_t>(data.begin() + sizeof(WAVEFORMATEX), data.end()), *expected);
  }
}

}  // namespace
