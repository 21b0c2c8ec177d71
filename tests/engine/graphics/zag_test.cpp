/*
 * Checks the reader of picture archives against files made on the spot by the project's own
 * writer. A test fills a zagwriter::Archive, writes it into a temporary folder and looks entries
 * up by name, mostly through Read, which asks vorn_zag::ReadEntry first for the size and then for
 * the data. Whole pictures are compared with what zagwriter::ToLayout gives for the same format.
 * Other tests damage or shorten the file, or replace it after Prefetch has decoded an entry. A
 * failed lookup shows as a size of 0.
 */
#include "engine/graphics/zag.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <random>

#include "engine/graphics/temp_dir.h"
#include "tools/zag/zag_writer.h"

namespace {

// The seed reaches only the third byte of a pixel, and only in the 4 by 4 cells where x / 4 + y /
// 4 is even: there it is 0, 1 or 2, elsewhere 255. Two seeds thus give pictures of equal size with
// small differences. The first two bytes are ramps that wrap at 256, so x = 16 gives 272, stored
// as 16.
zagwriter::Picture MakePicture(uint32_t width, uint32_t height, uint32_t seed) {
  std::mt19937 rng(seed);
  zagwriter::Picture p;
  p.width = width;
  p.height = height;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      p.bgra.push_back(static_cast<uint8_t>(x * 17));
      p.bgra.push_back(static_cast<uint8_t>(y * 29));
      p.bgra.push_back(static_cast<uint8_t>((x / 4 + y / 4) % 2 ? 255 : rng() % 3));
      p.bgra.push_back(static_cast<uint8_t>(x < width / 2 ? 255 : 0));
    }
  return p;
}

struct Entry {
  // The format starts at 99, outside the 0 to 7 in use, so one that was never filled in cannot
  // pass for format 0.
  uint32_t size = 0, width = 0, height = 0, format = 99;
  std::vector<uint8_t> data;
};

// Size pass, then data pass into a buffer of exactly the answered size (plus a guard).
Entry Read(const std::string& archive, const char* name) {
  Entry e;
  e.size =
      vorn_zag::ReadEntry(archive.c_str(), name, &e.width, &e.height, nullptr, &e.format, nullptr);
  if (e.size == 0) return e;
  // If the reader stays in bounds, data[size] is still 0xEE after the data pass. After a size of 0
  // data stays empty, so callers must check the size before they index it.
  e.data.assign(e.size + 16, 0xEE);
  uint8_t* p = e.data.data();
  uint32_t again =
      vorn_zag::ReadEntry(archive.c_str(), name, nullptr, nullptr, &p, nullptr, nullptr);
  // Both passes must agree on the size; a disagreement is reported as a failed read.
  if (again != e.size) e.size = 0;
  return e;
}

TEST(ZagArchive, EveryFormatRoundTripsThroughTheWriter) {
  TempDir dir;
  zagwriter::Archive archive;
  auto picture = MakePicture(40, 24, 1);
  const char* names[8] = {"f0", "f1", "f2", "f3", "f4", "f5", "f6", "f7"};
  for (uint32_t f = 0; f < 8; ++f) EXPECT_TRUE(archive.AddPicture(names[f], picture, f)) << f;
  ASSERT_TRUE(archive.WriteFile(dir.File("pics.dat")));
  for (uint32_t f = 0; f < 8; ++f) {
    Entry e = Read(dir.File("pics.dat"), names[f]);
    ASSERT_NE(e.size, 0u) << f;
    EXPECT_EQ(e.width, 40u);
    EXPECT_EQ(e.height, 24u);
    EXPECT_EQ(e.format, f);
    auto expected = zagwriter::ToLayout(picture, f);
    ASSERT_EQ(e.size, expected.size()) << f;
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), e.data.begin())) << f;
    EXPECT_EQ(e.data[e.size], 0xEE) << f << ": wrote past the entry";
  }
}

