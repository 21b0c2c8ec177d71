// The real executable over missing and damaged copies of the files it reads at start-up and at a
// stage's start: the enemy templates, the dialogue, the picture archives, the sound effects and
// the music tracks. It plays on to its first stage frame with what it has, names each file once
// on stderr with what the player will miss, leaves the save files beside it as they were and
// quits normally. One run damages every file the same way, so that a few runs cover the table;
// the enemy templates are read at the stage's start, so their line shows that the stage began.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/build_data.h"
#include "game/data/config.h"
#include "game/data/ranking.h"
#include "game/data/replay_record.h"
#include "game/data/scrambled_file.h"
#include "game/data/sound_effect_files.h"
#include "game/data/system_data.h"
#include "whole_support.h"
#include "support/build_folders.h"

namespace {

namespace fs = std::filesystem;

enum class Kind { kScrambled, kArchive, kWave, kMusic };
enum class Damage { kMissing, kEmpty, kCutShort, kOutOfRange, kFlipped };

struct DataFile {
  std::string path;  // in the program's folder, '/' between folders
  Kind kind;
};

// What the game reads before its first stage frame, besides the save files and the movie.
std::vector<DataFile> DataFiles() {
  std::vector<DataFile> files = {{"stg.dat", Kind::kScrambled},  {"stg2.dat", Kind::kScrambled},
                                 {"stg3.dat", Kind::kArchive},   {"stg4.dat", Kind::kArchive},
                                 {"stg5.dat", Kind::kArchive},   {"stg6.dat", Kind::kArchive},
                                 {"stg7.dat", Kind::kArchive},   {"se/bgm00.mp3", Kind::kMusic},
                                 {"se/sanpo.mp3", Kind::kMusic}, {"se/space01.mp3", Kind::kMusic},
                                 {"se/bike02.mp3", Kind::kMusic}};
  for (const SoundEffectFile& e : kSoundEffectFiles) {
    std::string path = std::string(e.file).substr(1);
    for (char& c : path)
      if (c == '\\') c = '/';
    bool listed = false;
    for (const DataFile& f : files) listed = listed || f.path == path;
    if (!listed) files.push_back({path, Kind::kWave});
  }
  return files;
}

std::string Shown(const std::string& path) {
  std::string shown = path;
  for (char& c : shown)
    if (c == '/') c = '\\';
  return shown;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

uint32_t GetU32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int b = 0; b < 4; ++b)
    v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + b])) << (8 * b);
  return v;
}

void PutU32(std::string& bytes, size_t at, uint32_t v) {
  for (int b = 0; b < 4; ++b) bytes[at + b] = static_cast<char>(v >> (8 * b));
}

// The damaged bytes; false when this damage leaves the file as it is (a music file has no
// field to put out of range).
bool Damaged(Kind kind, Damage damage, std::string& bytes) {
  switch (damage) {
    case Damage::kMissing:
    case Damage::kEmpty: bytes.clear(); return true;
    case Damage::kCutShort: bytes.resize(bytes.size() / 2); return true;
    case Damage::kOutOfRange:
      switch (kind) {
        case Kind::kScrambled: PutU32(bytes, 0, GetU32(bytes, 0) + 1); return true;
        case Kind::kArchive: PutU32(bytes, 8 + 24, 9); return true;     // the first entry's format
        case Kind::kWave: PutU32(bytes, 40, 0x7FFFFFF0u); return true;  // the data chunk's size
        case Kind::kMusic: return false;
      }
      return false;
    case Damage::kFlipped:
      for (size_t k = 1; k < 8; ++k) bytes[bytes.size() * k / 8] ^= static_cast<char>(0xA5);
      return true;
  }
  return false;
}

