// The test controls and the settings they change.
#include <mutex>

#include "platform/dplay8/address.h"
#include "platform/dplay8/peer.h"
#include "platform/dplay8/settings.h"

namespace platform::dplay8 {

std::atomic<int> g_livePeers{0};
std::atomic<int> g_liveAddresses{0};
std::atomic<int> g_runningThreads{0};
std::atomic<int> g_openChannels{0};

namespace {

// Holds only while kDuplicate is the last call in the enumeration, because calls is indexed by the
// enumerator's value.
constexpr int kCalls = static_cast<int>(testing::DirectPlayCall::kDuplicate) + 1;

struct Controls {
  std::mutex lock;
  // Until ResetDirectPlay is called, listeners take connections on every interface; after it they
  // are bound to loopback.
  Settings settings{kDefaultDirectoryPort, 5000, false};
  HRESULT calls[kCalls] = {};
  HRESULT createPeer = S_OK;
  HRESULT createAddress = S_OK;
  testing::DirectPlayHostCall host;
  testing::DirectPlayConnectCall connect;
  testing::DirectPlayPeerInfoCall peerInfo;
};

Controls& C() {
  static Controls* controls = new Controls;  // outlives every peer, also at exit
  return *controls;
}

}  // namespace

// Returns a copy, so a join under way keeps the settings it began with.
Settings CurrentSettings() {
  std::lock_guard<std::mutex> hold(C().lock);
  return C().settings;
}

// Stays in force for each later call until it is replaced or reset, unlike a creation failure,
// which is used up.
HRESULT InjectedFailure(testing::DirectPlayCall call) {
  std::lock_guard<std::mutex> hold(C().lock);
  return C().calls[static_cast<int>(call)];
}

HRESULT TakeCreateFailure(const CLSID& clsid) {
  std::lock_guard<std::mutex> hold(C().lock);
  // Any class other than the peer uses the address slot. Reading and clearing happen under one
  // lock, so two creations at once cannot both take the same failure.
  HRESULT* slot = clsid == CLSID_DirectPlay8Peer ? &C().createPeer : &C().createAddress;
  const HRESULT result = *slot;
  *slot = S_OK;
  return result;
}

void RecordHost(const testing::DirectPlayHostCall& call) {
  std::lock_guard<std::mutex> hold(C().lock);
  // The count lives in the stored record and outlasts the overwriting: after two calls the third
  // stores its arguments with count 3, whatever count it was passed.
  const int count = C().host.count;
  C().host = call;
  C().host.count = count + 1;
}

void RecordConnect(const testing::DirectPlayConnectCall& call) {
  std::lock_guard<std::mutex> hold(C().lock);
  const int count = C().connect.count;
  C().connect = call;
  C().connect.count = count + 1;
}

void RecordSetPeerInfo(const testing::DirectPlayPeerInfoCall& call) {
  std::lock_guard<std::mutex> hold(C().lock);
  const int count = C().peerInfo.count;
  C().peerInfo = call;
  C().peerInfo.count = count + 1;
}

}  // namespace platform::dplay8

namespace platform::testing {

using platform::dplay8::C;

// The live counts are left alone, as they follow objects and threads that still exist.
void ResetDirectPlay() {
  std::lock_guard<std::mutex> hold(C().lock);
  C().settings = {dplay8::kDefaultDirectoryPort, 5000, true};
  for (HRESULT& h : C().calls) h = S_OK;
  C().createPeer = C().createAddress = S_OK;
  C().host = {};
  C().connect = {};
  C().peerInfo = {};
}

void SetDirectPlayDirectoryPort(uint16_t port) {
  std::lock_guard<std::mutex> hold(C().lock);
  // Zero selects the default, which keeps the promise that directoryPort is not 0.
  C().settings.directoryPort = port != 0 ? port : dplay8::kDefaultDirectoryPort;
}

uint16_t DirectPlayDirectoryPort() {
  std::lock_guard<std::mutex> hold(C().lock);
  return C().settings.directoryPort;
}

void SetDirectPlayTimeout(uint32_t milliseconds) {
  std::lock_guard<std::mutex> hold(C().lock);
  // Affects deadlines set from now on; those already running keep theirs.
  C().settings.timeoutMs = milliseconds;
}

void FailNextDirectPlayCreate(const CLSID& clsid, HRESULT result) {
  std::lock_guard<std::mutex> hold(C().lock);
  (clsid == CLSID_DirectPlay8Peer ? C().createPeer : C().createAddress) = result;
}

void FailDirectPlayCall(DirectPlayCall call, HRESULT result) {
  std::lock_guard<std::mutex> hold(C().lock);
  // Passing S_OK takes the failure away again.
  C().calls[static_cast<int>(call)] = result;
}

DirectPlayAddressContents DirectPlayAddressOf(IDirectPlay8Address* address) {
  // A null address gives default contents, which lets Host and Connect ask before they have
  // checked their pointers.
  return address ? dplay8::AsAddress(address)->Contents() : DirectPlayAddressContents{};
}

DirectPlayHostCall LastDirectPlayHost() {
  std::lock_guard<std::mutex> hold(C().lock);
  return C().host;
}

DirectPlayConnectCall LastDirectPlayConnect() {
  std::lock_guard<std::mutex> hold(C().lock);
  return C().connect;
}

DirectPlayPeerInfoCall LastDirectPlaySetPeerInfo() {
  std::lock_guard<std::mutex> hold(C().lock);
  return C().peerInfo;
}

int LiveDirectPlayPeers() { return dplay8::g_livePeers.load(); }
int LiveDirectPlayAddresses() { return dplay8::g_liveAddresses.load(); }
int RunningDirectPlayThreads() { return dplay8::g_runningThreads.load(); }
int OpenDirectPlayConnections() { return dplay8::g_openChannels.load(); }

uint16_t DirectPlayHostPort(IDirectPlay8Peer* peer) {
  // The cast requires a peer made by this implementation. The port reads 0 before hosting starts
  // and after the session has ended.
  return peer ? static_cast<dplay8::Peer*>(peer)->hostPort() : 0;
}

}  // namespace platform::testing
