// The network module with its worker and with real sessions over loopback: peers of this
// process, and a second process (this test program started again) that joins a host of ours.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/engine/audio/network_fixture.h"

namespace {

using dplay8_test::Recorder;
using dplay8_test::Seen;
using network_test::kModuleApp;
using network_test::NetworkTest;
using platform::testing::LiveDirectPlayPeers;
using platform::testing::RunningDirectPlayThreads;

constexpr char kChildDirectory[] = "HALVORINTH_NETWORK_CHILD_DIRECTORY";
constexpr char kChildExits[] = "HALVORINTH_NETWORK_CHILD_EXITS";

TEST_F(NetworkTest, WorkerMakesThePeerAndFinalizeLeavesIt) {
  VornNetwork::ReleasePeer();
  Log();
  const int peers = LiveDirectPlayPeers();
  const int threads = RunningDirectPlayThreads();
  const size_t handles = platform::testing::OpenKernelHandleCount();
  EXPECT_EQ(VornNetwork::Initialize(), 1);
  // The peer exists once Initialize returns.
  EXPECT_EQ(LiveDirectPlayPeers(), peers + 1);
  EXPECT_EQ(RunningDirectPlayThreads(), threads + 1);
  VornNetwork::CreateSession("me", "room", 0, nullptr);  // used from this thread
  EXPECT_EQ(ErrorText(), "");
  VornNetwork::DisconnectSession();
  VornNetwork::Finalize();
  EXPECT_EQ(platform::testing::OpenKernelHandleCount(), handles);
  EXPECT_EQ(LiveDirectPlayPeers(), peers + 1) << "the peer outlives the worker";
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "", "============================================== Initialize DirectPlay",
                       "  ■ Create DirectPlayPeer Object", "  ■ Initialize DirectPlayPeer Object",
                       "", "============================================== Destroy DirectPlay"}));
  VornNetwork::ReleasePeer();
  EXPECT_EQ(LiveDirectPlayPeers(), peers);
  EXPECT_EQ(RunningDirectPlayThreads(), threads);
  VornNetwork::Finalize();  // no worker: only the line
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "  ■ Release DirectPlayPeer Object", "",
                       "============================================== Destroy DirectPlay"}));
}

TEST_F(NetworkTest, InitializeTwiceLeavesOneWorker) {
  VornNetwork::ReleasePeer();
  Log();
  const int peers = LiveDirectPlayPeers();
  const int threads = RunningDirectPlayThreads();
  const size_t handles = platform::testing::OpenKernelHandleCount();
  EXPECT_EQ(VornNetwork::Initialize(), 1);
  const size_t started = platform::testing::OpenKernelHandleCount();
  EXPECT_EQ(VornNetwork::Initialize(), 1);
  EXPECT_EQ(platform::testing::OpenKernelHandleCount(), started) << "no second worker or event";
  EXPECT_EQ(LiveDirectPlayPeers(), peers + 1);
  VornNetwork::Finalize();
  EXPECT_EQ(platform::testing::OpenKernelHandleCount(), handles);
  VornNetwork::ReleasePeer();
  EXPECT_EQ(RunningDirectPlayThreads(), threads);
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "", "============================================== Initialize DirectPlay",
                       "  ■ Create DirectPlayPeer Object", "  ■ Initialize DirectPlayPeer Object",
                       "", "============================================== Initialize DirectPlay",
                       "", "============================================== Destroy DirectPlay",
                       "  ■ Release DirectPlayPeer Object"}));
}

// The module's peer joined first: when the host goes it becomes the host, and the other joiner
// carries on with it.
TEST_F(NetworkTest, ModulesPeerTakesOverAsHost) {
  Recorder hostSide, otherSide;
  IDirectPlay8Peer* host = dplay8_test::NewPeer(&hostSide);
  IDirectPlay8Peer* other = dplay8_test::NewPeer(&otherSide);
  ASSERT_EQ(dplay8_test::HostOn(host, 0, kModuleApp, nullptr), S_OK);
  const uint16_t port = platform::testing::DirectPlayHostPort(host);
  VornNetwork::ConnectSession("module", 0, "127.0.0.1", nullptr);
  ASSERT_EQ(ErrorText(), "");
  ASSERT_EQ(dplay8_test::JoinOn(other, port, kModuleApp, nullptr), S_OK);
  // The other joiner was told of the module's player before its own.
  const std::vector<Seen> joined = otherSide.Messages();
  ASSERT_EQ(joined.size(), 4u);
  const DPNID moduleId = joined[1].player;
  host->Release();
  ASSERT_TRUE(otherSide.WaitFor(DPN_MSGID_HOST_MIGRATE, moduleId));
  EXPECT_EQ(otherSide.Only(DPN_MSGID_HOST_MIGRATE).size(), 1u);
  EXPECT_EQ(VornNetwork::IsInSession(), 1u);
  // Leaving ends it for the other joiner: it hosts on alone.
  VornNetwork::DisconnectSession();
  EXPECT_EQ(ErrorText(), "");
  EXPECT_TRUE(otherSide.WaitFor(DPN_MSGID_DESTROY_PLAYER, moduleId));
  other->Release();
}

