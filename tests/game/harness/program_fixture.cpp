#include "game/core/program_fixture.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "engine/core/app_state.h"
#include "game/core/fade.h"
#include "game/core/input.h"
#include "game/core/sound_effects.h"
#include "tests/support/build_data.h"
#include "game/harness/engine_objects.h"
#include "platform/win32.h"
#include "tools/mkdata/save_files.h"
#include "support/build_folders.h"

namespace {

namespace fs = std::filesystem;

bool IsGeneratedData(const fs::path& entry) {
  return IsGeneratedDataName(entry.filename().string());
}

// Links every generated file of the build's data folder into `to` (folders are made anew, files
// are symbolic links): the program reads the same bytes without 66 MB copied for every test. A
// file the game or a test writes there (a save file, a screenshot, a damaged copy made by
// removing the link and writing a new file) stays in the test's own folder; a test must never
// write through a link, into the build's data.
void LinkDemoData(const fs::path& from, const fs::path& to) {
  for (const fs::directory_entry& e : fs::directory_iterator(from)) {
    if (!IsGeneratedData(e.path())) continue;
    std::error_code error;
    const fs::path target = to / e.path().filename();
    if (e.is_directory()) {
      fs::create_directory(target, error);
      ASSERT_FALSE(error) << target << ": " << error.message();
      ASSERT_NO_FATAL_FAILURE(LinkDemoData(e.path(), target));
    } else {
      fs::create_symlink(e.path(), target, error);
      ASSERT_FALSE(error) << target << ": " << error.message();
    }
  }
}

// Names every generated file below `folder` written after the generator's stamp: a test that
// wrote through one of its links.
void ExpectUntouchedSince(const fs::path& folder, fs::file_time_type stamp) {
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
    if (!IsGeneratedData(e.path())) continue;
    if (e.is_directory()) {
      ExpectUntouchedSince(e.path(), stamp);
    } else {
      EXPECT_LE(e.last_write_time(), stamp)
          << e.path() << " was written through a link of the test's program folder";
    }
  }
}

void ExpectDemoDataUntouched() {
  const fs::path from = BuildFolder() + "/bin";
  std::error_code error;
  const fs::file_time_type stamp = fs::last_write_time(from / ".demo_data_stamp", error);
  if (!error) ExpectUntouchedSince(from, stamp);
}

void CopyDemoData(const std::string& to) {
  const fs::path from = BuildFolder() + "/bin";
  ASSERT_TRUE(fs::exists(from / "stg.dat")) << "the build writes the demo data into " << from;
  ASSERT_NO_FATAL_FAILURE(LinkDemoData(from, to));
}

// One run's watch over its frames, shared with the scripts of the pumps.
struct RunWatch {
  std::vector<ScreenFrameNote>* notes = nullptr;
  std::function<bool()> stop;
  int limit = 0;
  unsigned presents = 0;  // PresentCount() at the start of the frame noted next
  bool started = false;   // the first frame's pump has run
  bool stopped = false;   // the run was ended from here
  bool over = false;      // the program has returned: a script still pending does nothing
};

// Runs in every pump: notes the frame before it, and ends the main loop there when the run is
// to stop, so that the loop leaves before the next driver, as on WM_QUIT.
void Observe(const std::shared_ptr<RunWatch>& watch) {
  if (watch->over) return;
  if (watch->started) {
    watch->notes->push_back(NoteFrame(watch->presents));
    const int frames = static_cast<int>(watch->notes->size());
    // The condition sees every frame, the last one too.
    const bool met = watch->stop && watch->stop();
    if (met || frames >= watch->limit) {
      watch->stopped = true;
      vorn_app::S().running = 0;
      return;
    }
  }
  watch->started = true;
  watch->presents = platform::testing::PresentCount();
  platform::testing::ScheduleAt(1, [watch] { Observe(watch); });
}

}  // namespace

