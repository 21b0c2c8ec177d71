// The entry of every test program: GoogleTest's own, with a watchdog. One test that runs past
// its deadline ends the program with a line naming it, so a test that hangs (a wait whose
// signal never comes) is a named failure within minutes, not a run that stalls until CI's limit.
// The deadline is HALVORINTH_TEST_DEADLINE seconds (the build sets it per test; 120 if unset).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "platform/testing/gdi.h"

namespace {

// What the watchdog's thread and the listener share. It is never freed and the thread is never
// joined: a death test's forked child inherits them with the lock and the condition in whatever
// state the fork found them, and must not wait on them when it exits.
struct Watch {
  std::chrono::seconds deadline{};
  std::mutex mutex;
  std::condition_variable wake;
  std::string running;  // the test under way, empty between tests
  std::chrono::steady_clock::time_point until{};
};

void WatchForever(Watch* watch) {
  std::unique_lock<std::mutex> lock(watch->mutex);
  for (;;) {
    if (watch->running.empty()) {
      watch->wake.wait(lock);
      continue;
    }
    if (watch->wake.wait_until(lock, watch->until) == std::cv_status::timeout &&
        !watch->running.empty() && std::chrono::steady_clock::now() >= watch->until) {
      // The test's own thread is stuck: report from here and end the program at once,
      // without running destructors that may wait on the same stuck thread.
      std::fprintf(stderr, "\nTIMEOUT: %s still running after %lld s\n", watch->running.c_str(),
                   static_cast<long long>(watch->deadline.count()));
      std::fflush(stdout);
      std::fflush(stderr);
      _exit(124);
    }
  }
}

class Watchdog : public testing::EmptyTestEventListener {
 public:
  explicit Watchdog(std::chrono::seconds deadline) : watch_(new Watch) {
    watch_->deadline = deadline;
    std::thread(WatchForever, watch_).detach();
  }

  void OnTestStart(const testing::TestInfo& info) override {
    std::lock_guard<std::mutex> lock(watch_->mutex);
    watch_->running = std::string(info.test_suite_name()) + "." + info.name();
    watch_->until = std::chrono::steady_clock::now() + watch_->deadline;
    watch_->wake.notify_all();
  }
  void OnTestEnd(const testing::TestInfo&) override {
    std::lock_guard<std::mutex> lock(watch_->mutex);
    watch_->running.clear();
    watch_->wake.notify_all();
  }

 private:
  Watch* const watch_;
};

std::chrono::seconds DeadlineFromEnvironment() {
  const char* text = std::getenv("HALVORINTH_TEST_DEADLINE");
  long seconds = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
  return std::chrono::seconds(seconds > 0 ? seconds : 120);
}

}  // namespace

int main(int argc, char** argv) {
  // Tests set environment variables while they run: no thread of the platform's may be reading
  // the environment then (the font configuration's, which a display start would begin).
  platform::testing::SetFontsPreparedInBackground(false);
  testing::InitGoogleTest(&argc, argv);
  // A death test's child starts the program afresh instead of forking it with the watchdog's
  // thread (a fork can leave it a lock that no thread of the child will ever release).
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Listing the tests starts none: no watchdog thread for that.
  if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  testing::UnitTest::GetInstance()->listeners().Append(new Watchdog(DeadlineFromEnvironment()));
  return RUN_ALL_TESTS();
}