TEST_F(NetworkTest, PeerClassMissingAtStart) {
  VornNetwork::ReleasePeer();
  Log();
  platform::testing::MessageBoxCapture boxes;
  platform::testing::FailNextDirectPlayCreate(CLSID_DirectPlay8Peer, REGDB_E_CLASSNOTREG);
  EXPECT_EQ(VornNetwork::Initialize(), 1);
  // The box was shown before Initialize returned.
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "DirectX8.1が正しくインストールされていない可能性があります");
  VornNetwork::Finalize();
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "", "============================================== Initialize DirectPlay",
                       "  Error Can't Create DirectPlayPeer Object",
                       "    [ DirectX8.1以降をインストールしてください。 ]", "",
                       "============================================== Destroy DirectPlay"}));
}

TEST_F(NetworkTest, PeersJoinTheModulesSessionAndSeeItEnd) {
  const uint16_t port = dplay8_test::FreePort();
  VornNetwork::CreateSession("host", "room", port, "pw");
  ASSERT_EQ(ErrorText(), "");
  Recorder wrongSide, rightSide;
  IDirectPlay8Peer* wrong = dplay8_test::NewPeer(&wrongSide);
  IDirectPlay8Peer* right = dplay8_test::NewPeer(&rightSide);
  EXPECT_EQ(dplay8_test::JoinOn(wrong, 0, kModuleApp, u"px"), DPNERR_INVALIDPASSWORD);
  ASSERT_EQ(dplay8_test::JoinOn(right, 0, kModuleApp, u"pw"), S_OK);  // found through the directory
  EXPECT_EQ(rightSide.Ids(), (std::vector<DWORD>{DPN_MSGID_CREATE_PLAYER, DPN_MSGID_CREATE_PLAYER,
                                                 DPN_MSGID_CONNECT_COMPLETE}));
  const DPNID joinerId = rightSide.Messages()[1].player;
  VornNetwork::DisconnectSession();
  EXPECT_EQ(ErrorText(), "");
  // The module hosts with host migration: the one joiner left hosts on.
  ASSERT_TRUE(rightSide.WaitFor(DPN_MSGID_HOST_MIGRATE, joinerId));
  EXPECT_EQ(rightSide.Ids().back(), DPN_MSGID_HOST_MIGRATE);
  EXPECT_EQ(rightSide.Only(DPN_MSGID_TERMINATE_SESSION).size(), 0u);
  ASSERT_EQ(right->Close(0), S_OK);

  // Both sides host and join again, on the same port.
  VornNetwork::CreateSession("host", "room", port, "pw");
  EXPECT_EQ(ErrorText(), "");
  EXPECT_EQ(platform::testing::LastDirectPlayHost().device.port, port);
  ASSERT_EQ(right->Initialize(&rightSide, Recorder::Handler, 0), S_OK);
  EXPECT_EQ(dplay8_test::JoinOn(right, port, kModuleApp, u"pw"), S_OK);
  right->Release();
  wrong->Release();
  VornNetwork::DisconnectSession();
}