TEST(ZagArchive, LookUp) {
  TempDir dir;
  zagwriter::Archive archive;
  archive.SetReserved(0xDEADBEEF);  // bytes 4-7 are never read
  zagwriter::Picture one{1, 1, {1, 2, 3, 4}};
  zagwriter::Picture two{1, 1, {5, 6, 7, 8}};
  archive.AddPicture("first", one, 1);
  archive.AddPicture("twin", one, 1);
  archive.AddPicture("twin", two, 1);
  archive.AddPicture("title_menu", two, 1);
  archive.AddPicture("exactly15chars_", two, 1);
  ASSERT_TRUE(archive.WriteFile(dir.File("a.dat")));
  const std::string path = dir.File("a.dat");

  // A 1x1 picture in format 1 takes 4 bytes, and its first byte tells which picture answered: 1
  // for one, 5 for two. Size 0 marks names that must not be found.
  struct Case {
    const char* name;
    uint32_t size;
    uint8_t firstByte;
  };
  // clang-format off
  const Case cases[] = {
      {"first", 4, 1},        {"twin", 4, 1},  // the first of two equal names wins
      {"title_menu", 4, 5},   {"exactly15chars_", 4, 5},
      {"Title_Menu", 0, 0},   // names are compared as stored
      {"title", 0, 0},        {"title_menu_x", 0, 0},
      {"", 0, 0},             {"exactly15chars_!", 0, 0},  // too long to be stored
  };
  // clang-format on
  for (const auto& c : cases) {
    Entry e = Read(path, c.name);
    EXPECT_EQ(e.size, c.size) << c.name;
    if (c.size) {
      EXPECT_EQ(e.data[0], c.firstByte) << c.name;
    }
  }
}

TEST(ZagArchive, MissingOrForeignFiles) {
  TempDir dir;
  EXPECT_EQ(Read(dir.File("none.dat"), "x").size, 0u);
  zagwriter::Archive archive;
  archive.SetMagic("ZAH");
  archive.AddPicture("x", zagwriter::Picture{1, 1, {1, 2, 3, 4}}, 1);
  ASSERT_TRUE(archive.WriteFile(dir.File("bad.dat")));
  EXPECT_EQ(Read(dir.File("bad.dat"), "x").size, 0u);
  ASSERT_TRUE(archive.WriteFile(dir.File("short.dat"), 5));
  EXPECT_EQ(Read(dir.File("short.dat"), "x").size, 0u);
}

