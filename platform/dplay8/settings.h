// The stand-in's process-wide settings and its test hooks: injected failures, the last calls'
// arguments, live counts. Everything here is safe from any thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/testing/dplay8.h"

namespace platform::dplay8 {

inline constexpr uint16_t kDefaultDirectoryPort = 6073;

struct Settings {
  uint16_t directoryPort;  // never 0
  uint32_t timeoutMs;      // one connect, or one join's whole handshake
  bool loopbackOnly;       // listeners bind 127.0.0.1 instead of every interface
};
Settings CurrentSettings();

// The injected failure of a method (S_OK: none).
HRESULT InjectedFailure(testing::DirectPlayCall call);
// The injected failure of this creation, consumed by the asking (S_OK: none).
HRESULT TakeCreateFailure(const CLSID& clsid);

void RecordHost(const testing::DirectPlayHostCall& call);
void RecordConnect(const testing::DirectPlayConnectCall& call);
void RecordSetPeerInfo(const testing::DirectPlayPeerInfoCall& call);

extern std::atomic<int> g_livePeers;
extern std::atomic<int> g_liveAddresses;
extern std::atomic<int> g_runningThreads;
extern std::atomic<int> g_openChannels;

}  // namespace platform::dplay8
