/*
 * Checks how paths in the engine's form, with backslashes, any case and CP932 bytes, are matched
 * to files on disk. Each fixture test builds a small folder tree in a temporary folder and reaches
 * it through PlatformFopen, SaveFileWhole and the directory calls. Failures must leave the
 * matching Windows error code, and results handed back must use backslashes. Some tests change the
 * current directory, which belongs to the whole process, so a guard is held meanwhile.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/win32.h"
#include "base_temp_dir.h"

namespace {

using base_test::ReadBytes;
using base_test::WriteBytes;

class Paths : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.path().empty());
    // mkdir makes one level at a time, so Data has to exist before Data/SE.
    ASSERT_EQ(mkdir((dir / "Data").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir / "Data/SE").c_str(), 0755), 0);
    WriteBytes(dir / "Data/SE/Bgm_00.mp3", "music");
  }
  std::string Read(const std::string& enginePath) {
    FILE* f = PlatformFopen(enginePath.c_str(), "rb");
    // A marker instead of an empty string, so that a failed open can't pass for an empty file.
    if (!f) return "<not opened>";
    std::string s;
    int c;
    while ((c = fgetc(f)) != EOF) s += static_cast<char>(c);
    fclose(f);
    return s;
  }
  base_test::TempDir dir;
  // Declared after dir and therefore destroyed before it.
  base_test::CwdGuard cwd;
};

TEST_F(Paths, BackslashesAndWrongCaseResolve) {
  const std::string e = dir.engine();
  EXPECT_EQ(Read(e + "\\Data\\SE\\Bgm_00.mp3"), "music");
  EXPECT_EQ(Read(e + "\\data\\se\\BGM_00.MP3"), "music");
  EXPECT_EQ(Read(e + "/DATA\\se/bgm_00.mp3"), "music");
  EXPECT_EQ(Read(e + "\\\\Data\\\\SE\\\\Bgm_00.mp3"), "music");  // doubled separators
  // From here the names are relative, so the wrong-case folder must have been resolved when it
  // became the current one.
  ASSERT_TRUE(SetCurrentDirectoryA((e + "\\data").c_str()));
  EXPECT_EQ(Read("se\\bgm_00.mp3"), "music");
  EXPECT_EQ(Read(".\\SE\\..\\se\\bgm_00.mp3"), "music");
}

TEST_F(Paths, MissingFilesAndFoldersFailWithTheirErrors) {
  const std::string e = dir.engine();
  SetLastError(0);
  EXPECT_EQ(PlatformFopen((e + "\\Data\\SE\\bgm_01.mp3").c_str(), "rb"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // A missing last part gives ERROR_FILE_NOT_FOUND, a missing folder on the way to it
  // ERROR_PATH_NOT_FOUND.
  EXPECT_EQ(PlatformFopen((e + "\\Nowhere\\bgm_00.mp3").c_str(), "rb"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  // Writing needs the folder, not the file.
  EXPECT_EQ(PlatformFopen((e + "\\Nowhere\\new.dat").c_str(), "wb"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(GetFileAttributesA((e + "\\missing").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(SetCurrentDirectoryA((e + "\\missing").c_str()));
  EXPECT_EQ(PlatformFopen("", "rb"), nullptr);
  EXPECT_EQ(PlatformFopen(nullptr, "rb"), nullptr);
}

TEST_F(Paths, TooLongPathIsRefusedNotTruncated) {
  // A path whose first 259 bytes name an existing file must still fail.
  std::string e = dir.engine() + "\\Data\\SE\\Bgm_00.mp3";
  std::string longPath = e;
  while (longPath.size() < MAX_PATH) longPath += "\\.";
  // MAX_PATH is 260 and includes the terminating null, so a path of exactly 260 characters is one
  // too long.
  longPath.resize(MAX_PATH);
  SetLastError(0);
  EXPECT_EQ(PlatformFopen(longPath.c_str(), "rb"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
  EXPECT_FALSE(platform::SaveFileWhole(longPath.c_str(), "x", 1));
  EXPECT_EQ(GetFileAttributesA(longPath.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
}

TEST_F(Paths, Cp932NamesMeetUtf8NamesOnDisk) {
  // "ソ" (0x83 0x5C): its trail byte is a backslash and must not split the name.
  WriteBytes(dir / "\xE3\x82\xBD.txt", "so");
  const std::string e = dir.engine();
  EXPECT_EQ(Read(e + "\\\x83\x5C.txt"), "so");
  // The bytes 0x95 0x5C also end in a backslash. The new file must appear on disk under the UTF-8
  // form of that character, E8 A1 A8.
  ASSERT_TRUE(platform::SaveFileWhole((e + "\\\x95\x5C.dat").c_str(), "hyo", 3));
  EXPECT_EQ(ReadBytes(dir / "\xE8\xA1\xA8.dat"), "hyo");
  // A name that is no CP932 text is taken byte for byte.
  WriteBytes(dir / "caf\xC3\xA9", "utf8");
  EXPECT_EQ(Read(e + "\\caf\xC3\xA9"), "utf8");
}

TEST_F(Paths, CurrentDirectoryRoundTripsInEngineForm) {
  ASSERT_TRUE(SetCurrentDirectoryA((dir.engine() + "\\DATA\\se").c_str()));
  char buf[MAX_PATH];
  DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
  // The folder was set as DATA\se but comes back spelled as it is on disk.
  EXPECT_EQ(std::string(buf, n), dir.engine() + "\\Data\\SE");
  // On success the length leaves out the terminating null; when the buffer is too small the result
  // counts it, hence n + 1.
  EXPECT_EQ(GetCurrentDirectoryA(3, buf), n + 1);  // too small: the size needed
}

TEST(ModuleFileName, IsTheRunningProgramInBackslashForm) {
  char buf[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
  ASSERT_GT(n, 0u);
  std::string path(buf, n);
  EXPECT_EQ(path.find('/'), std::string::npos);
  size_t cut = path.rfind('\\');
  ASSERT_NE(cut, std::string::npos);
  base_test::CwdGuard cwd;
  // Entering the folder part and then asking for the bare file name shows that both halves of the
  // returned path are usable.
  ASSERT_TRUE(SetCurrentDirectoryA(path.substr(0, cut).c_str()));
  EXPECT_EQ(GetFileAttributesA(path.substr(cut + 1).c_str()),
            static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
  std::string native;
  ASSERT_TRUE(platform::NativePath(buf, true, &native));
  char exe[4096];
  ssize_t len = readlink("/proc/self/exe", exe, sizeof exe);
  // readlink adds no terminating null, so the string is built from the returned length, or left
  // empty if the call fails.
  EXPECT_EQ(native, std::string(exe, len > 0 ? static_cast<size_t>(len) : 0));

  char small[8] = "xxxxxxx";
  SetLastError(0);
  EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_STREQ(small, "");                             // nothing truncated left behind
  EXPECT_EQ(GetModuleFileNameA(nullptr, buf, n), 0u);  // no room for the terminator
  // n characters need n + 1 bytes, the smallest size that succeeds.
  EXPECT_EQ(GetModuleFileNameA(nullptr, buf, n + 1), n);
}

}  // namespace
