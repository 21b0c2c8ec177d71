// Fuzz target of the peers' wire messages as a peer receives them. The first byte picks the
// receiver:
//   0  a host: the bytes arrive on a joiner's or a directory client's connection in pieces of
//      the second byte's size (1-256), as the network thread reads them, and every frame taken
//      is served as the host serves it (a join request read whole, or a directory
//      registration or query answered);
//   1  a joiner: the bytes arrive on its connection to the host or the directory, which then
//      closes, and the one frame received is read as a join reply or a query reply.
// Lengths and counts may lie: a frame is taken only when all of it is there, it never holds
// more than the largest payload, the buffer never grows past one whole frame, a text is never
// longer than its limit, and a directory answers a query with the port of the latest host.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/dplay8/directory.h"
#include "platform/dplay8/wire.h"

namespace {

using namespace platform::dplay8;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// A connected pair of local stream sockets, closed on leaving.
struct Pair {
  int fd[2] = {-1, -1};
  Pair() { Check(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fd) == 0); }
  ~Pair() {
    close(fd[0]);
    close(fd[1]);
  }
};

Clock::time_point Soon() { return Clock::now() + std::chrono::milliseconds(200); }

// One frame a host's connection delivered; `fd` is the host's end, `other` the sender's.
void ServeAtHost(FrameKind kind, const std::vector<uint8_t>& payload, int fd, int other,
                 std::vector<DirectoryEntry>* entries) {
  if (kind == kJoin) {
    Reader r(payload);
    GUID application{};
    std::u16string password, name;
    if (r.Guid(&application) && r.Text(&password) && r.Text(&name) && r.AtEnd())
      Check(password.size() <= kMaxText && name.size() <= kMaxText &&
            payload.size() == 16 + 4 + 2 * (password.size() + name.size()));
    return;
  }
  const size_t before = entries->size();
  const bool keep = ServeDirectoryFrame(fd, kind, payload, entries, Soon());
  Check(entries->size() == before + (keep ? 1 : 0));
  Check(!keep || (kind == kRegister && payload.size() == 18 && entries->back().port != 0 &&
                  entries->back().holder == fd));
  // A query is answered with one whole reply frame: the port of the application's latest host.
  std::vector<uint8_t> answer(64);
  const ssize_t got = recv(other, answer.data(), answer.size(), MSG_DONTWAIT);
  if (kind != kQuery || payload.size() != 16) {
    Check(got < 0);
    return;
  }
  GUID application{};
  Reader(payload).Guid(&application);
  uint16_t port = 0;
  for (const DirectoryEntry& e : *entries)
    if (e.application == application) port = e.port;
  Check(got == static_cast<ssize_t>(kHeaderSize + 2));
  answer.resize(static_cast<size_t>(got));
  FrameKind answerKind{};
  std::vector<uint8_t> reply;
  Check(TakeFrame(&answer, &answerKind, &reply) == Take::kFrame && answerKind == kQueryReply);
  uint16_t answered = 0;
  Reader r(reply);
  Check(r.U16(&answered) && r.AtEnd() && answered == port);
}

// Mode 0: the bytes come in pieces; frames are taken as they complete. Each frame is the first
// of a connection of its own (a host serves no second frame on one), and the connections that
// hold a registration stay open, so that one directory holds many.
void Host(const uint8_t* data, size_t size, size_t piece) {
  std::vector<std::unique_ptr<Pair>> held;
  held.push_back(std::make_unique<Pair>());
  std::vector<DirectoryEntry> entries;
  std::vector<uint8_t> buffer;
  const size_t limit = kHeaderSize + kMaxPayload;
  size_t at = 0;
  while (at < size && held.size() < 64) {
    // As ReadAvailable: no more than fits under the limit.
    const size_t room = limit > buffer.size() ? limit - buffer.size() : 0;
    const size_t n = std::min({piece, size - at, room});
    if (n == 0) return;  // a full buffer that is still no frame: dropped
    buffer.insert(buffer.end(), data + at, data + at + n);
    at += n;
    for (;;) {
      const std::vector<uint8_t> before = buffer;
      FrameKind kind{};
      std::vector<uint8_t> payload;
      const Take take = TakeFrame(&buffer, &kind, &payload);
      if (take == Take::kNeedMore) {
        Check(buffer == before && before.size() < limit);
        break;
      }
      if (take == Take::kBad) {
        Check(buffer == before);
        return;  // the connection is dropped
      }
      Check(payload.size() <= kMaxPayload &&
            before.size() == buffer.size() + kHeaderSize + payload.size());
      Check(kind == before[8] &&
            std::equal(payload.begin(), payload.end(), before.begin() + kHeaderSize));
      const Pair& connection = *held.back();
      const size_t registered = entries.size();
      ServeAtHost(kind, payload, connection.fd[0], connection.fd[1], &entries);
      // The next frame comes on a new connection; this one stays open while it holds an entry.
      if (entries.size() == registered) held.pop_back();
      held.push_back(std::make_unique<Pair>());
    }
  }
}

// Mode 1: the bytes arrive at once and the other side hangs up.
void Joiner(const uint8_t* data, size_t size) {
  Pair pair;
  if (size > 0 && send(pair.fd[1], data, size, MSG_NOSIGNAL) != static_cast<ssize_t>(size)) return;
  shutdown(pair.fd[1], SHUT_WR);
  FrameKind kind{};
  std::vector<uint8_t> payload;
  if (!ReceiveFrameBefore(pair.fd[0], Soon(), &kind, &payload)) return;
  Check(payload.size() <= kMaxPayload && size >= kHeaderSize + payload.size());
  Reader r(payload);
  if (kind == kJoinReply) {
    uint32_t verdict = 0, host = 0, self = 0;
    const bool whole = r.U32(&verdict) && r.U32(&host) && r.U32(&self) && r.AtEnd();
    Check(whole == (payload.size() == 12));
  } else if (kind == kQueryReply) {
    uint16_t port = 0;
    const bool whole = r.U16(&port) && r.AtEnd();
    Check(whole == (payload.size() == 2));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  if (data[0] % 2 == 0)
    Host(data + 2, size - 2, size_t{data[1]} + 1);
  else
    Joiner(data + 1, size - 1);
  return 0;
}
