// The process never launches a session bus: without one to join it names an address that fails
// at once; a bus in the environment or the login session's socket is left to be joined.
#include "platform/win32/session_bus.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>

#include "base_temp_dir.h"

namespace {

// Restores an environment variable when the test ends.
class SavedVariable {
 public:
  explicit SavedVariable(const char* name) : name_(name) {
    if (const char* v = getenv(name)) value_ = v;
  }
  ~SavedVariable() {
    if (value_)
      setenv(name_, value_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> value_;
};

// A listening unix socket at `path`, closed with the object.
class ListeningSocket {
 public:
  explicit ListeningSocket(const std::string& path) : fd_(socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    bound_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
             listen(fd_, 1) == 0;
  }
  ~ListeningSocket() {
    if (fd_ >= 0) close(fd_);
  }
  bool bound() const { return bound_; }

 private:
  int fd_;
  bool bound_ = false;
};

std::string Address() {
  const char* v = getenv("DBUS_SESSION_BUS_ADDRESS");
  return v ? v : "(unset)";
}

TEST(SessionBusTest, AnAddressThatFailsOnlyWhenThereIsNoBusToJoin) {
  const SavedVariable address("DBUS_SESSION_BUS_ADDRESS"), runtime("XDG_RUNTIME_DIR");
  base_test::TempDir dir;
  ASSERT_FALSE(dir.path().empty());

  // Nothing named, no runtime folder: the failing address.
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  unsetenv("XDG_RUNTIME_DIR");
  platform::win::KeepSessionBusFromLaunching();
  EXPECT_EQ(Address(), platform::win::kNoSessionBus);

  // A runtime folder without the bus's socket, or with a plain file of its name.
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
  platform::win::KeepSessionBusFromLaunching();
  EXPECT_EQ(Address(), platform::win::kNoSessionBus) << "no socket";
  base_test::WriteBytes(dir / "bus", "not a socket");
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  platform::win::KeepSessionBusFromLaunching();
  EXPECT_EQ(Address(), platform::win::kNoSessionBus) << "a file, not a socket";

  // The login session's socket: left for the libraries to find.
  unlink((dir / "bus").c_str());
  ListeningSocket bus(dir / "bus");
  ASSERT_TRUE(bus.bound());
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  platform::win::KeepSessionBusFromLaunching();
  EXPECT_EQ(Address(), "(unset)");

  // A bus named in the environment stays named.
  unsetenv("XDG_RUNTIME_DIR");
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/some/bus", 1);
  platform::win::KeepSessionBusFromLaunching();
  EXPECT_EQ(Address(), "unix:path=/run/some/bus");
}

}  // namespace
