// Fuzz target of the peers' wire messages as a peer receives them. The first byte picks the
// receiver:
//   0  a connection read in pieces of the second byte's size (1-256), as the network thread
//      reads them: frames are taken as they complete;
//   1  a joiner: the bytes arrive on its connection, which then closes, and one frame is
//      received whole;
//   2  the bytes read as a peer reads them off a connection, every whole frame's payload
//      decoded by its kind (join requests and replies, registrations, queries, rosters,
//      rejoins, probes).
// Lengths and counts may lie: a frame is taken only when all of it is there, it never holds
// more than the largest payload, the buffer never grows past one whole frame, and a payload
// whose counts or lengths run past its end is refused.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/dplay8/messages.h"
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

// Mode 0: the bytes come in pieces; frames are taken as they complete.
void Pieces(const uint8_t* data, size_t size, size_t piece) {
  std::vector<uint8_t> buffer;
  const size_t limit = kHeaderSize + kMaxPayload;
  size_t at = 0;
  while (at < size) {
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
    }
  }
}

// Mode 1: the bytes arrive at once and the other side hangs up.
void Joiner(const uint8_t* data, size_t size) {
  Pair pair;
  if (size > 0 && send(pair.fd[1], data, size, MSG_NOSIGNAL) != static_cast<ssize_t>(size)) return;
  shutdown(pair.fd[1], SHUT_WR);
  FrameKind kind{};
  std::vector<uint8_t> payload, buffer;
  if (!ReceiveFrameBefore(pair.fd[0], Soon(), &buffer, &kind, &payload)) return;
  Check(payload.size() <= kMaxPayload && size >= kHeaderSize + payload.size() + buffer.size());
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
  if (data[0] % 3 == 0) {
    Pieces(data + 2, size - 2, size_t{data[1]} + 1);
  } else if (data[0] % 3 == 1) {
    Joiner(data + 1, size - 1);
  } else {
    bool bad = false;
    const size_t frames = DecodeReceived(data + 1, size - 1, &bad);
    Check(frames * kHeaderSize <= size - 1);
  }
  return 0;
}
