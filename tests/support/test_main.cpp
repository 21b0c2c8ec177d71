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

namespace {

class Watchdog : public testing::EmptyTestEventListener {
 public:
  explicit Watchdog(std::chrono::seconds deadline) : deadline_(deadline) {
    thread_ = std::thread([this] { Watch(); });
  }
  ~Watchdog() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

  void OnTestStart(const testing::TestInfo& info) override {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = std::string(info.test_suite_name()) + "." + info.name();
    until_ = std::chrono::steady_clock::now() + deadline_;
    wake_.notify_all();
  }
  void OnTestEnd(const testing::TestInfo&) override {
    std::lock_guard<std::mutex> lock(mutex_);
    running_.clear();
    wake_.notify_all();
  }

 private:
  void Watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
      if (running_.empty()) {
        wake_.wait(lock);
        continue;
      }
      if (wake_.wait_until(lock, until_) == std::cv_status::timeout && !running_.empty() &&
          std::chrono::steady_clock::now() >= until_) {
        // The test's own thread is stuck: report from here and end the program at once,
        // without running destructors that may wait on the same stuck thread.
        std::fprintf(stderr, "\nTIMEOUT: %s still running after %lld s\n", running_.c_str(),
                     static_cast<long long>(deadline_.count()));
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(124);
      }
    }
  }

  const std::chrono::seconds deadline_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::string running_;
  std::chrono::steady_clock::time_point until_{};
  bool stopping_ = false;
  std::thread thread_;
};

std::chrono::seconds DeadlineFromEnvironment() {
  const char* text = std::getenv("HALVORINTH_TEST_DEADLINE");
  long seconds = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
  return std::chrono::seconds(seconds > 0 ? seconds : 120);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // A death test's child starts the program afresh instead of forking it with the watchdog's
  // thread (a fork can leave it a lock that no thread of the child will ever release).
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Listing the tests starts none: no watchdog thread for that.
  if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  testing::UnitTest::GetInstance()->listeners().Append(new Watchdog(DeadlineFromEnvironment()));
  return RUN_ALL_TESTS();
}
