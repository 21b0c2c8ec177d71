// A private temporary folder per test, removed with its contents afterwards, and small file
// helpers for the base tests.
#pragma once

#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

namespace base_test {

class TempDir {
 public:
  TempDir() {
    char templ[] = "/tmp/halvorinth-base-XXXXXX";
    path_ = mkdtemp(templ) ? templ : "";
  }
  ~TempDir() {
    nftw(
        path_.c_str(),
        [](const char* p, const struct stat*, int, struct FTW*) {
          chmod(p, 0700);
          return remove(p);
        },
        16, FTW_DEPTH | FTW_PHYS);
  }
  const std::string& path() const { return path_; }
  // The folder in the engine's form (backslashes).
  std::string engine() const {
    std::string s = path_;
    for (char& c : s)
      if (c == '/') c = '\\';
    return s;
  }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Keeps the current directory across a test that changes it.
class CwdGuard {
 public:
  CwdGuard() {
    char buf[4096];
    saved_ = getcwd(buf, sizeof buf) ? buf : "/";
  }
  ~CwdGuard() { (void)!chdir(saved_.c_str()); }

 private:
  std::string saved_;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace base_test
