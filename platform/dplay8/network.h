// A peer's network thread: it owns every socket of the peer's session, answers joiners (host),
// watches the link to the host (joiner), serves the machine's directory when this peer started
// it, and is the only thread that calls the peer's message handler. The peer's methods hand it
// work and wait, within a time limit, until the messages of that work have been delivered.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/dplay8.h"
#include "platform/dplay8/directory.h"

namespace platform::dplay8 {

// What a host lets in.
struct HostTerms {
  GUID application{};
  bool requirePassword = false;
  std::u16string password;
  uint16_t port = 0;
};

class NetworkThread {
 public:
  NetworkThread(PVOID context, PFNDPNMESSAGEHANDLER handler);
  ~NetworkThread();
  NetworkThread(const NetworkThread&) = delete;
  NetworkThread& operator=(const NetworkThread&) = delete;

  // Hosting starts on this listener; returns once the host's own create-player is delivered.
  void StartHosting(int listener, Registration registration, const HostTerms& terms);
  // A join has ended: link is the connection to the host (-1 when it failed), result the
  // outcome. Returns once create-player (host, then self, on success) and connect-complete are
  // delivered.
  void Joined(int link, HRESULT result, DPNID host, DPNID self);
  // Ends the session (destroy-player for every player, the local one last; none when quiet)
  // and the thread. Idempotent.
  void Stop(bool quiet);

 private:
  enum class Role { kPending, kPlayer, kHostLink, kDirectoryClient, kRegistration };
  struct Channel {
    int fd;
    Role role;
    std::vector<uint8_t> buffer;
    Clock::time_point deadline;  // pending joiners and directory clients only
    DPNID player;
  };
  struct Command {
    enum Kind { kHost, kJoined, kStop } kind = kStop;
    int fd = -1;
    Registration registration;
    HostTerms terms;
    HRESULT result = S_OK;
    DPNID host = 0, self = 0;
    bool quiet = false;
  };

  void Post(Command command);
  void Run();
  void RunCommand(Command& command);
  void Accept(int listener, Role role);
  void Serve(Channel& channel);
  bool Answer(Channel& channel, const std::vector<uint8_t>& payload);
  void Drop(size_t index);
  void Register();
  void EndSession(bool quiet);
  void CloseDirectory();
  void Deliver(DWORD id, void* message);
  void DestroyPlayer(DPNID player, DWORD reason);

  PVOID context_;
  PFNDPNMESSAGEHANDLER handler_;
  int wake_ = -1;
  std::thread thread_;

  std::mutex stopLock_;  // one Stop at a time
  std::mutex lock_;      // the command queue and the counts below
  std::condition_variable done_;
  std::deque<Command> queue_;
  uint64_t posted_ = 0;
  uint64_t finished_ = 0;
  bool stopped_ = false;

  // Thread-owned from here on.
  bool running_ = true;
  bool hosting_ = false;
  bool joined_ = false;
  HostTerms terms_;
  int listener_ = -1;
  int directoryListener_ = -1;
  DPNID self_ = 0;
  DPNID host_ = 0;
  std::vector<Channel> channels_;
  std::vector<DirectoryEntry> entries_;
};

// A new player id, unique in the process.
DPNID NewPlayerId();

}  // namespace platform::dplay8
