/*
 * Turns values into framed bytes and back, and wraps the non-blocking IPv4 TCP sockets that carry
 * them. A frame is the magic, a 32-bit payload length, a one-byte kind and the payload, with
 * numbers sent low byte first. Writer builds it, TakeFrame cuts it from a receive buffer and
 * Reader decodes its payload. Functions ending in Before wait up to a deadline, while ConnectStart
 * and ReadAvailable do what they can at once. ReceiveFrameBefore ties the two halves together by
 * reading until TakeFrame has a whole frame.
 */
#include "platform/dplay8/wire.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform::dplay8 {

namespace {

constexpr char kMagic[4] = {'H', 'D', 'P', '8'};
// Connections the system keeps waiting for accept: a burst of callers must not fill it before
// the network thread's next round.
constexpr int kBacklog = 128;

int MillisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  // A deadline already past gives 0, so poll looks once without waiting. The upper bound keeps the
  // value within an int.
  return static_cast<int>(std::clamp<long long>(left.count(), 0, 60000));
}

// Waits for the event on fd before the deadline; false on time-out or error.
bool WaitFor(int fd, short event, Clock::time_point deadline) {
  for (int rounds = 0; rounds < 1000; ++rounds) {
    pollfd p{fd, event, 0};
    // Worked out anew each round, so a wait broken off by a signal goes on with only the time that
    // is left.
    const int timeout = MillisecondsUntil(deadline);
    const int r = poll(&p, 1, timeout);
    // An error or hang-up also counts as ready; the caller's next socket call finds out which it
    // was.
    if (r > 0) return true;
    if (r == 0 || errno != EINTR) return false;
  }
  return false;
}

// Non-blocking, so that the waiting is done in poll, where a deadline can end it; close-on-exec
// keeps the socket out of programs this process starts.
int NewSocket() { return socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0); }

}  // namespace

// 0x1234 goes out as 0x34, 0x12. The wider writers split their value the same way, so the bytes do
// not depend on the machine.
void Writer::U16(uint16_t v) {
  U8(static_cast<uint8_t>(v));
  U8(static_cast<uint8_t>(v >> 8));
}
void Writer::U32(uint32_t v) {
  U16(static_cast<uint16_t>(v));
  U16(static_cast<uint16_t>(v >> 16));
}
void Writer::U64(uint64_t v) {
  U32(static_cast<uint32_t>(v));
  U32(static_cast<uint32_t>(v >> 32));
}
void Writer::Guid(const GUID& g) {
  U32(g.Data1);
  U16(g.Data2);
  U16(g.Data3);
  for (uint8_t b : g.Data4) U8(b);
}
void Writer::Text(const std::u16string& text) {
  // The same limit that Reader::Text enforces, so a text written here is not refused there for its
  // length. The count is in 16-bit units, not bytes.
  const size_t count = std::min(text.size(), kMaxText);
  U16(static_cast<uint16_t>(count));
  for (size_t i = 0; i < count; ++i) U16(text[i]);
}
std::vector<uint8_t> Writer::Frame(FrameKind kind) const {
  Writer head;
  for (char c : kMagic) head.U8(static_cast<uint8_t>(c));
  // Counts the payload alone, without the header, as TakeFrame expects.
  head.U32(static_cast<uint32_t>(bytes_.size()));
  head.U8(kind);
  std::vector<uint8_t> out = head.bytes_;
  out.insert(out.end(), bytes_.begin(), bytes_.end());
  return out;
}

