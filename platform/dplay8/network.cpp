/*
 * Runs one peer's network loop on its own thread. Public methods queue a Command through Post,
 * wake the loop and wait, while Run serves ready connections, then time limits, new connections
 * and finally the commands. Received bytes pass from Serve through ServeFrames to Handle, which
 * picks the answer by the connection's role; a false answer leads to Drop, which removes the
 * connection and acts on its loss. Add and Drop reshape channels_, so connections are known by
 * descriptor and looked up again after such calls.
 */
#include "platform/dplay8/network.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/dplay8/settings.h"

namespace platform::dplay8 {

namespace {

// Bounds one round, so a flood of new connections cannot keep the loop from its other work; the
// rest wait in the listener's backlog.
constexpr int kAcceptsPerRound = 64;
constexpr int kFramesPerRound = 16;  // of one connection, before the others get their turn
// How long a method waits for the network thread to deliver its messages; a handler that takes
// longer only delays the messages, it never stops the method.
constexpr auto kDeliveryWait = std::chrono::seconds(15);

// Threads still running at exit are ended quietly, so a program that never closes its peer
// exits cleanly.
struct LiveThreads {
  std::mutex lock;
  std::vector<NetworkThread*> threads;
};
LiveThreads& Live() {
  static LiveThreads* live = new LiveThreads;  // used until the very end of the process
  return *live;
}
void StopAllAtExit() {
  // Copied so that the lock is free while Stop waits: a handler still running on one of these
  // threads may need it to create or destroy another peer.
  std::vector<NetworkThread*> threads;
  {
    std::lock_guard<std::mutex> hold(Live().lock);
    threads = Live().threads;
  }
  for (NetworkThread* t : threads) t->Stop(true);
}

// The 1 makes up for the cast rounding down: with 2.4 ms left poll waits 3, not 2, and does not
// wake just short of the deadline. The cap of 1000 keeps a deadline of time_point::max() within an
// int, at the cost of an idle wake-up each second.
int MillisecondsUntil(Clock::time_point deadline, Clock::time_point now) {
  if (deadline <= now) return 0;
  return static_cast<int>(std::min<long long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1, 1000));
}

Clock::time_point DeadlineFromNow() {
  return Clock::now() + std::chrono::milliseconds(CurrentSettings().timeoutMs);
}

}  // namespace

DPNID NewPlayerId() {
  static std::atomic<DPNID> next{0x00010001};
  return next.fetch_add(1);
}

NetworkThread::NetworkThread(PVOID context, PFNDPNMESSAGEHANDLER handler,
                             std::atomic<uint16_t>* hostPort)
    : context_(context), handler_(handler), hostPort_(hostPort) {
  // The static's initializer runs once in the process, so the exit handler is registered once
  // however many threads are made.
  static const bool atExit = (std::atexit(StopAllAtExit), true);
  (void)atExit;
  wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  {
    std::lock_guard<std::mutex> hold(Live().lock);
    Live().threads.push_back(this);
  }
  ++g_runningThreads;
  thread_ = std::thread([this] { Run(); });
}

