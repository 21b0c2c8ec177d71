// Sessions that outlive their host: the remaining peers agree on the earliest joined of them as
// the new host and carry on; every player knows every other.
#include <gtest/gtest.h>

#include "dplay8_helpers.h"
#include "platform/dplay8/messages.h"

namespace {

using namespace dplay8_test;
using platform::testing::DirectPlayHostPort;

constexpr DWORD kCreate = DPN_MSGID_CREATE_PLAYER;
constexpr DWORD kDestroy = DPN_MSGID_DESTROY_PLAYER;
constexpr DWORD kComplete = DPN_MSGID_CONNECT_COMPLETE;
constexpr DWORD kMigrate = DPN_MSGID_HOST_MIGRATE;
constexpr DWORD kTerminate = DPN_MSGID_TERMINATE_SESSION;

// A peer and what its handler saw.
struct Side {
  Recorder seen;
  IDirectPlay8Peer* peer = nullptr;
  DPNID id = 0;  // its own player
  Side() : peer(NewPeer(&seen)) {}
  ~Side() {
    if (peer) peer->Release();
  }
  HRESULT Host(const char16_t* password, DWORD flags = DPNSESSION_MIGRATE_HOST) {
    const HRESULT hr = HostOn(peer, 0, kApp, password, flags);
    if (hr == S_OK) id = seen.Messages().at(0).player;
    return hr;
  }
  HRESULT Join(uint16_t port, const char16_t* password) {
    const HRESULT hr = JoinOn(peer, port, kApp, password);
    if (hr == S_OK) id = seen.Only(kComplete).back().player;
    return hr;
  }
  // What it saw after the first `count` messages.
  std::vector<Seen> Since(size_t count) {
    const std::vector<Seen> all = seen.Messages();
    return std::vector<Seen>(all.begin() + static_cast<long>(std::min(count, all.size())),
                             all.end());
  }
  // The players it was told of and not yet told were gone, in the order it was told.
  std::vector<DPNID> Players() {
    std::vector<DPNID> players;
    for (const Seen& s : seen.Messages()) {
      if (s.id == kCreate) players.push_back(s.player);
      if (s.id == kDestroy) std::erase(players, s.player);
    }
    return players;
  }
};

class MigrationTest : public PeerTest {};

TEST_F(MigrationTest, RemainingPeersAgreeOnTheEarliestJoinedAndCarryOn) {
  Side host, first, second;
  ASSERT_EQ(host.Host(u"pw"), S_OK);
  const uint16_t port = DirectPlayHostPort(host.peer);
  ASSERT_EQ(first.Join(port, u"pw"), S_OK);
  ASSERT_EQ(second.Join(port, u"pw"), S_OK);
  // Joiners know of one another: the second was told of the first on joining, the first is told
  // of the second by the host.
  ASSERT_TRUE(first.seen.WaitFor(kCreate, second.id));
  EXPECT_EQ(second.Players(), (std::vector<DPNID>{host.id, first.id, second.id}));
  EXPECT_EQ(first.Players(), (std::vector<DPNID>{host.id, first.id, second.id}));
  const size_t firstMark = first.seen.Messages().size();
  const size_t secondMark = second.seen.Messages().size();

  host.peer->Close(0);
  ASSERT_TRUE(first.seen.WaitFor(kMigrate, 0));
  ASSERT_TRUE(second.seen.WaitFor(kMigrate, 0));
  // Each saw the old host go, then one migration naming the same new host: the earliest joined.
  EXPECT_EQ(first.Since(firstMark),
            (std::vector<Seen>{{kDestroy, host.id, S_OK}, {kMigrate, first.id, S_OK}}));
  EXPECT_EQ(second.Since(secondMark),
            (std::vector<Seen>{{kDestroy, host.id, S_OK}, {kMigrate, first.id, S_OK}}));
  const uint16_t newPort = DirectPlayHostPort(first.peer);
  EXPECT_NE(newPort, 0) << "the new host hosts";
  EXPECT_EQ(DirectPlayHostPort(second.peer), 0);

  // The session carries on under the new host, with its password: a newcomer that has it is let
  // in and both remaining peers are told of it...
  Side wrong, newcomer;
  EXPECT_EQ(wrong.Join(newPort, u"px"), DPNERR_INVALIDPASSWORD);
  ASSERT_EQ(newcomer.Join(newPort, u"pw"), S_OK);
  EXPECT_EQ(newcomer.Players(), (std::vector<DPNID>{first.id, second.id, newcomer.id}));
  ASSERT_TRUE(second.seen.WaitFor(kCreate, newcomer.id));
  ASSERT_TRUE(first.seen.WaitFor(kCreate, newcomer.id));
  // ... and when the other remaining peer leaves, the new host and the newcomer are told.
  second.peer->Close(0);
  ASSERT_TRUE(first.seen.WaitFor(kDestroy, second.id));
  ASSERT_TRUE(newcomer.seen.WaitFor(kDestroy, second.id));
  EXPECT_EQ(first.Players(), (std::vector<DPNID>{first.id, newcomer.id}));
  EXPECT_EQ(first.seen.Only(kMigrate).size(), 1u);
  EXPECT_EQ(second.seen.Only(kMigrate).size(), 1u);
  EXPECT_TRUE(first.seen.Only(kTerminate).empty());
}

TEST_F(MigrationTest, NewHostIsListedInTheDirectory) {
  Side host, joiner, newcomer;
  ASSERT_EQ(host.Host(nullptr), S_OK);
  ASSERT_EQ(joiner.Join(0, nullptr), S_OK);
  host.peer->Close(0);
  ASSERT_TRUE(joiner.seen.WaitFor(kMigrate, joiner.id)) << "the lone joiner hosts on";
  // It registers in its own time: a joiner without a port finds it within a few tries.
  HRESULT joined = E_FAIL;
  for (int attempt = 0; attempt < 50 && joined != S_OK; ++attempt) {
    joined = newcomer.Join(0, nullptr);
    if (joined != S_OK) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(joined, S_OK);
  EXPECT_EQ(newcomer.Players(), (std::vector<DPNID>{joiner.id, newcomer.id}));
}

TEST_F(MigrationTest, ACandidateThatCannotBeReachedIsPassedOver) {
  Side host, next, last;
  ASSERT_EQ(host.Host(nullptr), S_OK);
  const uint16_t port = DirectPlayHostPort(host.peer);
  // The earliest joiner says it takes rejoins at a port where nobody listens.
  const int gone = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(gone, reinterpret_cast<sockaddr*>(&to), sizeof(to)), 0);
  const std::vector<uint8_t> join =
      platform::dplay8::Encode(platform::dplay8::JoinRequest{kApp, u"", u"gone", FreePort()});
  ASSERT_EQ(send(gone, join.data(), join.size(), 0), ssize_t(join.size()));
  ASSERT_TRUE(host.seen.WaitFor(3));
  const DPNID goneId = host.seen.Messages()[2].player;
  ASSERT_EQ(next.Join(port, nullptr), S_OK);
  ASSERT_EQ(last.Join(port, nullptr), S_OK);
  ASSERT_TRUE(next.seen.WaitFor(kCreate, last.id));
  EXPECT_EQ(last.Players(), (std::vector<DPNID>{host.id, goneId, next.id, last.id}));

  host.peer->Close(0);
  ASSERT_TRUE(next.seen.WaitFor(kMigrate, next.id));
  ASSERT_TRUE(last.seen.WaitFor(kMigrate, next.id));
  EXPECT_EQ(next.Players(), (std::vector<DPNID>{next.id, last.id}));
  EXPECT_EQ(last.Players(), (std::vector<DPNID>{next.id, last.id}));
  // The last one is still in the session: the new host sees it leave.
  last.peer->Close(0);
  EXPECT_TRUE(next.seen.WaitFor(kDestroy, last.id));
  close(gone);
}

TEST_F(MigrationTest, WithoutTheFlagTheSessionEndsForEveryJoiner) {
  Side host, first, second;
  ASSERT_EQ(host.Host(nullptr, 0), S_OK);
  const uint16_t port = DirectPlayHostPort(host.peer);
  ASSERT_EQ(first.Join(port, nullptr), S_OK);
  ASSERT_EQ(second.Join(port, nullptr), S_OK);
  ASSERT_TRUE(first.seen.WaitFor(kCreate, second.id));
  host.peer->Close(0);
  for (Side* side : {&first, &second}) {
    ASSERT_TRUE(side->seen.WaitFor(kTerminate, 0));
    EXPECT_TRUE(side->seen.Only(kMigrate).empty());
    EXPECT_TRUE(side->Players().empty());
    EXPECT_EQ(DirectPlayHostPort(side->peer), 0);
  }
}

}  // namespace
