// Sessions between peers of this process over loopback: the handshake, the refusals, the
// messages each side's handler receives and the directory.
#include <gtest/gtest.h>

#include "dplay8_helpers.h"

namespace {

using namespace dplay8_test;
using platform::testing::DirectPlayHostPort;

constexpr DWORD kCreate = DPN_MSGID_CREATE_PLAYER;
constexpr DWORD kDestroy = DPN_MSGID_DESTROY_PLAYER;
constexpr DWORD kComplete = DPN_MSGID_CONNECT_COMPLETE;
constexpr DWORD kIndicate = DPN_MSGID_INDICATE_CONNECT;
constexpr DWORD kTerminate = DPN_MSGID_TERMINATE_SESSION;

class SessionTest : public PeerTest {};

// What a call delivers to its own peer's handler is there when the call returns, so it is read at
// once. What reaches the other peer's handler comes in its own time and has to be awaited with
// WaitFor before it is compared.
TEST_F(SessionTest, HostAndJoinerSeeEachOtherComeAndGo) {
  Recorder hostSide, joinSide;
  IDirectPlay8Peer* host = NewPeer(&hostSide);
  IDirectPlay8Peer* joiner = NewPeer(&joinSide);
  ASSERT_EQ(HostOn(host, 0, kApp, u"pw"), S_OK);
  // Port 0 let the host pick a port, so the one in use has to be asked for before a joiner can be
  // sent to it directly.
  const uint16_t port = DirectPlayHostPort(host);
  ASSERT_NE(port, 0);
  ASSERT_EQ(hostSide.Ids(), (std::vector<DWORD>{kCreate}));  // delivered before Host returned
  const DPNID hostId = hostSide.Messages()[0].player;

  ASSERT_EQ(JoinOn(joiner, port, kApp, u"pw"), S_OK);
  // The joiner's messages are all there when Connect returns.
  const std::vector<Seen> joined = joinSide.Messages();
  // The order is fixed: the host's player, the joiner's own player, then the completion, which
  // names the joiner's own player again. Other tests rely on it when they take ids from messages 0
  // and 1.
  ASSERT_EQ(joined.size(), 3u);
  EXPECT_EQ(joined[0], (Seen{kCreate, hostId, S_OK}));
  EXPECT_EQ(joined[1].id, kCreate);
  const DPNID joinerId = joined[1].player;
  EXPECT_NE(joinerId, hostId);
  EXPECT_EQ(joined[2], (Seen{kComplete, joinerId, S_OK}));
  ASSERT_TRUE(hostSide.WaitFor(3));
  // The indication carries player 0 because the joiner has no player until the host's handler has
  // agreed. Its creation follows as a message of its own.
  EXPECT_EQ(hostSide.Messages(),
            (std::vector<Seen>{
                {kCreate, hostId, S_OK}, {kIndicate, 0, S_OK}, {kCreate, joinerId, S_OK}}));

  // The joiner leaves: both of its players go on its side, the joiner goes on the host's.
  ASSERT_EQ(joiner->Close(0), S_OK);
  // Three messages from joining plus two from leaving. Close delivers both before it returns, so
  // there is no wait here.
  EXPECT_EQ(joinSide.Messages().size(), 5u);
  EXPECT_EQ(joinSide.Messages()[3], (Seen{kDestroy, hostId, S_OK}));
  EXPECT_EQ(joinSide.Messages()[4], (Seen{kDestroy, joinerId, S_OK}));
  ASSERT_TRUE(hostSide.WaitFor(4));
  EXPECT_EQ(hostSide.Messages()[3], (Seen{kDestroy, joinerId, S_OK}));

  // The host closes and hosts again on the same port.
  ASSERT_EQ(host->Close(0), S_OK);
  EXPECT_EQ(hostSide.Messages().back(), (Seen{kDestroy, hostId, S_OK}));
  // Close also undoes Initialize, so both peers are initialised again before their next session.
  // Without a Close in between, a second Initialize is refused.
  ASSERT_EQ(host->Initialize(&hostSide, Recorder::Handler, 0), S_OK);
  // Hosting on the very port just given up fails if Close leaves its socket listening. The new
  // session has no password, so the joiner below brings none.
  ASSERT_EQ(HostOn(host, port, kApp, nullptr), S_OK);
  EXPECT_EQ(DirectPlayHostPort(host), port);
  ASSERT_EQ(joiner->Initialize(&joinSide, Recorder::Handler, 0), S_OK);
  EXPECT_EQ(JoinOn(joiner, port, kApp, nullptr), S_OK);
  joiner->Release();  // closes it
  host->Release();
}

TEST_F(SessionTest, HostLeavingEndsTheJoinersSessionWithoutMigration) {
  Recorder hostSide, joinSide;
  IDirectPlay8Peer* host = NewPeer(&hostSide);
  IDirectPlay8Peer* joiner = NewPeer(&joinSide);
  // The last argument replaces HostOn's default flags, which include DPNSESSION_MIGRATE_HOST. With
  // 0, the session cannot pass to the joiner.
  ASSERT_EQ(HostOn(host, 0, kApp, nullptr, 0), S_OK);
  ASSERT_EQ(JoinOn(joiner, DirectPlayHostPort(host), kApp, nullptr), S_OK);
  // Wait until the host has created the joiner's player, its third message, so that the host
  // closes on a session that both sides hold complete.
  ASSERT_TRUE(hostSide.WaitFor(3));
  const DPNID hostId = joinSide.Messages()[0].player, joinerId = joinSide.Messages()[1].player;
  // The ids are taken first, since this drops the messages they came from. The wait for three
  // messages below then counts from zero.
  joinSide.Clear();
  ASSERT_EQ(host->Close(0), S_OK);
  ASSERT_TRUE(joinSide.WaitFor(3));
  // Both players go before the session is declared over, and the termination carries the reason in
  // its result and no player.
  EXPECT_EQ(joinSide.Messages(),
            (std::vector<Seen>{{kDestroy, hostId, S_OK},
                               {kDestroy, joinerId, S_OK},
                               {kTerminate, 0, DPNERR_HOSTTERMINATEDSESSION}}));
  // Nothing more to tell when the joiner closes afterwards.
  ASSERT_EQ(joiner->Close(0), S_OK);
  EXPECT_EQ(joinSide.Messages().size(), 3u);
  joiner->Release();
  host->Release();
}

// The cases show the order of the host's checks: application and password are settled without the
// handler, which is asked about a joiner that passed both. One host serves all the cases, so a
// refusal must leave its session running.
TEST_F(SessionTest, RefusedJoinsReportWhy) {
  struct Case {
    const char* what;
    const GUID& app;
    const char16_t* password;  // the joiner's; the host wants u"pw"
    HRESULT answer;            // the host handler's answer to indicate-connect
    HRESULT expected;
    bool asked;  // the host's handler was asked
  } cases[] = {
      {"another application", kOtherApp, u"pw", S_OK, DPNERR_INVALIDAPPLICATION, false},
      {"wrong password", kApp, u"pX", S_OK, DPNERR_INVALIDPASSWORD, false},
      {"no password", kApp, nullptr, S_OK, DPNERR_INVALIDPASSWORD, false},
      {"handler refuses", kApp, u"pw", E_FAIL, DPNERR_HOSTREJECTEDCONNECTION, true},
  };
  Recorder hostSide;
  IDirectPlay8Peer* host = NewPeer(&hostSide);
  ASSERT_EQ(HostOn(host, 0, kApp, u"pw"), S_OK);
  for (const Case& c : cases) {
    // Set before the join, because the handler gives this answer while Connect is still waiting.
    // The cases that expect no question leave it at S_OK, so the refusal cannot come from the
    // handler.
    hostSide.answer = c.answer;
    // Drops the messages of the case before, and on the first round the creation of the host's own
    // player.
    hostSide.Clear();
    Recorder joinSide;
    IDirectPlay8Peer* joiner = NewPeer(&joinSide);
    EXPECT_EQ(JoinOn(joiner, DirectPlayHostPort(host), c.app, c.password), c.expected) << c.what;
    // A refused joiner is told of no players. It gets a single completion with player 0 and the
    // same error that Connect returned.
    EXPECT_EQ(joinSide.Messages(), (std::vector<Seen>{{kComplete, 0, c.expected}})) << c.what;
    // No wait is needed: where the handler is asked, its answer decides the result of Connect, so
    // the indication came before Connect returned.
    EXPECT_EQ(hostSide.Ids(), c.asked ? std::vector<DWORD>{kIndicate} : std::vector<DWORD>{})
        << c.what;
    joiner->Release();
  }
  host->Release();
}

TEST_F(SessionTest, NoHostMeansNoConnection) {
  Recorder joinSide;
  IDirectPlay8Peer* joiner = NewPeer(&joinSide);
  // One joiner makes all three attempts without a Close between them: a failed Connect leaves the
  // peer initialised and free to try again.
  EXPECT_EQ(JoinOn(joiner, FreePort(), kApp, nullptr), DPNERR_NOCONNECTION);  // nobody listens
  // Port 0 stands for an address without a port, which makes the joiner ask the directory for a
  // host of its application.
  EXPECT_EQ(JoinOn(joiner, 0, kApp, nullptr), DPNERR_NOCONNECTION);           // no directory
  Recorder hostSide;
  IDirectPlay8Peer* host = NewPeer(&hostSide);
  ASSERT_EQ(HostOn(host, 0, kOtherApp, nullptr), S_OK);
  EXPECT_EQ(JoinOn(joiner, 0, kApp, nullptr), DPNERR_NOCONNECTION);  // the directory knows no kApp
  // Each failed attempt delivers its own completion, the ones that found no host to talk to
  // included.
  EXPECT_EQ(joinSide.Ids(), (std::vector<DWORD>{kComplete, kComplete, kComplete}));
  joiner->Release();
  host->Release();
}

TEST_F(SessionTest, DirectoryFindsHostsAndOutlivesTheHostThatServedIt) {
  Recorder firstSide, secondSide, joinSide;
  IDirectPlay8Peer* first = NewPeer(&firstSide);    // starts the directory
  IDirectPlay8Peer* second = NewPeer(&secondSide);  // registers with it
  IDirectPlay8Peer* joiner = NewPeer(&joinSide);
  // The order matters: the first to host serves the directory, and the session looked for belongs
  // to the second. A join that finds kApp therefore proves that the second registered with the
  // first.
  ASSERT_EQ(HostOn(first, 0, kOtherApp, nullptr), S_OK);
  ASSERT_EQ(HostOn(second, 0, kApp, nullptr), S_OK);
  ASSERT_EQ(JoinOn(joiner, 0, kApp, nullptr), S_OK);
  // The second host must have the joiner's player before the joiner leaves again, so that the
  // visit is complete on both sides.
  ASSERT_TRUE(secondSide.WaitFor(3));
  ASSERT_EQ(joiner->Close(0), S_OK);

  // The host serving the directory goes; the other registers again and serves it itself.
  first->Release();
  ASSERT_EQ(joiner->Initialize(&joinSide, Recorder::Handler, 0), S_OK);
  HRESULT joined = E_FAIL;
  // Taking over the directory happens in the background, so the first tries may find no directory
  // or no entry. Fifty tries with 20 ms pauses allow about a second besides the time the attempts
  // take. E_FAIL as the starting value gets the loop going.
  for (int attempt = 0; attempt < 50 && joined != S_OK; ++attempt) {
    joined = JoinOn(joiner, 0, kApp, nullptr);
    if (joined != S_OK) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(joined, S_OK);
  joiner->Release();
  second->Release();
}

TEST_F(SessionTest, HostAndDirectoryDropStrangersAndSilentCallers) {
  // Shortens how long a silent caller is borne with. It has to run out well within the three
  // seconds that the sockets below wait, or their recv would give up before the host or directory
  // hangs up.
  platform::testing::SetDirectPlayTimeout(300);
  Recorder hostSide;
  IDirectPlay8Peer* host = NewPeer(&hostSide);
  ASSERT_EQ(HostOn(host, 0, kApp, nullptr), S_OK);  // and serves the directory
  // Returns a connected socket that the caller closes. The three-second receive limit turns a
  // connection that is kept open into a failed check where recv would otherwise block for good.
  auto dial = [](uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)), 0);
    timeval limit{3, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    return fd;
  };
  const std::string noise = "GET / HTTP/1.0\r\n\r\n";
  // The right tag, then the length 0x7FFFFFFF with its low byte first, then a kind. The payload it
  // announces, about 2 GB, never comes, so the frame has to be refused on its header.
  const std::string huge = std::string("HDP8") + std::string("\xff\xff\xff\x7f\x01", 5);
  // A registration for port 0 and a join sent to the directory are not the directory's frames.
  const std::string zeroPort = std::string("HDP8\x12\0\0\0\x03", 9) + std::string(18, '\0');
  // The explicit 9 keeps the zero bytes of the length, where a plain C string would end. The
  // length 0x14 is 20 and twenty bytes follow, so the frame is whole and its size gives no reason
  // to hang up.
  const std::string joinFrame = std::string("HDP8\x14\0\0\0\x01", 9) + std::string(20, '\0');
  const struct {
    uint16_t port;
    std::string bytes;
  } strangers[] = {
      {DirectPlayHostPort(host), noise},
      {DirectPlayHostPort(host), huge},
      {DirectPlayHostPort(host), ""},  // says nothing at all
      {platform::testing::DirectPlayDirectoryPort(), noise},
      {platform::testing::DirectPlayDirectoryPort(), zeroPort},
      {platform::testing::DirectPlayDirectoryPort(), joinFrame},
      {platform::testing::DirectPlayDirectoryPort(), ""},
  };
  for (const auto& s : strangers) {
    const int fd = dial(s.port);
    if (!s.bytes.empty()) {
      ASSERT_EQ(send(fd, s.bytes.data(), s.bytes.size(), 0), ssize_t(s.bytes.size()));
    }
    char c;
    // A return of 0 means that the other end closed the connection in order. Running into the
    // receive limit, or a reset, would give -1.
    EXPECT_EQ(recv(fd, &c, 1, 0), 0)
        << "hung up on " << s.port << " after " << s.bytes.size() << " bytes";
    close(fd);
  }
  // None of the strangers reached the handler: it has still seen just the host's own player.
  EXPECT_EQ(hostSide.Ids(), (std::vector<DWORD>{kCreate}));

