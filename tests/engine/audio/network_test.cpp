// The network module's session operations: each failing step's text and log line, the
// descriptions and addresses handed to the peer, and the rules for missing objects.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/audio/network_fixture.h"

namespace {

using network_test::kModuleApp;
using network_test::NetworkTest;
using platform::testing::DirectPlayCall;
using platform::testing::FailDirectPlayCall;

// Arms failures or picks arguments, runs one of VornNetwork's static operations, then compares
// three results: the text and flag from GetErrorText, the log lines, and what the platform's
// DirectPlay recorded or still holds alive. The peer belongs to the module and not to a test
// object, so the fixture makes it before a test and the tests replace it where they need a clean
// one. Reading the log also empties it, so a Log() call whose result is dropped marks where the
// lines under test begin. Failures have to be set before the operation, and the recorded calls are
// read after it.
const std::string kCreateLine = "■ VornNetwork::CreateSession : ERROR";
const std::string kConnectLine = "■ VornNetwork::ConnectSession : ERROR";
const std::string kDisconnectLine = "■ VornNetwork::DisconnectSession : ERROR";

// Lets one table hold rows for different operations; the loops switch on it to make the call and
// to choose the expected log line.
enum class Op { kCreate, kConnect, kDisconnect };

// Adds a host that joins can reach, so that a connect row fails only at the step it injects.
// Without it the join would fail too, adding a second log line and replacing the text of the
// earlier step.
class NetworkStepTest : public NetworkTest {
 protected:
  // The base runs first because it resets DirectPlay and picks the directory port; the host must
  // start under those settings.
  void SetUp() override {
    NetworkTest::SetUp();
    // A host of the module's application for the joins to find.
    host_ = dplay8_test::NewPeer(&hostSide_);
    // Port 0, the module's application and no password match what the connect rows pass, so a join
    // with no injected failure is accepted.
    ASSERT_EQ(dplay8_test::HostOn(host_, 0, kModuleApp, nullptr), S_OK);
  }
  // The host goes before the base resets DirectPlay and leaves COM.
  void TearDown() override {
    host_->Release();
    NetworkTest::TearDown();
  }
  // Receives the host's messages, so it must outlive the host: TearDown releases the peer while
  // this member still exists.
  dplay8_test::Recorder hostSide_;
  IDirectPlay8Peer* host_ = nullptr;
};

// Shows which failures end an operation and which it carries on from. The text is that of the last
// failing step, while the log gains a line per failure: with SetPeerInfo and Connect both failing,
// the text is the one for Connect and there are two lines.
TEST_F(NetworkStepTest, EachFailingStepLeavesItsTextAndOneLogLine) {
  const HRESULT kFail = DPNERR_GENERIC;
  struct Case {
    Op op;
    uint32_t port;
    // Set together before the operation. The result matters as well as the call: Connect with
    // DPNERR_INVALIDPASSWORD gives the password text, with DPNERR_TIMEDOUT the general one.
    std::vector<std::pair<DirectPlayCall, HRESULT>> failures;
    // Kept apart from the failures because it makes the creation of the address object fail, not a
    // call on an existing object.
    bool addressCreationFails;
    std::string text;
    int lines;
    // True where the operation still reaches Host or Connect: a failed SetPeerInfo or AddPort does
    // not stop it, but a failed address creation or Duplicate does. Disconnect rows do not use it.
    bool peerCalledToHostOrJoin;
  } cases[] = {
      {Op::kCreate,
       0,
       {{DirectPlayCall::kSetPeerInfo, kFail}},
       false,
       "プレイヤー情報の設定に失敗しました",
       1,
       true},
      {Op::kCreate, 0, {}, true, "DirectPlay8Addressオブジェクトの生成に失敗しました", 1, false},
      // Without its provider the device address is refused by Host as well.
      {Op::kCreate,
       0,
       {{DirectPlayCall::kBuildFromURLA, kFail}},
       false,
       "ホストの作成に失敗しました",
       2,
       true},
      {Op::kCreate,
       2302,
       {{DirectPlayCall::kAddPort, kFail}},
       false,
       "ポートの設定に失敗しました",
       1,
       true},
      {Op::kCreate,
       0,
       {{DirectPlayCall::kHost, kFail}},
       false,
       "ホストの作成に失敗しました",
       1,
       true},
      {Op::kConnect,
       0,
       {{DirectPlayCall::kSetPeerInfo, kFail}},
       false,
       "プレイヤー情報の設定に失敗しました",
       1,
       true},
      {Op::kConnect, 0, {}, true, "DirectPlay8Addressオブジェクトの生成に失敗しました", 1, false},
      {Op::kConnect,
       0,
       {{DirectPlayCall::kBuildFromURLA, kFail}},
       false,
       "サービスプロバイダーのURLの設定に失敗しました",
       1,
       true},
      {Op::kConnect,
       0,
       {{DirectPlayCall::kDuplicate, kFail}},
       false,
       "HostAddressの生成に失敗しました",
       1,
       false},
      // Without a host name there is nobody to join.
      {Op::kConnect,
       0,
       {{DirectPlayCall::kAddHostname, kFail}},
       false,
       "接続に失敗しました",
       2,
       true},
      {Op::kConnect,
       2302,
       {{DirectPlayCall::kAddPort, kFail}},
       false,
       "ポートの設定に失敗しました",
       1,
       true},
      {Op::kConnect,
       0,
       {{DirectPlayCall::kConnect, DPNERR_INVALIDPASSWORD}},
       false,
       "パスワードが間違っていますしました",
       1,
       true},
      {Op::kConnect,
       0,
       {{DirectPlayCall::kConnect, DPNERR_TIMEDOUT}},
       false,
       "接続に失敗しました",
       1,
       true},
      {Op::kConnect,
       0,
       {{DirectPlayCall::kSetPeerInfo, kFail}, {DirectPlayCall::kConnect, kFail}},
       false,
       "接続に失敗しました",
       2,
       true},
      {Op::kDisconnect,
       0,
       {{DirectPlayCall::kInitialize, kFail}},
       false,
       "DirectPlayの初期化に失敗しました",
       1,
       false},
      // A peer that did not close is still initialised.
      {Op::kDisconnect,
       0,
       {{DirectPlayCall::kClose, kFail}},
       false,
       "DirectPlayの初期化に失敗しました",
       2,
       false},
  };
  // Remembered so that the port can be set again after the reset that ends a row; the fixture's
  // host was started with this one.
  const uint16_t directory = platform::testing::DirectPlayDirectoryPort();
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(row++);
    // The counts are compared by difference, so calls made before this row do not matter.
    const int hosts = platform::testing::LastDirectPlayHost().count;
    const int joins = platform::testing::LastDirectPlayConnect().count;
    // Disconnecting needs a session to leave. It is made before the failures are set, so that they
    // hit only the disconnect, and the Log() after it drops whatever the preparation wrote.
    if (c.op == Op::kDisconnect) VornNetwork::CreateSession("me", "room", 0, nullptr);
    Log();
    for (const auto& [call, result] : c.failures) FailDirectPlayCall(call, result);
    if (c.addressCreationFails)
      platform::testing::FailNextDirectPlayCreate(CLSID_DirectPlay8Address, E_OUTOFMEMORY);
    switch (c.op) {
      case Op::kCreate: VornNetwork::CreateSession("me", "room", c.port, nullptr); break;
      case Op::kConnect: VornNetwork::ConnectSession("me", c.port, "127.0.0.1", nullptr); break;
      case Op::kDisconnect: VornNetwork::DisconnectSession(); break;
    }
    uint32_t finished = 0;
    EXPECT_EQ(ErrorText(&finished), c.text);
    EXPECT_EQ(finished, 1u);
    // The module counts as in a session after a failed create or connect too, and a failed
    // disconnect still ends that state.
    EXPECT_EQ(VornNetwork::IsInSession(), c.op == Op::kDisconnect ? 0u : 1u);
    const std::string line = c.op == Op::kCreate    ? kCreateLine
                             : c.op == Op::kConnect ? kConnectLine
                                                    : kDisconnectLine;
    // Builds c.lines copies of the line, so a count of 2 expects exactly two identical lines and
    // nothing else.
    EXPECT_EQ(Log(), std::vector<std::string>(c.lines, line));
    // Disconnect is left out below, since its own preparation already called Host.
    const int called = c.peerCalledToHostOrJoin ? 1 : 0;
    if (c.op == Op::kCreate) {
      EXPECT_EQ(platform::testing::LastDirectPlayHost().count, hosts + called);
    } else if (c.op == Op::kConnect) {
      EXPECT_EQ(platform::testing::LastDirectPlayConnect().count, joins + called);
    }
    // A fresh peer for the next row.
    platform::testing::ResetDirectPlay();
    platform::testing::SetDirectPlayDirectoryPort(directory);
    // The reset comes first: an Initialize failure still in force would make CreatePeer return 0.
    // The old peer must be released as well, because CreatePeer keeps a peer that exists.
    VornNetwork::ReleasePeer();
    ASSERT_EQ(VornNetwork::CreatePeer(), 1);
  }
}

