// What the benchmarks that run the whole game in process share: the program fixture outside a
// test run (a private folder with the demo data) and a monotonic clock.
#pragma once

#include <time.h>

#include "game/core/program_fixture.h"

class ProgramRun : public GameProgramTest {
 public:
  void TestBody() override {}
  using GameProgramTest::notes_;
  using GameProgramTest::PathOf;
  using GameProgramTest::RunProgram;
  using GameProgramTest::SetUp;
  using GameProgramTest::TearDown;
};

// <chrono> cannot be compiled for the game's code page; the monotonic clock in seconds.
inline double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
