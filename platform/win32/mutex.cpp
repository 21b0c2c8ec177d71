#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/testing/kernel.h"
#include "platform/win32/handle.h"
#include "platform/win32/mutex.h"
#include "platform/win32_thread.h"

namespace k = platform::kernel;

namespace {

// Tests move named mutexes into a folder of their own; the variable carries the choice to
// child processes.
constexpr const char* kNamespaceVariable = "HALVORINTH_MUTEX_DIR";

// Owned by one thread at a time, recursively. A named mutex also holds an exclusive flock on its
// lock file while a thread of this process owns it, so it is owned by one process at a time;
// the kernel drops the lock when the process ends, however it ends.
class MutexObject final : public k::Object {
 public:
  explicit MutexObject(int lock_file) : lock_file_(lock_file) {}
  ~MutexObject() override {
    if (lock_file_ >= 0) close(lock_file_);
  }

  bool Waitable() const override { return true; }
  bool NeedsPolling() const override { return lock_file_ >= 0; }

  bool Signalled(DWORD thread_id) override {
    if (owner_ == thread_id) return true;
    if (owner_ != 0) return false;
    // The file lock taken here is kept even when a wait for all objects does not go on to take
    // the mutex; the next wait of this process then finds it already held.
    if (lock_file_ >= 0 && !file_locked_) file_locked_ = flock(lock_file_, LOCK_EX | LOCK_NB) == 0;
    return lock_file_ < 0 || file_locked_;
  }
  void Take(DWORD thread_id) override {
    owner_ = thread_id;
    ++recursion_;
  }
  // False when thread_id does not own the mutex.
  bool Release(DWORD thread_id) {
    if (owner_ != thread_id || recursion_ == 0) return false;
    if (--recursion_ == 0) {
      owner_ = 0;
      if (file_locked_) flock(lock_file_, LOCK_UN);
      file_locked_ = false;
    }
    return true;
  }

 private:
  const int lock_file_;
  bool file_locked_ = false;
  DWORD owner_ = 0;
  DWORD recursion_ = 0;
};

std::string& LockFailure() {
  static auto* failure = new std::string;
  return *failure;
}

std::map<std::string, std::weak_ptr<MutexObject>>& NamedMutexes() {
  static auto* named = new std::map<std::string, std::weak_ptr<MutexObject>>;
  return *named;
}

std::string LockFolder() {
  const char* chosen = std::getenv(kNamespaceVariable);
  if (chosen != nullptr && chosen[0] != '\0') return chosen;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code error;
  if (runtime != nullptr && runtime[0] != '\0' && std::filesystem::is_directory(runtime, error))
    return runtime;
  std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  return error ? std::string("/tmp") : temp.string();
}

// A file name for any mutex name: bytes outside [A-Za-z0-9._-] are written as %XX, and names
// too long for a file name keep their start and a hash of the whole.
std::string LockFileName(const std::string& name) {
  std::string encoded;
  for (unsigned char c : name) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '.' || c == '_' || c == '-';
    if (plain) {
      encoded += static_cast<char>(c);
    } else {
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", c);
      encoded += escape;
    }
  }
  constexpr std::size_t kKept = 160;
  if (encoded.size() > kKept) {
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : name) hash = (hash ^ c) * 1099511628211ull;
    char tail[24];
    std::snprintf(tail, sizeof tail, "~%016llx", static_cast<unsigned long long>(hash));
    encoded = encoded.substr(0, kKept) + tail;
  }
  // The shared temporary folder holds the locks of every user: each user's have their own
  // names, so one user's lock never stands in another's way.
  return "halvorinth-mutex-" + std::to_string(getuid()) + "-" + encoded + ".lock";
}

}  // namespace

std::string platform::internal::LockOpenFailure() {
  std::lock_guard<std::mutex> hold(k::Lock());
  return LockFailure();
}

void platform::testing::SetMutexNamespace(const char* folder) {
  if (folder == nullptr || folder[0] == '\0') {
    unsetenv(kNamespaceVariable);
  } else {
    setenv(kNamespaceVariable, folder, 1);
  }
}

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initial_owner, LPCSTR name) {
  std::shared_ptr<MutexObject> mutex;
  bool existed = false;
  if (name == nullptr || name[0] == '\0') {
    mutex = std::make_shared<MutexObject>(-1);
  } else {
    std::string path = LockFolder() + "/" + LockFileName(name);
    std::lock_guard<std::mutex> hold(k::Lock());
    std::weak_ptr<MutexObject>& slot = NamedMutexes()[path];
    mutex = slot.lock();
    existed = mutex != nullptr;
    if (!existed) {
      int file = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
      if (file < 0) {
        // Not the same as a lock another process holds: say why on stderr.
        LockFailure() = path + ": " + std::strerror(errno);
        std::fprintf(stderr, "lock: cannot open %s\n", LockFailure().c_str());
        std::fflush(stderr);
        NamedMutexes().erase(path);
        k::SetError(ERROR_ACCESS_DENIED);
        return nullptr;
      }
      mutex = std::make_shared<MutexObject>(file);
      slot = mutex;
    }
  }
  if (initial_owner) {
    std::lock_guard<std::mutex> hold(k::Lock());
    DWORD self = k::CurrentThreadId();
    if (mutex->Signalled(self)) mutex->Take(self);
  }
  HANDLE handle = k::Insert(std::move(mutex));
  k::SetError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

BOOL ReleaseMutex(HANDLE mutex) {
  auto object = k::FindAs<MutexObject>(mutex);
  if (object == nullptr) {
    k::SetError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  bool released;
  {
    std::lock_guard<std::mutex> hold(k::Lock());
    released = object->Release(k::CurrentThreadId());
  }
  if (!released) {
    k::SetError(ERROR_NOT_OWNER);
    return FALSE;
  }
  k::Changed().notify_all();
  return TRUE;
}
