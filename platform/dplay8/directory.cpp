#include "platform/dplay8/directory.h"

#include <arpa/inet.h>

namespace platform::dplay8 {

namespace {

Clock::time_point DeadlineOf(const Settings& settings) {
  return Clock::now() + std::chrono::milliseconds(settings.timeoutMs);
}

}  // namespace

Registration Register(const GUID& application, uint16_t port, const Settings& settings) {
  in_addr loopback{};
  loopback.s_addr = htonl(INADDR_LOOPBACK);
  Writer w;
  w.Guid(application);
  w.U16(port);
  const std::vector<uint8_t> frame = w.Frame(kRegister);
  // Another process may start the directory between our connect and our bind: try again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int fd = ConnectBefore(loopback, settings.directoryPort, DeadlineOf(settings));
    if (fd >= 0) {
      if (SendBefore(fd, frame, DeadlineOf(settings))) return Registration{fd, -1};
      CloseSocket(fd);
      continue;
    }
    const int listener = Listen(settings.directoryPort, settings.loopbackOnly, nullptr);
    if (listener >= 0) return Registration{-1, listener};
  }
  return Registration{};
}

uint16_t Lookup(const in_addr& address, const GUID& application, const Settings& settings) {
  const Clock::time_point deadline = DeadlineOf(settings);
  const int fd = ConnectBefore(address, settings.directoryPort, deadline);
  if (fd < 0) return 0;
  Writer w;
  w.Guid(application);
  FrameKind kind{};
  std::vector<uint8_t> payload;
  uint16_t port = 0;
  if (SendBefore(fd, w.Frame(kQuery), deadline) &&
      ReceiveFrameBefore(fd, deadline, &kind, &payload) && kind == kQueryReply) {
    Reader r(payload);
    if (!r.U16(&port) || !r.AtEnd()) port = 0;
  }
  CloseSocket(fd);
  return port;
}

bool ServeDirectoryFrame(int fd, FrameKind kind, const std::vector<uint8_t>& payload,
                         std::vector<DirectoryEntry>* entries, Clock::time_point deadline) {
  Reader r(payload);
  GUID application{};
  if (kind == kRegister) {
    uint16_t port = 0;
    if (!r.Guid(&application) || !r.U16(&port) || !r.AtEnd() || port == 0) return false;
    for (const DirectoryEntry& e : *entries)
      if (e.holder == fd) return false;  // one entry per connection
    entries->push_back(DirectoryEntry{application, port, fd});
    return true;
  }
  if (kind == kQuery && r.Guid(&application) && r.AtEnd()) {
    uint16_t port = 0;
    for (const DirectoryEntry& e : *entries)  // the latest host of the application answers
      if (e.application == application) port = e.port;
    Writer w;
    w.U16(port);
    SendBefore(fd, w.Frame(kQueryReply), deadline);
  }
  return false;
}

}  // namespace platform::dplay8
