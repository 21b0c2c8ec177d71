/*
 * Reads a hand-built RIFF file through the mmio calls: it descends into the WAVE form, finds
 * chunks inside it, and takes bytes both with mmioRead and straight from the I/O buffer. Each call
 * starts from the file position the previous one left, so the order of descend, read, ascend and
 * seek matters. The other tests cover files that cannot be opened and a header cut short. Every
 * test works in a scratch folder of its own.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/winmm.h"

namespace {

class MmioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/mmio_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }
  std::string Write(const std::string& name, const std::vector<char>& bytes) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  std::string dir_;
};

void Put(std::vector<char>& v, const char* four) { v.insert(v.end(), four, four + 4); }
void Put32(std::vector<char>& v, std::uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<char>(x >> (8 * i)));
}

// RIFF WAVE with an odd-sized "junk" chunk before "fmt " and a 5000-byte "data" chunk.
std::vector<char> SampleFile() {
  std::vector<char> v;
  Put(v, "RIFF");
  // A placeholder, filled in at the end once the total size is known.
  Put32(v, 0);
  Put(v, "WAVE");
  Put(v, "junk");
  Put32(v, 3);
  // The fourth byte pads the chunk to an even length and is not counted in its size of 3. A reader
  // that skipped just 3 bytes would miss "fmt " by one.
  v.insert(v.end(), {'a', 'b', 'c', 0});
  Put(v, "fmt ");
  Put32(v, 16);
  for (int i = 0; i < 16; ++i) v.push_back(static_cast<char>(i));
  Put(v, "data");
  Put32(v, 5000);
  // Neighbouring bytes differ, so a byte skipped or read twice fails the comparison in the test.
  for (int i = 0; i < 5000; ++i) v.push_back(static_cast<char>(i * 7));
  // The RIFF size leaves out its own tag and size field: 5056 bytes in all give 5048.
  const std::uint32_t riff = static_cast<std::uint32_t>(v.size() - 8);
  std::memcpy(v.data() + 4, &riff, 4);
  return v;
}

TEST_F(MmioTest, DescendsFindsChunksAndReadsThroughTheBuffer) {
  std::string path = Write("Sound.WAV", SampleFile());
  // Backslashes and a different case reach the same file.
  std::string engine_path = dir_ + "\\sound.wav";
  MMIOINFO open_info{};
  // The buffer size decides how many advances the loop below needs.
  open_info.cchBuffer = 1024;
  HMMIO h = mmioOpen(engine_path.data(), &open_info, MMIO_ALLOCBUF | MMIO_READ);
  ASSERT_NE(h, nullptr);

  MMCKINFO riff{};
  riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
  ASSERT_EQ(mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF), MMSYSERR_NOERROR);
  EXPECT_EQ(riff.dwDataOffset, 8u);

  MMCKINFO fmt{};
  fmt.ckid = mmioFOURCC('f', 'm', 't', ' ');
  ASSERT_EQ(mmioDescend(h, &fmt, &riff, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
  EXPECT_EQ(fmt.cksize, 16u);
  char head[16];
  ASSERT_EQ(mmioRead(h, head, 16), 16);
  EXPECT_EQ(head[15], 15);
  ASSERT_EQ(mmioAscend(h, &fmt, 0), MMSYSERR_NOERROR);

  MMCKINFO missing{};
  missing.ckid = mmioFOURCC('c', 'u', 'e', ' ');
  EXPECT_EQ(mmioDescend(h, &missing, &riff, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);

  // The search for "cue " began after "fmt ", so the position is set back to the first chunk:
  // offset 8 plus the 4 bytes of "WAVE".
  ASSERT_EQ(mmioSeek(h, static_cast<LONG>(riff.dwDataOffset + 4), SEEK_SET), 12);
  MMCKINFO data{};
  data.ckid = mmioFOURCC('d', 'a', 't', 'a');
  ASSERT_EQ(mmioDescend(h, &data, &riff, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
  ASSERT_EQ(data.cksize, 5000u);

  MMIOINFO info{};
  ASSERT_EQ(mmioGetInfo(h, &info, 0), MMSYSERR_NOERROR);
  int advances = 0;
  for (int i = 0; i < 5000; ++i) {
    // The loop reads from the buffer itself, so it has to refill it whenever the read pointer
    // meets the end of the valid bytes.
    if (info.pchNext == info.pchEndRead) {
      ASSERT_EQ(mmioAdvance(h, &info, MMIO_READ), MMSYSERR_NOERROR);
      ASSERT_LT(info.pchNext, info.pchEndRead);
      ++advances;
    }
    ASSERT_EQ(*info.pchNext++, static_cast<char>(i * 7)) << i;
  }
  // Four refills bring at most 4096 bytes, so at least 904 of the 5000 were already in the buffer
  // when mmioGetInfo was called.
  EXPECT_EQ(advances, 4);
  // The loop moved only the local copy of the pointer; this hands it back, so the handle knows
  // that the bytes are used up.
  ASSERT_EQ(mmioSetInfo(h, &info, 0), MMSYSERR_NOERROR);
  // At the end of the file the buffer comes back empty and reads give 0 bytes.
  ASSERT_EQ(mmioAdvance(h, &info, MMIO_READ), MMSYSERR_NOERROR);
  EXPECT_EQ(info.pchNext, info.pchEndRead);
  char tail;
  EXPECT_EQ(mmioRead(h, &tail, 1), 0);
  EXPECT_EQ(mmioClose(h, 0), MMSYSERR_NOERROR);
}

TEST_F(MmioTest, MissingFileAndWriteModesFail) {
  MMIOINFO info{};
  std::string path = dir_ + "\\none.wav";
  EXPECT_EQ(mmioOpen(path.data(), &info, MMIO_READ), nullptr);
  // A failed open returns just null, so the reason is passed back in the info struct.
  EXPECT_EQ(info.wErrorRet, MMIOERR_FILENOTFOUND);
  std::string existing = Write("a.wav", SampleFile());
  // The file exists, so the null comes from the write mode, not from a missing file.
  EXPECT_EQ(mmioOpen(existing.data(), nullptr, MMIO_WRITE), nullptr);
}

TEST_F(MmioTest, TruncatedHeaderIsNotAChunk) {
  // Six bytes: the tag and half of the size field. A chunk header takes 8, so the open succeeds
  // and the descend finds no chunk.
  std::vector<char> v = {'R', 'I', 'F', 'F', 100, 0};
  std::string path = Write("short.wav", v);
  HMMIO h = mmioOpen(path.data(), nullptr, MMIO_READ);
  ASSERT_NE(h, nullptr);
  MMCKINFO riff{};
  riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
  EXPECT_EQ(mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF), MMIOERR_CHUNKNOTFOUND);
  mmioClose(h, 0);
}

}  // namespace