// The list lock is taken only after Stop has returned, since the thread being waited for may
// itself need that lock.
NetworkThread::~NetworkThread() {
  Stop(true);
  std::lock_guard<std::mutex> hold(Live().lock);
  auto& list = Live().threads;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// Commands run in queue order, so a ticket is done once finished_ reaches it: with posted_ at 4
// this one gets 5 and waits for the fifth to finish. When the wait times out the command stays
// queued and still runs later. Called on the network thread, the wait could end only by its time
// limit, as that thread is the one that raises finished_.
void NetworkThread::Post(Command command) {
  std::unique_lock<std::mutex> hold(lock_);
  queue_.push_back(std::move(command));
  const uint64_t ticket = ++posted_;
  const uint64_t one = 1;
  if (write(wake_, &one, sizeof(one)) < 0) {
    // The counter cannot overflow with one pending post per method call; nothing to do.
  }
  done_.wait_for(hold, kDeliveryWait, [&] { return finished_ >= ticket; });
}

void NetworkThread::StartHosting(int listener, uint16_t port, const SessionTerms& terms) {
  Command c;
  c.kind = Command::kHost;
  c.fd = listener;
  c.port = port;
  c.terms = terms;
  Post(std::move(c));
}

void NetworkThread::Listed(Registration registration) {
  Command c;
  c.kind = Command::kListed;
  c.registration = registration;
  Post(std::move(c));
}

void NetworkThread::Joined(JoinOutcome outcome) {
  Command c;
  c.kind = Command::kJoined;
  c.outcome = std::move(outcome);
  Post(std::move(c));
}

// The lock is held until the thread has ended, so a second caller returns only once the first is
// through. The first call's quiet is the one that counts.
void NetworkThread::Stop(bool quiet) {
  std::lock_guard<std::mutex> once(stopLock_);
  if (stopped_) return;
  Command c;
  c.kind = Command::kStop;
  c.quiet = quiet;
  Post(std::move(c));
  // Has no time limit, unlike Post. The wake descriptor is closed after it because the loop polls
  // and reads it to the end.
  thread_.join();
  close(wake_);
  stopped_ = true;
}

void NetworkThread::Run() {
  std::vector<pollfd> fds;
  std::vector<pollfd> ready;
  while (running_) {
    fds.clear();
    // Slots 0 to 2 are fixed, even when a listener is -1; connections start at slot 3, where the
    // loop below begins.
    fds.push_back({wake_, POLLIN, 0});
    fds.push_back({listener_, POLLIN, 0});  // -1 is skipped by poll
    fds.push_back({directoryListener_, POLLIN, 0});
    const Clock::time_point now = Clock::now();
    int timeout = MillisecondsUntil(NextTimer(), now);
    for (const Channel& c : channels_) {
      fds.push_back({c.fd, static_cast<short>(c.connecting ? POLLOUT : POLLIN), 0});
      timeout = std::min(timeout, MillisecondsUntil(c.deadline, now));
    }
    // On an interrupted or failed wait no event is set: the round only checks the time limits.
    poll(fds.data(), fds.size(), timeout);

    ready.clear();
    for (size_t i = 3; i < fds.size(); ++i)
      if (fds[i].revents != 0) ready.push_back(fds[i]);
    for (const pollfd& p : ready) Serve(p.fd, p.revents);
    RunTimers();

    // Accepting comes after serving, so a new connection that reuses a descriptor number closed in
    // this round does not get the old one's events. Serving or a timer may also have changed
    // listener_, hence the check that the event belongs to the current one.
    if (listener_ >= 0 && fds[1].fd == listener_ && fds[1].revents != 0)
      Accept(listener_, Role::kPending);
    if (directoryListener_ >= 0 && fds[2].fd == directoryListener_ && fds[2].revents != 0)
      Accept(directoryListener_, Role::kDirectoryClient);

    if (fds[0].revents != 0) {
      uint64_t count = 0;
      // Reading resets the eventfd, and it comes before the queue is taken: a command posted after
      // the swap sets it again and is found next round.
      if (read(wake_, &count, sizeof(count)) < 0) count = 0;
      std::deque<Command> commands;
      {
        std::lock_guard<std::mutex> hold(lock_);
        commands.swap(queue_);
      }
      // Commands run without lock_, so other threads can post while a handler is busy. The count
      // goes up after each one, which frees its caller without waiting for the rest of the batch.
      for (Command& c : commands) {
        RunCommand(c);
        std::lock_guard<std::mutex> hold(lock_);
        ++finished_;
        done_.notify_all();
      }
    }
  }
  --g_runningThreads;
}

void NetworkThread::RunCommand(Command& command) {
  switch (command.kind) {
    case Command::kHost: BeginHosting(command.fd, command.port, command.terms); break;
    case Command::kListed: TakeRegistration(command.registration); break;
    case Command::kJoined: BeginJoined(command.outcome); break;
    case Command::kStop:
      EndSession(command.quiet);
      running_ = false;
      break;
  }
}

// An unset timer is time_point::max(), so the earlier of the two is the next one due, or never.
Clock::time_point NetworkThread::NextTimer() const { return std::min(rejoinsUntil_, registerAt_); }

void NetworkThread::RunTimers() {
  const Clock::time_point now = Clock::now();
  // Connections that said nothing useful in time.
  std::vector<int> late;
  // Collected first because Drop erases from channels_ and may take a partner with it; a
  // descriptor already gone by its turn is ignored.
  for (const Channel& c : channels_)
    if (c.deadline <= now) late.push_back(c.fd);
  for (int fd : late) Drop(fd);
  if (rejoinsUntil_ <= now) DropUnrejoined();
  if (registerAt_ <= now) {
    // Cleared even when not hosting; a time left in the past would make poll return at once in
    // every round.
    registerAt_ = Clock::time_point::max();
    if (hosting_) Register();
  }
}

void NetworkThread::Accept(int listener, Role role) {
  for (int i = 0; i < kAcceptsPerRound; ++i) {
    const int fd = AcceptOne(listener);
    if (fd < 0) return;
    const uint32_t address = PeerAddress(fd);
    // Chosen before the new connection is added, so the newcomer cannot be the one evicted and the
    // index still fits channels_.
    const int evicted = EvictionFor(channels_, role, address);
    if (evicted >= 0) Drop(channels_[static_cast<size_t>(evicted)].fd);
    Channel c;
    c.fd = fd;
    c.role = role;
    c.address = address;
    c.opened = Clock::now();
    c.deadline = DeadlineFromNow();
    Add(std::move(c));
  }
}

// May move the vector's storage, so a Channel pointer from Find must not be used after this call.
// The count is taken down again in Drop.
void NetworkThread::Add(Channel channel) {
  channels_.push_back(std::move(channel));
  ++g_openChannels;
}

bool NetworkThread::SendNow(int fd, const std::vector<uint8_t>& frame) {
  // A peer that does not read what it is sent is not waited for.
  return SendBefore(fd, frame, Clock::now() + std::chrono::milliseconds(50));
}

void NetworkThread::Serve(int fd, short events) {
  Channel* c = Find(channels_, fd);
  if (c == nullptr) return;  // dropped earlier in this round
  if (c->connecting) {
    // POLLOUT says only that the connection attempt has ended, not that it succeeded.
    if (!Connected(fd) || (events & (POLLERR | POLLHUP)) != 0) {
      Drop(fd);
      return;
    }
    c->connecting = false;
    const std::vector<uint8_t> frame = std::move(c->outgoing);
    if (!SendNow(fd, frame)) Drop(fd);
    return;
  }
  const size_t had = c->buffer.size();
  if (!ReadAvailable(fd, &c->buffer, kHeaderSize + kMaxPayload)) {
    // What arrived before the other side hung up still counts.
    ServeFrames(fd);
    Drop(fd);
    return;
  }
  if (c->parked && c->buffer.size() != had) {
    Drop(fd);  // a waiting rejoin has nothing more to say
    return;
  }
  ServeFrames(fd);
}

void NetworkThread::ServeFrames(int fd) {
  for (int i = 0; i < kFramesPerRound; ++i) {
    // Looked up again for each frame, since handling the last one may have dropped or parked this
    // connection or moved channels_.
    Channel* c = Find(channels_, fd);
    if (c == nullptr || c->parked) return;
    FrameKind kind{};
    std::vector<uint8_t> payload;
    switch (TakeFrame(&c->buffer, &kind, &payload)) {
      case Take::kNeedMore: return;
      case Take::kBad: Drop(fd); return;
      case Take::kFrame: break;
    }
    if (!Handle(fd, kind, payload)) {
      Drop(fd);
      return;
    }
  }
}

// One frame of a connection; false drops the connection.
bool NetworkThread::Handle(int fd, FrameKind kind, const std::vector<uint8_t>& payload) {
  // A pending connection has no standing yet: its first frame must be a join, a rejoin or a probe.
  const Channel* c = Find(channels_, fd);
  switch (c->role) {
    case Role::kPending:
      if (kind == kJoin) return AnswerJoin(fd, payload);
      if (kind == kRejoin) return AnswerRejoin(fd, payload);
      if (kind == kProbe) return AnswerProbe(fd, payload);
      return false;
    case Role::kHostLink:
      if (kind == kRoster) {
        Roster roster;
        if (!Decode(payload, &roster)) return false;
        ApplyRoster(roster.members);
        return true;
      }
      return false;
    case Role::kRejoining: return kind == kRejoinReply && FinishRejoin(fd, payload);
    case Role::kDirectoryClient:
    case Role::kVerifying:
    case Role::kProbe:
    case Role::kListed:
    case Role::kRegistration: return ServeDirectoryFrame(fd, kind, payload);
    case Role::kPlayer: return true;  // a player has nothing more to say; what it says is let be
  }
  return false;
}

// The channel is moved out and erased before its role is acted on, because those steps can call
// Drop again. That also ends the recursion between partners: dropping 7 drops its probe 8, whose
// own call for 7 finds nothing.
void NetworkThread::Drop(int fd) {
  Channel* found = Find(channels_, fd);
  if (found == nullptr) return;
  const Channel channel = std::move(*found);
  channels_.erase(channels_.begin() + (found - channels_.data()));
  --g_openChannels;
  CloseSocket(channel.fd);
  switch (channel.role) {
    case Role::kPlayer: RemoveMember(channel.player); break;
    case Role::kHostLink: HostLost(); break;
    case Role::kRejoining:
      DestroyPlayer(channel.player, DPNDESTROYPLAYERREASON_CONNECTIONLOST);
      // Taken off the roster before NextHost runs, so the player that could not be reached is not
      // chosen again.
      roster_.erase(std::remove_if(roster_.begin(), roster_.end(),
                                   [&](const Member& m) { return m.id == channel.player; }),
                    roster_.end());
      NextHost();
      break;
    case Role::kVerifying:
    case Role::kProbe: Drop(channel.partner); break;
    case Role::kListed:
      // The entry must go with its connection, as the system may give the same descriptor number
      // to a later one.
      entries_.erase(
          std::remove_if(entries_.begin(), entries_.end(),
                         [&](const DirectoryEntry& e) { return e.holder == channel.fd; }),
          entries_.end());
      break;
    case Role::kRegistration: RegistrationLost(channel); break;
    case Role::kPending:
    case Role::kDirectoryClient: break;
  }
}

}  // namespace platform::dplay8