  Recorder joinSide;
  IDirectPlay8Peer* joiner = NewPeer(&joinSide);
  // Port 0 goes to the directory first and to the host after it, so this one join shows that both
  // came through the strangers.
  EXPECT_EQ(JoinOn(joiner, 0, kApp, nullptr), S_OK) << "still hosting, still listed";
  joiner->Release();
  host->Release();
}

// The checks follow the life of one peer: before Initialize, initialised but idle, then hosting.
// Each refusal must leave the peer as it was, since the next check goes on with it.
TEST_F(SessionTest, CallsOutOfTurnOrWithoutWhatTheyNeed) {
  Recorder r;
  IDirectPlay8Peer* peer = NewPeer(nullptr);  // not initialised
  DPN_PLAYER_INFO info{sizeof(info), DPNINFO_NAME, const_cast<WCHAR*>(u"me"), nullptr, 0, 0};
  EXPECT_EQ(peer->SetPeerInfo(&info, nullptr, nullptr, DPNSETPEERINFO_SYNC), DPNERR_UNINITIALIZED);
  EXPECT_EQ(HostOn(peer, 0, kApp, nullptr), DPNERR_UNINITIALIZED);
  EXPECT_EQ(JoinOn(peer, 1, kApp, nullptr), DPNERR_UNINITIALIZED);
  EXPECT_EQ(peer->Close(0), DPNERR_UNINITIALIZED);
  // A refused Initialize leaves the peer uninitialised, which is why the same call with a handler
  // succeeds right after.
  EXPECT_EQ(peer->Initialize(&r, nullptr, 0), DPNERR_INVALIDPARAM);
  ASSERT_EQ(peer->Initialize(&r, Recorder::Handler, 0), S_OK);
  EXPECT_EQ(peer->Initialize(&r, Recorder::Handler, 0), DPNERR_ALREADYINITIALIZED);
  // Without DPNSETPEERINFO_SYNC the call asks to be carried out asynchronously, which is refused.
  EXPECT_EQ(peer->SetPeerInfo(&info, nullptr, nullptr, 0), DPNERR_INVALIDFLAGS);

  IDirectPlay8Address* bare = nullptr;  // no provider
  CoCreateInstance(CLSID_DirectPlay8Address, nullptr, CLSCTX_ALL, IID_IDirectPlay8Address,
                   reinterpret_cast<void**>(&bare));
  // Has a provider and a port but no host name. That is enough for an address to host on, but
  // Connect needs to know where to go.
  IDirectPlay8Address* noHost = NewAddress(5);
  const DPN_APPLICATION_DESC desc = Desc(kApp, nullptr);
  EXPECT_EQ(peer->Host(&desc, &bare, 1, nullptr, nullptr, nullptr, 0), DPNERR_INVALIDDEVICEADDRESS);
  EXPECT_EQ(peer->Host(&desc, nullptr, 0, nullptr, nullptr, nullptr, 0),
            DPNERR_INVALIDDEVICEADDRESS);
  EXPECT_EQ(peer->Connect(&desc, noHost, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                          nullptr, DPNCONNECT_SYNC),
            DPNERR_INVALIDHOSTADDRESS);
  IDirectPlay8Address* host = NewAddress(5, u"127.0.0.1");
  // The address is complete this time, so the missing DPNCONNECT_SYNC is what is left to refuse.
  EXPECT_EQ(peer->Connect(&desc, host, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                          nullptr, 0),
            DPNERR_INVALIDFLAGS);
  EXPECT_TRUE(r.Messages().empty()) << "argument errors deliver nothing";

  // A peer that hosts cannot host or join again before it closes.
  ASSERT_EQ(HostOn(peer, 0, kApp, nullptr), S_OK);
  // This is refused before a port is looked for: port 0 would have found a free one, so the error
  // is about the peer's state.
  EXPECT_EQ(HostOn(peer, 0, kApp, nullptr), DPNERR_ALREADYCONNECTED);
  EXPECT_EQ(JoinOn(peer, 1, kApp, nullptr), DPNERR_ALREADYCONNECTED);
  bare->Release();
  noHost->Release();
  host->Release();
  peer->Release();
}

