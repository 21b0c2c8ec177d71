// A hostile client on loopback against a host that also serves the directory: what it sends is
// dropped, what it holds open is bounded, the directory lists no registration whose host does
// not answer as that application, and real peers are answered all along.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>

#include <chrono>
#include <random>
#include <thread>

#include "dplay8_helpers.h"
#include "platform/dplay8/messages.h"

namespace {

using namespace dplay8_test;
namespace dp = platform::dplay8;
using platform::testing::DirectPlayDirectoryPort;
using platform::testing::DirectPlayHostPort;
using platform::testing::OpenDirectPlayConnections;

// What the peers may hold at most in this test's process: waiting callers of the two pools,
// registrations being verified (each with its probe) and the session's own links.
constexpr int kHeldAtMost = 2 * 32 + 2 * 16 + 8;

// A connection of the hostile client, with its own time limits (a test never waits longer).
int Dial(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  timeval limit{3, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool SendAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// Reads (and forgets) what comes until the other side hangs up: true when it did within the
// receive time limit.
bool HungUp(int fd) {
  char chunk[512];
  for (int i = 0; i < 10000; ++i) {
    const ssize_t n = recv(fd, chunk, sizeof(chunk), 0);
    if (n == 0) return true;
    if (n < 0) return errno == ECONNRESET;
  }
  return false;
}

// How many of the connections the other side has hung up on within `wait`.
size_t HungUpWithin(const std::vector<int>& fds, std::chrono::milliseconds wait) {
  std::this_thread::sleep_for(wait);
  size_t count = 0;
  for (int fd : fds) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 0) == 1) {
      char c;
      const ssize_t n = recv(fd, &c, 1, MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno == ECONNRESET)) ++count;
    }
  }
  return count;
}

// The one frame that comes back on a connection, within 3 s.
bool Reply(int fd, dp::FrameKind* kind, std::vector<uint8_t>* payload) {
  const int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  std::vector<uint8_t> buffer;
  const bool got = dp::ReceiveFrameBefore(fd, dp::Clock::now() + std::chrono::seconds(3), &buffer,
                                          kind, payload);
  fcntl(fd, F_SETFL, flags);
  return got;
}

void CloseAll(std::vector<int>* fds) {
  for (int fd : *fds) close(fd);
  fds->clear();
}

// A listener that never accepts: probes sent to it are never answered.
struct SilentListener {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  uint16_t port = 0;
  SilentListener() {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(at);
    bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof(at));
    listen(fd, 128);
    getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size);
    port = ntohs(at.sin_port);
  }
  ~SilentListener() { close(fd); }
};

class HostileTest : public PeerTest {
 protected:
  void SetUp() override {
    PeerTest::SetUp();
    held_ = OpenDirectPlayConnections();
    host_ = NewPeer(&hostSide_);
    ASSERT_EQ(HostOn(host_, 0, kApp, nullptr), S_OK);  // and serves the directory
    port_ = DirectPlayHostPort(host_);
  }
  void TearDown() override {
    if (host_) host_->Release();
    EXPECT_EQ(OpenDirectPlayConnections(), held_) << "every connection let go with its peer";
    PeerTest::TearDown();
  }

  // The open connections once they are `expected` again, or after five seconds: the host lets a
  // link go on its own thread when it sees the other end hang up, and the last of several links
  // closed together may go some milliseconds after the departure that the test waited for.
  static int ConnectionsSettledAt(int expected) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (OpenDirectPlayConnections() != expected && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return OpenDirectPlayConnections();
  }

  // A real joiner, through the directory: joins and leaves again.
  HRESULT RealJoin() {
    Recorder side;
    IDirectPlay8Peer* joiner = NewPeer(&side);
    const HRESULT hr = JoinOn(joiner, 0, kApp, nullptr);
    joiner->Release();
    return hr;
  }

  Recorder hostSide_;
  IDirectPlay8Peer* host_ = nullptr;
  uint16_t port_ = 0;
  int held_ = 0;
};