void GameProgramTest::SetUp() {
  ASSERT_NO_FATAL_FAILURE(platform_.Start());
  char pattern[] = "/tmp/halvorinth-program-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  dir_ = pattern;
  RunState = RunStateData{};
  ScreenState = 0;
  ScreenInitPending = 0;
  FadeMode = 0;
  ResetInputMapping();
  ResetSePlayFlags();
  notes_.clear();

  if (folder_ != ProgramFolder::kEmpty) {
    ASSERT_NO_FATAL_FAILURE(CopyDemoData(dir_));
  }
  if (folder_ == ProgramFolder::kDemoWithSaves) {
    std::string error;
    ASSERT_TRUE(mkdata::WriteSaveFiles(dir_, &error)) << error;
  }
  // The program's folder, which start-up makes current; the start-up files are read from the
  // current folder before that.
  platform::testing::SetProgramPath((dir_ + "/halvorinth").c_str());
  ASSERT_EQ(chdir(dir_.c_str()), 0);
}

void GameProgramTest::TearDown() {
  if (folder_ != ProgramFolder::kEmpty) ExpectDemoDataUntouched();
  // A run stopped from outside leaves the game's own sound layer up.
  ReleaseAllSounds();
  ScreenState = 0;
  ScreenInitPending = 0;
  FadeMode = 0;
  ResetInputMapping();
  platform_.End();
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

void GameProgramTest::StartIn(uint32_t state, std::function<void()> prepare) {
  At(1, [state, prepare = std::move(prepare)] {
    if (prepare) prepare();
    ScreenState = state;
    ScreenInitPending = 1;
  });
}

void GameProgramTest::Hold(unsigned frame, int vk, unsigned frames) {
  // Posted in the pump before `frame`, read in that frame's pump.
  platform::testing::ScheduleKeyHold(frame - 1, vk, frames);
}

void GameProgramTest::At(unsigned frame, std::function<void()> action) {
  platform::testing::ScheduleAt(frame, std::move(action));
}

void GameProgramTest::PlugJoystick() { platform::testing::AddVirtualJoystick("pad", 2, 16, 0); }

void GameProgramTest::HoldJoystickButton(unsigned frame, int button, unsigned frames) {
  At(frame, [button] { platform::testing::SetJoystickButton(0, button, true); });
  At(frame + frames, [button] { platform::testing::SetJoystickButton(0, button, false); });
}

void GameProgramTest::HoldStick(unsigned frame, int32_t x, int32_t y, unsigned frames) {
  At(frame, [x, y] {
    platform::testing::SetJoystickAxis(0, 0, x);
    platform::testing::SetJoystickAxis(0, 1, y);
  });
  At(frame + frames, [] {
    platform::testing::SetJoystickAxis(0, 0, 0);
    platform::testing::SetJoystickAxis(0, 1, 0);
  });
}

ProgramEnd GameProgramTest::RunProgram(int limit, std::function<bool()> stop) {
  auto watch = std::make_shared<RunWatch>();
  watch->notes = &notes_;
  watch->stop = std::move(stop);
  watch->limit = limit;
  platform::testing::ScheduleAt(1, [watch] { Observe(watch); });

  ProgramEnd end;
  end.result = WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWDEFAULT);
  watch->over = true;
  // The engine's end released every picture with the device.
  ForgetEngineObjects();
  // A program that ended by itself ran one driver after the last pump that noted.
  if (watch->started && !watch->stopped) notes_.push_back(NoteFrame(watch->presents));
  end.frames = static_cast<int>(notes_.size());
  end.stopped = watch->stopped;
  return end;
}

std::function<bool()> GameProgramTest::ScreenIs(uint32_t state) {
  return [state] { return ScreenState == state; };
}

std::function<bool()> GameProgramTest::FadeEnded() {
  return [] { return FadeMode == 0; };
}

std::string GameProgramTest::PathOf(const std::string& name) const { return dir_ + "/" + name; }

bool GameProgramTest::HasFile(const std::string& name) const { return fs::exists(PathOf(name)); }

std::string GameProgramTest::ReadFile(const std::string& name) const {
  std::ifstream in(PathOf(name), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}
