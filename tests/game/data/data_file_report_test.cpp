// The start-up line for a missing or damaged data file, and the look at a ScrambledFile that
// comes before it.
#include "game/data/data_file_report.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "data_dir_fixture.h"

namespace {

// The tests cover two steps that meet in one message: inspecting a file gives an outcome, which is
// turned into a problem text, and the reporter prints that text with the file's name and what the
// player loses. Names already reported are remembered between calls, so the list is emptied before
// and after the reporting test.
std::string U32(uint32_t v) {
  return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 24)};
}

TEST(DataFileReport, EachFileIsNamedOnceWithWhatThePlayerMisses) {
  ForgetReportedDataFiles();
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(ReportDataFileOnce("stg5.dat", "is missing"));
  // The name alone decides: a different problem with the same file is still not printed.
  EXPECT_FALSE(ReportDataFileOnce("stg5.dat", "is damaged (it is empty)"));
  EXPECT_TRUE(ReportDataFileOnce("se\\get.wav", "is missing"));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "data: stg5.dat is missing; the stages lack cut-ins\n"
            "data: se\\get.wav is missing; the sound effect it holds stays silent\n");
  ForgetReportedDataFiles();
}

TEST(DataFileReport, AScrambledFileIsCheckedWithoutReadingItsRecord) {
  DataDir dir;
  // Bytes past the record are accepted, but a wrong length word is refused even when that many
  // bytes follow. A readable file gets an empty problem text.
  const struct {
    const char* what;
    std::string bytes;
    RecordRead outcome;
    std::string problem;
  } cases[] = {
      {"whole", U32(6) + "abcdef", RecordRead::kRead, ""},
      {"longer than its record", U32(6) + "abcdefg", RecordRead::kRead, ""},
      {"empty", "", RecordRead::kCutShort, "is damaged (it ends before its 6-byte record does)"},
      {"cut short", U32(6) + "abcde", RecordRead::kCutShort,
       "is damaged (it ends before its 6-byte record does)"},
      {"length word 7", U32(7) + "abcdefg", RecordRead::kWrongLength,
       "is damaged (its length word is 7, not 6)"},
  };
  for (const auto& c : cases) {
    dir.Write("stg8.dat", c.bytes);
    const RecordReadResult r = InspectScrambledFile("stg8.dat", 6);
    EXPECT_EQ(r.outcome, c.outcome) << c.what;
    EXPECT_EQ(DescribeRefusedRecord(r, 6), c.problem) << c.what;
  }
  EXPECT_EQ(DescribeRefusedRecord(InspectScrambledFile("none.dat", 6), 6), "is missing");
}

}  // namespace