TEST_F(NetworkTest, TextsBeforeAndAfterACleanOperation) {
  VornNetwork::CreateSession("me", "room", 0, "pw");
  uint32_t finished = 0;
  EXPECT_EQ(ErrorText(&finished), "");
  EXPECT_EQ(finished, 1u);
  EXPECT_EQ(VornNetwork::IsInSession(), 1u);
  VornNetwork::DisconnectSession();
  EXPECT_EQ(ErrorText(&finished), "");
  EXPECT_EQ(finished, 1u);
  EXPECT_EQ(VornNetwork::IsInSession(), 0u);
  // The fixture emptied the log after making the peer, so this proves that neither operation wrote
  // a line.
  EXPECT_TRUE(Log().empty());
}

// Run in a process of its own, where no operation has run yet.
TEST(NetworkFreshProcess, ErrorTextBeforeAnyOperationIsEmptyAndUnfinished) {
  // The threadsafe style starts the test program again for the child instead of only forking, so
  // the module's state there is untouched by tests that ran earlier in this process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The buffer is filled with 'x' so that the empty text must have been written by GetErrorText.
  // The child reports its three conditions through the exit code, 0 when they hold.
  EXPECT_EXIT(
      {
        char text[VornNetwork::kErrorTextSize];
        std::memset(text, 'x', sizeof(text));
        const uint32_t finished = VornNetwork::GetErrorText(text);
        std::exit(finished == 0 && text[0] == '\0' && VornNetwork::IsInSession() == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// A null password means an open session, while an empty one still sets DPNSESSION_REQUIREPASSWORD
// and is passed on as a password of no characters.
TEST_F(NetworkTest, HostingDescriptionAndDeviceAddress) {
  struct Case {
    uint32_t port;
    const char* password;
    bool hasPort;
    DWORD flags;
  } cases[] = {
      {0, nullptr, false, DPNSESSION_MIGRATE_HOST},
      {0, "", false, DPNSESSION_MIGRATE_HOST | DPNSESSION_REQUIREPASSWORD},
      {dplay8_test::FreePort(), "secret", true,
       DPNSESSION_MIGRATE_HOST | DPNSESSION_REQUIREPASSWORD},
  };
  for (const Case& c : cases) {
    VornNetwork::CreateSession("player", "session", c.port, c.password);
    EXPECT_EQ(ErrorText(), "");
    const auto host = platform::testing::LastDirectPlayHost();
    EXPECT_EQ(host.desc.flags, c.flags);
    EXPECT_TRUE(host.desc.application == kModuleApp);
    EXPECT_EQ(host.desc.sessionName, u"session");
    EXPECT_EQ(host.desc.hasPassword, c.password != nullptr);
    // A std::string must not be built from a null pointer, so null becomes the empty text that the
    // record is expected to hold.
    const std::string password = c.password ? c.password : "";
    EXPECT_EQ(host.desc.password, std::u16string(password.begin(), password.end()));
    EXPECT_EQ(host.deviceCount, 1u);
    EXPECT_EQ(host.flags, DPNHOST_OKTOQUERYFORADDRESSING);
    // The port is on the device address as Host sees it.
    EXPECT_EQ(host.device.hasPort, c.hasPort);
    // Port 0 adds no port to the address, and the record then reads 0, so one comparison serves
    // all three rows.
    EXPECT_EQ(host.device.port, c.port);
    EXPECT_TRUE(host.device.provider == CLSID_DP8SP_TCPIP);
    const auto info = platform::testing::LastDirectPlaySetPeerInfo();
    EXPECT_EQ(info.infoFlags, DPNINFO_NAME);
    EXPECT_EQ(info.name, u"player");
    EXPECT_EQ(info.flags, DPNSETPEERINFO_SYNC);
    // Leaves the session so that the next row can host; a peer that hosts already is refused.
    VornNetwork::DisconnectSession();
  }
}

TEST_F(NetworkTest, JoiningDescriptionAndAddresses) {
  // The join fails before it opens any connection: the address is only looked at.
  platform::testing::FailDirectPlayCall(DirectPlayCall::kConnect, DPNERR_NOCONNECTION);
  // The empty password is given on purpose: as with hosting, it counts as a password and sets the
  // flag, unlike the null one in the second join.
  VornNetwork::ConnectSession("player", 4321, "10.1.2.3", "");
  const auto join = platform::testing::LastDirectPlayConnect();
  EXPECT_EQ(join.desc.flags, DPNSESSION_REQUIREPASSWORD);
  EXPECT_TRUE(join.desc.application == kModuleApp);
  EXPECT_FALSE(join.desc.hasSessionName);
  EXPECT_TRUE(join.desc.hasPassword);
  EXPECT_EQ(join.desc.password, u"");
  EXPECT_EQ(join.flags, DPNCONNECT_SYNC | DPNCONNECT_OKTOQUERYFORADDRESSING);
  // The port goes on the local side; the host address names the host only.
  EXPECT_EQ(join.host.hostname, u"10.1.2.3");
  EXPECT_FALSE(join.host.hasPort);
  EXPECT_TRUE(join.host.provider == CLSID_DP8SP_TCPIP);
  EXPECT_TRUE(join.device.hasPort);
  EXPECT_EQ(join.device.port, 4321u);
  EXPECT_FALSE(join.device.hasHostname);
  VornNetwork::DisconnectSession();

  // The opposite case: port 0 and a null password leave out the port, the password and the flag.
  VornNetwork::ConnectSession("player", 0, "10.1.2.3", nullptr);
  EXPECT_EQ(platform::testing::LastDirectPlayConnect().desc.flags, 0u);
  EXPECT_FALSE(platform::testing::LastDirectPlayConnect().desc.hasPassword);
  EXPECT_FALSE(platform::testing::LastDirectPlayConnect().device.hasPort);
  VornNetwork::DisconnectSession();
}

TEST_F(NetworkTest, CallerTextsAreWidenedByteByByteAndCutTo511) {
  const std::string longName(600, 'n');
  VornNetwork::CreateSession(longName.c_str(), "\x83\x5E\x83\x43", 0, nullptr);
  EXPECT_EQ(platform::testing::LastDirectPlaySetPeerInfo().name, std::u16string(511, u'n'));
  // Each byte becomes one UTF-16 unit: 0x83 turns into 0x0083, neither sign-extended to 0xFF83 nor
  // joined with the next byte through a code page.
  EXPECT_EQ(platform::testing::LastDirectPlayHost().desc.sessionName, u"\x83\x5E\x83\x43");
  VornNetwork::DisconnectSession();
}

TEST_F(NetworkTest, HostingAgainWithoutLeavingLetsTheOldAddressesGo) {
  // Counts are relative to this start. A join holds two addresses, device and host, even when it
  // fails; hosting holds one. The steps below go +2, +1, +1 and back to 0.
  const int addresses = platform::testing::LiveDirectPlayAddresses();
  VornNetwork::ConnectSession("me", 0, "127.0.0.1", nullptr);  // nobody hosts: still two addresses
  EXPECT_EQ(platform::testing::LiveDirectPlayAddresses(), addresses + 2);
  VornNetwork::CreateSession("me", "room", 0, nullptr);
  EXPECT_EQ(ErrorText(), "");
  // Creating a session dropped both addresses of the join before keeping its own; otherwise the
  // count would be 3 above the start.
  EXPECT_EQ(platform::testing::LiveDirectPlayAddresses(), addresses + 1);
  VornNetwork::CreateSession("me", "room", 0, nullptr);  // the peer hosts already
  EXPECT_EQ(ErrorText(), "ホストの作成に失敗しました");
  EXPECT_EQ(platform::testing::LiveDirectPlayAddresses(), addresses + 1);
  VornNetwork::DisconnectSession();
  EXPECT_EQ(platform::testing::LiveDirectPlayAddresses(), addresses);
}

// With no peer at all, SetPeerInfo's step ends the operation, whereas an existing peer whose
// SetPeerInfo call fails goes on to Host or Connect.
TEST_F(NetworkTest, WithoutAPeerEveryOperationStopsAtItsFirstStep) {
  VornNetwork::ReleasePeer();
  EXPECT_EQ(Log(), std::vector<std::string>{"  ■ Release DirectPlayPeer Object"});
  VornNetwork::ReleasePeer();  // nothing left to release: no line
  EXPECT_TRUE(Log().empty());
  const int hosts = platform::testing::LastDirectPlayHost().count;
  const int addresses = platform::testing::LiveDirectPlayAddresses();
  struct Case {
    Op op;
    std::string text, line;
    // Creating and connecting enter the session state even without a peer. Disconnect comes last,
    // so its 0 shows the state being cleared.
    uint32_t inSession;
  } cases[] = {
      {Op::kCreate, "プレイヤー情報の設定に失敗しました", kCreateLine, 1},
      {Op::kConnect, "プレイヤー情報の設定に失敗しました", kConnectLine, 1},
      {Op::kDisconnect, "DirectPlayのクローズに失敗しました", kDisconnectLine, 0},
  };
  for (const Case& c : cases) {
    switch (c.op) {
      case Op::kCreate: VornNetwork::CreateSession("me", "room", 0, nullptr); break;
      case Op::kConnect: VornNetwork::ConnectSession("me", 0, "127.0.0.1", nullptr); break;
      case Op::kDisconnect: VornNetwork::DisconnectSession(); break;
    }
    uint32_t finished = 0;
    EXPECT_EQ(ErrorText(&finished), c.text);
    EXPECT_EQ(finished, 1u);
    EXPECT_EQ(VornNetwork::IsInSession(), c.inSession);
    EXPECT_EQ(Log(), std::vector<std::string>{c.line});
  }
  // No operation got as far as Host, and none left an address object behind.
  EXPECT_EQ(platform::testing::LastDirectPlayHost().count, hosts);
  EXPECT_EQ(platform::testing::LiveDirectPlayAddresses(), addresses);

  // A new peer after the release.
  const int peers = platform::testing::LiveDirectPlayPeers();
  EXPECT_EQ(VornNetwork::CreatePeer(), 1);
  EXPECT_EQ(platform::testing::LiveDirectPlayPeers(), peers + 1);
  EXPECT_EQ(Log(), (std::vector<std::string>{"  ■ Create DirectPlayPeer Object",
                                             "  ■ Initialize DirectPlayPeer Object"}));
  // Asked again, it keeps the peer it has rather than leave it running out of reach.
  EXPECT_EQ(VornNetwork::CreatePeer(), 1);
  EXPECT_EQ(platform::testing::LiveDirectPlayPeers(), peers + 1);
  EXPECT_TRUE(Log().empty());
  // Shows that the new peer is usable, not merely counted.
  VornNetwork::CreateSession("me", "room", 0, nullptr);
  EXPECT_EQ(ErrorText(), "");
}

TEST_F(NetworkTest, PeerThatCannotBeMadeOrInitialised) {
  // CreatePeer would keep the fixture's peer and never reach the creation that is to fail.
  VornNetwork::ReleasePeer();
  Log();
  {
    // The capture lives only for this block, which is the one that expects a message box.
    platform::testing::MessageBoxCapture boxes;
    platform::testing::FailNextDirectPlayCreate(CLSID_DirectPlay8Peer, REGDB_E_CLASSNOTREG);
    EXPECT_EQ(VornNetwork::CreatePeer(), 0);
    EXPECT_EQ(Log(),
              (std::vector<std::string>{"  Error Can't Create DirectPlayPeer Object",
                                        "    [ DirectX8.1以降をインストールしてください。 ]"}));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Error");
    EXPECT_EQ(boxes.Boxes()[0].text, "DirectX8.1が正しくインストールされていない可能性があります");
    EXPECT_EQ(boxes.Boxes()[0].type, static_cast<UINT>(MB_OK));
  }
  // Now creation succeeds and only Initialize fails: CreatePeer returns 0 again, but with
  // different log lines.
  platform::testing::FailDirectPlayCall(DirectPlayCall::kInitialize, DPNERR_GENERIC);
  EXPECT_EQ(VornNetwork::CreatePeer(), 0);
  EXPECT_EQ(Log(), (std::vector<std::string>{"  ■ Create DirectPlayPeer Object",
                                             "  Error Can't Initialize DirectPlayPeer Object"}));
  // Takes the injected failure back, so what fails next does so because the peer was never
  // initialised.
  platform::testing::FailDirectPlayCall(DirectPlayCall::kInitialize, S_OK);
  // The uninitialised peer stays; its sessions fail at the peer's steps.
  VornNetwork::CreateSession("me", "room", 0, nullptr);
  EXPECT_EQ(ErrorText(), "ホストの作成に失敗しました");
  // Two lines for the two steps that use the peer, SetPeerInfo and Host; the text above is that of
  // Host, the later one.
  EXPECT_EQ(Log(), std::vector<std::string>(2, kCreateLine));
}

}  // namespace