TEST_F(HostileTest, DirectoryListsOnlyHostsThatAnswerAsTheirApplication) {
  platform::testing::SetDirectPlayTimeout(500);
  SilentListener silent;
  Recorder otherSide;
  IDirectPlay8Peer* other = NewPeer(&otherSide);
  ASSERT_EQ(HostOn(other, 0, kOtherApp, nullptr), S_OK);
  const struct {
    const char* what;
    GUID app;
    uint16_t port;
  } lies[] = {
      {"nobody listens there", kApp, FreePort()},
      {"another application's host", kApp, DirectPlayHostPort(other)},
      {"a port that never answers", kApp, silent.port},
      {"another application at our host's port", kOtherApp, port_},
  };
  for (const auto& lie : lies) {
    const int fd = Dial(DirectPlayDirectoryPort());
    ASSERT_TRUE(SendAll(fd, dp::Encode(dp::RegisterRequest{lie.app, lie.port}))) << lie.what;
    // Refused: the directory hangs up without listing it.
    EXPECT_TRUE(HungUp(fd)) << lie.what;
    close(fd);
    // Joiners of the application are still sent to the real host.
    EXPECT_EQ(RealJoin(), S_OK) << lie.what;
  }
  // A registration the directory verifies is listed and answered as such.
  const int fd = Dial(DirectPlayDirectoryPort());
  ASSERT_TRUE(SendAll(fd, dp::Encode(dp::RegisterRequest{kApp, port_})));
  dp::FrameKind kind{};
  std::vector<uint8_t> payload;
  ASSERT_TRUE(Reply(fd, &kind, &payload));
  EXPECT_EQ(kind, dp::kRegisterReply);
  close(fd);
  other->Release();
  // The host's handler heard of the real joiners only.
  EXPECT_EQ(hostSide_.Only(DPN_MSGID_INDICATE_CONNECT).size(), 4u);
}

TEST_F(HostileTest, RegistrationsHeldOpenNeitherStopTheDirectoryNorTakeJoins) {
  platform::testing::SetDirectPlayTimeout(1000);
  SilentListener silent;  // their probes hang until the time limit
  std::vector<int> held;
  for (int i = 0; i < 70; ++i) {
    const int fd = Dial(DirectPlayDirectoryPort());
    ASSERT_GE(fd, 0);
    held.push_back(fd);
    ASSERT_TRUE(SendAll(fd, dp::Encode(dp::RegisterRequest{kApp, silent.port})));
  }
  // While they are held, the directory answers and the host lets joiners in, again and again.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(RealJoin(), S_OK) << i;
  EXPECT_LE(OpenDirectPlayConnections(), held_ + kHeldAtMost);
  // Beyond what one address may have verified at once the rest were refused at once, and the
  // ones being verified go when their probes run out of time.
  EXPECT_GE(HungUpWithin(held, std::chrono::milliseconds(100)), 70u - 16u);
  EXPECT_EQ(HungUpWithin(held, std::chrono::milliseconds(1500)), 70u);
  CloseAll(&held);
  EXPECT_EQ(RealJoin(), S_OK);
}

TEST_F(HostileTest, SilentCrowdsGiveWayToRealPeersOldestFirst) {
  std::vector<int> directory, joins;
  for (int i = 0; i < 100; ++i) {
    directory.push_back(Dial(DirectPlayDirectoryPort()));
    joins.push_back(Dial(port_));
    ASSERT_GE(directory.back(), 0);
    ASSERT_GE(joins.back(), 0);
  }
  EXPECT_EQ(RealJoin(), S_OK);
  EXPECT_LE(OpenDirectPlayConnections(), held_ + kHeldAtMost);
  // The oldest were let go long before their time limit (5 s); the newest still wait.
  const std::vector<int> oldest(directory.begin(), directory.begin() + 50);
  const std::vector<int> oldestJoins(joins.begin(), joins.begin() + 50);
  const std::vector<int> newest(directory.end() - 10, directory.end());
  EXPECT_EQ(HungUpWithin(oldest, std::chrono::milliseconds(200)), 50u);
  EXPECT_EQ(HungUpWithin(oldestJoins, std::chrono::milliseconds(0)), 50u);
  const std::vector<int> newestJoins(joins.end() - 10, joins.end());
  EXPECT_EQ(HungUpWithin(newest, std::chrono::milliseconds(0)), 0u);
  EXPECT_EQ(HungUpWithin(newestJoins, std::chrono::milliseconds(0)), 0u)
      << "the directory's callers take no room of the host's";
  CloseAll(&directory);
  CloseAll(&joins);
  // The host tells its own side of a new player after it has answered the join.
  EXPECT_TRUE(hostSide_.WaitForCount(DPN_MSGID_CREATE_PLAYER, 2));
  EXPECT_EQ(hostSide_.Only(DPN_MSGID_CREATE_PLAYER).size(), 2u) << "itself and the real joiner";
}