TEST_F(NetworkTest, ModuleJoinsAndLearnsWhyNot) {
  struct Case {
    const char* what;
    bool hosting;
    const GUID* app;
    const char* password;
    std::string text;
  } cases[] = {
      {"right password", true, &kModuleApp, "pw", ""},
      {"wrong password", true, &kModuleApp, "px", "パスワードが間違っていますしました"},
      {"no password", true, &kModuleApp, nullptr, "パスワードが間違っていますしました"},
      {"no host listening", false, &kModuleApp, "pw", "接続に失敗しました"},
      {"another application", true, &dplay8_test::kOtherApp, "pw", "接続に失敗しました"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recorder hostSide;
    IDirectPlay8Peer* host = dplay8_test::NewPeer(&hostSide);
    if (c.hosting) {
      ASSERT_EQ(dplay8_test::HostOn(host, 0, *c.app, u"pw"), S_OK);
    }
    VornNetwork::ConnectSession("joiner", 0, "127.0.0.1", c.password);
    uint32_t finished = 0;
    EXPECT_EQ(ErrorText(&finished), c.text);
    EXPECT_EQ(finished, 1u);
    EXPECT_EQ(VornNetwork::IsInSession(), 1u) << "until the disconnect";
    if (c.text.empty()) {
      ASSERT_TRUE(hostSide.WaitFor(3));
      EXPECT_EQ(hostSide.Ids(),
                (std::vector<DWORD>{DPN_MSGID_CREATE_PLAYER, DPN_MSGID_INDICATE_CONNECT,
                                    DPN_MSGID_CREATE_PLAYER}));
    }
    VornNetwork::DisconnectSession();
    EXPECT_EQ(VornNetwork::IsInSession(), 0u);
    EXPECT_EQ(ErrorText(), "");
    if (c.text.empty()) {
      ASSERT_TRUE(hostSide.WaitFor(4));
      EXPECT_EQ(hostSide.Ids().back(), DPN_MSGID_DESTROY_PLAYER);
    }
    host->Release();
  }
}

// Waits at most 20 s for the child; a child still running then is ended.
int WaitForChild(pid_t child) {
  int status = 0;
  for (int i = 0; i < 400; ++i) {
    if (waitpid(child, &status, WNOHANG) == child)
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    usleep(50 * 1000);
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return -2;
}

// Runs one test of this program in a new process with one more environment variable and
// returns its exit code (negative when it did not exit by itself).
int RunChild(const char* test, const std::string& variable) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.push_back(variable);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string exe = "/proc/self/exe";
  std::string filter = std::string("--gtest_filter=") + test;
  char* argv[] = {exe.data(), filter.data(), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, exe.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -3;
  return WaitForChild(child);
}

TEST_F(NetworkTest, JoinerInAnotherProcessJoinsOurHost) {
  VornNetwork::CreateSession("host", "room", 0, "pw");  // the system picks the port
  ASSERT_EQ(ErrorText(), "");
  const std::string directory = std::string(kChildDirectory) + "=" +
                                std::to_string(platform::testing::DirectPlayDirectoryPort());
  EXPECT_EQ(RunChild("NetworkChild.JoinsTheParentsHost", directory), 0);
  VornNetwork::DisconnectSession();
}

// A program that ends the engine without releasing its peer, in the middle of a session, still
// exits cleanly (under the sanitizers too: any report makes the exit code non-zero).
TEST(NetworkExit, ProgramEndsWithItsPeerAlive) {
  const std::string variable =
      std::string(kChildExits) + "=" + std::to_string(dplay8_test::FreePort());
  EXPECT_EQ(RunChild("NetworkChild.ExitsWithoutReleasingThePeer", variable), 0);
}

TEST(NetworkChild, ExitsWithoutReleasingThePeer) {
  const char* directory = std::getenv(kChildExits);
  if (directory == nullptr) GTEST_SKIP() << "runs only as the exiting process";
  CoInitialize(nullptr);
  platform::testing::ResetDirectPlay();
  platform::testing::SetDirectPlayDirectoryPort(static_cast<uint16_t>(std::atoi(directory)));
  VornNetwork::Initialize();
  VornNetwork::CreateSession("host", "room", 0, nullptr);
  ASSERT_EQ(network_test::ErrorText(), "");
  // A joiner the program keeps to its end as well.
  static auto* joinSide = new dplay8_test::Recorder;  // never destroyed: its peer may still call
  static IDirectPlay8Peer* joiner = dplay8_test::NewPeer(joinSide);
  ASSERT_EQ(dplay8_test::JoinOn(joiner, 0, kModuleApp, nullptr), S_OK);
  VornNetwork::Finalize();
  CoUninitialize();
}

// The child's half of the test above; skipped when the program runs on its own.
TEST(NetworkChild, JoinsTheParentsHost) {
  const char* directory = std::getenv(kChildDirectory);
  if (directory == nullptr) GTEST_SKIP() << "runs only as the joining process";
  CoInitialize(nullptr);
  platform::testing::ResetDirectPlay();
  platform::testing::SetDirectPlayDirectoryPort(static_cast<uint16_t>(std::atoi(directory)));
  ASSERT_EQ(VornNetwork::CreatePeer(), 1);
  VornNetwork::ConnectSession("child", 0, "127.0.0.1", "pw");
  EXPECT_EQ(network_test::ErrorText(), "");
  VornNetwork::DisconnectSession();
  VornNetwork::ReleasePeer();
  CoUninitialize();
}

}  // namespace
