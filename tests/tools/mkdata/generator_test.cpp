// The generator as a whole: the files it writes, the same bytes on every run, and the
// folder check with its failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "folder_helpers.h"
#include "tools/mkdata/mkdata.h"
#include "tools/zag/zag_writer.h"

namespace {

using mkdatatest::OnDisk;
using mkdatatest::ReadBytes;
using mkdatatest::RunTool;
using mkdatatest::TempFolder;
using mkdatatest::WriteBytes;

// Two folders are compared: `first` is filled by running the tool here, while `second` only links
// to what the build's own run produced. A byte that varies from run to run would therefore show up
// as a difference.
TEST(MkdataGenerator, WritesExactlyTheStartUpFilesAndTheSameBytesOnEveryRun) {
  // The build's own run wrote its data folder into an empty one; this run writes over a folder
  // holding stale files under every other name (some of the subfolders missing), and must
  // replace each of them and add the rest, byte for byte as the build's run.
  TempFolder first, second;
  mkdatatest::LinkBuildFolder(second.path());

  // These names use forward slashes and the lists appended below may use backslashes, so all of
  // them go through one normalising loop before any comparison.
  std::vector<std::string> expected = {"gf/_bgp_mode.bmp", "se/op.avi", "stg.dat",
                                       "stg2.dat",         "stg3.dat",  "stg4.dat",
                                       "stg5.dat",         "stg6.dat",  "stg7.dat"};
  for (const std::string& f : mkdatatest::kEffectFiles) expected.push_back(f);
  for (const std::string& f : mkdatatest::kMusicFiles) expected.push_back(f);
  for (const std::string& f : mkdatatest::kDemoSoundFiles) expected.push_back(f);
  for (const std::string& f : mkdatatest::kDemoMusicFiles) expected.push_back(f);
  for (const std::string& f : mkdatatest::kDemoFontFiles) expected.push_back(f);
  expected.push_back("demo\\sheet.bmp");
  for (const std::string& f : mkdatatest::kDemoModelFiles) expected.push_back(f);
  expected.push_back("demo\\shaders\\static.vsh");
  expected.push_back("demo\\shaders\\modulate.psh");
  expected.push_back("demo\\scenes\\scene.zsf");
  expected.push_back("demo\\scenes\\textures.dat");
  // Brings each name to the relative, forward-slash form the folder listing is compared in. For
  // example, "demo\\sheet.bmp" becomes "demo/sheet.bmp", and a leading separator is dropped.
  for (std::string& name : expected) {
    for (char& c : name)
      if (c == '\\') c = '/';
    if (name[0] == '/') name.erase(0, 1);
  }
  // The comparison with the listing depends on order, and std::unique only drops neighbouring
  // duplicates, so the sort has to come first.
  std::sort(expected.begin(), expected.end());
  expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
  // 68 distinct names. A file added to one of the lists, or a name shared by two of them, changes
  // the total and stops the test here until the sum is updated.
  ASSERT_EQ(expected.size(), 1u + 1u + 2u + 5u + 25u + 14u + 4u + 2u + 3u + 1u + 6u + 2u + 2u);
  // Every second name of the sorted list, 34 of the 68, gets a stale file; the others stay absent.
  // One run of the tool thus has to both overwrite and create.
  for (size_t i = 0; i < expected.size(); i += 2) {
    const std::filesystem::path stale = first.path() + "/" + expected[i];
    // The temporary folder starts without subfolders. Only those that hold a stale file are made
    // here, and the tool has to make the rest.
    std::filesystem::create_directories(stale.parent_path());
    WriteBytes(stale.string(), {'s', 't', 'a', 'l', 'e'});
  }
  ASSERT_EQ(RunTool({first.path().c_str()}), 0);
  // The listing must match as a whole, so an extra file fails as well as a missing one. The names
  // are asserted before the contents are read.
  ASSERT_EQ(mkdatatest::ListFiles(first.path()), expected);
  ASSERT_EQ(mkdatatest::ListFiles(second.path()), expected);
  for (const std::string& name : expected)
    EXPECT_EQ(ReadBytes(first.path() + "/" + name), ReadBytes(second.path() + "/" + name)) << name;
  EXPECT_EQ(RunTool({"--check", first.path().c_str()}), 0);
}

// Exit code 2 is kept for a wrong command line, apart from the 1 that a check with problems
// returns and the 0 of success. The cases cover no folder, an option without its folder, an
// unknown option, two folders and a repeated option.
TEST(MkdataGenerator, UsageErrors) {
  EXPECT_EQ(RunTool({}), 2);
  EXPECT_EQ(RunTool({"--check"}), 2);
  EXPECT_EQ(RunTool({"--bogus", "x"}), 2);
  EXPECT_EQ(RunTool({"a", "b"}), 2);
  EXPECT_EQ(RunTool({"--saves"}), 2);
  EXPECT_EQ(RunTool({"--saves", "--saves", "x"}), 2);
}

TEST(MkdataGenerator, CheckOfAnEmptyFolderNamesEveryFile) {
  TempFolder folder;
  const mkdata::Problems problems = mkdata::CheckFolder(folder.path());
  // The sum is 67: an absent archive counts as one problem, not as one for each entry it should
  // hold.
  EXPECT_EQ(problems.size(),
            5u + 25u + 14u + 1u + 1u + 1u + 3u + 2u + 2u + 2u + 1u + 5u + 2u + 1u + 1u + 1u)
      << "five archives, 25 effects, 14 music files, one picture, the enemy templates, the "
         "dialogue, three demo sounds, the two entries of the demo pack, two demo tunes, the demo "
         "font and its list, the demo sheet picture, three demo models and their two textures, "
         "the two demo shaders, the demo scene, the demo height map and the movie";
  std::string errors;
  EXPECT_EQ(RunTool({"--check", folder.path().c_str()}, &errors), 1);
  // Problems are reported under the game's backslash names, whatever separator the disk uses.
  EXPECT_NE(errors.find("se\\get.wav"), std::string::npos) << errors;
}

// The entries of an archive, each as its header and stored bytes.
std::vector<std::pair<std::string, std::vector<uint8_t>>> Entries(
    const std::vector<uint8_t>& archive) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> entries;
  // Entries follow an 8-byte archive header, and each starts with a 32-byte header of its own
  // holding its stored size at offset 28. The walk stops when fewer than 32 bytes are left, so a
  // partial header yields no entry.
  for (size_t at = 8; at + 32 <= archive.size();) {
    uint32_t stored;
    std::memcpy(&stored, &archive[at + 28], 4);
    // Clips an entry whose stored size runs past the end of the archive. `at` still advances by at
    // least 32, so the loop ends even when the size is 0.
    const size_t end = std::min(archive.size(), at + 32 + stored);
    // The name is read from the start of the header up to its terminating zero. The bytes kept
    // include the header, so an entry can be copied back unchanged.
    entries.emplace_back(std::string(reinterpret_cast<const char*>(&archive[at])),
                         std::vector<uint8_t>(archive.begin() + at, archive.begin() + end));
    at = end;
  }
  return entries;
}