TEST_F(HostileTest, GarbageRandomFramesAndSlowCallersAreDropped) {
  platform::testing::SetDirectPlayTimeout(300);
  std::mt19937 random(86);
  // Frames of our protocol with any kind and any bytes, each on a connection of its own, to both
  // ports: whatever each is, the connection ends (after at most one answer).
  for (int i = 0; i < 3000; ++i) {
    const int fd = Dial(i % 2 ? port_ : DirectPlayDirectoryPort());
    ASSERT_GE(fd, 0);
    std::vector<uint8_t> frame = {'H', 'D', 'P', '8'};
    const uint8_t kind = static_cast<uint8_t>(random() % 14);
    uint32_t length = random() % 64;
    // A sound registration would have the directory probe whatever port it names, on a machine
    // others share.
    if (kind == dp::kRegister && length == 18) length = 17;
    for (int b = 0; b < 4; ++b) frame.push_back(static_cast<uint8_t>(length >> (8 * b)));
    frame.push_back(kind);
    for (uint32_t b = 0; b < length; ++b) frame.push_back(static_cast<uint8_t>(random()));
    ASSERT_TRUE(SendAll(fd, frame));
    ASSERT_TRUE(HungUp(fd)) << "frame " << i;
    close(fd);
  }
  // Short, oversized and foreign, and a caller that sends its join a byte at a time, too slowly.
  const std::vector<std::vector<uint8_t>> bad = {
      {'H', 'D', 'P'},
      {'H', 'D', 'P', '8', 0xFF, 0xFF, 0xFF, 0x7F, dp::kJoin},
      {'G', 'E', 'T', ' ', '/'},
  };
  for (const auto& bytes : bad) {
    for (uint16_t port : {port_, DirectPlayDirectoryPort()}) {
      const int fd = Dial(port);
      ASSERT_TRUE(SendAll(fd, bytes));
      EXPECT_TRUE(HungUp(fd));
      close(fd);
    }
  }
  const int slow = Dial(port_);
  const std::vector<uint8_t> join = dp::Encode(dp::JoinRequest{kApp, u"", u"slow", 0});
  bool cut = false;
  for (size_t i = 0; i < join.size() && !cut; ++i) {
    cut = !SendAll(slow, {join[i]});
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    pollfd p{slow, POLLIN, 0};
    cut = cut || poll(&p, 1, 0) == 1;
  }
  EXPECT_TRUE(cut) << "dropped at its time limit, before it finished";
  close(slow);
  EXPECT_EQ(RealJoin(), S_OK);
  // Rejoins only count from players of the session: the host refused every random one. The
  // host tells its own side of the real joiner after it has answered the join.
  EXPECT_TRUE(hostSide_.WaitForCount(DPN_MSGID_CREATE_PLAYER, 2));
  EXPECT_EQ(hostSide_.Only(DPN_MSGID_CREATE_PLAYER).size(), 2u);
}

TEST_F(HostileTest, APlayerFloodingItsLinkIsReadAndIgnored) {
  const int fd = Dial(port_);
  ASSERT_TRUE(SendAll(fd, dp::Encode(dp::JoinRequest{kApp, u"", u"flood", 0})));
  dp::FrameKind kind{};
  std::vector<uint8_t> payload;
  ASSERT_TRUE(Reply(fd, &kind, &payload));
  ASSERT_EQ(kind, dp::kJoinReply);
  dp::JoinReply reply;
  ASSERT_TRUE(dp::Decode(payload, &reply));
  // 13 MB of well-formed frames it has no business sending.
  std::vector<uint8_t> frame = dp::Writer().Frame(dp::kRoster);
  frame[4] = 0x00;
  frame[5] = 0x10;  // 4096 bytes of payload
  frame.resize(dp::kHeaderSize + 4096, 0xAB);
  std::vector<uint8_t> chunk;
  for (int i = 0; i < 32; ++i) chunk.insert(chunk.end(), frame.begin(), frame.end());
  size_t sent = 0;
  while (sent < 13u << 20) {
    ASSERT_TRUE(SendAll(fd, chunk)) << "after " << sent << " bytes";
    sent += chunk.size();
  }
  EXPECT_EQ(RealJoin(), S_OK);
  close(fd);
  ASSERT_TRUE(hostSide_.WaitFor(DPN_MSGID_DESTROY_PLAYER, reply.self));
  EXPECT_EQ(ConnectionsSettledAt(held_), held_) << "the host holds nothing of it";
}

TEST_F(HostileTest, OneAddressHoldsOnlySoManyPlayers) {
  std::vector<int> players;
  HRESULT refused = S_OK;
  for (int i = 0; i < 40 && refused == S_OK; ++i) {
    const int fd = Dial(port_);
    players.push_back(fd);
    ASSERT_TRUE(SendAll(fd, dp::Encode(dp::JoinRequest{kApp, u"", u"many", 0})));
    dp::FrameKind kind{};
    std::vector<uint8_t> payload;
    ASSERT_TRUE(Reply(fd, &kind, &payload));
    dp::JoinReply reply;
    ASSERT_TRUE(dp::Decode(payload, &reply));
    refused = reply.result;
    if (refused != S_OK) {
      EXPECT_EQ(players.size(), 33u);
    }
  }
  EXPECT_EQ(refused, DPNERR_HOSTREJECTEDCONNECTION);
  CloseAll(&players);
}

}  // namespace
