// The directory as the network thread serves it, and the thread's own entry in it.
#include <arpa/inet.h>

#include <algorithm>

#include "platform/dplay8/network.h"
#include "platform/dplay8/settings.h"

namespace platform::dplay8 {

namespace {

// A refused registration is tried again after a while, and not for ever.
constexpr auto kRegisterRetry = std::chrono::milliseconds(100);
constexpr int kRegisterTries = 10;

bool FromThisMachine(uint32_t address) { return (ntohl(address) >> 24) == 127; }

}  // namespace

void NetworkThread::Register() {
  TakeRegistration(dplay8::Register(terms_.application, listenerPort_, CurrentSettings(), false));
}

void NetworkThread::TakeRegistration(const Registration& registration) {
  if (registration.client >= 0) {
    Channel c;
    c.fd = registration.client;
    c.role = Role::kRegistration;
    c.opened = Clock::now();
    c.acked = registration.listed;
    Add(std::move(c));
  }
  if (registration.listener >= 0) {
    directoryListener_ = registration.listener;
    entries_.push_back({terms_.application, listenerPort_, -1});
  }
}

void NetworkThread::RegistrationLost(const Channel& channel) {
  if (!hosting_) return;
  if (channel.acked) {
    // The directory has gone with the peer that served it: register again.
    registerFailures_ = 0;
    Register();
  } else if (++registerFailures_ < kRegisterTries) {
    registerAt_ = Clock::now() + kRegisterRetry;
  }
}

bool NetworkThread::ServeDirectoryFrame(int fd, FrameKind kind,
                                        const std::vector<uint8_t>& payload) {
  const Channel* c = Find(channels_, fd);
  switch (c->role) {
    case Role::kDirectoryClient:
      if (kind == kRegister) return StartVerifying(fd, payload);
      if (kind == kQuery) {
        Query query;
        if (Decode(payload, &query))
          SendNow(fd, Encode(QueryReply{PortOf(entries_, query.application)}));
      }
      return false;  // a query is answered once; anything else is not ours
    case Role::kProbe: return kind == kProbeReply && FinishVerifying(fd, payload);
    case Role::kRegistration:
      if (kind == kRegisterReply && payload.empty()) Find(channels_, fd)->acked = true;
      return true;
    default: return true;  // a registration has nothing more to say; what it says is let be
  }
}

// A registration is listed once its host answers a probe at the port it names, as the
// application it names; until then it holds nothing a joiner could be sent to.
bool NetworkThread::StartVerifying(int fd, const std::vector<uint8_t>& payload) {
  RegisterRequest request;
  if (!Decode(payload, &request)) return false;
  const uint32_t address = Find(channels_, fd)->address;
  if (!FromThisMachine(address) || !RoomForRegistration(channels_, address)) return false;
  for (const DirectoryEntry& e : entries_)
    if (e.holder == fd) return false;  // one entry per connection
  in_addr at{};
  at.s_addr = address;
  const int probeFd = ConnectStart(at, request.port);
  if (probeFd < 0) return false;
  Channel* c = Find(channels_, fd);
  c->role = Role::kVerifying;
  c->entry = request;
  c->partner = probeFd;
  Channel probe;
  probe.fd = probeFd;
  probe.role = Role::kProbe;
  probe.opened = Clock::now();
  probe.deadline = c->deadline;
  probe.connecting = true;
  probe.outgoing = Encode(Probe{request.application});
  probe.partner = fd;
  Add(std::move(probe));
  return true;
}

bool NetworkThread::FinishVerifying(int fd, const std::vector<uint8_t>& payload) {
  ProbeReply reply;
  Channel* probe = Find(channels_, fd);
  const int registrant = probe->partner;
  if (!Decode(payload, &reply) || !reply.hosts) return false;  // drops both
  probe->partner = -1;
  Channel* c = Find(channels_, registrant);
  if (c == nullptr) return false;
  c->role = Role::kListed;
  c->partner = -1;
  c->deadline = Clock::time_point::max();
  entries_.push_back({c->entry.application, c->entry.port, registrant});
  if (!SendNow(registrant, EncodeRegisterReply())) Drop(registrant);
  return false;  // the probe is done
}

void NetworkThread::CloseDirectory() {
  CloseSocket(directoryListener_);
  directoryListener_ = -1;
  entries_.clear();
}

}  // namespace platform::dplay8
