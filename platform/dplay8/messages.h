// The payload of each frame kind, written and read. Every reader checks the whole payload:
// a count or length that runs past the end, a field out of range or bytes left over make the
// message refused, and a refused message is never partly used.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dplay8.h"
#include "platform/dplay8/wire.h"

namespace platform::dplay8 {

// Players a roster may list; a host admits fewer.
inline constexpr size_t kMaxRoster = 256;

// One player of a session: its id and where it takes over as host (address in network order
// as the host saw it, and the port of its listener; 0 when it cannot take over).
struct Member {
  DPNID id = 0;
  uint32_t address = 0;
  uint16_t port = 0;
  bool operator==(const Member&) const = default;
};

struct JoinRequest {
  GUID application{};
  std::u16string password;
  std::u16string name;
  uint16_t listenPort = 0;  // where the joiner takes rejoins should it become host; 0: nowhere
};

struct JoinReply {
  HRESULT result = S_OK;
  DPNID host = 0;
  DPNID self = 0;  // the joiner's id (0 when refused)
  bool migrate = false;
  bool requirePassword = false;
  uint64_t key = 0;            // the session's secret, shown again to the next host on a rejoin
  std::vector<Member> roster;  // every player in the order they joined, the host first
};

struct RegisterRequest {
  GUID application{};
  uint16_t port = 0;  // never 0
};

struct Query {
  GUID application{};
};

struct QueryReply {
  uint16_t port = 0;  // 0: nobody hosts the application
};

struct Roster {
  std::vector<Member> members;
};

struct Rejoin {
  GUID application{};
  uint64_t key = 0;
  DPNID player = 0;
  uint16_t listenPort = 0;
};

struct RejoinReply {
  HRESULT result = S_OK;
  DPNID host = 0;
  std::vector<Member> roster;
};

struct Probe {
  GUID application{};
};

struct ProbeReply {
  bool hosts = false;  // the asked port hosts that application now
};

// Whole frames.
std::vector<uint8_t> Encode(const JoinRequest& m);
std::vector<uint8_t> Encode(const JoinReply& m);
std::vector<uint8_t> Encode(const RegisterRequest& m);
std::vector<uint8_t> Encode(const Query& m);
std::vector<uint8_t> Encode(const QueryReply& m);
std::vector<uint8_t> Encode(const Roster& m);
std::vector<uint8_t> Encode(const Rejoin& m);
std::vector<uint8_t> Encode(const RejoinReply& m);
std::vector<uint8_t> Encode(const Probe& m);
std::vector<uint8_t> Encode(const ProbeReply& m);
std::vector<uint8_t> EncodeRegisterReply();

// Payloads of frames of the matching kind.
bool Decode(const std::vector<uint8_t>& payload, JoinRequest* m);
bool Decode(const std::vector<uint8_t>& payload, JoinReply* m);
bool Decode(const std::vector<uint8_t>& payload, RegisterRequest* m);
bool Decode(const std::vector<uint8_t>& payload, Query* m);
bool Decode(const std::vector<uint8_t>& payload, QueryReply* m);
bool Decode(const std::vector<uint8_t>& payload, Roster* m);
bool Decode(const std::vector<uint8_t>& payload, Rejoin* m);
bool Decode(const std::vector<uint8_t>& payload, RejoinReply* m);
bool Decode(const std::vector<uint8_t>& payload, Probe* m);
bool Decode(const std::vector<uint8_t>& payload, ProbeReply* m);

// Received bytes as a peer reads them off a connection: every whole frame taken off the front
// and its payload read by its kind. Returns how many frames were read whole and sound; stops at
// the first frame that is not (*bad set) or where the bytes run out.
size_t DecodeReceived(const uint8_t* data, size_t size, bool* bad);

}  // namespace platform::dplay8
