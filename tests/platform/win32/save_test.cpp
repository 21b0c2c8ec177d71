/*
 * Checks that a save either replaces the whole target file or leaves the old one untouched. Data
 * goes to a temporary file in the target's folder, which takes the target's name only once
 * everything is written; SaveFileWhole, streams from PlatformFopen and CopyFileA are all held to
 * this. Tests list the folder afterwards, so a leftover temporary shows up as an extra entry.
 * Write failures are injected through a process-wide setting that the fixture switches off after
 * each test.
 */
#include <gtest/gtest.h>
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "platform/win32.h"
#include "base_temp_dir.h"

namespace {

using base_test::ReadBytes;
using base_test::WriteBytes;

class SaveWhole : public ::testing::Test {
 protected:
  // -1 turns the injected failure off; otherwise it would carry over into later tests.
  void TearDown() override { platform::testing::FailWritesAfter(-1); }
  std::string E(const std::string& name) const { return dir.engine() + "\\" + name; }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    DIR* d = opendir(dir.path().c_str());
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
        names.push_back(e->d_name);
    closedir(d);
    return names;
  }
  base_test::TempDir dir;
};

TEST_F(SaveWhole, ReplacesTheOldFileAndKeepsItsPermissions) {
  WriteBytes(dir / "score.dat", "old contents, longer than the new");
  chmod((dir / "score.dat").c_str(), 0640);
  ASSERT_TRUE(platform::SaveFileWhole(E("SCORE.DAT").c_str(), "new", 3));
  EXPECT_EQ(ReadBytes(dir / "score.dat"), "new");
  struct stat st;
  ASSERT_EQ(stat((dir / "score.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(Entries(), std::vector<std::string>{"score.dat"});
  // Null data is accepted with a length of 0 and produces an empty file.
  ASSERT_TRUE(platform::SaveFileWhole(E("empty.dat").c_str(), nullptr, 0));
  EXPECT_EQ(ReadBytes(dir / "empty.dat"), "");
}

TEST_F(SaveWhole, WriteFailingHalfWayKeepsTheOldFileAndLeavesNoTemporary) {
  const std::string old = "the old ranking";
  const std::string fresh(1000, 'n');
  WriteBytes(dir / "rank.dat", old);
  // The limit of 500 falls in the middle of the 1000 bytes to be saved, so the write starts and
  // then fails.
  platform::testing::FailWritesAfter(500);

  EXPECT_FALSE(platform::SaveFileWhole(E("rank.dat").c_str(), fresh.data(), fresh.size()));
  EXPECT_EQ(ReadBytes(dir / "rank.dat"), old);
  EXPECT_EQ(Entries(), std::vector<std::string>{"rank.dat"});

  // The same through the stdio shim: fclose reports the failure.
  FILE* f = PlatformFopen(E("rank.dat").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  for (char c : fresh) fputc(c, f);
  // The result of fclose must be checked, as the fputc calls above may only fill the stream's
  // buffer.
  EXPECT_EQ(fclose(f), EOF);
  EXPECT_EQ(ReadBytes(dir / "rank.dat"), old);
  EXPECT_EQ(Entries(), std::vector<std::string>{"rank.dat"});

  EXPECT_FALSE(CopyFileA(E("big").c_str(), E("rank.dat").c_str(), FALSE));  // no source
  WriteBytes(dir / "big", fresh);
  EXPECT_FALSE(CopyFileA(E("big").c_str(), E("rank.dat").c_str(), FALSE));
  EXPECT_EQ(ReadBytes(dir / "rank.dat"), old);

  // A new file that fails is not created at all.
  EXPECT_FALSE(platform::SaveFileWhole(E("new.dat").c_str(), fresh.data(), fresh.size()));
  EXPECT_FALSE(base_test::Exists(dir / "new.dat"));
  // Only rank.dat and big remain; the failed save left neither new.dat nor a temporary.
  EXPECT_EQ(Entries().size(), 2u);

  platform::testing::FailWritesAfter(-1);
  ASSERT_TRUE(platform::SaveFileWhole(E("rank.dat").c_str(), fresh.data(), fresh.size()));
  EXPECT_EQ(ReadBytes(dir / "rank.dat"), fresh);
}

TEST_F(SaveWhole, StreamIsNotVisibleUntilClosed) {
  WriteBytes(dir / "cfg.dat", "old");
  FILE* f = PlatformFopen(E("cfg.dat").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fputs("newer", f);
  fflush(f);
  // Flushed data is still only in the temporary file; the target changes at fclose. The length on
  // the next line is that of the open stream, five bytes.
  EXPECT_EQ(ReadBytes(dir / "cfg.dat"), "old");
  EXPECT_EQ(PlatformFileLength(f), 5);
  // Binary whole-file streams can seek back to patch a header.
  ASSERT_EQ(fseek(f, 0, SEEK_SET), 0);
  fputc('N', f);
  EXPECT_EQ(fclose(f), 0);
  EXPECT_EQ(ReadBytes(dir / "cfg.dat"), "Newer");
}

TEST_F(SaveWhole, WriterKilledMidSaveLeavesATemporaryTheNextSaveRemoves) {
  WriteBytes(dir / "shot.bmp", "old");
  // Shaped like a temporary but for the target other.bmp, so saving shot.bmp must leave it alone.
  WriteBytes(dir / ".other.bmp.tmp-abcdef", "someone else's");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    FILE* f = PlatformFopen(E("shot.bmp").c_str(), "wb");
    if (f == nullptr) _exit(2);
    for (int i = 0; i < 4096; ++i) fputc('x', f);
    // Pushes the 4096 bytes out to the file before the kill, so the child dies with a partly
    // written temporary on disk.
    fflush(f);
    raise(SIGKILL);
    // The child leaves with _exit so it never runs the parent's test cleanup. Codes 2 and 3 are
    // ordinary exits, which the WIFSIGNALED check rejects.
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(Entries().size(), 3u);  // the killed writer's leftover, another target's, the old file

  ASSERT_TRUE(platform::SaveFileWhole(E("shot.bmp").c_str(), "new", 3));
  EXPECT_EQ(ReadBytes(dir / "shot.bmp"), "new");
  std::vector<std::string> left = Entries();
  // readdir gives no fixed order, so the names are sorted before they are compared.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".other.bmp.tmp-abcdef", "shot.bmp"}));
}

TEST_F(SaveWhole, MissingFolderFails) {
  SetLastError(0);
  EXPECT_FALSE(platform::SaveFileWhole(E("none\\x.dat").c_str(), "x", 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_TRUE(Entries().empty());
}

}  // namespace
