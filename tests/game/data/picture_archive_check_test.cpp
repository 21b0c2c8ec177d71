// The look over a picture archive at start-up: whole archives pass, and each kind of damage is
// named in the words the start-up line uses.
#include "game/data/picture_archive_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "data_dir_fixture.h"

namespace {

std::string U32(uint32_t v) {
  return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 24)};
}

// An entry of w x h pixels in `format` with `stored` data bytes.
std::string Entry(const char* name, uint32_t w, uint32_t h, uint32_t format, uint32_t stored) {
  std::string header(16, '\0');
  header.replace(0, std::string(name).size(), name);
  return header + U32(w) + U32(h) + U32(format) + U32(stored) + std::string(stored, '\x5A');
}

const std::string kHeader = std::string("ZAG\0", 4) + "anyv";

TEST(PictureArchiveCheck, WholeArchivesPassAndEachDamageIsNamed) {
  const std::string two = Entry("a", 4, 2, 1, 32) + Entry("b", 9, 1, 4, 2);
  const struct {
    const char* what;
    std::string bytes;
    std::string problem;
  } cases[] = {
      {"raw and packed entries", kHeader + two, ""},
      {"empty", "", "is damaged (it is empty)"},
      {"short header", "ZAG", "is damaged (it ends inside its header)"},
      {"wrong magic", "ZIP\0anyv" + two, "is damaged (it does not begin with the magic \"ZAG\")"},
      {"no entry", kHeader, "is damaged (it holds no pictures)"},
      {"a cut entry header", kHeader + two + std::string(31, 'x'),
       "is damaged (it ends inside the header of entry 2)"},
      {"data past the end", kHeader + two.substr(0, two.size() - 1),
       "is damaged (entry 1 \"b\" runs past the end of the file)"},
      {"format 8", kHeader + Entry("c", 4, 2, 8, 32),
       "is damaged (entry 0 \"c\" has a size or format out of range)"},
      {"no width", kHeader + Entry("c", 0, 2, 1, 0),
       "is damaged (entry 0 \"c\" has a size or format out of range)"},
      {"raw data shorter than its pixels", kHeader + Entry("c", 4, 2, 1, 31),
       "is damaged (entry 0 \"c\" is too short for its pixels)"},
      // 10 two-byte pixels need at least 3 packed bytes (each expands at most 9 times).
      {"packed data that cannot hold its pixels", kHeader + Entry("d", 10, 1, 4, 2),
       "is damaged (entry 0 \"d\" is too short for its pixels)"},
      {"packed data just long enough", kHeader + Entry("d", 10, 1, 4, 3), ""},
  };
  DataDir dir;
  for (const auto& c : cases) {
    dir.Write("stg9.dat", c.bytes);
    EXPECT_EQ(InspectPictureArchive("stg9.dat"), c.problem) << c.what;
  }
  EXPECT_EQ(InspectPictureArchive("none.dat"), "is missing");
}

}  // namespace
