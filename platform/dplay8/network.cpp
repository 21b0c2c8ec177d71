#include "platform/dplay8/network.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "platform/dplay8/settings.h"

namespace platform::dplay8 {

namespace {

constexpr size_t kMaxChannels = 64;
constexpr int kAcceptsPerRound = 16;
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
  std::vector<NetworkThread*> threads;
  {
    std::lock_guard<std::mutex> hold(Live().lock);
    threads = Live().threads;
  }
  for (NetworkThread* t : threads) t->Stop(true);
}

int MillisecondsUntil(Clock::time_point deadline, Clock::time_point now) {
  if (deadline <= now) return 0;
  return static_cast<int>(std::min<long long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1, 1000));
}

}  // namespace

DPNID NewPlayerId() {
  static std::atomic<DPNID> next{0x00010001};
  return next.fetch_add(1);
}

NetworkThread::NetworkThread(PVOID context, PFNDPNMESSAGEHANDLER handler)
    : context_(context), handler_(handler) {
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

NetworkThread::~NetworkThread() {
  Stop(true);
  std::lock_guard<std::mutex> hold(Live().lock);
  auto& list = Live().threads;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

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

void NetworkThread::StartHosting(int listener, Registration registration, const HostTerms& terms) {
  Command c;
  c.kind = Command::kHost;
  c.fd = listener;
  c.registration = registration;
  c.terms = terms;
  Post(std::move(c));
}

void NetworkThread::Joined(int link, HRESULT result, DPNID host, DPNID self) {
  Command c;
  c.kind = Command::kJoined;
  c.fd = link;
  c.result = result;
  c.host = host;
  c.self = self;
  Post(std::move(c));
}

void NetworkThread::Stop(bool quiet) {
  std::lock_guard<std::mutex> once(stopLock_);
  if (stopped_) return;
  Command c;
  c.kind = Command::kStop;
  c.quiet = quiet;
  Post(std::move(c));
  thread_.join();
  close(wake_);
  stopped_ = true;
}

void NetworkThread::Deliver(DWORD id, void* message) { handler_(context_, id, message); }

void NetworkThread::DestroyPlayer(DPNID player, DWORD reason) {
  DPNMSG_DESTROY_PLAYER m{sizeof(m), player, nullptr, reason};
  Deliver(DPN_MSGID_DESTROY_PLAYER, &m);
}

void NetworkThread::Run() {
  std::vector<pollfd> fds;
  std::vector<int> ready;
  while (running_) {
    fds.clear();
    fds.push_back({wake_, POLLIN, 0});
    fds.push_back({listener_, POLLIN, 0});  // -1 is skipped by poll
    fds.push_back({directoryListener_, POLLIN, 0});
    const Clock::time_point now = Clock::now();
    int timeout = 1000;
    for (const Channel& c : channels_) {
      fds.push_back({c.fd, POLLIN, 0});
      if (c.deadline != Clock::time_point::max())
        timeout = std::min(timeout, MillisecondsUntil(c.deadline, now));
    }
    // On an interrupted or failed wait no event is set: the round only checks the time limits.
    poll(fds.data(), fds.size(), timeout);

    ready.clear();
    for (size_t i = 3; i < fds.size(); ++i)
      if (fds[i].revents != 0) ready.push_back(fds[i].fd);
    for (int fd : ready) {
      auto it = std::find_if(channels_.begin(), channels_.end(),
                             [&](const Channel& c) { return c.fd == fd; });
      if (it != channels_.end()) Serve(*it);
    }
    // Joiners and directory clients that said nothing useful in time.
    const Clock::time_point later = Clock::now();
    for (size_t i = channels_.size(); i-- > 0;)
      if (channels_[i].deadline <= later) Drop(i);

    if (listener_ >= 0 && fds[1].revents != 0) Accept(listener_, Role::kPending);
    if (directoryListener_ >= 0 && fds[2].revents != 0)
      Accept(directoryListener_, Role::kDirectoryClient);

    if (fds[0].revents != 0) {
      uint64_t count = 0;
      if (read(wake_, &count, sizeof(count)) < 0) count = 0;
      std::deque<Command> commands;
      {
        std::lock_guard<std::mutex> hold(lock_);
        commands.swap(queue_);
      }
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
    case Command::kHost: {
      listener_ = command.fd;
      terms_ = command.terms;
      hosting_ = true;
      self_ = NewPlayerId();
      if (command.registration.client >= 0)
        channels_.push_back(
            {command.registration.client, Role::kRegistration, {}, Clock::time_point::max(), 0});
      if (command.registration.listener >= 0) {
        directoryListener_ = command.registration.listener;
        entries_.push_back({terms_.application, terms_.port, -1});
      }
      DPNMSG_CREATE_PLAYER m{sizeof(m), self_, nullptr};
      Deliver(DPN_MSGID_CREATE_PLAYER, &m);
      break;
    }
    case Command::kJoined: {
      if (command.fd >= 0) {
        joined_ = true;
        host_ = command.host;
        self_ = command.self;
        channels_.push_back({command.fd, Role::kHostLink, {}, Clock::time_point::max(), host_});
        DPNMSG_CREATE_PLAYER host{sizeof(host), host_, nullptr};
        Deliver(DPN_MSGID_CREATE_PLAYER, &host);
        DPNMSG_CREATE_PLAYER self{sizeof(self), self_, nullptr};
        Deliver(DPN_MSGID_CREATE_PLAYER, &self);
      }
      DPNMSG_CONNECT_COMPLETE m{
          sizeof(m), 0, nullptr, command.result, nullptr, 0, command.fd >= 0 ? self_ : 0};
      Deliver(DPN_MSGID_CONNECT_COMPLETE, &m);
      break;
    }
    case Command::kStop:
      EndSession(command.quiet);
      running_ = false;
      break;
  }
}

void NetworkThread::Accept(int listener, Role role) {
  const Settings settings = CurrentSettings();
  for (int i = 0; i < kAcceptsPerRound; ++i) {
    const int fd = AcceptOne(listener);
    if (fd < 0) return;
    if (channels_.size() >= kMaxChannels) {
      CloseSocket(fd);
      continue;
    }
    channels_.push_back(
        {fd, role, {}, Clock::now() + std::chrono::milliseconds(settings.timeoutMs), 0});
  }
}

void NetworkThread::Serve(Channel& channel) {
  const size_t index = static_cast<size_t>(&channel - channels_.data());
  if (!ReadAvailable(channel.fd, &channel.buffer, kHeaderSize + kMaxPayload)) {
    Drop(index);
    return;
  }
  if (channel.role != Role::kPending && channel.role != Role::kDirectoryClient) {
    channel.buffer.clear();  // nothing more is said on a session link
    return;
  }
  FrameKind kind{};
  std::vector<uint8_t> payload;
  switch (TakeFrame(&channel.buffer, &kind, &payload)) {
    case Take::kNeedMore: return;
    case Take::kBad: Drop(index); return;
    case Take::kFrame: break;
  }
  const Clock::time_point deadline =
      Clock::now() + std::chrono::milliseconds(CurrentSettings().timeoutMs);
  bool keep = false;
  if (channel.role == Role::kPending) {
    keep = kind == kJoin && Answer(channel, payload);
  } else if (channel.deadline != Clock::time_point::max()) {  // a directory client's first frame
    keep = ServeDirectoryFrame(channel.fd, kind, payload, &entries_, deadline);
    if (keep) channel.deadline = Clock::time_point::max();
  }
  if (!keep) Drop(index);
}

bool NetworkThread::Answer(Channel& channel, const std::vector<uint8_t>& payload) {
  Reader r(payload);
  GUID application{};
  std::u16string password, name;
  if (!r.Guid(&application) || !r.Text(&password) || !r.Text(&name) || !r.AtEnd()) return false;
  HRESULT verdict = S_OK;
  if (application != terms_.application) {
    verdict = DPNERR_INVALIDAPPLICATION;
  } else if (terms_.requirePassword && password != terms_.password) {
    verdict = DPNERR_INVALIDPASSWORD;
  } else {
    DPNMSG_INDICATE_CONNECT m{};
    m.dwSize = sizeof(m);
    if (handler_(context_, DPN_MSGID_INDICATE_CONNECT, &m) != S_OK)
      verdict = DPNERR_HOSTREJECTEDCONNECTION;
  }
  const DPNID player = SUCCEEDED(verdict) ? NewPlayerId() : 0;
  Writer w;
  w.U32(static_cast<uint32_t>(verdict));
  w.U32(self_);
  w.U32(player);
  const Clock::time_point deadline =
      Clock::now() + std::chrono::milliseconds(CurrentSettings().timeoutMs);
  if (!SendBefore(channel.fd, w.Frame(kJoinReply), deadline) || FAILED(verdict)) return false;
  channel.role = Role::kPlayer;
  channel.player = player;
  channel.deadline = Clock::time_point::max();
  DPNMSG_CREATE_PLAYER m{sizeof(m), player, nullptr};
  Deliver(DPN_MSGID_CREATE_PLAYER, &m);
  return true;
}

void NetworkThread::Drop(size_t index) {
  const Channel channel = std::move(channels_[index]);
  channels_.erase(channels_.begin() + static_cast<long>(index));
  CloseSocket(channel.fd);
  switch (channel.role) {
    case Role::kPlayer: DestroyPlayer(channel.player, DPNDESTROYPLAYERREASON_NORMAL); break;
    case Role::kHostLink: {
      joined_ = false;
      DestroyPlayer(host_, DPNDESTROYPLAYERREASON_SESSIONTERMINATED);
      DestroyPlayer(self_, DPNDESTROYPLAYERREASON_SESSIONTERMINATED);
      DPNMSG_TERMINATE_SESSION m{sizeof(m), DPNERR_HOSTTERMINATEDSESSION, nullptr, 0};
      Deliver(DPN_MSGID_TERMINATE_SESSION, &m);
      break;
    }
    case Role::kDirectoryClient:
      entries_.erase(
          std::remove_if(entries_.begin(), entries_.end(),
                         [&](const DirectoryEntry& e) { return e.holder == channel.fd; }),
          entries_.end());
      break;
    case Role::kRegistration:
      // The directory has gone with the peer that served it: register again.
      if (hosting_) Register();
      break;
    case Role::kPending: break;
  }
}

void NetworkThread::Register() {
  const Registration r = dplay8::Register(terms_.application, terms_.port, CurrentSettings());
  if (r.client >= 0)
    channels_.push_back({r.client, Role::kRegistration, {}, Clock::time_point::max(), 0});
  if (r.listener >= 0) {
    directoryListener_ = r.listener;
    entries_.push_back({terms_.application, terms_.port, -1});
  }
}

void NetworkThread::CloseDirectory() {
  CloseSocket(directoryListener_);
  directoryListener_ = -1;
  entries_.clear();
}

void NetworkThread::EndSession(bool quiet) {
  if (hosting_) {
    for (const Channel& c : channels_)
      if (c.role == Role::kPlayer && !quiet) DestroyPlayer(c.player, DPNDESTROYPLAYERREASON_NORMAL);
    if (!quiet) DestroyPlayer(self_, DPNDESTROYPLAYERREASON_NORMAL);
  }
  if (joined_ && !quiet) {
    DestroyPlayer(host_, DPNDESTROYPLAYERREASON_NORMAL);
    DestroyPlayer(self_, DPNDESTROYPLAYERREASON_NORMAL);
  }
  for (const Channel& c : channels_) CloseSocket(c.fd);
  channels_.clear();
  CloseSocket(listener_);
  listener_ = -1;
  CloseDirectory();
  hosting_ = joined_ = false;
}

}  // namespace platform::dplay8
