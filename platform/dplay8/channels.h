// The connections a peer's network thread holds, and the bounds on them. Callers that have not
// yet been admitted (joiners, directory clients) wait in pools of their own, so a crowd on the
// directory never takes the host's join connections nor the other way round. Within a pool one
// address holds at most part of the room, and a newcomer pushes out the oldest waiting
// connection (of its own address first) instead of being turned away. Players and listed
// registrations are bounded per address and in all; beyond that new ones are refused.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/dplay8/messages.h"
#include "platform/dplay8/wire.h"

namespace platform::dplay8 {

enum class Role {
  kPending,          // on the join port, not yet admitted: says join, rejoin or probe
  kPlayer,           // host: a player of our session
  kHostLink,         // joiner: our link to the host
  kRejoining,        // joiner: our link to the next host, before it has answered
  kDirectoryClient,  // on the directory port, not yet admitted: says register or query
  kVerifying,        // directory: a registration whose host is being probed
  kProbe,            // directory: our probe of a registering host's join port
  kListed,           // directory: a verified registration, held as long as it stays open
  kRegistration,     // host: our own entry in another peer's directory
};

struct Channel {
  int fd = -1;
  Role role = Role::kPending;
  uint32_t address = 0;  // the other end, network order; 0 for connections we made
  Clock::time_point opened{};
  Clock::time_point deadline = Clock::time_point::max();
  std::vector<uint8_t> buffer;
  bool connecting = false;        // made by us and not yet up: waits to turn writable
  std::vector<uint8_t> outgoing;  // the frame sent once it is up
  bool parked = false;            // a rejoin that came before we knew the host had gone
  DPNID player = 0;               // kPlayer, kHostLink, kRejoining: who is at the other end
  int partner = -1;               // kVerifying and its kProbe, each other's socket
  RegisterRequest entry;          // kVerifying, kListed
  bool acked = false;             // kRegistration: the directory has listed us
};

inline constexpr size_t kMaxWaiting = 32;            // per pool: kPending, kDirectoryClient
inline constexpr size_t kMaxWaitingPerAddress = 16;  // of one pool, from one address
inline constexpr size_t kMaxPlayers = 64;
inline constexpr size_t kMaxPlayersPerAddress = 32;
inline constexpr size_t kMaxRegistrations = 32;  // kVerifying and kListed together
inline constexpr size_t kMaxRegistrationsPerAddress = 16;

// The waiting connection to drop so that one more from address fits in the pool of role
// (kPending or kDirectoryClient); -1 when there is room.
int EvictionFor(const std::vector<Channel>& channels, Role role, uint32_t address);
bool RoomForPlayer(const std::vector<Channel>& channels, uint32_t address);
bool RoomForRegistration(const std::vector<Channel>& channels, uint32_t address);

// The channel of a socket, or null.
Channel* Find(std::vector<Channel>& channels, int fd);

}  // namespace platform::dplay8
