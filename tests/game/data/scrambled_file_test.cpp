// The game's scrambled record files: byte layout, length rules, whole writes.
#include "game/data/scrambled_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data_dir_fixture.h"
#include "platform/testing.h"

namespace {

// Tests the scrambled record format in memory and on disk: a low-byte-first length word, then the
// record with each byte XORed with a key and nibble-swapped. The transform tests compare
// scrambling with bytes worked out by hand or by StoredByte, then undo it, whole and in parts. The
// file tests write through the game's functions, inspect the raw bytes through DataDir, and
// require a refused read to leave its buffer alone and a failed write to leave the old file alone.
std::string LengthWord(uint32_t n) {
  std::string s(4, '\0');
  for (int b = 0; b < 4; ++b) s[b] = static_cast<char>(n >> (8 * b));
  return s;
}

TEST(ScrambledFile, TinyRecordBytesBothWays) {
  DataDir dir;
  const uint8_t record[3] = {0x00, 0x01, 0x02};
  ASSERT_EQ(WriteScrambledFile("tiny.dat", record, 3), 1u);
  // With length 3 the keys are 3, 4 and 5; XOR with 0, 1 and 2 gives 3, 5 and 7, and the nibble
  // swap makes them 0x30, 0x50 and 0x70.
  EXPECT_EQ(dir.Read("tiny.dat"), LengthWord(3) + std::string("\x30\x50\x70", 3));

  uint8_t back[3] = {0xAA, 0xAA, 0xAA};
  ASSERT_EQ(ReadScrambledFile("tiny.dat", back, 3), 1u);
  EXPECT_EQ(std::vector<uint8_t>(back, back + 3), std::vector<uint8_t>(record, record + 3));
}

TEST(ScrambledFile, KeyRunsFromLowByteOfLengthAndWraps) {
  // Only the low byte of L counts: with L = 328 (0x148) byte 200 uses key (72 + 200) & 0xFF
  // = 16. A zero record shows the key itself.
  std::vector<uint8_t> plain(328, 0), stored(328);
  ScrambleRecord(plain.data(), stored.data(), 328);
  // The key reaches 0 at byte 184, as 72 + 184 = 256, so this byte lies beyond the wrap and byte 0
  // before it.
  EXPECT_EQ(stored[200], 0x01);  // swap(0x10)
  EXPECT_EQ(stored[0], 0x84);    // swap(72 = 0x48)

  // Every byte value survives the round trip at every key.
  std::vector<uint8_t> all(512), out(512), back(512);
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint8_t>(i * 7);
  ScrambleRecord(all.data(), out.data(), 512);
  UnscrambleRecord(out.data(), back.data(), 512);
  EXPECT_EQ(back, all);
}

// The transform, byte by byte from its definition: stored = swap(plain ^ ((L + i) & 0xFF)).
uint8_t StoredByte(uint8_t plain, uint32_t length, uint32_t i) {
  const uint8_t x = static_cast<uint8_t>(plain ^ ((length + i) & 0xFF));
  // Swapping nibbles twice restores a byte, and so does XOR with the same key, so unscrambling
  // swaps first and then applies the key.
  return static_cast<uint8_t>(x << 4 | x >> 4);
}

TEST(ScrambledFile, EveryLengthAndPartFollowTheByteDefinition) {
  // Lengths around the eight-byte steps and the 256-byte key period, parts that start and end
  // anywhere in a step.
  const uint32_t lengths[] = {0, 1, 7, 8, 9, 15, 17, 255, 256, 257, 263, 1000};
  // Length 0 is included: both directions must accept an empty record.
  for (uint32_t length : lengths) {
    SCOPED_TRACE(length);
    std::vector<uint8_t> plain(length), stored(length), expected(length), back(length);
    for (uint32_t i = 0; i < length; ++i) {
      plain[i] = static_cast<uint8_t>(i * 37 + 11);
      expected[i] = StoredByte(plain[i], length, i);
    }
    ScrambleRecord(plain.data(), stored.data(), length);
    EXPECT_EQ(stored, expected);
    UnscrambleRecord(stored.data(), back.data(), length);
    EXPECT_EQ(back, plain);
    for (uint32_t first : {0u, 1u, 3u, 8u, 250u}) {
      for (uint32_t count : {0u, 1u, 7u, 8u, 13u, 600u}) {
        // A part has to lie inside the record; without this skip, the pointers and iterators below
        // would run past the vectors.
        if (first + count > length) continue;
        // One spare byte after the part keeps its 0xEE unless the call writes too far.
        std::vector<uint8_t> part(count + 1, 0xEE);
        // The source pointer is already moved to the part, but the key still needs the whole
        // length and the offset. For length 257 and first 250 it starts at 507 & 0xFF = 251 and
        // wraps to 0 five bytes later.
        UnscrambleRecordPart(stored.data() + first, part.data(), length, first, count);
        EXPECT_EQ(std::vector<uint8_t>(part.begin(), part.begin() + count),
                  std::vector<uint8_t>(plain.begin() + first, plain.begin() + first + count))
            << first << "+" << count;
        EXPECT_EQ(part[count], 0xEE) << "written past the part";
      }
    }
  }
}

TEST(ScrambledFile, RefusesEveryFileThatIsNotExactlyTheRecord) {
  DataDir dir;
  const std::vector<uint8_t> record(72, 0x5A);
  ASSERT_EQ(WriteScrambledFile("config.dat", record.data(), 72), 1u);
  const std::string good = dir.Read("config.dat");
  // Four bytes of length word and 72 of record.
  ASSERT_EQ(good.size(), 76u);

  // The 64-byte form agrees with its own length word and is refused only because the caller asks
  // for 72 bytes; the others end too early.
  struct Case {
    const char* what;
    std::string bytes;
  };
  // clang-format off
  const Case cases[] = {
      {"older 64-byte form", LengthWord(64) + std::string(64, '\x11')},
      {"cut short after a correct length word", good.substr(0, 40)},
      {"length word only", good.substr(0, 4)},
      {"cut inside the length word", good.substr(0, 2)},
      {"empty", ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    dir.Write("bad.dat", c.bytes);
    // The filler shows that a refused read writes nothing, not even the part it could have read,
    // so values a caller set beforehand survive.
    std::vector<uint8_t> dest(72, 0xEE);
    EXPECT_EQ(ReadScrambledFile("bad.dat", dest.data(), 72), 0u) << c.what;
    EXPECT_EQ(dest, std::vector<uint8_t>(72, 0xEE)) << c.what;
  }
  std::vector<uint8_t> dest(72, 0xEE);
  EXPECT_EQ(ReadScrambledFile("missing.dat", dest.data(), 72), 0u);
  EXPECT_EQ(dest, std::vector<uint8_t>(72, 0xEE));
  // Bytes after the record are not looked at.
  dir.Write("long.dat", good + "trailing");
  EXPECT_EQ(ReadScrambledFile("long.dat", dest.data(), 72), 1u);
  EXPECT_EQ(dest, record);
}

TEST(ScrambledFile, FailedWriteLeavesTheOldFile) {
  DataDir dir;
  // The two records differ in every byte, so even a partly replaced file would not match the old
  // one.
  const std::vector<uint8_t> oldRecord(48, 1), newRecord(48, 2);
  ASSERT_EQ(WriteScrambledFile("system.dat", oldRecord.data(), 48), 1u);
  const std::string before = dir.Read("system.dat");

  platform::testing::FailWritesAfter(10);
  ::testing::internal::CaptureStderr();
  // EXPECT rather than ASSERT from here on: a fatal check would return before the write failure is
  // switched off.
  EXPECT_EQ(WriteScrambledFile("system.dat", newRecord.data(), 48), 0u);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "save: cannot write system.dat: No space left on device\n");
  // Switched off so that the next write fails because of its missing folder, not because of this
  // setting.
  platform::testing::FailWritesAfter(-1);
  EXPECT_EQ(dir.Read("system.dat"), before);

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(WriteScrambledFile("no_such_folder\\system.dat", newRecord.data(), 48), 0u);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "save: cannot write no_such_folder\\system.dat: No such file or directory\n");
}

TEST(ScrambledFile, EngineStylePathsReachSubfolders) {
  // The replay slots live in "replay\\" beside the program.
  DataDir dir;
  // Writing does not create folders, as the missing-folder case above shows, so this one has to
  // exist first.
  std::filesystem::create_directory(dir.File("replay"));
  const std::vector<uint8_t> record(20, 0x33);
  ASSERT_EQ(WriteScrambledFile("replay\\kvrpy_00.rpy", record.data(), 20), 1u);
  // Reading with a forward slash shows that the backslash acted as a folder separator and did not
  // become part of the file name; 24 is 4 + 20 bytes.
  EXPECT_EQ(dir.Read("replay/kvrpy_00.rpy").size(), 24u);
  std::vector<uint8_t> back(20, 0);
  ASSERT_EQ(ReadScrambledFile("replay\\kvrpy_00.rpy", back.data(), 20), 1u);
  EXPECT_EQ(back, record);
}

}  // namespace
