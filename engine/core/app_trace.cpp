/*
 * Collects named events in three shared containers: an ordered step list, call counts and last
 * values. Step and Value both go through Hit, so either one also counts; only the step list
 * depends on the recording flag. Start empties all three, while Stop leaves them readable.
 */
#include "engine/core/app_trace.h"

#include <map>

namespace vorn_trace {

namespace {
bool g_recording = false;
// Built on first use, so a step noted during another file's static initialisation finds a live
// list.
std::vector<std::string>& StepList() {
  static std::vector<std::string> steps;
  return steps;
}
std::map<std::string, int>& Counts() {
  static std::map<std::string, int> counts;
  return counts;
}
std::map<std::string, long long>& Values() {
  static std::map<std::string, long long> values;
  return values;
}
}  // namespace

void Step(const char* name) {
  if (g_recording) StepList().emplace_back(name);
  Hit(name);
}

void Hit(const char* name) { ++Counts()[name]; }

void Value(const char* name, long long value) {
  Hit(name);
  Values()[name] = value;
}

long long LastValue(const char* name) {
  auto it = Values().find(name);
  return it == Values().end() ? 0 : it->second;
}

void Start() {
  StepList().clear();
  Counts().clear();
  Values().clear();
  g_recording = true;
}

void Stop() { g_recording = false; }

std::vector<std::string> Steps() { return StepList(); }

int Count(const char* name) {
  auto it = Counts().find(name);
  return it == Counts().end() ? 0 : it->second;
}

}  // namespace vorn_trace
