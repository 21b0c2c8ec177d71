// Test controls of the DirectPlay 8 peers and addresses: injected failures, the arguments the
// last Host / Connect / SetPeerInfo saw, live object counts, the directory's port and the
// time limits of joining.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dplay8.h"

namespace platform::testing {

// Back to the test start: no failure pending, no call recorded, hosts and the directory listen
// on 127.0.0.1 only, the default time limits, the default directory port.
void ResetDirectPlay();

// The port of this machine's directory, which hosts register with and joiners ask when the
// host address has no port. 0 selects the well-known default. Takes effect for later Host and
// Connect calls; a running directory keeps its port.
void SetDirectPlayDirectoryPort(uint16_t port);
uint16_t DirectPlayDirectoryPort();

// The time limit of one TCP connect, and of a join's whole handshake, in milliseconds.
void SetDirectPlayTimeout(uint32_t milliseconds);

// The next CoCreateInstance of this class (CLSID_DirectPlay8Peer or CLSID_DirectPlay8Address)
// fails with `result`; the one after it succeeds again.
void FailNextDirectPlayCreate(const CLSID& clsid, HRESULT result);

// A method that fails with a given result (without doing anything) until cleared with S_OK or
// ResetDirectPlay. kAddPort / kAddHostname fail AddComponent of that key only.
enum class DirectPlayCall {
  kInitialize,
  kSetPeerInfo,
  kHost,
  kConnect,
  kClose,
  kBuildFromURLA,
  kAddPort,
  kAddHostname,
  kDuplicate,
};
void FailDirectPlayCall(DirectPlayCall call, HRESULT result);

// What an address holds.
struct DirectPlayAddressContents {
  bool hasProvider = false;
  GUID provider{};
  bool hasPort = false;
  DWORD port = 0;
  bool hasHostname = false;
  std::u16string hostname;
};
DirectPlayAddressContents DirectPlayAddressOf(IDirectPlay8Address* address);

// The arguments of the last call, copied as the call began (count: calls since the reset).
struct DirectPlayDescription {
  DWORD flags = 0;
  GUID application{};
  bool hasSessionName = false;
  std::u16string sessionName;
  bool hasPassword = false;
  std::u16string password;
};

struct DirectPlayHostCall {
  int count = 0;
  DirectPlayDescription desc;
  DWORD deviceCount = 0;
  DirectPlayAddressContents device;
  DWORD flags = 0;
};
DirectPlayHostCall LastDirectPlayHost();

struct DirectPlayConnectCall {
  int count = 0;
  DirectPlayDescription desc;
  DirectPlayAddressContents host;
  DirectPlayAddressContents device;
  DWORD flags = 0;
};
DirectPlayConnectCall LastDirectPlayConnect();

struct DirectPlayPeerInfoCall {
  int count = 0;
  DWORD infoFlags = 0;
  bool hasName = false;
  std::u16string name;
  DWORD playerFlags = 0;
  DWORD flags = 0;
};
DirectPlayPeerInfoCall LastDirectPlaySetPeerInfo();

// Objects alive now, and network threads running now (one per initialised peer).
int LiveDirectPlayPeers();
int LiveDirectPlayAddresses();
int RunningDirectPlayThreads();
// Connections the peers' network threads hold now (not counting listeners).
int OpenDirectPlayConnections();

// The port a hosting peer listens on; 0 when it does not host.
uint16_t DirectPlayHostPort(IDirectPlay8Peer* peer);

}  // namespace platform::testing
