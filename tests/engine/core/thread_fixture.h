// Thread-mode programs for the thread-system tests: workers that count their turns, and a
// program run with option 0x100 whose log is kept.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "engine/app/app_program.h"
#include "engine/core/thread.h"

namespace thread_fixture {

// A thread's routine and what it saw. It takes its turns until Switch returns 0, or until it has
// had `exitAfter` turns when that is positive, then calls Exit.
struct Worker {
  explicit Worker(int32_t i, int exit = 0) : index(i), exitAfter(exit) {}
  int32_t index;
  int exitAfter;
  std::atomic<int> turns{0};
  std::atomic<bool> left{false};
  // Shared by the workers of a test: each appends its index in its slices (first 64 turns).
  std::vector<int32_t>* order = nullptr;
  // Shared slice counter: how many workers are inside their slice at once, and the most seen.
  std::atomic<int>* inside = nullptr;
  std::atomic<int>* mostInside = nullptr;
  // Called once in the first slice.
  std::function<void()> firstSlice;

  uint32_t Register(const char* name = nullptr);
};

DWORD WINAPI WorkerRoutine(LPVOID worker);

class ThreadTest : public app_program::AppTest {
 protected:
  // Runs `body` as the main function of a thread-mode program with a log file; returns the log.
  std::string RunThreadProgram(const std::function<void()>& body);
};

}  // namespace thread_fixture
