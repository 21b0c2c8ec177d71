// Internal: starting the desktop's helper programs (openers, dialog programs) and others.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace platform::win {

// A regular file we may run.
bool Runnable(const std::string& path);

// The full path of a program found on PATH (a name with a '/' is taken as it is when it can
// be run), or "".
std::string FindProgram(const std::string& name);

// Starts argv[0] (a path) with the other words as its arguments, its working folder `folder`
// (empty: ours). The child runs on its own; a thread of ours reaps it. Its pid, or -1.
pid_t StartProgram(const std::vector<std::string>& argv, const std::string& folder);

// Runs argv[0] to its end and keeps the first `limit` bytes of what it writes on its standard
// output. Its exit status, or -1 when it could not be started or did not end normally.
int RunProgram(const std::vector<std::string>& argv, std::string* output, std::size_t limit);

}  // namespace platform::win
