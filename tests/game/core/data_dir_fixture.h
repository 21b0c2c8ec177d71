// A private temporary folder made current for the length of one test, so that the game's
// relative file names ("config.dat", "system.dat", ...) land in it; removed with its files.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class DataDir {
 public:
  DataDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "halvorinth-gamedata-XXXXXX").string();
    if (char* made = mkdtemp(pattern.data())) path_ = made;
    char buf[4096];
    saved_ = getcwd(buf, sizeof buf) ? buf : "/";
    if (!path_.empty()) (void)!chdir(path_.c_str());
  }
  ~DataDir() {
    (void)!chdir(saved_.c_str());
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  DataDir(const DataDir&) = delete;
  DataDir& operator=(const DataDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(File(name), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(File(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }

 private:
  std::string path_;
  std::string saved_;
};
