// The machine's directory of hosted sessions: every hosting peer registers (application GUID,
// port) with it, and a joiner whose host address has no port asks the host machine's directory.
// It is a listener on the directory port, served by the network thread of the first peer that
// hosted on the machine; a registration lasts as long as its connection, so a host that ends
// (or crashes) leaves it at once. When the serving peer closes, the others register again and
// one of them serves the directory from then on.
//
// The directory lists a registration only once the registering host has answered at that port,
// as that application (its join port is probed before the entry is listed), and only from this
// machine; how many one address may hold is bounded (channels.h).
#pragma once

#include <netinet/in.h>

#include <cstdint>

#include "platform/dplay8/settings.h"
#include "platform/dplay8/wire.h"

namespace platform::dplay8 {

// Of a registered host: the connection that holds its entry in another peer's directory, or
// the directory's listener when this peer serves it. Both -1 when neither could be had.
struct Registration {
  int client = -1;
  int listener = -1;
  bool listed = false;  // the directory said so (always so for a listener)
};
// With waitForListing, returns once the directory has listed the entry, refused it or let the
// time limit pass (the connection is kept in the last case: it may be listed later). A network
// thread may not wait: it would have to answer the directory's probe itself.
Registration Register(const GUID& application, uint16_t port, const Settings& settings,
                      bool waitForListing);

// The port the directory at address gives for the application; 0 when none answers or none
// hosts it.
uint16_t Lookup(const in_addr& address, const GUID& application, const Settings& settings);

// The entries a serving peer keeps: its own (holder -1) and one per listed registration.
struct DirectoryEntry {
  GUID application;
  uint16_t port;
  int holder;  // the registration connection's socket
};

// The port a query for the application is answered with: the latest host's, 0 for none.
uint16_t PortOf(const std::vector<DirectoryEntry>& entries, const GUID& application);

}  // namespace platform::dplay8
