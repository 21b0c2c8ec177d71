// The machine's directory of hosted sessions: every hosting peer registers (application GUID,
// port) with it, and a joiner whose host address has no port asks the host machine's directory.
// It is a listener on the directory port, served by the network thread of the first peer that
// hosted on the machine; a registration lasts as long as its connection, so a host that ends
// (or crashes) leaves it at once. When the serving peer closes, the others register again and
// one of them serves the directory from then on.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <vector>

#include "platform/dplay8/settings.h"
#include "platform/dplay8/wire.h"

namespace platform::dplay8 {

// Of a registered host: the connection that holds its entry in another peer's directory, or
// the directory's listener when this peer serves it. Both -1 when neither could be had.
struct Registration {
  int client = -1;
  int listener = -1;
};
Registration Register(const GUID& application, uint16_t port, const Settings& settings);

// The port the directory at address gives for the application; 0 when none answers or none
// hosts it.
uint16_t Lookup(const in_addr& address, const GUID& application, const Settings& settings);

// The entries a serving peer keeps: its own (holder -1) and one per registration connection.
struct DirectoryEntry {
  GUID application;
  uint16_t port;
  int holder;  // the registration connection's socket
};

// One frame a directory connection sent: kRegister adds an entry held by that connection
// (true: keep the connection), kQuery is answered (false: done with it); anything else is
// refused (false).
bool ServeDirectoryFrame(int fd, FrameKind kind, const std::vector<uint8_t>& payload,
                         std::vector<DirectoryEntry>* entries, Clock::time_point deadline);

}  // namespace platform::dplay8
