// A program folder of the test's own: every file of the demo data folder linked into a fresh
// temporary folder, which is made the program's folder and the current one, so that the saved
// files a test writes there ("ranking.dat", "replay\\kvrpy_NN.rpy", ...) are seen by no other
// test. The saved files of the demo folder are not linked; "replay" is an empty folder.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/graphics/temp_dir.h"
#include "platform/testing.h"
#include "support/build_folders.h"

class OwnProgramFolder {
 public:
  OwnProgramFolder() {
    namespace fs = std::filesystem;
    const fs::path demo = BuildFolder() + "/bin";
    for (const fs::directory_entry& e : fs::directory_iterator(demo)) {
      const std::string name = e.path().filename().string();
      if (name == "replay" || name == "screen" || name == "ranking.dat" || name == "system.dat" ||
          name == "config.dat" || name.ends_with(".bad"))
        continue;
      fs::create_symlink(e.path(), fs::path(dir_.Path()) / name);
    }
    fs::create_directory(dir_.File("replay"));
    platform::testing::SetProgramPath((dir_.Path() + "/halvorinth").c_str());
    (void)!chdir(dir_.Path().c_str());
  }
  ~OwnProgramFolder() {
    platform::testing::SetProgramPath((BuildFolder() + "/bin/halvorinth").c_str());
    (void)!chdir((BuildFolder() + "/bin").c_str());
  }
  OwnProgramFolder(const OwnProgramFolder&) = delete;
  OwnProgramFolder& operator=(const OwnProgramFolder&) = delete;

  const std::string& Path() const { return dir_.Path(); }
  std::string File(const std::string& name) const { return dir_.File(name); }

 private:
  TempDir dir_;
};
