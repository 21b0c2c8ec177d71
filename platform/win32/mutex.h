// Internal: what went wrong when a named mutex's lock file could not be opened.
#pragma once

#include <string>

namespace platform::internal {

// "<lock file>: <reason>" of the last named mutex whose lock file could not be opened; empty
// when every one opened.
std::string LockOpenFailure();

}  // namespace platform::internal
