/*
 * Applies the connection limits by counting the channels of a caller's list by role and address.
 * Nothing here closes or removes a channel: EvictionFor gives the index of one to drop, the two
 * room checks answer yes or no, and Find gets from a socket to its channel.
 */
#include "platform/dplay8/channels.h"

#include <algorithm>

namespace platform::dplay8 {

namespace {

struct Count {
  size_t all = 0;
  size_t fromAddress = 0;
};

template <typename Pick>
Count Counted(const std::vector<Channel>& channels, uint32_t address, Pick pick) {
  Count count;
  for (const Channel& c : channels) {
    if (!pick(c)) continue;
    ++count.all;
    if (c.address == address) ++count.fromAddress;
  }
  return count;
}

// The oldest channel that pick accepts, or -1.
template <typename Pick>
int Oldest(const std::vector<Channel>& channels, Pick pick) {
  int oldest = -1;
  for (size_t i = 0; i < channels.size(); ++i)
    if (pick(channels[i]) &&
        (oldest < 0 || channels[i].opened < channels[static_cast<size_t>(oldest)].opened))
      oldest = static_cast<int>(i);
  return oldest;
}

}  // namespace

int EvictionFor(const std::vector<Channel>& channels, Role role, uint32_t address) {
  auto waiting = [&](const Channel& c) { return c.role == role; };
  const Count count = Counted(channels, address, waiting);
  // The address limit comes first: with 16 waiting from one address the oldest of those is chosen,
  // even if the pool has room. Otherwise a pool of 32 gives up its oldest, whatever its address.
  if (count.fromAddress >= kMaxWaitingPerAddress)
    return Oldest(channels, [&](const Channel& c) { return waiting(c) && c.address == address; });
  if (count.all >= kMaxWaiting) return Oldest(channels, waiting);
  return -1;
}

bool RoomForPlayer(const std::vector<Channel>& channels, uint32_t address) {
  const Count count =
      Counted(channels, address, [](const Channel& c) { return c.role == Role::kPlayer; });
  return count.all < kMaxPlayers && count.fromAddress < kMaxPlayersPerAddress;
}

bool RoomForRegistration(const std::vector<Channel>& channels, uint32_t address) {
  const Count count = Counted(channels, address, [](const Channel& c) {
    // A registration being verified already takes up a place, so turning it into kListed leaves
    // the count unchanged.
    return c.role == Role::kVerifying || c.role == Role::kListed;
  });
  return count.all < kMaxRegistrations && count.fromAddress < kMaxRegistrationsPerAddress;
}

Channel* Find(std::vector<Channel>& channels, int fd) {
  // The result points into the vector, so adding or removing channels can invalidate it.
  auto it =
      std::find_if(channels.begin(), channels.end(), [&](const Channel& c) { return c.fd == fd; });
  return it == channels.end() ? nullptr : &*it;
}

}  // namespace platform::dplay8