// Whether the game can tell this damage: a music file cut short still plays what it holds.
bool Told(Kind kind, Damage damage) {
  if (damage == Damage::kFlipped) return false;
  if (kind == Kind::kMusic) return damage == Damage::kMissing || damage == Damage::kEmpty;
  return true;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0, end; start < text.size(); start = end + 1) {
    end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

const char* const kSaveFiles[] = {"config.dat", "system.dat", "ranking.dat", "replay/kvrpy_00.rpy"};

class DamagedDataWholeTest : public ::testing::Test {
 protected:
  // The player's save files, written once through the game's own writers: the configuration
  // of the built-in defaults (so that the program runs as without one), some progress, the
  // ranking and a replay.
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/damaged-data-saves-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    saves_ = pattern;
    fs::create_directories(saves_ / "replay");
    const auto at = [](const char* name) { return (saves_ / name).string(); };
    std::memset(&ConfigData, 0, sizeof ConfigData);
    SetDefaultKeyConfig();
    ASSERT_EQ(WriteScrambledFile(at("config.dat").c_str(), &ConfigData, kConfigSize), 1u);
    SetDefaultSystemData();
    SystemData.points = 4321;
    ASSERT_EQ(WriteScrambledFile(at("system.dat").c_str(), &SystemData, kProgressSize), 1u);
    SetDefaultRanking();
    ASSERT_EQ(SaveRankingFile(at("ranking.dat").c_str()), 1u);
    static ReplayRecord replay{};
    replay.score = 98765;
    replay.stages[0].complete = 1;
    replay.stages[0].endScore = 98765;
    ASSERT_EQ(WriteScrambledFile(at("replay/kvrpy_00.rpy").c_str(), &replay, sizeof(ReplayRecord)),
              1u);
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(saves_, ec);
  }

  void SetUp() override {
    char pattern[] = "/tmp/damaged-data-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    home_ = fs::path(dir_) / "game";
    const fs::path bin = fs::path(BuildFolder()) / "bin";
    fs::create_directories(home_ / "screen");
    fs::create_directories(home_ / "se");
    fs::create_directories(home_ / "replay");
    // Links to the demo data (the files a case damages are replaced by files of their own), a
    // copy of the program, and copies of the save files.
    for (const auto& e : fs::directory_iterator(bin)) {
      const std::string name = e.path().filename().string();
      // "se" is linked file by file below.
      if (name == "se" || !IsGeneratedDataName(name)) continue;
      fs::create_symlink(e.path(), home_ / name);
    }
    for (const auto& e : fs::directory_iterator(bin / "se"))
      fs::create_symlink(e.path(), home_ / "se" / e.path().filename());
    fs::copy_file(bin / "halvorinth", home_ / "halvorinth");
    for (const char* save : kSaveFiles) fs::copy_file(saves_ / save, home_ / save);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Damages every file of the table; returns those it changed.
  std::vector<DataFile> DamageAll(Damage damage) {
    std::vector<DataFile> changed;
    for (const DataFile& f : DataFiles()) {
      const fs::path path = home_ / f.path;
      std::string bytes = ReadAll(path);
      EXPECT_FALSE(bytes.empty()) << f.path << " is not in the demo data";
      if (!Damaged(f.kind, damage, bytes)) continue;
      fs::remove(path);
      if (damage != Damage::kMissing) WriteAll(path, bytes);
      changed.push_back(f);
    }
    return changed;
  }

  // Decide cuts both logos short (frames 5 and 15); the title's start item (74) and the easiest
  // difficulty (84), formation select's three decides (144, 154, 164) and the opening movie
  // skipped in its second frame (217) begin stage 1 about frame 219; a shot at 335 and Esc at
  // 345. Returns the exit status, -1 for a crash or a hang.
  int RunToTheFirstStage() {
    const std::string cmd =
        "cd '" + home_.string() +
        "' && env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
        "PLATFORM_TEST_VIRTUAL_CLOCK=1 HALVORINTH_MUTEX_DIR='" +
        dir_ +
        "' PLATFORM_TEST_INPUT=5:0x5A,15:0x5A,74:0x5A,84:0x5A,144:0x5A,154:0x5A,"
        "164:0x5A,217:0x5A,335:0x20,345:0x1B timeout 60 ./halvorinth > '" +
        dir_ + "/output.txt' 2>&1";
    const int status = std::system(cmd.c_str());
    output_ = ReadAll(fs::path(dir_) / "output.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  void ExpectSavesUntouched() {
    for (const char* save : kSaveFiles) {
      EXPECT_EQ(ReadAll(home_ / save), ReadAll(saves_ / save)) << save;
      EXPECT_FALSE(fs::exists(home_ / (std::string(save) + ".bad"))) << save;
    }
  }

  std::vector<std::string> DataLines() const {
    std::vector<std::string> lines;
    for (const std::string& line : Lines(output_))
      if (line.rfind("data: ", 0) == 0) lines.push_back(line);
    return lines;
  }

  static fs::path saves_;
  std::string dir_;
  fs::path home_;
  std::string output_;
};

fs::path DamagedDataWholeTest::saves_;

TEST_F(DamagedDataWholeTest, WholeDataSaysNothingAndTheStageShows) {
  ASSERT_EQ(RunToTheFirstStage(), 0) << output_;
  EXPECT_TRUE(DataLines().empty()) << output_;
  // The stage's right side panel stands beside the field below the dial, in the screen's colour
  // depth: each channel close.
  const whole::Picture shot = whole::ReadShot(home_ / "screen" / "screen0.bmp");
  const whole::Picture side = whole::ReadEntry(home_ / "stg3.dat", "side01");
  ASSERT_EQ(shot.width, whole::kWidth);
  ASSERT_EQ(side.width, whole::kWidth);
  const auto close = [](uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
      const int d = static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
      if (d > 16 || d < -16) return false;
    }
    return true;
  };
  int differ = 0;
  for (int y = 130; y < whole::kHeight; ++y)
    for (int x = 530; x < whole::kWidth; ++x) differ += !close(shot.At(x, y), side.At(x, y));
  EXPECT_EQ(differ, 0);
  ExpectSavesUntouched();
}

TEST_F(DamagedDataWholeTest, EachMissingOrDamagedFileIsNamedOnceAndTheGamePlaysOn) {
  const struct {
    Damage damage;
    const char* what;
    const char* problem;  // how each line goes on after the file's name
  } cases[] = {
      {Damage::kMissing, "missing", " is missing; "},
      {Damage::kEmpty, "empty", " is damaged ("},
      {Damage::kCutShort, "cut short", " is damaged ("},
      {Damage::kOutOfRange, "a header or length out of range", " is damaged ("},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<DataFile> damaged = DamageAll(c.damage);
    ASSERT_EQ(RunToTheFirstStage(), 0) << output_;
    const std::vector<std::string> lines = DataLines();
    size_t told = 0;
    for (const DataFile& f : damaged) {
      if (!Told(f.kind, c.damage)) continue;
      ++told;
      const std::string prefix = "data: " + Shown(f.path) + c.problem;
      int named = 0;
      for (const std::string& line : lines) named += line.rfind(prefix, 0) == 0;
      EXPECT_EQ(named, 1) << f.path << "\n" << output_;
    }
    EXPECT_EQ(lines.size(), told) << output_;
    // The enemy templates are read as the stage starts: the player hears what the stages lose.
    int stage = 0;
    for (const std::string& line : lines)
      stage += line.rfind("data: stg.dat ", 0) == 0 &&
               line.find("; the stages have no enemies and their bosses never come") !=
                   std::string::npos;
    EXPECT_EQ(stage, 1) << output_;
    ExpectSavesUntouched();
    TearDown();
    SetUp();
  }
}

// Formats without a checksum cannot always tell a changed byte: the game only has to play on.
TEST_F(DamagedDataWholeTest, ChangedBytesNeverCrashTheGame) {
  DamageAll(Damage::kFlipped);
  EXPECT_EQ(RunToTheFirstStage(), 0) << output_;
  ExpectSavesUntouched();
}

}  // namespace