// The archive with the entry `name` replaced by whatever `replace` adds to an empty archive
// (nothing: the entry is dropped).
std::vector<uint8_t> ReplaceEntry(const std::vector<uint8_t>& archive, const std::string& name,
                                  const std::function<void(zagwriter::Archive*)>& replace) {
  zagwriter::Archive replacement;
  replace(&replacement);
  const std::vector<uint8_t> added = replacement.Bytes();
  // Keeps the original archive's 8-byte header; the replacement's own header is skipped below.
  // This relies on Bytes() returning at least those 8 bytes even when `replace` adds nothing.
  std::vector<uint8_t> out(archive.begin(), archive.begin() + 8);
  for (const auto& entry : Entries(archive)) {
    // The new entry takes the old one's position, so the order of the others is kept. A name that
    // is not found leaves the entries as they were.
    if (entry.first == name)
      out.insert(out.end(), added.begin() + 8, added.end());
    else
      out.insert(out.end(), entry.second.begin(), entry.second.end());
  }
  return out;
}

TEST(MkdataGenerator, CheckFailsOnAMissingFileOrAnEntryTooSmall) {
  // Each case damages links to the build's data folder: damage replaces a link by a file.
  TempFolder pristine;
  mkdatatest::LinkBuildFolder(pristine.path());
  // The undamaged folder must pass first; otherwise the problem counts below could not be put down
  // to the damage.
  ASSERT_TRUE(mkdata::CheckFolder(pristine.path()).empty());

  auto remove = [](const char* name) {
    return [name](const std::string& folder) { std::remove(OnDisk(folder, name).c_str()); };
  };
  // A `keep` of 0 or more is the new length; a negative one is taken off the end, so -200 turns
  // 1000 bytes into 800.
  auto cut = [](const char* name, long keep) {
    return [name, keep](const std::string& folder) {
      std::vector<uint8_t> bytes = ReadBytes(OnDisk(folder, name));
      bytes.resize(keep >= 0 ? static_cast<size_t>(keep) : bytes.size() + keep);
      WriteBytes(OnDisk(folder, name), bytes);
    };
  };
  // Shortens a sound but keeps it a valid file by rewriting both size fields of its 44-byte
  // header. With 2205 samples of two bytes, the data size is 4410 and the RIFF size 4446. A plain
  // `cut` leaves those fields too large, which is reported as unreadable instead.
  auto wave = [](const char* name, uint32_t samples) {
    return [name, samples](const std::string& folder) {
      std::vector<uint8_t> bytes = ReadBytes(OnDisk(folder, name));
      const uint32_t dataSize = samples * 2;
      const uint32_t riffSize = 36 + dataSize;
      std::memcpy(&bytes[4], &riffSize, 4);
      std::memcpy(&bytes[40], &dataSize, 4);
      bytes.resize(44 + dataSize);
      WriteBytes(OnDisk(folder, name), bytes);
    };
  };
  auto stg3 = [](const char* name, std::function<void(zagwriter::Archive*)> replace) {
    return [name, replace](const std::string& folder) {
      WriteBytes(OnDisk(folder, "stg3.dat"),
                 ReplaceEntry(ReadBytes(OnDisk(folder, "stg3.dat")), name, replace));
    };
  };
  // Cut inside the second entry's header: every entry from the second on is lost.
  const auto entries = Entries(ReadBytes(OnDisk(pristine.path(), "stg3.dat")));
  const size_t entryCount = entries.size();
  ASSERT_GE(entryCount, 40u) << "the fades and the stage's pictures";
  // A named string because the case table stores only its c_str(); it must outlive the loop over
  // the cases.
  const std::string lastCutShort =
      "stg3.dat: entry \"" + entries.back().first + "\" too small for its picture";

  struct Case {
    const char* what;
    std::function<void(const std::string&)> damage;
    const char* problem;  // the first line expected; empty: any
    // Problems expected in total; cases that leave it out expect exactly one.
    size_t count = 1;
  };
  // clang-format off
  const Case cases[] = {
      {"archive missing", remove("stg3.dat"), "stg3.dat: missing"},
      {"portrait archive missing", remove("stg4.dat"), "stg4.dat: missing"},
      {"ending archive missing", remove("stg7.dat"), "stg7.dat: missing"},
      {"part archive cut short", cut("stg6.dat", -200),
       "stg6.dat: entry \"fm_select\" too small for its picture"},
      {"name grid absent", stg3("name2", [](zagwriter::Archive*) {}),
       "stg3.dat: entry \"name2\" missing"},
      {"menu sheet too small for its rectangles",
       stg3("title_menu", [&](zagwriter::Archive* a) {
         zagwriter::Picture half{512, 256, std::vector<uint8_t>(512 * 256 * 4, 255)};
         a->AddPicture("title_menu", half, 1);
       }),
       "stg3.dat: entry \"title_menu\" is 512x256, not 512x512"},
      {"cut-in archive cut short", cut("stg5.dat", -200),
       "stg5.dat: entry \"cutin_12\" too small for its picture"},
      {"effect missing", remove("se\\hum.wav"), "se\\hum.wav: missing or not a readable WAVE file"},
      {"track missing", remove("se\\namida.mp3"), "se\\namida.mp3: missing"},
      {"placeholder missing", remove("se\\bgm00.mp3"), "se\\bgm00.mp3: missing"},
      {"picture missing", remove("gf\\_bgp_mode.bmp"), "gf\\_bgp_mode.bmp: missing"},
      {"tune cut short", cut("demo\\music\\tune1.mid", -3),
       "demo\\music\\tune1.mid: missing or not a readable MIDI file"},
      {"tune of the other format",
       [](const std::string& folder) {
         // The other tune is a complete file, so the check gets past reading it and complains
         // about the format. Two problems are expected, of which only the first is compared.
         WriteBytes(OnDisk(folder, "demo\\music\\tune1.mid"), ReadBytes(OnDisk(folder, "demo\\music\\tune0.mid")));
       },
       "demo\\music\\tune1.mid: wrong format", 2},
      {"last entry cut short", cut("stg3.dat", -200), lastCutShort.c_str()},
      {"archive cut inside an entry header", cut("stg3.dat", 8 + 32 + 64 * 64 * 4 + 10),
       "stg3.dat: entry \"white\" missing", entryCount - 1},
      {"raw entry with a short size field",
       stg3("red", [&](zagwriter::Archive* a) {
         // The entry's stored size agrees with its 100 bytes, so the walk still finds the entries
         // after it and only this one is reported, being far too small for 64x64 pixels.
         std::vector<uint8_t> some(100, 0);
         a->AddEntry("red", 64, 64, 1, 100, some);
       }),
       "stg3.dat: entry \"red\" too small for its picture"},
      {"entry of the wrong size",
       stg3("red", [&](zagwriter::Archive* a) {
         zagwriter::Picture small{32, 64, std::vector<uint8_t>(32 * 64 * 4, 255)};
         a->AddPicture("red", small, 1);
       }),
       "stg3.dat: entry \"red\" is 32x64, not 64x64"},
      {"entry with an unknown format",
       stg3("red", [&](zagwriter::Archive* a) { a->AddEntry("red", 64, 64, 9, 0, {}); }),
       "stg3.dat: entry \"red\" has an unknown pixel format 9"},
      {"entry absent", stg3("red", [](zagwriter::Archive*) {}), "stg3.dat: entry \"red\" missing"},
      {"boss sheet absent", stg3("enemy05b", [](zagwriter::Archive*) {}),
       "stg3.dat: entry \"enemy05b\" missing"},
      {"background of the wrong size",
       stg3("bgp_03d", [&](zagwriter::Archive* a) {
         zagwriter::Picture half{320, 240, std::vector<uint8_t>(320 * 240 * 4, 255)};
         a->AddPicture("bgp_03d", half, 1);
       }),
       "stg3.dat: entry \"bgp_03d\" is 320x240, not 640x480"},
      {"effect of 100 ms", wave("se\\pat.wav", 2205), "se\\pat.wav: too short (4410 bytes of samples)"},
      {"effect cut short", cut("se\\bomb.wav", 1000), "se\\bomb.wav: missing or not a readable WAVE file"},
      {"track cut to a fragment", cut("se\\pop02.mp3", 300), ""},
      {"picture cut short", cut("gf\\_bgp_mode.bmp", -1), "gf\\_bgp_mode.bmp: too small for its picture"},
  };
  // clang-format on
  // The program's check reports each problem on a line of its own and their number last: one
  // check of the whole folder per case (a check decodes every sound and the movie).
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh set of links for each case, so that damage never carries over to the next.
    TempFolder folder;
    mkdatatest::LinkBuildFolder(folder.path());
    c.damage(folder.path());
    std::string errors;
    EXPECT_EQ(RunTool({"--check", folder.path().c_str()}, &errors), 1);
    std::vector<std::string> lines;
    // Splits the output at its newlines; text after the last newline would be dropped.
    for (size_t at = 0, end; (end = errors.find('\n', at)) != std::string::npos; at = end + 1)
      lines.push_back(errors.substr(at, end - at));
    // One line more than the problems, for the closing summary. It is asserted so that back() and
    // lines[0] below have something to read.
    ASSERT_EQ(lines.size(), c.count + 1) << errors;
    EXPECT_EQ(lines.back(),
              "mkdata: " + folder.path() + ": " + std::to_string(c.count) + " problem(s)");
    // An empty `problem` leaves the wording open, as for the track cut to a fragment; the number
    // of problems is still checked.
    if (c.problem[0] != '\0') {
      EXPECT_EQ(lines[0], std::string("mkdata: ") + c.problem);
    }
  }
}

}  // namespace
