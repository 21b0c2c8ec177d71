// The peers' own protocol over TCP and the socket helpers under it. Every frame is
//   "HDP8" | u32 payload length | u8 kind | payload
// with little-endian numbers and payloads of at most kMaxPayload bytes. Wide texts travel as a
// u16 unit count and the UTF-16 units. Every blocking step has a deadline. The payloads of each
// kind are read and written in messages.h.
#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32_types.h"

namespace platform::dplay8 {

using Clock = std::chrono::steady_clock;

inline constexpr uint32_t kMaxPayload = 4096;
inline constexpr size_t kMaxText = 1024;  // units of a wide text on the wire
inline constexpr size_t kHeaderSize = 9;

enum FrameKind : uint8_t {
  kJoin = 1,            // joiner -> host
  kJoinReply = 2,       // host -> joiner
  kRegister = 3,        // host -> directory (the connection holds the entry)
  kQuery = 4,           // joiner -> directory
  kQueryReply = 5,      // directory -> joiner
  kRoster = 6,          // host -> every joiner, whenever the players change
  kRejoin = 7,          // a remaining player -> the next host, once the host has gone
  kRejoinReply = 8,     // the next host -> a remaining player
  kProbe = 9,           // directory -> a registering host's join port
  kProbeReply = 10,     // host -> directory
  kRegisterReply = 11,  // directory -> host: the entry is listed
};

// Builds a payload.
class Writer {
 public:
  void U8(uint8_t v) { bytes_.push_back(v); }
  void U16(uint16_t v);
  void U32(uint32_t v);
  void U64(uint64_t v);
  void Guid(const GUID& g);
  void Text(const std::u16string& text);  // cut to kMaxText units
  std::vector<uint8_t> Frame(FrameKind kind) const;

 private:
  std::vector<uint8_t> bytes_;
};

// Reads a payload; every read past the end fails and keeps failing.
class Reader {
 public:
  explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  bool U8(uint8_t* v) { return Byte(v); }
  bool U16(uint16_t* v);
  bool U32(uint32_t* v);
  bool U64(uint64_t* v);
  bool Guid(GUID* g);
  bool Text(std::u16string* text);
  bool AtEnd() const { return !failed_ && at_ == bytes_.size(); }

 private:
  bool Byte(uint8_t* v);
  const std::vector<uint8_t>& bytes_;
  size_t at_ = 0;
  bool failed_ = false;
};

// Takes one whole frame off the front of buffer. kNeedMore: not all there yet; kBad: not our
// protocol, or too long (the connection should be dropped).
enum class Take { kFrame, kNeedMore, kBad };
Take TakeFrame(std::vector<uint8_t>* buffer, FrameKind* kind, std::vector<uint8_t>* payload);

// Sockets. All are non-blocking and close-on-exec.
// A listener on (loopbackOnly ? 127.0.0.1 : every interface):port, port 0 for one the system
// picks; *bound gets the port. -1 on failure (errno kept).
int Listen(uint16_t port, bool loopbackOnly, uint16_t* bound);
// A connection to address:port within the deadline, or -1.
int ConnectBefore(const in_addr& address, uint16_t port, Clock::time_point deadline);
// A connection to address:port started without waiting: connected or still connecting (the
// socket turns writable once it is done either way), or -1.
int ConnectStart(const in_addr& address, uint16_t port);
// A started connection that turned writable: true when it is up.
bool Connected(int fd);
// The whole buffer sent / one whole frame received before the deadline. Bytes that came after
// the frame stay in *buffer (empty it before the first frame of a connection).
bool SendBefore(int fd, const std::vector<uint8_t>& bytes, Clock::time_point deadline);
bool ReceiveFrameBefore(int fd, Clock::time_point deadline, std::vector<uint8_t>* buffer,
                        FrameKind* kind, std::vector<uint8_t>* payload);
// Appends what is readable now. false at end of stream or on an error.
bool ReadAvailable(int fd, std::vector<uint8_t>* buffer, size_t limit);
int AcceptOne(int listener);
// The IPv4 address (network order) at the other end of a connection; 0 when unknown.
uint32_t PeerAddress(int fd);
void CloseSocket(int fd);

// The IPv4 address of a host name or dotted address text; false when it has none.
bool Resolve(const std::u16string& host, in_addr* address);

}  // namespace platform::dplay8