bool Reader::Byte(uint8_t* v) {
  // A failure sticks: once the bytes run out, each later read fails as well. The numeric readers
  // build on this and leave their output untouched when they fail.
  if (failed_ || at_ >= bytes_.size()) {
    failed_ = true;
    return false;
  }
  *v = bytes_[at_++];
  return true;
}
bool Reader::U16(uint16_t* v) {
  uint8_t lo = 0, hi = 0;
  if (!Byte(&lo) || !Byte(&hi)) return false;
  *v = static_cast<uint16_t>(lo | (hi << 8));
  return true;
}
bool Reader::U32(uint32_t* v) {
  uint16_t lo = 0, hi = 0;
  if (!U16(&lo) || !U16(&hi)) return false;
  *v = lo | (static_cast<uint32_t>(hi) << 16);
  return true;
}
bool Reader::U64(uint64_t* v) {
  uint32_t lo = 0, hi = 0;
  if (!U32(&lo) || !U32(&hi)) return false;
  *v = lo | (static_cast<uint64_t>(hi) << 32);
  return true;
}
bool Reader::Guid(GUID* g) {
  if (!U32(&g->Data1) || !U16(&g->Data2) || !U16(&g->Data3)) return false;
  for (uint8_t& b : g->Data4)
    if (!Byte(&b)) return false;
  return true;
}
bool Reader::Text(std::u16string* text) {
  uint16_t count = 0;
  // An overlong count is refused before any unit is read, and marks the whole reader as failed.
  if (!U16(&count) || count > kMaxText) {
    failed_ = true;
    return false;
  }
  text->clear();
  for (uint16_t i = 0; i < count; ++i) {
    uint16_t unit = 0;
    if (!U16(&unit)) return false;
    text->push_back(static_cast<char16_t>(unit));
  }
  return true;
}

Take TakeFrame(std::vector<uint8_t>* buffer, FrameKind* kind, std::vector<uint8_t>* payload) {
  const size_t have = buffer->size();
  if (have == 0) return Take::kNeedMore;
  // Compares as many magic bytes as have arrived, so a stranger is recognised from its first wrong
  // byte instead of after a full header.
  if (std::memcmp(buffer->data(), kMagic, std::min<size_t>(have, sizeof(kMagic))) != 0)
    return Take::kBad;
  if (have < kHeaderSize) return Take::kNeedMore;
  const uint8_t* b = buffer->data();
  // Bytes 5, 1, 0, 0 give 5 + 256 = 261. The top byte is widened first because shifting it as a
  // signed int could overflow.
  const uint32_t length = b[4] | (b[5] << 8) | (b[6] << 16) | (static_cast<uint32_t>(b[7]) << 24);
  // Checked before waiting for the payload, so a senseless length is refused at once and not
  // waited for.
  if (length > kMaxPayload) return Take::kBad;
  if (have < kHeaderSize + length) return Take::kNeedMore;
  *kind = static_cast<FrameKind>(b[8]);
  // Copied out before the erase, since b points into the buffer. Bytes of the next frame stay
  // there for the next call.
  payload->assign(b + kHeaderSize, b + kHeaderSize + length);
  buffer->erase(buffer->begin(), buffer->begin() + static_cast<long>(kHeaderSize + length));
  return Take::kFrame;
}

int Listen(uint16_t port, bool loopbackOnly, uint16_t* bound) {
  const int fd = NewSocket();
  if (fd < 0) return -1;
  // A host that closes and hosts again on its port must not wait out the old connections.
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(port);
  at.sin_addr.s_addr = htonl(loopbackOnly ? INADDR_LOOPBACK : INADDR_ANY);
  socklen_t size = sizeof(at);
  // The address is read back because a requested port of 0 is replaced by the system's choice.
  if (bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof(at)) != 0 || listen(fd, kBacklog) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
    // close may overwrite errno, so the first failure is kept for the caller.
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  if (bound) *bound = ntohs(at.sin_port);
  return fd;
}

int ConnectStart(const in_addr& address, uint16_t port) {
  const int fd = NewSocket();
  if (fd < 0) return -1;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr = address;
  // EINPROGRESS is the normal answer of a non-blocking connect; Connected tells later how it
  // ended.
  if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0 && errno != EINPROGRESS) {
    close(fd);
    return -1;
  }
  return fd;
}

