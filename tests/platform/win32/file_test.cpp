/*
 * Runs the Win32 file calls and PlatformFopen against a real temporary folder. Paths go in with
 * backslashes and often in the wrong case, and the results are checked through the host's own view
 * of the same folder. The tests cover wildcard search, text and binary modes, refusals, and
 * folder, copy, delete and attribute calls. Where a call reports its reason through GetLastError
 * or errno, the test reads that value before another platform call can replace it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "base_temp_dir.h"

namespace {

using base_test::Exists;
using base_test::ReadBytes;
using base_test::WriteBytes;

// Supplies a fresh temporary folder for each test, with helpers that build Windows-style paths
// into it.
class Files : public ::testing::Test {
 protected:
  // Builds the backslash path handed to the Win32 calls; `dir / name` is the host path of the same
  // file.
  std::string E(const std::string& name) const { return dir.engine() + "\\" + name; }
  // Collects the names in the order the search returns them, so callers also check sorting. No
  // match gives an empty list.
  std::vector<std::string> Find(const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA(E(pattern).c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return names;
    // FindFirstFileA has already filled in the first match, so the name is stored before
    // FindNextFileA is asked for another.
    do names.push_back(data.cFileName);
    while (FindNextFileA(h, &data));
    // Checked before FindClose, which could set an error code of its own.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(h));
    return names;
  }
  base_test::TempDir dir;
};

TEST_F(Files, FindFirstFileMatchesWildcardsIgnoringCase) {
  // "x.spix" guards against matching only the start of an extension, and "noext" is there for the
  // patterns without a dot.
  for (const char* name : {"b.spi", "A.SPI", "c.Spi", "readme.txt", "x.spix", "noext"})
    WriteBytes(dir / name, "12345");
  ASSERT_EQ(mkdir((dir / "Plugins").c_str(), 0755), 0);
  using V = std::vector<std::string>;
  // The order ignores case: a plain byte sort would put "c.Spi" after "b.spi" too, but would move
  // "Plugins" ahead of "b.spi" in the full listing below.
  EXPECT_EQ(Find("*.SPI"), (V{"A.SPI", "b.spi", "c.Spi"}));
  EXPECT_EQ(Find("*.spi"), (V{"A.SPI", "b.spi", "c.Spi"}));
  EXPECT_EQ(Find("?.spi"), (V{"A.SPI", "b.spi", "c.Spi"}));
  EXPECT_EQ(Find("README.*"), (V{"readme.txt"}));
  EXPECT_EQ(Find("*"),
            (V{".", "..", "A.SPI", "b.spi", "c.Spi", "noext", "Plugins", "readme.txt", "x.spix"}));
  // "*.*" also finds names without a dot, such as "noext" and "Plugins".
  EXPECT_EQ(Find("*.*"), Find("*"));
  EXPECT_EQ(Find("NOEXT"), (V{"noext"}));

  WIN32_FIND_DATAA data;
  // A pattern without wildcards looks up one entry, again ignoring case.
  HANDLE h = FindFirstFileA(E("plugins").c_str(), &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  FindClose(h);
  h = FindFirstFileA(E("readme.txt").c_str(), &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_EQ(data.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
  FindClose(h);
}

TEST_F(Files, FindFirstFileFailures) {
  WIN32_FIND_DATAA data;
  // The folder exists but nothing in it matches, which is a different error from the missing
  // folder below.
  EXPECT_EQ(FindFirstFileA(E("*.SPI").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(FindFirstFileA(E("missing\\*.SPI").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  // The address of a local variable is a non-null pointer that no search returned, so both calls
  // must recognise their own handles.
  int notAFind = 0;
  EXPECT_FALSE(FindNextFileA(&notAFind, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(FindClose(&notAFind));
}

TEST_F(Files, TextModeTranslatesLineEnds) {
  // 28 bytes: 5 for "one\r\n", 4 for "two\r", 6 for "three\n", 2 for "\r\n", 3 for "end", 1 for
  // \x1A and 7 for "ignored".
  WriteBytes(dir / "in.txt", "one\r\ntwo\rthree\n\r\nend\x1Aignored");
  FILE* f = PlatformFopen(E("IN.TXT").c_str(), "r");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(PlatformFileLength(f), 28);  // size on disk
  char buf[64] = {};
  size_t n = fread(buf, 1, sizeof buf, f);
  // Only the pair \r\n becomes \n; the lone \r stays, and \x1A ends the text.
  EXPECT_EQ(std::string(buf, n), "one\ntwo\rthree\n\nend");
  fclose(f);

  f = PlatformFopen(E("in.txt").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(PlatformFileLength(f), 28);
  n = fread(buf, 1, sizeof buf, f);
  EXPECT_EQ(n, 28u);  // binary: untouched
  fclose(f);

  f = PlatformFopen(E("out.txt").c_str(), "wt");
  ASSERT_NE(f, nullptr);
  fputs("a\nb\n", f);
  EXPECT_EQ(fclose(f), 0);
  // Checked after fclose, since buffered output need not be on disk before that.
  EXPECT_EQ(ReadBytes(dir / "out.txt"), "a\r\nb\r\n");

  f = PlatformFopen(E("out.bin").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fputs("a\nb\n", f);
  EXPECT_EQ(fclose(f), 0);
  EXPECT_EQ(ReadBytes(dir / "out.bin"), "a\nb\n");
}

TEST_F(Files, AppendTextBuildsOneLineFromSeveralOpens) {
  // The first part has no line end, so the second open must continue on the same line.
  for (const char* part : {"Initialize", " -> ok\n", "next\n"}) {
    FILE* f = PlatformFopen(E("log.txt").c_str(), "at");
    ASSERT_NE(f, nullptr);
    fputs(part, f);
    EXPECT_EQ(fclose(f), 0);
  }
  EXPECT_EQ(ReadBytes(dir / "log.txt"), "Initialize -> ok\r\nnext\r\n");
  FILE* f = PlatformFopen(E("LOG.TXT").c_str(), "ab");  // wrong case appends to the same file
  ASSERT_NE(f, nullptr);
  fputs("\n", f);
  fclose(f);
  // The last \n has no \r before it because binary append translates nothing.
  EXPECT_EQ(ReadBytes(dir / "log.txt"), "Initialize -> ok\r\nnext\r\n\n");
}

TEST_F(Files, BadModesAndFoldersAreRefused) {
  WriteBytes(dir / "f", "x");
  // "rq" and "wz" start with a valid letter, so the rest of the mode must be checked too. "wz"
  // must not empty the file either way it is refused.
  for (const char* mode : {"", "x", "rq", "wz"})
    EXPECT_EQ(PlatformFopen(E("f").c_str(), mode), nullptr) << mode;
  // The host's fopen can open a folder for reading, so the refusal has to be explicit.
  EXPECT_EQ(PlatformFopen(dir.engine().c_str(), "rb"), nullptr);
  EXPECT_EQ(PlatformFopen(dir.engine().c_str(), "r"), nullptr);
}

TEST_F(Files, FifosAndDevicesAreRefusedAtOnce) {
  // A FIFO with no writer would block an open for reading for ever.
  ASSERT_EQ(mkfifo((dir / "system.dat").c_str(), 0600), 0);
  const auto start = std::chrono::steady_clock::now();
  // Reading, updating, writing and appending are all tried, since each could open the FIFO
  // differently.
  for (const char* mode : {"rb", "r", "r+b", "wb", "a"}) {
    errno = 0;
    EXPECT_EQ(PlatformFopen(E("system.dat").c_str(), mode), nullptr) << mode;
    EXPECT_EQ(errno, EACCES) << mode;
  }
  // A steady clock is used so that a change of the system time cannot upset the limit.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST_F(Files, FolderAndFileOperations) {
  EXPECT_TRUE(CreateDirectoryA(E("replay").c_str(), nullptr));
  // The wrong case names the same folder, so it counts as existing.
  EXPECT_FALSE(CreateDirectoryA(E("REPLAY").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // Only the last folder of a path is created; the parent "a" does not exist.
  EXPECT_FALSE(CreateDirectoryA(E("a\\b").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(GetFileAttributesA(E("Replay").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));

  WriteBytes(dir / "score.dat", "12345");
  ASSERT_TRUE(CopyFileA(E("SCORE.DAT").c_str(), E("replay\\copy.dat").c_str(), FALSE));
  EXPECT_EQ(ReadBytes(dir / "replay/copy.dat"), "12345");
  // TRUE forbids overwriting, so the copy made just above blocks this one.
  EXPECT_FALSE(CopyFileA(E("score.dat").c_str(), E("replay\\copy.dat").c_str(), TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_FALSE(CopyFileA(E("none.dat").c_str(), E("replay\\x.dat").c_str(), FALSE));
  // A missing source must not leave an empty target behind.
  EXPECT_FALSE(Exists(dir / "replay/x.dat"));

  // Read-only: reported, and neither overwritten nor deleted until made normal again.
  ASSERT_TRUE(SetFileAttributesA(E("replay\\copy.dat").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributesA(E("replay\\copy.dat").c_str()),
            static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  // FALSE allows overwriting, so it is the read-only attribute that stops this copy.
  EXPECT_FALSE(CopyFileA(E("score.dat").c_str(), E("replay\\copy.dat").c_str(), FALSE));
  EXPECT_EQ(PlatformFopen(E("replay\\copy.dat").c_str(), "wb"), nullptr);
  EXPECT_FALSE(DeleteFileA(E("replay\\copy.dat").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ASSERT_TRUE(SetFileAttributesA(E("replay\\copy.dat").c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesA(E("replay\\copy.dat").c_str()),
            static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));

  EXPECT_TRUE(DeleteFileA(E("REPLAY\\COPY.DAT").c_str()));
  EXPECT_FALSE(Exists(dir / "replay/copy.dat"));
  EXPECT_FALSE(DeleteFileA(E("replay\\copy.dat").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(DeleteFileA(E("replay").c_str()));  // folders are not files
}

}  // namespace
