// The session as the network thread runs it: admitting joiners, telling every player of the
// others, and carrying the session on to the next host.
#include <arpa/inet.h>

#include <algorithm>

#include "platform/dplay8/network.h"
#include "platform/dplay8/settings.h"

namespace platform::dplay8 {

namespace {

Clock::time_point DeadlineFromNow() {
  return Clock::now() + std::chrono::milliseconds(CurrentSettings().timeoutMs);
}

bool Lists(const std::vector<Member>& members, DPNID player) {
  return std::any_of(members.begin(), members.end(),
                     [&](const Member& m) { return m.id == player; });
}

}  // namespace

// The handler runs on the calling thread and its answer is dropped here. AnswerJoin calls handler_
// itself because it needs the answer.
void NetworkThread::Deliver(DWORD id, void* message) { handler_(context_, id, message); }

void NetworkThread::CreatePlayer(DPNID player) {
  DPNMSG_CREATE_PLAYER m{sizeof(m), player, nullptr};
  Deliver(DPN_MSGID_CREATE_PLAYER, &m);
}

void NetworkThread::DestroyPlayer(DPNID player, DWORD reason) {
  DPNMSG_DESTROY_PLAYER m{sizeof(m), player, nullptr, reason};
  Deliver(DPN_MSGID_DESTROY_PLAYER, &m);
}

void NetworkThread::BeginHosting(int listener, uint16_t port, const SessionTerms& terms) {
  listener_ = listener;
  listenerPort_ = port;
  terms_ = terms;
  hosting_ = true;
  self_ = host_ = NewPlayerId();
  // This peer stands first and joiners are appended, so the roster's order is the order of
  // joining, which NextHost goes by.
  roster_ = {Member{self_, htonl(INADDR_LOOPBACK), port}};
  *hostPort_ = port;
  CreatePlayer(self_);
}

// A negative link marks a failed join: no session state is touched, and the handler hears only the
// result.
void NetworkThread::BeginJoined(JoinOutcome& outcome) {
  const JoinReply& reply = outcome.reply;
  if (outcome.link >= 0) {
    joined_ = true;
    terms_ = outcome.terms;
    host_ = reply.host;
    self_ = reply.self;
    listener_ = outcome.listener;
    listenerPort_ = outcome.listenerPort;
    // The host first, then the others in the order they joined, then this peer.
    roster_.clear();
    // Address and port stay zero because the link to the host is already open, and HostLost
    // removes this entry before NextHost looks for someone to dial.
    roster_.push_back(Member{host_, 0, 0});
    // The host's roster also holds the host and this peer, which are added by hand around this
    // loop. With host 7, self 9 and a reply of 7, 3, 9, only 3 is taken here, and the handler
    // hears of 7, 3 and 9 in that order.
    for (const Member& m : reply.roster)
      if (m.id != host_ && m.id != self_) roster_.push_back(m);
    roster_.push_back(Member{self_, 0, listenerPort_});
    for (const Member& m : roster_) CreatePlayer(m.id);
    Channel link;
    link.fd = outcome.link;
    link.role = Role::kHostLink;
    link.opened = Clock::now();
    link.player = host_;
    link.buffer = std::move(outcome.leftover);
    Add(std::move(link));
  } else {
    CloseSocket(outcome.listener);
  }
  DPNMSG_CONNECT_COMPLETE m{
      sizeof(m), 0, nullptr, outcome.result, nullptr, 0, outcome.link >= 0 ? self_ : 0};
  Deliver(DPN_MSGID_CONNECT_COMPLETE, &m);
  // These bytes have already left the socket, so waiting for it to become readable could leave
  // them lying. They are served after the messages above, so that the handler knows its players
  // before any change to them.
  if (outcome.link >= 0) ServeFrames(outcome.link);  // what the host said after its reply
}

// Zero is barred because Join takes a reply with player id 0 as broken.
DPNID NetworkThread::NewMemberId() const {
  // Players that joined an earlier host (of another process) carry ids of its making.
  DPNID id = NewPlayerId();
  while (id == 0 || Lists(roster_, id)) id = NewPlayerId();
  return id;
}

// Only admitted players' channels count. A connection still waiting for its rejoin to be answered
// does not, and this peer has no such channel to itself.
bool NetworkThread::Linked(DPNID player) const {
  return std::any_of(channels_.begin(), channels_.end(), [&](const Channel& c) {
    return c.role == Role::kPlayer && c.player == player;
  });
}

// The result says whether the connection is to be kept. A refused joiner is first sent the reason,
// then false is returned.
bool NetworkThread::AnswerJoin(int fd, const std::vector<uint8_t>& payload) {
  JoinRequest request;
  if (!hosting_ || !Decode(payload, &request)) return false;
  const uint32_t address = Find(channels_, fd)->address;
  HRESULT verdict = S_OK;
  if (request.application != terms_.application) {
    verdict = DPNERR_INVALIDAPPLICATION;
  } else if (terms_.requirePassword && request.password != terms_.password) {
    verdict = DPNERR_INVALIDPASSWORD;
  } else if (!RoomForPlayer(channels_, address)) {
    verdict = DPNERR_HOSTREJECTEDCONNECTION;
  } else {
    // The application's handler is asked last, about joiners that passed the other checks.
    // Anything but S_OK refuses, including other success codes.
    DPNMSG_INDICATE_CONNECT m{};
    m.dwSize = sizeof(m);
    if (handler_(context_, DPN_MSGID_INDICATE_CONNECT, &m) != S_OK)
      verdict = DPNERR_HOSTREJECTEDCONNECTION;
  }
  JoinReply reply;
  reply.result = verdict;
  reply.host = self_;
  if (SUCCEEDED(verdict)) {
    // Without migration the listening port is recorded as 0, whatever the joiner sent, since no
    // other player will need to dial it.
    const Member joiner{NewMemberId(), address, terms_.migrate ? request.listenPort : uint16_t{0}};
    reply.self = joiner.id;
    reply.migrate = terms_.migrate;
    reply.requirePassword = terms_.requirePassword;
    reply.key = terms_.key;
    reply.roster = roster_;
    reply.roster.push_back(joiner);
  }
  // The joiner enters roster_ only after its reply has gone out, so a failed send leaves no member
  // behind and no message to take back.
  if (!SendBefore(fd, Encode(reply), DeadlineFromNow()) || FAILED(verdict)) return false;
  // Looked up afresh, so that no pointer into channels_ has to last through the handler's call and
  // the send.
  Channel* c = Find(channels_, fd);
  c->role = Role::kPlayer;
  c->player = reply.self;
  // The deadline was for the handshake; an admitted player may stay silent for as long as it
  // likes.
  c->deadline = Clock::time_point::max();
  roster_.push_back(reply.roster.back());
  CreatePlayer(reply.self);
  // This reaches the new player too, as its channel now has the player role. It finds nothing new
  // there, because its reply held the same roster.
  BroadcastRoster();
  return true;
}

bool NetworkThread::AnswerRejoin(int fd, const std::vector<uint8_t>& payload) {
  Rejoin rejoin;
  if (!Decode(payload, &rejoin)) return false;
  Channel* c = Find(channels_, fd);
  if (!hosting_) {
    // The one who asks saw the host go before we did: the request waits (within its time
    // limit) until we see it too.
    if (!joined_ || !terms_.migrate) return false;
    // The frame has already been taken from the buffer, so it is encoded again and put back in
    // front. BecomeHost then serves it as if it had just arrived.
    const std::vector<uint8_t> frame = Encode(rejoin);
    c->buffer.insert(c->buffer.begin(), frame.begin(), frame.end());
    c->parked = true;
    return true;
  }
  RejoinReply reply;
  reply.host = self_;
  // The key and application show that the caller belonged to this session, and the roster that its
  // player is still counted in. The Linked test refuses a second rejoin for a player who is
  // already back.
  const bool known = rejoin.application == terms_.application && rejoin.key == terms_.key &&
                     rejoin.player != self_ && Lists(roster_, rejoin.player) &&
                     !Linked(rejoin.player);
  reply.result = known ? S_OK : DPNERR_HOSTREJECTEDCONNECTION;
  if (known) reply.roster = roster_;
  if (!SendBefore(fd, Encode(reply), DeadlineFromNow()) || !known) return false;
  c = Find(channels_, fd);
  c->role = Role::kPlayer;
  c->player = rejoin.player;
  c->deadline = Clock::time_point::max();
  // Rosters sent from now on carry the address this host sees and the port the player listens on
  // now, in place of what the earlier host had passed on.
  for (Member& m : roster_)
    if (m.id == rejoin.player) m = Member{m.id, c->address, rejoin.listenPort};
  return true;
}

bool NetworkThread::AnswerProbe(int fd, const std::vector<uint8_t>& payload) {
  Probe probe;
  if (!Decode(payload, &probe)) return false;
  // The answer is yes only while this peer hosts that very application. A failed send needs no
  // handling, as the connection ends either way.
  SendNow(fd, Encode(ProbeReply{hosting_ && probe.application == terms_.application}));
  return false;  // done with it
}

void NetworkThread::BroadcastRoster() {
  if (!hosting_) return;
  const std::vector<uint8_t> frame = Encode(Roster{roster_});
  // Collected first and dropped after the loop, so that channels_ does not change while it is
  // being walked.
  std::vector<int> deaf;
  for (const Channel& c : channels_)
    if (c.role == Role::kPlayer && !SendNow(c.fd, frame)) deaf.push_back(c.fd);
  for (int fd : deaf) Drop(fd);
}

// Both lists are compared before roster_ is replaced, departures first. With self 9, going from 7,
// 3, 9 to 7, 9, 12 destroys 3 and creates 12; the same roster again delivers nothing.
void NetworkThread::ApplyRoster(const std::vector<Member>& members) {
  for (const Member& m : roster_)
    if (m.id != self_ && !Lists(members, m.id)) DestroyPlayer(m.id, DPNDESTROYPLAYERREASON_NORMAL);
  for (const Member& m : members)
    if (!Lists(roster_, m.id)) CreatePlayer(m.id);
  const Member self{self_, 0, listenerPort_};
  roster_ = members;
  // This peer must stay in its own roster: NextHost takes over only on finding self_ there.
  if (!Lists(roster_, self_)) roster_.push_back(self);
}

void NetworkThread::RemoveMember(DPNID player) {
  // Makes a second removal silent, so the handler is not told twice. The member is erased before
  // the broadcast, which sends the roster as it then stands.
  if (!Lists(roster_, player)) return;
  roster_.erase(std::remove_if(roster_.begin(), roster_.end(),
                               [&](const Member& m) { return m.id == player; }),
                roster_.end());
  DestroyPlayer(player, DPNDESTROYPLAYERREASON_NORMAL);
  BroadcastRoster();
}

void NetworkThread::HostLost() {
  joined_ = false;
  const DPNID gone = host_;
  // Without migration, or without a listener of its own to be reached on, this peer cannot carry
  // on. The others are destroyed first, then itself, and the end of the session is reported last.
  if (!terms_.migrate || listener_ < 0) {
    for (const Member& m : roster_)
      if (m.id != self_) DestroyPlayer(m.id, DPNDESTROYPLAYERREASON_SESSIONTERMINATED);
    DestroyPlayer(self_, DPNDESTROYPLAYERREASON_SESSIONTERMINATED);
    roster_.clear();
    DPNMSG_TERMINATE_SESSION m{sizeof(m), DPNERR_HOSTTERMINATEDSESSION, nullptr, 0};
    Deliver(DPN_MSGID_TERMINATE_SESSION, &m);
    return;
  }
  joined_ = true;  // still a player: of the next host
  roster_.erase(
      std::remove_if(roster_.begin(), roster_.end(), [&](const Member& m) { return m.id == gone; }),
      roster_.end());
  DestroyPlayer(gone, DPNDESTROYPLAYERREASON_NORMAL);
  NextHost();
}

// The earliest joined player left takes over: this peer, or one it connects to. A candidate
// that cannot be reached is taken for gone, and the next one is tried.
void NetworkThread::NextHost() {
  while (!roster_.empty()) {
    const Member next = roster_.front();
    if (next.id == self_) {
      BecomeHost();
      return;
    }
    in_addr address{};
    address.s_addr = next.address;
    // An address or port of zero cannot be dialled and is treated like a failed start. With 3 and
    // 9 left, peer 3 becomes host and peer 9 dials it; if that fails at once, 9 reports 3 as lost,
    // finds itself in front and becomes host.
    const int fd = next.port != 0 && next.address != 0 ? ConnectStart(address, next.port) : -1;
    if (fd >= 0) {
      Channel c;
      c.fd = fd;
      c.role = Role::kRejoining;
      c.opened = Clock::now();
      c.deadline = DeadlineFromNow();
      // ConnectStart does not wait, so the connection may still be under way; the rejoin frame is
      // held in outgoing until it can be sent.
      c.connecting = true;
      c.outgoing = Encode(Rejoin{terms_.application, terms_.key, self_, listenerPort_});
      c.player = next.id;
      Add(std::move(c));
      return;
    }
    roster_.erase(roster_.begin());
    DestroyPlayer(next.id, DPNDESTROYPLAYERREASON_CONNECTIONLOST);
  }
}

bool NetworkThread::FinishRejoin(int fd, const std::vector<uint8_t>& payload) {
  RejoinReply reply;
  Channel* c = Find(channels_, fd);
  // The answer must come from the very player that was dialled, or the connection is not accepted
  // as the new host link.
  if (!Decode(payload, &reply) || FAILED(reply.result) || reply.host != c->player) return false;
  c->role = Role::kHostLink;
  c->deadline = Clock::time_point::max();
  host_ = reply.host;
  DPNMSG_HOST_MIGRATE m{sizeof(m), host_, nullptr};
  // The handler learns of the new host before ApplyRoster tells it who came and went.
  Deliver(DPN_MSGID_HOST_MIGRATE, &m);
  ApplyRoster(reply.roster);
  return true;
}

void NetworkThread::BecomeHost() {
  // The role changes before anything is served: AnswerRejoin would park the waiting requests again
  // if hosting_ were still false.
  joined_ = false;
  hosting_ = true;
  host_ = self_;
  *hostPort_ = listenerPort_;
  // The others have so long to find us; who has not come by then is taken for gone.
  rejoinsUntil_ = DeadlineFromNow();
  DPNMSG_HOST_MIGRATE m{sizeof(m), self_, nullptr};
  Deliver(DPN_MSGID_HOST_MIGRATE, &m);
  registerFailures_ = 0;
  Register();
  // Rejoins that came before we knew.
  std::vector<int> parked;
  for (Channel& c : channels_)
    if (c.parked) {
      c.parked = false;
      parked.push_back(c.fd);
    }
  for (int fd : parked) ServeFrames(fd);
}

void NetworkThread::DropUnrejoined() {
  // Cleared first, so that this runs once for each takeover.
  rejoinsUntil_ = Clock::time_point::max();
  // RemoveMember erases from roster_, so the missing ids are gathered before the first removal.
  std::vector<DPNID> missing;
  for (const Member& m : roster_)
    if (m.id != self_ && !Linked(m.id)) missing.push_back(m.id);
  for (DPNID id : missing) RemoveMember(id);
}

void NetworkThread::EndSession(bool quiet) {
  // A quiet end skips only the handler's messages; sockets and state are cleared all the same.
  // Otherwise this peer's own player is destroyed last.
  if ((hosting_ || joined_) && !quiet) {
    for (const Member& m : roster_)
      if (m.id != self_) DestroyPlayer(m.id, DPNDESTROYPLAYERREASON_NORMAL);
    DestroyPlayer(self_, DPNDESTROYPLAYERREASON_NORMAL);
  }
  // The directory first: the players that carry the session on register with the next one.
  CloseDirectory();
  CloseSocket(listener_);
  // Forgotten once closed, so that a second call cannot close a descriptor the system has since
  // given to something else.
  listener_ = -1;
  for (const Channel& c : channels_) CloseSocket(c.fd);
  // The count is shared by the whole process, so only this peer's channels are taken off, while
  // their number is still known.
  g_openChannels -= static_cast<int>(channels_.size());
  channels_.clear();
  roster_.clear();
  hosting_ = joined_ = false;
  // The furthest time point means that nothing is due.
  rejoinsUntil_ = registerAt_ = Clock::time_point::max();
  *hostPort_ = 0;
}

}  // namespace platform::dplay8
