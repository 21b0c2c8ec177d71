// A record of what the application frame and the not-yet-built modules were asked to do:
// the frame notes each start-up and teardown step in order, and every stand-in module function
// counts its calls. Tests read it to check orders and counts; it costs a counter increment.
#pragma once

#include <string>
#include <vector>

namespace vorn_trace {

// A step of the frame, in order (kept only while recording) and counted.
void Step(const char* name);
// A call of a stand-in function: counted only.
void Hit(const char* name);

// A call that carries a value worth checking: counted, and its value kept (last one wins).
void Value(const char* name, long long value);
long long LastValue(const char* name);

// Starts a new recording: clears the step list and every count.
void Start();
void Stop();
std::vector<std::string> Steps();
int Count(const char* name);

}  // namespace vorn_trace
