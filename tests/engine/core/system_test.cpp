// ZSD data files, file utilities, calendar arithmetic and JIS conversions of VornSystem.
#include "engine/core/system.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/testing.h"

namespace {

// Gives each test its own temporary folder for real files. The working folder is remembered as
// well, because loading changes it for the whole process.
class ZsdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "halvorinth-zsd-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    char buf[4096];
    cwd_ = getcwd(buf, sizeof buf) ? buf : "/";
  }
  void TearDown() override {
    (void)!chdir(cwd_.c_str());  // LoadData makes the program's folder current
    // A failed removal is recorded here instead of being thrown, so cleaning up can't end the test
    // run.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  std::string File(const char* name) const { return dir_ + "/" + name; }
  // Replaces the whole file. Binary mode keeps each byte as given, which the hand-made damaged
  // files rely on.
  void Write(const char* name, const std::string& bytes) const {
    std::ofstream(File(name), std::ios::binary) << bytes;
  }
  // A missing file reads as empty, the same as a file without content.
  std::string Read(const char* name) const {
    std::ifstream in(File(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string dir_, cwd_;
};

// Builds the expected eight header bytes: the magic and the payload length, lowest byte first, so
// 256 becomes 00 01 00 00. The explicit 4 keeps the NUL of the magic, which a plain C string would
// drop.
std::string Header(uint32_t n) {
  std::string s("ZSD\0", 4);
  for (int b = 0; b < 4; ++b) s += static_cast<char>(n >> (8 * b));
  return s;
}

int g_progressCalls = 0;
// Counts its calls and ignores the argument; tests set the counter to zero before each save or
// load.
uint32_t CountProgress(uint32_t) {
  ++g_progressCalls;
  return 0;
}

TEST_F(ZsdTest, PayloadBytesAndRoundTrip) {
  const uint8_t zeros[3] = {0, 0, 0};
  // A zero payload lays the key bytes bare. With 3 bytes they are 0x30, 0x40, 0x50, which are
  // 0x03, 0x04, 0x05 with their halves swapped, so the run starts at the length. With 256 bytes it
  // starts at 0, the low byte of that length.
  ASSERT_EQ(VornSystem::SaveData(File("three.zsd").c_str(), zeros, 3, nullptr), 1u);
  EXPECT_EQ(Read("three.zsd"), Header(3) + std::string("\x30\x40\x50", 3));

  // 256 bytes: each key 0x00..0xFF used once, so a zero payload stores every swapped key.
  std::vector<uint8_t> plain(256, 0);
  ASSERT_EQ(VornSystem::SaveData(File("keys.zsd").c_str(), plain.data(), 256, nullptr), 1u);
  const std::string keys = Read("keys.zsd");
  ASSERT_EQ(keys.size(), 264u);
  // The cast keeps the low byte of the swap: for i = 0x12 the expression gives 0x121, stored as
  // 0x21. The payload begins at offset 8, after the header.
  for (int i = 0; i < 256; ++i)
    ASSERT_EQ(static_cast<uint8_t>(keys[8 + i]), static_cast<uint8_t>((i << 4) | (i >> 4))) << i;

  std::vector<uint8_t> data(680);
  // 31 is odd, so each run of 256 bytes contains every byte value once. The 680 bytes also carry
  // the key past its wrap-around at 256.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 31 + 7);
  ASSERT_EQ(VornSystem::SaveData(File("r.dat").c_str(), data.data(), 680, nullptr), 1u);
  std::vector<uint8_t> back(680, 0);
  ASSERT_EQ(VornSystem::LoadData(File("r.dat").c_str(), back.data(), 680, nullptr), 1u);
  EXPECT_EQ(back, data);
}

TEST_F(ZsdTest, RefusedFilesLeaveTheDestination) {
  std::vector<uint8_t> payload(48, 0x42);
  ASSERT_EQ(VornSystem::SaveData(File("good").c_str(), payload.data(), 48, nullptr), 1u);
  const std::string good = Read("good");
  std::string badMagic = good;
  badMagic[3] = 'X';  // "ZSD" followed by a non-NUL byte
  std::vector<uint8_t> fifty(50, 1);
  ASSERT_EQ(VornSystem::SaveData(File("fifty").c_str(), fifty.data(), 50, nullptr), 1u);

  // The intact file has 56 bytes, 8 of header and 48 of payload. Cutting at 30 leaves 22 payload
  // bytes, at 8 none, and at 6 the length field itself is broken. The file announcing 50 is
  // complete and is refused only because the caller asks for 48.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"announces 50", Read("fifty")},           {"magic ZSD plus a non-NUL byte", badMagic},
      {"payload cut short", good.substr(0, 30)}, {"header only", good.substr(0, 8)},
      {"header cut", good.substr(0, 6)},         {"empty", ""},
  };
  for (const auto& c : cases) {
    Write("bad", c.bytes);
    // Filled with a marker value so that even a partial copy shows. A load that fails halfway must
    // not have touched the caller's buffer.
    std::vector<uint8_t> dest(48, 0xEE);
    EXPECT_EQ(VornSystem::LoadData(File("bad").c_str(), dest.data(), 48, nullptr), 0u) << c.what;
    EXPECT_EQ(dest, std::vector<uint8_t>(48, 0xEE)) << c.what;
  }
  std::vector<uint8_t> dest(48, 0xEE);
  EXPECT_EQ(VornSystem::LoadData(File("missing").c_str(), dest.data(), 48, nullptr), 0u);
  EXPECT_EQ(dest, std::vector<uint8_t>(48, 0xEE));
}

TEST_F(ZsdTest, SaveReportsWriteFailuresAndKeepsTheOldFile) {
  std::vector<uint8_t> oldData(680, 1), newData(680, 2);
  ASSERT_EQ(VornSystem::SaveData(File("ranking.dat").c_str(), oldData.data(), 680, nullptr), 1u);
  const std::string before = Read("ranking.dat");
  // A full save needs 688 bytes, so the write breaks off partway through the payload.
  platform::testing::FailWritesAfter(100);
  EXPECT_EQ(VornSystem::SaveData(File("ranking.dat").c_str(), newData.data(), 680, nullptr), 0u);
  // Switched off before the checks, because the limit would also hit later writes.
  platform::testing::FailWritesAfter(-1);
  // The old ranking must survive byte for byte, so a save may not write over the existing file
  // before the new data is complete.
  EXPECT_EQ(Read("ranking.dat"), before);
  EXPECT_EQ(
      VornSystem::SaveData((dir_ + "/nowhere/ranking.dat").c_str(), newData.data(), 680, nullptr),
      0u);
}

TEST_F(ZsdTest, ProgressCallbackCadence) {
  // 131077 bytes cross two block borders with 5 left over. Saving reports by the bytes still to go
  // and loading by the bytes already passed, so the calls fall on different bytes but come to
  // three both ways.
  std::vector<uint8_t> small(100, 0), large(65536 * 2 + 5, 0);
  g_progressCalls = 0;
  VornSystem::SaveData(File("s").c_str(), small.data(), 100, CountProgress);
  EXPECT_EQ(g_progressCalls, 1);  // once, after the last byte
  g_progressCalls = 0;
  VornSystem::LoadData(File("s").c_str(), small.data(), 100, CountProgress);
  EXPECT_EQ(g_progressCalls, 1);  // once, after the first byte
  g_progressCalls = 0;
  VornSystem::SaveData(File("l").c_str(), large.data(), static_cast<uint32_t>(large.size()),
                       CountProgress);
  EXPECT_EQ(g_progressCalls, 3);  // 131072 and 65536 and 0 bytes left
  g_progressCalls = 0;
  VornSystem::LoadData(File("l").c_str(), large.data(), static_cast<uint32_t>(large.size()),
                       CountProgress);
  EXPECT_EQ(g_progressCalls, 3);  // bytes 0, 65536 and 131072
}

TEST_F(ZsdTest, FileUtilities) {
  const std::string root = dir_;
  std::string nested = root + "/a/b/c";
  std::string engineNested = nested;
  // The engine is given a path with backslashes, while the check below looks for the folders under
  // forward slashes.
  for (char& ch : engineNested)
    if (ch == '/') ch = '\\';
  EXPECT_EQ(VornSystem::CreateDirectories(engineNested.c_str()), 1u);
  EXPECT_TRUE(std::filesystem::is_directory(nested));
  // Creating folders that already exist counts as success.
  EXPECT_EQ(VornSystem::CreateDirectories(engineNested.c_str()), 1u);

  Write("f.bin", std::string(1234, 'x'));
  EXPECT_EQ(VornSystem::GetFileSize(File("f.bin").c_str()), 1234u);
  // A missing file has size 0, so the size alone can't tell it from an empty one.
  EXPECT_EQ(VornSystem::GetFileSize(File("none").c_str()), 0u);
  // FileExists accepts a wildcard and answers whether at least one file matches.
  EXPECT_EQ(VornSystem::FileExists((root + "/*.bin").c_str()), 1u);
  EXPECT_EQ(VornSystem::FileExists((root + "/*.txt").c_str()), 0u);
  EXPECT_EQ(VornSystem::CopyFile(File("f.bin").c_str(), File("g.bin").c_str()), 1u);
  EXPECT_EQ(Read("g.bin"), std::string(1234, 'x'));
  EXPECT_EQ(VornSystem::CopyFile(File("none").c_str(), File("h.bin").c_str()), 0u);
  // DeleteFile answers 0 for success and -1 for failure, unlike its neighbours here, where 1 means
  // success.
  EXPECT_EQ(VornSystem::DeleteFile(File("g.bin").c_str()), 0);
  EXPECT_EQ(VornSystem::DeleteFile(File("g.bin").c_str()), -1);
}

TEST(VornSystemCalendar, DaysAndWeekdays) {
  // 1900 is divisible by 100 but not by 400 and so has no leap day, while 2000 has one. Months
  // outside 1 to 12 give 0 days.
  const struct {
    int32_t year, month, days;
  } days[] = {{1900, 2, 28}, {2000, 2, 29},  {2004, 2, 29}, {2003, 2, 28}, {2004, 1, 31},
              {2004, 4, 30}, {2004, 12, 31}, {2004, 0, 0},  {2004, 13, 0}};
  for (auto d : days)
    EXPECT_EQ(VornSystem::GetDaysInMonth(d.year, d.month), d.days) << d.year << "-" << d.month;

  // Weekdays count from Sunday as 0: 1 January 2004 was a Thursday, hence 4. An invalid month
  // gives -1 because 0 is a real weekday.
  const struct {
    int32_t year, month, weekday;
  } firsts[] = {{2004, 1, 4}, {2004, 3, 1}, {2000, 3, 3}, {2026, 12, 2}, {2004, 13, -1}};
  for (auto f : firsts)
    EXPECT_EQ(VornSystem::GetFirstWeekday(f.year, f.month), f.weekday) << f.year << "-" << f.month;
}

TEST(VornSystemCalendar, LocalTimeFromThePlatformClock) {
  platform::testing::UseVirtualClock(true);
  // wDayOfWeek stays 0, yet weekday 1 is expected below: it has to follow from the date, as 1
  // March 2004 was a Monday.
  SYSTEMTIME now{};
  now.wYear = 2004;
  now.wMonth = 3;
  now.wDay = 1;
  now.wHour = 12;
  now.wMinute = 34;
  now.wSecond = 56;
  now.wMilliseconds = 789;
  platform::testing::SetVirtualLocalTime(now);
  uint32_t y, mo, wd, d, h, mi, s, ms;
  VornSystem::GetLocalTime(&y, &mo, &wd, &d, &h, &mi, &s, &ms);
  // Each output may be null when the caller doesn't need it.
  VornSystem::GetLocalTime(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  // There is no fixture here to restore the clock, so it is switched back before the checks.
  platform::testing::UseVirtualClock(false);
  EXPECT_EQ(y, 2004u);
  EXPECT_EQ(mo, 3u);
  EXPECT_EQ(wd, 1u);
  EXPECT_EQ(d, 1u);
  EXPECT_EQ(h, 12u);
  EXPECT_EQ(mi, 34u);
  EXPECT_EQ(s, 56u);
  EXPECT_EQ(ms, 789u);
}

TEST(VornSystemKanji, ConversionsAgreeWithTheThreeForms) {
  // JIS, Shift_JIS, EUC-JP of: hiragana a, kan, katakana a, the first kanji, a row above 0x5E.
  const struct {
    // EUC is JIS with 0x80 added to both bytes. Shift_JIS packs two JIS rows under one lead byte:
    // row 0x24 gives 0x82 with trail 0x22 + 0x7E = 0xA0, and row 0x25 gives 0x83 with trail 0x22 +
    // 0x1F = 0x41. The last entry crosses the gap at 0x7F, so 0x60 becomes 0x80. Row 0x74 needs
    // the second lead range, from 0xE0.
    uint8_t jis[2], sjis[2], euc[2];
  } chars[] = {
      {{0x24, 0x22}, {0x82, 0xA0}, {0xA4, 0xA2}}, {{0x34, 0x41}, {0x8A, 0xBF}, {0xB4, 0xC1}},
      {{0x25, 0x22}, {0x83, 0x41}, {0xA5, 0xA2}}, {{0x30, 0x21}, {0x88, 0x9F}, {0xB0, 0xA1}},
      {{0x74, 0x26}, {0xEA, 0xA4}, {0xF4, 0xA6}}, {{0x21, 0x60}, {0x81, 0x80}, {0xA1, 0xE0}}};
  // Each conversion starts from the table and not from the previous result, so a mistake in one
  // direction does not spread to the others.
  for (const auto& c : chars) {
    uint8_t out[2];
    VornSystem::JisToSjis(out, c.jis);
    EXPECT_EQ(out[0], c.sjis[0]);
    EXPECT_EQ(out[1], c.sjis[1]);
    VornSystem::SjisToJis(out, c.sjis);
    EXPECT_EQ(out[0], c.jis[0]);
    EXPECT_EQ(out[1], c.jis[1]);
    VornSystem::JisToEuc(out, c.jis);
    EXPECT_EQ(out[0], c.euc[0]);
    EXPECT_EQ(out[1], c.euc[1]);
    VornSystem::EucToSjis(out, c.euc);
    EXPECT_EQ(out[0], c.sjis[0]);
    EXPECT_EQ(out[1], c.sjis[1]);
    VornSystem::SjisToEuc(out, c.sjis);
    EXPECT_EQ(out[0], c.euc[0]);
    EXPECT_EQ(out[1], c.euc[1]);
  }
}

}  // namespace