TEST_F(SessionTest, InjectedFailuresDoNothingElse) {
  using platform::testing::DirectPlayCall;
  using platform::testing::FailDirectPlayCall;
  // This failure is used up by one creation: the first NewPeer gets null and the next one a real
  // peer. Those set with FailDirectPlayCall stay until S_OK is set for the call or ResetDirectPlay
  // runs.
  platform::testing::FailNextDirectPlayCreate(CLSID_DirectPlay8Peer, REGDB_E_CLASSNOTREG);
  EXPECT_EQ(NewPeer(nullptr), nullptr);
  Recorder r;
  IDirectPlay8Peer* peer = NewPeer(nullptr);
  ASSERT_NE(peer, nullptr);
  FailDirectPlayCall(DirectPlayCall::kInitialize, DPNERR_GENERIC);
  EXPECT_EQ(peer->Initialize(&r, Recorder::Handler, 0), DPNERR_GENERIC);
  // An Initialize that fails must not leave a thread behind. The count goes up by one after the
  // call that succeeds.
  EXPECT_EQ(platform::testing::RunningDirectPlayThreads(), threads_);
  FailDirectPlayCall(DirectPlayCall::kInitialize, S_OK);
  ASSERT_EQ(peer->Initialize(&r, Recorder::Handler, 0), S_OK);

  FailDirectPlayCall(DirectPlayCall::kSetPeerInfo, E_OUTOFMEMORY);
  FailDirectPlayCall(DirectPlayCall::kHost, DPNERR_INVALIDDEVICEADDRESS);
  FailDirectPlayCall(DirectPlayCall::kConnect, DPNERR_NOCONNECTION);
  // A failing Close must not close: the thread count below still includes this peer, and the real
  // Close after the reset returns S_OK.
  FailDirectPlayCall(DirectPlayCall::kClose, DPNERR_GENERIC);
  DPN_PLAYER_INFO info{sizeof(info), DPNINFO_NAME, const_cast<WCHAR*>(u"me"), nullptr, 0, 0};
  EXPECT_EQ(peer->SetPeerInfo(&info, nullptr, nullptr, DPNSETPEERINFO_SYNC), E_OUTOFMEMORY);
  EXPECT_EQ(HostOn(peer, 0, kApp, u""), DPNERR_INVALIDDEVICEADDRESS);
  EXPECT_EQ(JoinOn(peer, 1, kApp, nullptr), DPNERR_NOCONNECTION);
  EXPECT_EQ(peer->Close(0), DPNERR_GENERIC);
  EXPECT_TRUE(r.Messages().empty());
  EXPECT_EQ(platform::testing::RunningDirectPlayThreads(), threads_ + 1) << "still initialised";
  // The calls were seen as they were made.
  EXPECT_EQ(platform::testing::LastDirectPlaySetPeerInfo().name, u"me");
  // The arguments are recorded even though the call was made to fail. The flags join HostOn's
  // default, DPNSESSION_MIGRATE_HOST, with the one that goes with a password.
  const auto hosted = platform::testing::LastDirectPlayHost();
  EXPECT_EQ(hosted.count, 1);
  EXPECT_TRUE(hosted.desc.hasPassword);
  EXPECT_EQ(hosted.desc.flags, DPNSESSION_MIGRATE_HOST | DPNSESSION_REQUIREPASSWORD);
  EXPECT_EQ(platform::testing::LastDirectPlayConnect().host.port, 1u);
  // Takes the injected failures away. With the one on Close still set, the peer could not be
  // closed here.
  platform::testing::ResetDirectPlay();
  EXPECT_EQ(peer->Close(0), S_OK);
  peer->Release();
}

// An initialised peer has one thread, and either way of ending it stops that thread before the
// call returns: Close for the first peer, Release alone for the second. The counts are therefore
// compared without waiting.
TEST_F(SessionTest, ThreadsEndWithTheirPeers) {
  Recorder r;
  IDirectPlay8Peer* a = NewPeer(&r);
  IDirectPlay8Peer* b = NewPeer(&r);
  EXPECT_EQ(platform::testing::RunningDirectPlayThreads(), threads_ + 2);
  ASSERT_EQ(a->Close(0), S_OK);
  EXPECT_EQ(platform::testing::RunningDirectPlayThreads(), threads_ + 1);
  b->Release();
  EXPECT_EQ(platform::testing::RunningDirectPlayThreads(), threads_);
  // Already closed, so its thread is gone and this gives up just the object, which the count of
  // live peers then confirms.
  a->Release();
  EXPECT_EQ(platform::testing::LiveDirectPlayPeers(), 0);
}

}  // namespace
