/*
 * Finds or becomes the directory on this machine, and asks a directory for an application's port.
 * Register connects over loopback and sends its entry, or opens the directory port itself when
 * nobody answers. Lookup sends one query to a given address and closes the socket again. PortOf
 * picks the port from a list of entries.
 */
#include "platform/dplay8/directory.h"

#include <arpa/inet.h>

#include "platform/dplay8/messages.h"

namespace platform::dplay8 {

namespace {

Clock::time_point DeadlineOf(const Settings& settings) {
  return Clock::now() + std::chrono::milliseconds(settings.timeoutMs);
}

// Waits for the directory's word on a registration: true when listed; *open false when the
// directory hung up (refused).
bool AwaitListing(int fd, const Settings& settings, bool* open) {
  std::vector<uint8_t> buffer;
  FrameKind kind{};
  std::vector<uint8_t> payload;
  const Clock::time_point deadline = DeadlineOf(settings);
  // A frame that arrives leaves *open as the caller set it.
  if (ReceiveFrameBefore(fd, deadline, &buffer, &kind, &payload))
    return kind == kRegisterReply && payload.empty();
  *open = Clock::now() >= deadline;  // still waiting: not refused
  return false;
}

}  // namespace

Registration Register(const GUID& application, uint16_t port, const Settings& settings,
                      bool waitForListing) {
  in_addr loopback{};
  loopback.s_addr = htonl(INADDR_LOOPBACK);
  const std::vector<uint8_t> frame = Encode(RegisterRequest{application, port});
  // Another process may start the directory between our connect and our bind: try again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int fd = ConnectBefore(loopback, settings.directoryPort, DeadlineOf(settings));
    if (fd >= 0) {
      if (!SendBefore(fd, frame, DeadlineOf(settings))) {
        CloseSocket(fd);
        continue;
      }
      // The reply stays unread on the socket, and the entry is reported as not yet listed.
      if (!waitForListing) return Registration{fd, -1, false};
      bool open = true;
      const bool listed = AwaitListing(fd, settings, &open);
      // A timeout keeps the socket, unlisted; a hang-up before the deadline gives an empty
      // Registration without another attempt.
      if (listed || open) return Registration{fd, -1, listed};
      CloseSocket(fd);
      return Registration{};
    }
    // No connection came about, so this process tries to take the port and counts as listed at
    // once. If that fails too, the next attempt connects again.
    const int listener = Listen(settings.directoryPort, settings.loopbackOnly, nullptr);
    if (listener >= 0) return Registration{-1, listener, true};
  }
  return Registration{};
}

uint16_t Lookup(const in_addr& address, const GUID& application, const Settings& settings) {
  // One deadline covers connecting, sending and receiving, while Register takes a fresh one for
  // each step.
  const Clock::time_point deadline = DeadlineOf(settings);
  const int fd = ConnectBefore(address, settings.directoryPort, deadline);
  if (fd < 0) return 0;
  std::vector<uint8_t> buffer;
  FrameKind kind{};
  std::vector<uint8_t> payload;
  QueryReply reply;
  if (!SendBefore(fd, Encode(Query{application}), deadline) ||
      !ReceiveFrameBefore(fd, deadline, &buffer, &kind, &payload) || kind != kQueryReply ||
      !Decode(payload, &reply))
    reply.port = 0;
  CloseSocket(fd);
  return reply.port;
}

uint16_t PortOf(const std::vector<DirectoryEntry>& entries, const GUID& application) {
  // 0 means no match. The loop does not stop at a match: ports 5000 and then 6000 for one
  // application give 6000.
  uint16_t port = 0;
  for (const DirectoryEntry& e : entries)  // the latest host of the application answers
    if (e.application == application) port = e.port;
  return port;
}

}  // namespace platform::dplay8