// Each damaged archive holds a sound entry "ok" first and the damaged entry "bad" after it.
TEST(ZagArchive, DamagedEntriesFailCleanly) {
  TempDir dir;
  const auto picture = MakePicture(16, 16, 2);
  const auto raw = zagwriter::ToLayout(picture, 1);
  const auto packed = zagwriter::Pack(raw);
  ASSERT_FALSE(packed.empty());
  std::vector<uint8_t> cutPacked(packed.begin(), packed.begin() + packed.size() / 2);
  std::vector<uint8_t> tinyRaw(raw.begin(), raw.begin() + 100);

  // The header gets width, height, format and storedField as given, while stored is the data that
  // really follows, so they can contradict each other. In the first case 16 * 16 * 4 = 1024 bytes
  // are needed and 100 are there. In the wrapping case 0x10000 * 0x10000 * 4 is 2^34, which is 0
  // in 32 bits.
  struct Case {
    const char* what;
    uint32_t width, height, format, storedField;
    std::vector<uint8_t> stored;
    size_t truncateBy;  // bytes cut off the end of the file
    // Set where the stored size matches the data and only unpacking can find the fault, so the
    // size pass may still answer.
    bool seenOnlyByTheDataPass = false;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"raw data shorter than its pixels", 16, 16, 1, 100, tinyRaw, 0},
      {"raw data cut by the end of the file", 16, 16, 1, 1024, raw, 300},
      {"packed stream that runs out", 16, 16, 5, static_cast<uint32_t>(cutPacked.size()),
       cutPacked, 0, true},
      {"packed size past the end of the file", 16, 16, 5,
       static_cast<uint32_t>(packed.size()), packed, 10},
      {"packed data too small for its pixels", 4096, 4096, 5,
       static_cast<uint32_t>(packed.size()), packed, 0},
      {"format above 7", 16, 16, 8, 1024, raw, 0},
      {"zero width", 0, 16, 1, 1024, raw, 0},
      {"zero height", 16, 0, 1, 0, {}, 0},
      {"size wrapping 32 bits", 0x10000, 0x10000, 1, 1024, raw, 0},
      {"size beyond the cap", 8193, 8192, 0, 1024, raw, 0},
  };
  // clang-format on
  for (const auto& c : cases) {
    zagwriter::Archive archive;
    archive.AddPicture("ok", zagwriter::Picture{1, 1, {1, 2, 3, 4}}, 1);
    archive.AddEntry("bad", c.width, c.height, c.format, c.storedField, c.stored);
    const std::string path = dir.File("damaged.dat");
    // The damaged entry is last, so the cut takes bytes from its data and leaves "ok" whole: with
    // 300 cut, 724 of 1024 raw bytes remain.
    ASSERT_TRUE(archive.WriteFile(path, archive.Bytes().size() - c.truncateBy));
    EXPECT_EQ(Read(path, "ok").size, 4u) << c.what;
    uint32_t w = 0, h = 0, f = 0;
    // Called directly because Read returns after a size of 0 and would then skip the data pass.
    uint32_t size = vorn_zag::ReadEntry(path.c_str(), "bad", &w, &h, nullptr, &f, nullptr);
    std::vector<uint8_t> buffer(16 * 16 * 4 + 64, 0);
    uint8_t* p = buffer.data();
    uint32_t data =
        vorn_zag::ReadEntry(path.c_str(), "bad", nullptr, nullptr, &p, nullptr, nullptr);
    if (!c.seenOnlyByTheDataPass) {
      EXPECT_EQ(size, 0u) << c.what;
    }
    EXPECT_EQ(data, 0u) << c.what;
  }
}

TEST(ZagArchive, PartialHeaderAtTheEndEndsTheSearch) {
  TempDir dir;
  zagwriter::Archive archive;
  archive.AddPicture("ok", zagwriter::Picture{1, 1, {1, 2, 3, 4}}, 1);
  // A stored size that skips past the end of the file, then nothing.
  archive.AddEntry("skip", 1, 1, 1, 0x7FFFFFF0u, {1, 2, 3, 4});
  // Kept for its length: the cut below drops the 4 pixel bytes and 20 bytes of the header in front
  // of them.
  std::vector<uint8_t> bytes = archive.Bytes();
  const std::string path = dir.File("p.dat");
  ASSERT_TRUE(archive.WriteFile(path));
  EXPECT_EQ(Read(path, "missing").size, 0u);
  // The last header cut in half: the name in it must not be found.
  ASSERT_TRUE(archive.WriteFile(path, bytes.size() - 4 - 20));
  EXPECT_EQ(Read(path, "skip").size, 0u);
  EXPECT_EQ(Read(path, "ok").size, 4u);
}

TEST(ZagArchive, SizesAndFormats) {
  // 3 * 5 is 15 pixels, so the answers come to 2, 4, 8 and 16 bytes a pixel for formats 0, 5, 6
  // and 7. Format 8 is out of range and gives 0.
  EXPECT_EQ(vorn_zag::GetBufferSize(3, 5, 0), 30u);
  EXPECT_EQ(vorn_zag::GetBufferSize(3, 5, 5), 60u);
  EXPECT_EQ(vorn_zag::GetBufferSize(3, 5, 6), 120u);
  EXPECT_EQ(vorn_zag::GetBufferSize(3, 5, 7), 240u);
  EXPECT_EQ(vorn_zag::GetBufferSize(3, 5, 8), 0u);
  EXPECT_EQ(vorn_zag::GetBufferSize(8192, 8192, 3), 1u << 30);
  for (uint32_t f = 0; f < 9; ++f) EXPECT_EQ(vorn_zag::IsCompressedFormat(f), f >= 4 && f <= 7);
}

