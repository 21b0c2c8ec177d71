// The program the application-frame tests run: its configuration callback and main function
// are whatever the running test sets.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace app_program {

extern std::function<void()> configure;
extern std::function<int()> gameMain;

// Runs the pump until it reports the end; returns the frames that ran.
int PumpUntilEnd();

// Fresh engine and window-system state, a mutex namespace of the test's own, the virtual clock.
class AppTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string dir_;
};

}  // namespace app_program
