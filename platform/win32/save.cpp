// Whole-file writes: the old file is replaced only by a complete, flushed new one.
#include "platform/win32/save.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <set>

#include "platform/testing/base.h"
#include "platform/win32/path.h"
#include "platform/win32_file.h"

namespace platform::internal {
namespace {

std::atomic<int64_t> g_failWritesAfter{-1};

// New files get the permissions an ordinary creat() would give them.
mode_t NewFileMode() {
  static const mode_t mode = [] {
    static std::mutex m;
    std::lock_guard<std::mutex> lock(m);
    mode_t mask = umask(022);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

bool WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// The temporary files this process is writing now. Only one instance runs per user, so every
// other ".<name>.tmp-XXXXXX" beside a target was left by a writer that was killed mid-save.
std::mutex g_liveMutex;
std::set<std::string>& LiveTemporaries() {
  static auto* live = new std::set<std::string>;
  return *live;
}

void ForgetTemporary(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_liveMutex);
  LiveTemporaries().erase(path);
}

// Called with g_liveMutex held.
void RemoveStaleTemporaries(const std::string& dir, const std::string& base) {
  const std::string prefix = "." + base + ".tmp-";
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return;
  while (const dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    std::string path = (dir == "/" ? "/" : dir + "/") + name;
    if (LiveTemporaries().count(path)) continue;
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(path.c_str());
  }
  closedir(d);
}

}  // namespace

WholeFileWriter::~WholeFileWriter() { Abandon(); }

bool WholeFileWriter::Begin(const std::string& target) {
  target_ = target;
  struct stat st;
  mode_t mode = NewFileMode();
  if (stat(target.c_str(), &st) == 0) {
    // The read-only attribute is the owner's write bit (even for a superuser, who could
    // write anyway).
    if (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR)) {
      SetLastError(ERROR_ACCESS_DENIED);
      errno = EACCES;
      return false;
    }
    mode = st.st_mode & 07777;
  }
  std::string dir = NativeDirName(target);
  {
    std::lock_guard<std::mutex> lock(g_liveMutex);
    RemoveStaleTemporaries(dir, NativeBaseName(target));
    temp_ = (dir == "/" ? "/" : dir + "/") + "." + NativeBaseName(target) + ".tmp-XXXXXX";
    fd_ = mkostemp(temp_.data(), O_CLOEXEC);
    if (fd_ >= 0) LiveTemporaries().insert(temp_);
  }
  if (fd_ < 0) {
    SetLastErrorFromErrno(errno);
    temp_.clear();
    return false;
  }
  fchmod(fd_, mode);
  return true;
}

bool WholeFileWriter::Write(const void* data, size_t size) {
  if (fd_ < 0 || failed_) return false;
  const char* p = static_cast<const char*>(data);
  int64_t limit = g_failWritesAfter.load();
  size_t allowed = size;
  if (limit >= 0 && written_ + static_cast<int64_t>(size) > limit)
    allowed = written_ >= limit ? 0 : static_cast<size_t>(limit - written_);
  if (!WriteAll(fd_, p, allowed)) {
    error_ = errno;
    failed_ = true;
    return false;
  }
  written_ += static_cast<int64_t>(allowed);
  if (allowed < size) {
    error_ = ENOSPC;
    failed_ = true;
    return false;
  }
  return true;
}

bool WholeFileWriter::Commit() {
  if (fd_ < 0) return false;
  if (!failed_ && fsync(fd_) != 0) {
    error_ = errno;
    failed_ = true;
  }
  if (::close(fd_) != 0 && !failed_) {
    error_ = errno;
    failed_ = true;
  }
  fd_ = -1;
  if (!failed_ && rename(temp_.c_str(), target_.c_str()) != 0) {
    error_ = errno;
    failed_ = true;
  }
  if (failed_) {
    unlink(temp_.c_str());
    ForgetTemporary(temp_);
    temp_.clear();
    SetLastErrorFromErrno(error_);
    errno = error_;
    return false;
  }
  ForgetTemporary(temp_);
  temp_.clear();
  // The rename itself is durable only once the folder is flushed; a failure here no longer
  // endangers the old or the new contents.
  int dirFd = ::open(NativeDirName(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

void WholeFileWriter::Abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) {
    unlink(temp_.c_str());
    ForgetTemporary(temp_);
  }
  temp_.clear();
}

}  // namespace platform::internal

namespace platform {

bool SaveFileWhole(const char* path, const void* data, size_t size) {
  std::string native;
  if (!NativePath(path, false, &native)) {
    // errno, as the C library's callers read it, says the same as the last error.
    errno =
        GetLastError() == static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE) ? ENAMETOOLONG : ENOENT;
    return false;
  }
  internal::WholeFileWriter writer;
  if (!writer.Begin(native)) return false;
  if (!writer.Write(data, size)) {
    writer.Commit();  // reports the write error and removes the temporary file
    return false;
  }
  return writer.Commit();
}

namespace testing {
void FailWritesAfter(int64_t bytes) { internal::g_failWritesAfter.store(bytes < 0 ? -1 : bytes); }
}  // namespace testing

}  // namespace platform
