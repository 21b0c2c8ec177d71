/*
 * Finds executables and runs them as child processes that get this process's environment.
 * FindProgram turns a bare name into a path, which the two starters need because posix_spawn does
 * not search PATH for argv[0]. StartProgram returns at once, while RunProgram blocks until the
 * output pipe closes and the child has exited.
 */
#include "platform/win32/desktop_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace platform::win {

namespace {

// The result points into the strings of argv, so argv must stay alive and unchanged until the
// spawn call returns. The closing null is how the child's argument list ends.
std::vector<char*> Words(const std::vector<std::string>& argv) {
  std::vector<char*> words;
  for (const std::string& a : argv) words.push_back(const_cast<char*>(a.c_str()));
  words.push_back(nullptr);
  return words;
}

}  // namespace

bool Runnable(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

std::string FindProgram(const std::string& name) {
  if (name.empty()) return "";
  if (name.find('/') != std::string::npos) return Runnable(name) ? name : "";
  const char* path = std::getenv("PATH");
  const std::string folders = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  // The <= lets an empty last entry count as the current folder: for "/bin:" the second round
  // starts at 5, the size, and tries "./name".
  while (start <= folders.size()) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = end > start ? folders.substr(start, end - start) : ".";
    const std::string candidate = folder + "/" + name;
    if (Runnable(candidate)) return candidate;
    start = end + 1;
  }
  return "";
}

pid_t StartProgram(const std::vector<std::string>& argv, const std::string& folder) {
  if (argv.empty()) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<char*> words = Words(argv);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, words.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed) return -1;
  // A child that cannot enter its folder ends at once with status 127; it still ran.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return pid;
}

int RunProgram(const std::vector<std::string>& argv, std::string* output, std::size_t limit) {
  if (argv.empty()) return -1;
  int pipeEnds[2];
  // With O_CLOEXEC the child keeps only the copy made by dup2. A child spawned elsewhere meanwhile
  // does not inherit the write end, which would hold the pipe open.
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  std::vector<char*> words = Words(argv);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, words.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Must be closed before reading: while this process holds a write end, read never reports the
  // end.
  close(pipeEnds[1]);
  if (failed) {
    close(pipeEnds[0]);
    return -1;
  }
  // Read to the end so that the program never blocks on a full pipe; keep what fits.
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // With a limit of 5000, a first read of 4096 bytes is kept whole and at most 904 bytes of the
    // next.
    if (output && output->size() < limit)
      output->append(buffer,
                     std::min<std::size_t>(static_cast<std::size_t>(n), limit - output->size()));
  }
  close(pipeEnds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace platform::win