// Entries decoded ahead answer the next reader of their file as the file would, in every format.
TEST(ZagArchive, PrefetchedEntriesReadBackAsFromTheFile) {
  TempDir dir;
  zagwriter::Archive archive;
  auto picture = MakePicture(40, 24, 3);
  const char* names[8] = {"f0", "f1", "f2", "f3", "f4", "f5", "f6", "f7"};
  for (uint32_t f = 0; f < 8; ++f) archive.AddPicture(names[f], picture, f);
  ASSERT_TRUE(archive.WriteFile(dir.File("pics.dat")));
  const std::string path = dir.File("pics.dat");
  for (uint32_t f = 0; f < 8; ++f) {
    vorn_zag::Prefetch(path.c_str(), names[f]);
    Entry e = Read(path, names[f]);
    auto expected = zagwriter::ToLayout(picture, f);
    ASSERT_EQ(e.size, expected.size()) << f;
    EXPECT_EQ(e.width, 40u);
    EXPECT_EQ(e.height, 24u);
    EXPECT_EQ(e.format, f);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), e.data.begin())) << f;
    EXPECT_EQ(e.data[e.size], 0xEE) << f << ": wrote past the entry";
  }
  // A prefetch that finds nothing must not leave behind something a later lookup takes for an
  // entry.
  vorn_zag::Prefetch(path.c_str(), "missing");
  EXPECT_EQ(Read(path, "missing").size, 0u);
}

// What was decoded ahead is used once, and only while the file is still the one it came from:
// rewritten in place with its time put back it is (the reader answers from memory), written
// at another time it is not.
TEST(ZagArchive, APrefetchedEntryIsTakenOnceAndOnlyFromItsFile) {
  TempDir dir;
  const std::string path = dir.File("p.dat");
  // Raw pixels: every seed makes a file of the same size.
  const auto write = [&](uint32_t seed) {
    zagwriter::Archive a;
    a.AddPicture("pic", MakePicture(16, 8, seed), 1);
    return a.WriteFile(path);
  };
  const auto pixelsOf = [](uint32_t seed) {
    return zagwriter::ToLayout(MakePicture(16, 8, seed), 1);
  };
  const auto readPixels = [&] {
    Entry e = Read(path, "pic");
    e.data.resize(e.size);
    return e.data;
  };
  // The pictures have to differ, or the checks below could not tell memory from the file.
  ASSERT_NE(pixelsOf(1), pixelsOf(2));
  ASSERT_TRUE(write(1));
  struct stat was {};
  ASSERT_EQ(stat(path.c_str(), &was), 0);
  const timespec wasTimes[2] = {was.st_atim, was.st_mtim};

  vorn_zag::Prefetch(path.c_str(), "pic");
  // The file now holds picture 2 under its old size and modification time, so picture 1 can come
  // only from memory. Read makes two calls: the size pass must leave the kept entry in place for
  // the data pass, and the next Read must get picture 2.
  ASSERT_TRUE(write(2));
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), wasTimes, 0), 0);
  EXPECT_EQ(readPixels(), pixelsOf(1)) << "the entry decoded ahead was not used";
  EXPECT_EQ(readPixels(), pixelsOf(2)) << "a kept entry answered a second time";

  vorn_zag::Prefetch(path.c_str(), "pic");
  ASSERT_TRUE(write(3));
  // The time is moved by 5 seconds explicitly, so it differs even if the rewrite falls within one
  // tick of the file system's clock.
  const timespec later[2] = {was.st_atim, {was.st_mtim.tv_sec + 5, was.st_mtim.tv_nsec}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), later, 0), 0);
  EXPECT_EQ(readPixels(), pixelsOf(3)) << "a file written since was answered from memory";
}

}  // namespace
