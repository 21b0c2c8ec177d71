#include "platform/dplay8/peer.h"

#include <utility>

#include "platform/dplay8/address.h"
#include "platform/dplay8/settings.h"

namespace platform::dplay8 {

namespace {

// A caller's wide text, or nothing when it is longer than the wire carries.
bool BoundedText(const WCHAR* text, std::u16string* out) {
  out->clear();
  if (text == nullptr) return true;
  for (size_t i = 0; text[i] != 0; ++i) {
    if (i >= kMaxText) return false;
    out->push_back(text[i]);
  }
  return true;
}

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

bool NamesTcpIp(const testing::DirectPlayAddressContents& address) {
  return !address.hasProvider || address.provider == CLSID_DP8SP_TCPIP;
}

}  // namespace

Peer::Peer() { ++g_livePeers; }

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
  if (network_) return DPNERR_ALREADYINITIALIZED;
  if (handler == nullptr) return DPNERR_INVALIDPARAM;
  network_ = std::make_unique<NetworkThread>(context, handler);
  mode_ = Mode::kIdle;
  return S_OK;
}

HRESULT Peer::SetPeerInfo(const DPN_PLAYER_INFO* info, PVOID, DPNHANDLE*, DWORD flags) {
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
  if (device == nullptr || device_count != 1 || !where.hasProvider || !NamesTcpIp(where) ||
      where.port > 65535)
    return DPNERR_INVALIDDEVICEADDRESS;
  HostTerms terms;
  terms.application = desc->guidApplication;
  terms.requirePassword = (desc->dwFlags & DPNSESSION_REQUIREPASSWORD) != 0;
  if (!BoundedText(terms.requirePassword ? desc->pwszPassword : nullptr, &terms.password))
    return DPNERR_INVALIDPARAM;

  const Settings settings = CurrentSettings();
  uint16_t port = 0;
  const int listener =
      Listen(where.hasPort ? static_cast<uint16_t>(where.port) : 0, settings.loopbackOnly, &port);
  if (listener < 0) return DPNERR_INVALIDDEVICEADDRESS;
  terms.port = port;
  // Not being listed only keeps joiners without a port away; the session itself is up.
  const Registration registration = Register(terms.application, port, settings);
  network_->StartHosting(listener, registration, terms);
  mode_ = Mode::kHosting;
  hostPort_ = port;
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
  if ((flags & DPNCONNECT_SYNC) == 0) return DPNERR_INVALIDFLAGS;
  if (!where.hasHostname || !NamesTcpIp(where) || where.port > 65535)
    return DPNERR_INVALIDHOSTADDRESS;
  if (device && !NamesTcpIp(local)) return DPNERR_INVALIDDEVICEADDRESS;
  std::u16string password;
  const bool withPassword = (desc->dwFlags & DPNSESSION_REQUIREPASSWORD) != 0;
  if (!BoundedText(withPassword ? desc->pwszPassword : nullptr, &password))
    return DPNERR_INVALIDPARAM;

  int link = -1;
  DPNID hostId = 0, selfId = 0;
  const HRESULT result = Join(desc->guidApplication, password, where, &link, &hostId, &selfId);
  network_->Joined(link, result, hostId, selfId);
  if (SUCCEEDED(result)) mode_ = Mode::kJoined;
  return result;
}

// The local side of a join is whatever port the system gives the outgoing connection: the
// device address's port names no listener of a joiner.
HRESULT Peer::Join(const GUID& application, const std::u16string& password,
                   const testing::DirectPlayAddressContents& host, int* link, DPNID* hostId,
                   DPNID* selfId) {
  const Settings settings = CurrentSettings();
  in_addr address{};
  if (!Resolve(host.hostname, &address)) return DPNERR_INVALIDHOSTADDRESS;
  const uint16_t port =
      host.hasPort ? static_cast<uint16_t>(host.port) : Lookup(address, application, settings);
  if (port == 0) return DPNERR_NOCONNECTION;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(settings.timeoutMs);
  const int fd = ConnectBefore(address, port, deadline);
  if (fd < 0) return DPNERR_NOCONNECTION;

  Writer w;
  w.Guid(application);
  w.Text(password);
  w.Text(name_);
  FrameKind kind{};
  std::vector<uint8_t> payload;
  uint32_t verdict = 0;
  if (!SendBefore(fd, w.Frame(kJoin), deadline) ||
      !ReceiveFrameBefore(fd, deadline, &kind, &payload) || kind != kJoinReply) {
    CloseSocket(fd);
    return Clock::now() >= deadline ? DPNERR_TIMEDOUT : DPNERR_NOCONNECTION;
  }
  Reader r(payload);
  if (!r.U32(&verdict) || !r.U32(hostId) || !r.U32(selfId) || !r.AtEnd())
    verdict = static_cast<uint32_t>(DPNERR_NOCONNECTION);
  if (FAILED(static_cast<HRESULT>(verdict))) {
    CloseSocket(fd);
    return static_cast<HRESULT>(verdict);
  }
  *link = fd;
  return S_OK;
}

HRESULT Peer::Close(DWORD) {
  if (HRESULT failure = InjectedFailure(testing::DirectPlayCall::kClose); FAILED(failure))
    return failure;
  std::lock_guard<std::mutex> hold(api_);
  if (!network_) return DPNERR_UNINITIALIZED;
  network_->Stop(false);
  network_.reset();
  mode_ = Mode::kIdle;
  hostPort_ = 0;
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

const bool g_registered = (RegisterComClass(CLSID_DirectPlay8Peer, CreatePeer), true);

}  // namespace

}  // namespace platform::dplay8
