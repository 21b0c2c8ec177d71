// A peer's network thread: it owns every socket of the peer's session, answers joiners (host),
// watches the link to the host (joiner), carries the session on to the next host when the host
// goes (sessions hosted with host migration), serves the machine's directory when this peer
// started it, and is the only thread that calls the peer's message handler. The peer's methods
// hand it work and wait, within a time limit, until the messages of that work have been
// delivered.
//
// Every player of a session knows every other (the host sends the list whenever it changes).
// When the host of a migrating session goes, the remaining players take the earliest joined of
// them as the new host: it carries on hosting on the port it had opened for this when it joined,
// and the others connect to it there. Each remaining player is told destroy-player for the old
// host, then host-migrate with the new host's id.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/dplay8.h"
#include "platform/dplay8/channels.h"
#include "platform/dplay8/directory.h"
#include "platform/dplay8/messages.h"

namespace platform::dplay8 {

// What a session lets in, and what its players need to carry it on.
struct SessionTerms {
  GUID application{};
  bool requirePassword = false;
  std::u16string password;
  bool migrate = false;
  uint64_t key = 0;
};

// A join that has ended, handed to the joiner's thread.
struct JoinOutcome {
  HRESULT result = S_OK;
  int link = -1;      // the connection to the host; -1 when the join failed
  int listener = -1;  // where this peer takes rejoins should it become host; -1: none
  uint16_t listenerPort = 0;
  JoinReply reply;
  SessionTerms terms;
  std::vector<uint8_t> leftover;  // bytes the host sent after its reply
};

class NetworkThread {
 public:
  // hostPort is kept at the port this peer hosts on (0 when it does not).
  NetworkThread(PVOID context, PFNDPNMESSAGEHANDLER handler, std::atomic<uint16_t>* hostPort);
  ~NetworkThread();
  NetworkThread(const NetworkThread&) = delete;
  NetworkThread& operator=(const NetworkThread&) = delete;

  // Hosting starts on this listener; returns once the host's own create-player is delivered.
  void StartHosting(int listener, uint16_t port, const SessionTerms& terms);
  // The host's entry in the directory (made once hosting has started, for the directory probes
  // the join port).
  void Listed(Registration registration);
  // A join has ended. Returns once create-player (host, the other players, then self, on
  // success) and connect-complete are delivered.
  void Joined(JoinOutcome outcome);
  // Ends the session (destroy-player for every player, the local one last; none when quiet)
  // and the thread. Idempotent.
  void Stop(bool quiet);

 private:
  struct Command {
    enum Kind { kHost, kListed, kJoined, kStop } kind = kStop;
    int fd = -1;
    uint16_t port = 0;
    SessionTerms terms;
    Registration registration;
    JoinOutcome outcome;
    bool quiet = false;
  };

  void Post(Command command);
  void Run();
  void RunCommand(Command& command);
  Clock::time_point NextTimer() const;
  void RunTimers();

  // Connections (network.cpp).
  void Accept(int listener, Role role);
  void Add(Channel channel);
  void Serve(int fd, short events);
  void ServeFrames(int fd);
  bool Handle(int fd, FrameKind kind, const std::vector<uint8_t>& payload);
  void Drop(int fd);
  bool SendNow(int fd, const std::vector<uint8_t>& frame);

  // The session (session.cpp).
  void Deliver(DWORD id, void* message);
  void CreatePlayer(DPNID player);
  void DestroyPlayer(DPNID player, DWORD reason);
  void BeginHosting(int listener, uint16_t port, const SessionTerms& terms);
  void BeginJoined(JoinOutcome& outcome);
  bool AnswerJoin(int fd, const std::vector<uint8_t>& payload);
  bool AnswerRejoin(int fd, const std::vector<uint8_t>& payload);
  bool FinishRejoin(int fd, const std::vector<uint8_t>& payload);
  bool AnswerProbe(int fd, const std::vector<uint8_t>& payload);
  void ApplyRoster(const std::vector<Member>& members);
  void BroadcastRoster();
  void RemoveMember(DPNID player);
  void HostLost();
  void NextHost();
  void BecomeHost();
  void DropUnrejoined();
  DPNID NewMemberId() const;
  bool Linked(DPNID player) const;
  void EndSession(bool quiet);

  // The directory (directory_server.cpp).
  void Register();
  void TakeRegistration(const Registration& registration);
  void RegistrationLost(const Channel& channel);
  bool ServeDirectoryFrame(int fd, FrameKind kind, const std::vector<uint8_t>& payload);
  bool StartVerifying(int fd, const std::vector<uint8_t>& payload);
  bool FinishVerifying(int fd, const std::vector<uint8_t>& payload);
  void CloseDirectory();

  PVOID context_;
  PFNDPNMESSAGEHANDLER handler_;
  std::atomic<uint16_t>* hostPort_;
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
  SessionTerms terms_;
  int listener_ = -1;  // the join port (host), or where rejoins are taken (joiner)
  uint16_t listenerPort_ = 0;
  int directoryListener_ = -1;
  DPNID self_ = 0;
  DPNID host_ = 0;
  std::vector<Member> roster_;  // every player in the order they joined, the host first
  Clock::time_point rejoinsUntil_ = Clock::time_point::max();  // a new host waits so long
  Clock::time_point registerAt_ = Clock::time_point::max();    // the next try to be listed
  int registerFailures_ = 0;                                   // refusals in a row
  std::vector<Channel> channels_;
  std::vector<DirectoryEntry> entries_;
};

// A new player id, unique in the process.
DPNID NewPlayerId();

}  // namespace platform::dplay8
