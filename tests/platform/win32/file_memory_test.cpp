/*
 * Exercises files held in memory that PlatformFopen serves in place of the disk. Each test
 * registers bytes, or a missing mark, under a path, opens the path through PlatformFopen and
 * compares what comes back. The registry is shared by the whole process, so the fixture clears it
 * after each test. Real files in a temporary folder show when a read falls through to the disk.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "base_temp_dir.h"
#include "platform/testing/files.h"
#include "platform/win32.h"

namespace {

using base_test::WriteBytes;

// Gives each test its own temporary folder and leaves no registered file behind for the next test.
class MemoryFiles : public ::testing::Test {
 protected:
  void TearDown() override { platform::testing::ClearMemoryFiles(); }

  // The whole content of `path` as PlatformFopen reads it in `mode`.
  static std::string Read(const std::string& path, const char* mode, int64_t* length = nullptr) {
    FILE* f = PlatformFopen(path.c_str(), mode);
    if (!f) return "<none>";
    if (length) *length = PlatformFileLength(f);
    std::string out;
    // The buffer is smaller than the test data, so a 12-byte file takes two reads, 7 and then 5
    // bytes, and the stream must keep its position between them.
    char buf[7];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
    std::fclose(f);
    return out;
  }

  base_test::TempDir dir;
};

TEST_F(MemoryFiles, ReadsComeFromMemoryUnderAnySpellingOfThePath) {
  // The explicit length 12 is needed because the bytes contain zeros; without it the string would
  // end after "ZSD".
  const std::string bytes("ZSD\0\x04\0\0\0\x01\x02\x03\x04", 12);
  WriteBytes(dir / "slot.rpy", "on disk");
  // The test creates no Replay folder, so bytes read under this path come from memory.
  const std::string engine = dir.engine() + "\\Replay\\Slot.RPY";
  platform::testing::SetMemoryFile(engine.c_str(), bytes.data(), bytes.size());
  int64_t length = -1;
  EXPECT_EQ(Read(dir.path() + "//replay/slot.rpy", "rb", &length), bytes);
  EXPECT_EQ(length, 12);
  platform::testing::SetMemoryFile("Config.dat", bytes.data(), 3);
  EXPECT_EQ(Read(".\\CONFIG.DAT", "rb"), "ZSD");

  // Seeking works as on a file: to the end, back, and past the end (nothing more to read).
  FILE* f = PlatformFopen("config.dat", "rb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fseek(f, 0, SEEK_END), 0);
  EXPECT_EQ(std::ftell(f), 3);
  // From the end at 3, two back is offset 1, the 'S' of "ZSD".
  ASSERT_EQ(std::fseek(f, -2, SEEK_CUR), 0);
  EXPECT_EQ(std::fgetc(f), 'S');
  ASSERT_EQ(std::fseek(f, 10, SEEK_SET), 0);
  EXPECT_EQ(std::fgetc(f), EOF);
  // A position before the start is an error, unlike one past the end.
  EXPECT_NE(std::fseek(f, -1, SEEK_SET), 0);
  std::fclose(f);

  // Removed, the path reads the disk again (and a missing file stays missing).
  platform::testing::SetMemoryFile((dir.engine() + "\\slot.rpy").c_str(), bytes.data(), 5);
  EXPECT_EQ(Read(dir / "slot.rpy", "rb"), bytes.substr(0, 5));
  platform::testing::SetMemoryFile((dir.engine() + "\\slot.rpy").c_str(), nullptr, 0);
  EXPECT_EQ(Read(dir / "slot.rpy", "rb"), "on disk");
  platform::testing::ClearMemoryFiles();
  EXPECT_EQ(Read("config.dat", "rb"), "<none>");
}

TEST_F(MemoryFiles, TextModeAndEmptyFilesReadAsFromDisk) {
  // The literal is split because "\x1Aafter" would take the letters "af" as further hex digits.
  const std::string text =
      "a\r\nb\rc\x1A"
      "after";
  platform::testing::SetMemoryFile("t.txt", text.data(), text.size());
  int64_t length = -1;
  EXPECT_EQ(Read("t.txt", "r", &length), "a\nb\rc");
  // The length counts the 12 stored bytes, not the 6 characters that text mode delivers.
  EXPECT_EQ(length, static_cast<int64_t>(text.size()));
  EXPECT_EQ(Read("t.txt", "rb"), text);

  // A valid pointer with size 0 registers an empty file; a null pointer removes the entry instead.
  platform::testing::SetMemoryFile("empty", text.data(), 0);
  EXPECT_EQ(Read("empty", "rb", &length), "");
  EXPECT_EQ(length, 0);
}

TEST_F(MemoryFiles, WritesGoToDiskAndLeaveTheMemoryFile) {
  const std::string bytes = "memory";
  const std::string path = dir / "out.dat";
  platform::testing::SetMemoryFile(path.c_str(), bytes.data(), bytes.size());
  FILE* f = PlatformFopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("disk", f);
  ASSERT_EQ(std::fclose(f), 0);
  // The write reached the disk, yet reads see the memory file until it is cleared.
  EXPECT_EQ(Read(path, "rb"), "memory");
  platform::testing::ClearMemoryFiles();
  EXPECT_EQ(Read(path, "rb"), "disk");
}

TEST_F(MemoryFiles, AFileSetMissingIsMissingWhateverTheDiskHolds) {
  WriteBytes(dir / "slot.rpy", "on disk");
  const std::string path = dir.engine() + "\\SLOT.rpy";
  platform::testing::SetMissingFile(path.c_str());
  errno = 0;
  EXPECT_EQ(PlatformFopen((dir / "slot.rpy").c_str(), "rb"), nullptr);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(Read(dir / "slot.rpy", "r"), "<none>");
  // Set again with bytes, it reads them; removed, the disk's file is back.
  platform::testing::SetMemoryFile(path.c_str(), "mem", 3);
  EXPECT_EQ(Read(dir / "slot.rpy", "rb"), "mem");
  // The missing mark is set again so that the next call shows null bytes removing a mark as well
  // as a memory file.
  platform::testing::SetMissingFile(path.c_str());
  platform::testing::SetMemoryFile(path.c_str(), nullptr, 0);
  EXPECT_EQ(Read(dir / "slot.rpy", "rb"), "on disk");
}

}  // namespace
