// A private temporary folder made current for the length of one test, so that the game's
// relative file names ("config.dat", "system.dat", ...) land in it; removed with its files.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/graphics/temp_dir.h"

class DataDir {
 public:
  DataDir() {
    char buf[4096];
    saved_ = getcwd(buf, sizeof buf) ? buf : "/";
    if (!Path().empty()) (void)!chdir(Path().c_str());
  }
  // The folder itself goes after the old current folder is back.
  ~DataDir() { (void)!chdir(saved_.c_str()); }
  DataDir(const DataDir&) = delete;
  DataDir& operator=(const DataDir&) = delete;

  const std::string& Path() const { return dir_.Path(); }
  std::string File(const std::string& name) const { return dir_.File(name); }

  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(File(name), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(File(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }

 private:
  TempDir dir_;
  std::string saved_;
};
