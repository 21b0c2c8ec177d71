/*
 * Checks a DirectPlay peer's calls on the caller's thread and hands the running of the session to
 * a NetworkThread. Initialize has to come first, since it makes that object; Close stops and
 * discards it, after which Initialize may be called again. In between, Host or a successful
 * Connect takes the peer out of idle. Host opens the listener here and passes it on, while Connect
 * does the whole blocking handshake here and passes on its outcome, failed or not. The api_ lock
 * covers each use of network_, mode_ and name_ by these methods.
 */
#include "platform/dplay8/peer.h"

#include <random>
#include <utility>

#include "platform/dplay8/address.h"
#include "platform/dplay8/settings.h"

namespace platform::dplay8 {

namespace {

// A caller's wide text, or nothing when it is longer than the wire carries.
bool BoundedText(const WCHAR* text, std::u16string* out) {
  // Null counts as empty text. A text of exactly kMaxText units passes, because its terminator
  // ends the loop before the check; one unit more returns false with the first kMaxText units left
  // in out, so the result must be looked at first.
  out->clear();
  if (text == nullptr) return true;
  for (size_t i = 0; text[i] != 0; ++i) {
    if (i >= kMaxText) return false;
    out->push_back(text[i]);
  }
  return true;
}

// Cuts an overlong text where BoundedText refuses it, so that even a call that is then refused can
// be recorded. Null and empty both come out empty, which is why Described keeps separate flags for
// the pointers.
std::u16string Recorded(const WCHAR* text) {
  std::u16string out;
  for (size_t i = 0; text && text[i] != 0 && i < kMaxText; ++i) out.push_back(text[i]);
  return out;
}

testing::DirectPlayDescription Described(const DPN_APPLICATION_DESC& desc) {
  testing::DirectPlayDescription out;
  out.flags = desc.dwFlags;
  out.application = desc.guidApplication;
  out.hasSessionName = desc.pwszSessionName != nullptr;
  out.sessionName = Recorded(desc.pwszSessionName);
  out.hasPassword = desc.pwszPassword != nullptr;
  out.password = Recorded(desc.pwszPassword);
  return out;
}

// The session's secret, which the remaining players show the next host.
uint64_t SessionKey() {
  // One generator serves the whole process and is seeded on first use. It needs its own lock
  // because api_ guards just one peer, and two peers may start hosting at once.
  static std::mutex lock;
  static std::mt19937_64 source{std::random_device{}()};
  std::lock_guard<std::mutex> hold(lock);
  return source();
}

// An address without a provider passes. Connect accepts that for both its addresses; Host asks for
// hasProvider as well.
bool NamesTcpIp(const testing::DirectPlayAddressContents& address) {
  return !address.hasProvider || address.provider == CLSID_DP8SP_TCPIP;
}

}  // namespace

Peer::Peer() { ++g_livePeers; }

// A peer released without Close still has its network stopped here, before it leaves the live
// count.
Peer::~Peer() {
  if (network_) network_->Stop(false);
  --g_livePeers;
}

void* Peer::FindInterface(REFIID iid) {
  return iid == IID_IDirectPlay8Peer ? static_cast<IDirectPlay8Peer*>(this) : nullptr;
}

HRESULT Peer::Initialize(PVOID context, PFNDPNMESSAGEHANDLER handler, DWORD) {
  if (HRESULT failure = InjectedFailure(testing::DirectPlayCall::kInitialize); FAILED(failure))
    return failure;
  std::lock_guard<std::mutex> hold(api_);
  // Tested before the handler, so a second Initialize gets this answer even when it also passes a
  // null handler.
  if (network_) return DPNERR_ALREADYINITIALIZED;
  if (handler == nullptr) return DPNERR_INVALIDPARAM;
  // The session code writes the listening port through this pointer while hostPort() may be
  // reading it on another thread, hence the atomic. The peer must outlive the network's use of it.
  network_ = std::make_unique<NetworkThread>(context, handler, &hostPort_);
  mode_ = Mode::kIdle;
  return S_OK;
}

HRESULT Peer::SetPeerInfo(const DPN_PLAYER_INFO* info, PVOID, DPNHANDLE*, DWORD flags) {
  // Recorded ahead of the injected failure and the checks, so refused calls show up in the record
  // too. A null info leaves the previous record in place.
  if (info) {
    testing::DirectPlayPeerInfoCall call;
    call.infoFlags = info->dwInfoFlags;
    call.hasName = info->pwszName != nullptr;
    call.name = Recorded(info->pwszName);
    call.playerFlags = info->dwPlayerFlags;
    call.flags = flags;
    RecordSetPeerInfo(call);
  }
  if (HRESULT failure = InjectedFailure(testing::DirectPlayCall::kSetPeerInfo); FAILED(failure))
    return failure;
  std::lock_guard<std::mutex> hold(api_);
  if (!network_) return DPNERR_UNINITIALIZED;
  if (info == nullptr) return DPNERR_INVALIDPOINTER;
  if ((flags & DPNSETPEERINFO_SYNC) == 0) return DPNERR_INVALIDFLAGS;
  // Without DPNINFO_NAME the stored name stays. The text goes into a local first, so a name that
  // is too long also leaves the old one intact. Join reads name_ when it builds its request, so a
  // name must be set before Connect to go out with it.
  if (info->dwInfoFlags & DPNINFO_NAME) {
    std::u16string name;
    if (!BoundedText(info->pwszName, &name)) return DPNERR_INVALIDPARAM;
    name_ = std::move(name);
  }
  return S_OK;
}

HRESULT Peer::Unready(bool secured) const {
  if (!network_) return DPNERR_UNINITIALIZED;
  if (mode_ != Mode::kIdle) return DPNERR_ALREADYCONNECTED;
  if (secured) return DPNERR_INVALIDPARAM;  // no security descriptions or credentials here
  return S_OK;
}

HRESULT Peer::Host(const DPN_APPLICATION_DESC* desc, IDirectPlay8Address** devices,
                   DWORD device_count, const DPN_SECURITY_DESC* security,
                   const DPN_SECURITY_CREDENTIALS* credentials, PVOID, DWORD flags) {
  // Null or empty devices give a null device with default contents, which can still be recorded
  // and is refused further down. With two devices the first is recorded and the call is then
  // refused.
  IDirectPlay8Address* device = devices && device_count > 0 ? devices[0] : nullptr;
  const testing::DirectPlayAddressContents where = testing::DirectPlayAddressOf(device);
  if (desc) {
    testing::DirectPlayHostCall call;
    call.desc = Described(*desc);
    call.deviceCount = device_count;
    call.device = where;
    call.flags = flags;
    RecordHost(call);
  }
  if (HRESULT failure = InjectedFailure(testing::DirectPlayCall::kHost); FAILED(failure))
    return failure;
  std::lock_guard<std::mutex> hold(api_);
  if (HRESULT refused = Unready(security || credentials); FAILED(refused)) return refused;
  if (desc == nullptr) return DPNERR_INVALIDPOINTER;
  // The port is wider than 16 bits, so its range is checked before the cast below: 65536 would
  // become 0, which asks the system for a free port.
  if (device == nullptr || device_count != 1 || !where.hasProvider || !NamesTcpIp(where) ||
      where.port > 65535)
    return DPNERR_INVALIDDEVICEADDRESS;
  SessionTerms terms;
  terms.application = desc->guidApplication;
  terms.requirePassword = (desc->dwFlags & DPNSESSION_REQUIREPASSWORD) != 0;
  // Without DPNSESSION_REQUIREPASSWORD the caller's password is not even measured, and the stored
  // one is empty.
  if (!BoundedText(terms.requirePassword ? desc->pwszPassword : nullptr, &terms.password))
    return DPNERR_INVALIDPARAM;
  terms.migrate = (desc->dwFlags & DPNSESSION_MIGRATE_HOST) != 0;
  // Each admitted joiner gets this key in its JoinReply and has to show it again when it rejoins
  // after the host has gone.
  terms.key = SessionKey();

  const Settings settings = CurrentSettings();
  uint16_t port = 0;
  const int listener =
      Listen(where.hasPort ? static_cast<uint16_t>(where.port) : 0, settings.loopbackOnly, &port);
  if (listener < 0) return DPNERR_INVALIDDEVICEADDRESS;
  network_->StartHosting(listener, port, terms);
  // The directory lists us only once we answer its probe on the join port, which the network
  // thread serves from now on. Not being listed only keeps joiners without a port away; the
  // session itself is up.
  network_->Listed(Register(terms.application, port, settings, true));
  // Set only after the listener is open, so a refusal before that leaves the peer idle and Host
  // can be tried again.
  mode_ = Mode::kHosting;
  return S_OK;
}

HRESULT Peer::Connect(const DPN_APPLICATION_DESC* desc, IDirectPlay8Address* host,
                      IDirectPlay8Address* device, const DPN_SECURITY_DESC* security,
                      const DPN_SECURITY_CREDENTIALS* credentials, const void*, DWORD, PVOID, PVOID,
                      DPNHANDLE*, DWORD flags) {
  const testing::DirectPlayAddressContents where = testing::DirectPlayAddressOf(host);
  const testing::DirectPlayAddressContents local = testing::DirectPlayAddressOf(device);
  if (desc) {
    testing::DirectPlayConnectCall call;
    call.desc = Described(*desc);
    call.host = where;
    call.device = local;
    call.flags = flags;
    RecordConnect(call);
  }
  if (HRESULT failure = InjectedFailure(testing::DirectPlayCall::kConnect); FAILED(failure))
    return failure;
  std::lock_guard<std::mutex> hold(api_);
  if (HRESULT refused = Unready(security || credentials); FAILED(refused)) return refused;
  if (desc == nullptr || host == nullptr) return DPNERR_INVALIDPOINTER;
  // Only the synchronous form is taken: the call returns once the join has succeeded or failed.
  if ((flags & DPNCONNECT_SYNC) == 0) return DPNERR_INVALIDFLAGS;
  if (!where.hasHostname || !NamesTcpIp(where) || where.port > 65535)
    return DPNERR_INVALIDHOSTADDRESS;
  if (device && !NamesTcpIp(local)) return DPNERR_INVALIDDEVICEADDRESS;
  std::u16string password;
  const bool withPassword = (desc->dwFlags & DPNSESSION_REQUIREPASSWORD) != 0;
  if (!BoundedText(withPassword ? desc->pwszPassword : nullptr, &password))
    return DPNERR_INVALIDPARAM;

  JoinOutcome outcome;
  // The password is kept in the terms as well as sent: should this peer become host later,
  // AnswerJoin checks new joiners against it.
  outcome.terms.application = desc->guidApplication;
  outcome.terms.password = password;
  const HRESULT result = Join(where, &outcome);
  outcome.result = result;
  // A failed join is handed over too, because BeginJoined reports its result to the handler in
  // DPN_MSGID_CONNECT_COMPLETE. The mode then stays idle and the caller may connect again.
  network_->Joined(std::move(outcome));
  if (SUCCEEDED(result)) mode_ = Mode::kJoined;
  return result;
}

// The local side of a join is whatever port the system gives the outgoing connection; the
// device address's port names no listener of a joiner. A joiner listens only to take over
// as host, on a port of the system's choosing.
HRESULT Peer::Join(const testing::DirectPlayAddressContents& host, JoinOutcome* outcome) {
  const Settings settings = CurrentSettings();
  in_addr address{};
  if (!Resolve(host.hostname, &address)) return DPNERR_INVALIDHOSTADDRESS;
  const GUID& application = outcome->terms.application;
  const uint16_t port =
      host.hasPort ? static_cast<uint16_t>(host.port) : Lookup(address, application, settings);
  if (port == 0) return DPNERR_NOCONNECTION;
  // The time limit starts after the name and directory lookups, then covers connecting, sending
  // and the reply together.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(settings.timeoutMs);
  const int fd = ConnectBefore(address, port, deadline);
  if (fd < 0) return DPNERR_NOCONNECTION;
  uint16_t listenerPort = 0;
  // Opened before the request is built, because the request carries its port. Failing to listen
  // does not fail the join: port 0 is sent, and this peer's session ends if the host is lost.
  const int listener = Listen(0, settings.loopbackOnly, &listenerPort);

  JoinRequest request{application, outcome->terms.password, name_,
                      listener >= 0 ? listenerPort : uint16_t{0}};
  FrameKind kind{};
  std::vector<uint8_t> payload;
  JoinReply& reply = outcome->reply;
  HRESULT result = S_OK;
  // Bytes read past the reply stay in leftover. They begin the host's next frames, and BeginJoined
  // passes them to the link.
  if (!SendBefore(fd, Encode(request), deadline) ||
      !ReceiveFrameBefore(fd, deadline, &outcome->leftover, &kind, &payload) ||
      kind != kJoinReply) {
    // The clock alone tells a time-out from a broken connection: a failure seen at or after the
    // deadline counts as timed out.
    result = Clock::now() >= deadline ? DPNERR_TIMEDOUT : DPNERR_NOCONNECTION;
  } else if (!Decode(payload, &reply) || (SUCCEEDED(reply.result) && reply.self == 0)) {
    // A reply that cannot be decoded, or that admits this peer without giving it a player id,
    // counts as no connection.
    result = DPNERR_NOCONNECTION;
  } else {
    // The host's own verdict reaches the caller unchanged, for example DPNERR_INVALIDPASSWORD.
    result = reply.result;
  }
  if (FAILED(result)) {
    // The outcome has been given no socket yet, so both are still owned here. The listener may be
    // -1, which CloseSocket ignores.
    CloseSocket(fd);
    CloseSocket(listener);
    return result;
  }
  outcome->link = fd;
  outcome->terms.migrate = reply.migrate;
  outcome->terms.requirePassword = reply.requirePassword;
  outcome->terms.key = reply.key;
  // Only a session that migrates has use for a joiner's listener; otherwise it is closed at once.
  if (reply.migrate) {
    outcome->listener = listener;
    outcome->listenerPort = listenerPort;
  } else {
    CloseSocket(listener);
  }
  return S_OK;
}

HRESULT Peer::Close(DWORD) {
  if (HRESULT failure = InjectedFailure(testing::DirectPlayCall::kClose); FAILED(failure))
    return failure;
  std::lock_guard<std::mutex> hold(api_);
  if (!network_) return DPNERR_UNINITIALIZED;
  network_->Stop(false);
  network_.reset();
  // name_ is kept, so a peer that is initialised again joins under the name set earlier.
  mode_ = Mode::kIdle;
  return S_OK;
}

namespace {

HRESULT CreatePeer(REFIID iid, void** object) {
  if (HRESULT failure = TakeCreateFailure(CLSID_DirectPlay8Peer); FAILED(failure)) {
    if (object) *object = nullptr;
    return failure;
  }
  return HandOut(new Peer(), iid, object);
}

// The comma expression runs the registration while this constant is initialised, so no other code
// has to call it.
const bool g_registered = (RegisterComClass(CLSID_DirectPlay8Peer, CreatePeer), true);

}  // namespace

}  // namespace platform::dplay8