bool Connected(int fd) {
  int error = 0;
  socklen_t size = sizeof(error);
  return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

int ConnectBefore(const in_addr& address, uint16_t port, Clock::time_point deadline) {
  const int fd = ConnectStart(address, port);
  if (fd < 0) return -1;
  // Becoming writable means only that the attempt is over, so the socket's error decides whether
  // it succeeded.
  if (!WaitFor(fd, POLLOUT, deadline) || !Connected(fd)) {
    close(fd);
    return -1;
  }
  return fd;
}

bool SendBefore(int fd, const std::vector<uint8_t>& bytes, Clock::time_point deadline) {
  size_t sent = 0;
  for (int rounds = 0; sent < bytes.size() && rounds < 1000; ++rounds) {
    // MSG_NOSIGNAL turns a connection closed by the other side into an error return; without it
    // SIGPIPE could end the process. A partial send goes on from sent in the next round.
    const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<size_t>(n);
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      return false;
    } else if (!WaitFor(fd, POLLOUT, deadline)) {
      return false;
    }
  }
  return sent == bytes.size();
}

bool ReadAvailable(int fd, std::vector<uint8_t>* buffer, size_t limit) {
  uint8_t chunk[1024];
  // At most 64 chunks of 1024 bytes, 65536 in all, so one busy sender cannot keep the caller here.
  for (int rounds = 0; rounds < 64; ++rounds) {
    const size_t room =
        std::min(sizeof(chunk), limit > buffer->size() ? limit - buffer->size() : 0);
    // A full buffer is not an ended connection: true tells the caller to take frames out and come
    // back.
    if (room == 0) return true;
    const ssize_t n = recv(fd, chunk, room, 0);
    if (n > 0) {
      buffer->insert(buffer->end(), chunk, chunk + n);
      continue;
    }
    // False means closed or broken, but what was read before stays in the buffer and can still
    // hold whole frames.
    if (n == 0) return false;
    return errno == EAGAIN || errno == EINTR;
  }
  return true;
}

bool ReceiveFrameBefore(int fd, Clock::time_point deadline, std::vector<uint8_t>* buffer,
                        FrameKind* kind, std::vector<uint8_t>* payload) {
  bool open = true;
  for (int rounds = 0; rounds < 1000; ++rounds) {
    // The buffer is tried before the socket, so a frame that came with an earlier one needs no
    // waiting.
    switch (TakeFrame(buffer, kind, payload)) {
      case Take::kFrame: return true;
      case Take::kBad: return false;
      case Take::kNeedMore: break;
    }
    if (!open || !WaitFor(fd, POLLIN, deadline)) return false;
    // The other side may send its frame and hang up at once: what arrived still counts.
    open = ReadAvailable(fd, buffer, 2 * (kHeaderSize + kMaxPayload));
  }
  return false;
}

int AcceptOne(int listener) {
  // On Linux an accepted socket does not inherit the listener's non-blocking mode, so it is asked
  // for again.
  return accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
}

// In network byte order, as members keep it. Zero stands for unknown, which NextHost does not try
// to dial.
uint32_t PeerAddress(int fd) {
  sockaddr_in at{};
  socklen_t size = sizeof(at);
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&at), &size) != 0 || at.sin_family != AF_INET)
    return 0;
  return at.sin_addr.s_addr;
}

void CloseSocket(int fd) {
  if (fd >= 0) close(fd);
}

bool Resolve(const std::u16string& host, in_addr* address) {
  std::string narrow;
  for (char16_t c : host) {
    if (c == 0 || c > 0x7F) return false;  // host names and dotted addresses are ASCII
    narrow.push_back(static_cast<char>(c));
  }
  if (narrow.empty() || narrow.size() > 255) return false;
  // A dotted address is taken as it stands; only other names go to the system's resolver, which
  // may block and knows no deadline.
  if (inet_pton(AF_INET, narrow.c_str(), address) == 1) return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(narrow.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return false;
  *address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
  freeaddrinfo(found);
  return true;
}

}  // namespace platform::dplay8
