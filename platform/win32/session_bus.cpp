// The desktop's message bus is only ever joined, never started. Without a session bus in the
// environment, the bus libraries that SDL and the sound servers' clients load would try to
// launch one (running a launcher through every folder of the PATH, some tens of milliseconds at
// start-up, and a daemon that outlives the program). Before anything can ask for the bus, a
// process with no bus to join is given an address no library can connect to, so that the
// request fails at once.
#include "platform/win32/session_bus.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace platform::win {
namespace {

bool SessionBusReachable() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
    return true;
  // The per-user bus of the login session, which the libraries find on their own.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  struct stat info {};
  const std::string socket = std::string(runtime) + "/bus";
  return stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

struct BeforeMain {
  BeforeMain() { KeepSessionBusFromLaunching(); }
};
const BeforeMain g_beforeMain;

}  // namespace

void KeepSessionBusFromLaunching() {
  if (!SessionBusReachable()) setenv("DBUS_SESSION_BUS_ADDRESS", kNoSessionBus, 1);
}

}  // namespace platform::win
