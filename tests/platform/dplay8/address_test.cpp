// Address objects: the URL form, components, copies, and the failures tests can inject.
#include <gtest/gtest.h>

#include "dplay8_helpers.h"

namespace {

using namespace dplay8_test;
using platform::testing::DirectPlayAddressOf;
using platform::testing::DirectPlayCall;

// Drives address objects through their COM interface and reads the outcome back with
// DirectPlayAddressOf, a testing hook that shows provider, port and host name directly. Make gives
// a blank address, while NewAddress gives one that already carries the TCP/IP provider, so the
// tests pick whichever start they need. Failures are injected through process-wide controls, which
// PeerTest resets before and after each test. Each address obtained is owned by the test and has
// to be released.
class AddressTest : public PeerTest {
 protected:
  // The caller owns the reference. A failed creation is reported but does not stop the test, since
  // ASSERT_EQ cannot be used in a function that returns a value; the result is then whatever the
  // call left in the pointer.
  IDirectPlay8Address* Make() {
    IDirectPlay8Address* a = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_DirectPlay8Address, nullptr, CLSCTX_ALL,
                               IID_IDirectPlay8Address, reinterpret_cast<void**>(&a)),
              S_OK);
    return a;
  }
};

TEST_F(AddressTest, UrlForms) {
  // The last three fields are what the address must hold afterwards. For a refused URL they are
  // all empty, even where a part of it was good: "port=1;port=2" must not leave port 1 behind.
  struct Case {
    const char* url;
    HRESULT result;
    bool provider;
    DWORD port;  // 0: none
    std::u16string host;
  } cases[] = {
      {"x-directplay:/provider=%7BEBFE7BA0-628D-11D2-AE0F-006097B01411%7D", S_OK, true, 0, u""},
      {"x-directplay:/provider={ebfe7ba0-628d-11d2-ae0f-006097b01411};port=2302;hostname=a.b", S_OK,
       true, 2302, u"a.b"},
      {"x-directplay:/hostname=127.0.0.1#user data", S_OK, false, 0, u"127.0.0.1"},
      {"x-directplay:/", S_OK, false, 0, u""},
      {"x-directplay://provider=%7BEBFE7BA0-628D-11D2-AE0F-006097B01411%7D", DPNERR_INVALIDURL,
       false, 0, u""},
      {"directplay:/port=1", DPNERR_INVALIDURL, false, 0, u""},
      {"x-directplay:/port=65536", DPNERR_INVALIDURL, false, 0, u""},
      {"x-directplay:/port=-1", DPNERR_INVALIDURL, false, 0, u""},
      {"x-directplay:/port", DPNERR_INVALIDURL, false, 0, u""},
      {"x-directplay:/provider=%7BEBFE7BA0-628D-11D2%7D", DPNERR_INVALIDURL, false, 0, u""},
      {"x-directplay:/hostname=%4", DPNERR_INVALIDURL, false, 0, u""},
      {"x-directplay:/port=1;port=2", DPNERR_INVALIDURL, false, 0, u""},
  };
  for (const Case& c : cases) {
    IDirectPlay8Address* a = Make();
    // BuildFromURLA takes a non-const string, so it gets a writable copy of the literal.
    std::string url = c.url;
    EXPECT_EQ(a->BuildFromURLA(url.data()), c.result) << c.url;
    const auto got = DirectPlayAddressOf(a);
    EXPECT_EQ(got.hasProvider, c.provider) << c.url;
    EXPECT_TRUE(!c.provider || got.provider == CLSID_DP8SP_TCPIP) << c.url;
    EXPECT_EQ(got.hasPort, c.port != 0) << c.url;
    EXPECT_EQ(got.port, c.port) << c.url;
    EXPECT_EQ(got.hostname, c.host) << c.url;
    a->Release();
  }
  // Well formed apart from its length, 23 + 2000 characters, so only the size can get it refused.
  std::string tooLong = "x-directplay:/hostname=" + std::string(2000, 'a');
  IDirectPlay8Address* a = Make();
  EXPECT_EQ(a->BuildFromURLA(tooLong.data()), DPNERR_INVALIDURL);
  a->Release();
}

TEST_F(AddressTest, ComponentsAreCheckedAndReplaced) {
  IDirectPlay8Address* a = NewAddress(0);
  DWORD port = 47624;
  const WORD shortPort = 1;
  EXPECT_EQ(a->AddComponent(DPNA_KEY_PORT, &shortPort, sizeof(shortPort), DPNA_DATATYPE_DWORD),
            DPNERR_INVALIDPARAM);
  EXPECT_EQ(a->AddComponent(DPNA_KEY_PORT, &port, sizeof(port), DPNA_DATATYPE_STRING),
            DPNERR_INVALIDPARAM);
  // Sizes are in bytes and include the terminator: "abc" in UTF-16 needs (3 + 1) × 2 = 8, so 3 is
  // refused.
  EXPECT_EQ(a->AddComponent(DPNA_KEY_HOSTNAME, u"abc", 3, DPNA_DATATYPE_STRING),
            DPNERR_INVALIDPARAM);
  EXPECT_EQ(a->AddComponent(DPNA_KEY_PORT, &port, sizeof(port), DPNA_DATATYPE_DWORD), S_OK);
  port = 2302;
  EXPECT_EQ(a->AddComponent(DPNA_KEY_PORT, &port, sizeof(port), DPNA_DATATYPE_DWORD), S_OK);
  // An ANSI name counts one byte a character, 12 + 1 = 13, and reads back as UTF-16.
  EXPECT_EQ(a->AddComponent(DPNA_KEY_HOSTNAME, "host.example", 13, DPNA_DATATYPE_STRING_ANSI),
            S_OK);
  auto got = DirectPlayAddressOf(a);
  EXPECT_EQ(got.port, 2302u);
  EXPECT_EQ(got.hostname, u"host.example");

  // A copy is its own object: changing it leaves the original as it was.
  IDirectPlay8Address* copy = nullptr;
  ASSERT_EQ(a->Duplicate(&copy), S_OK);
  EXPECT_EQ(a->AddComponent(DPNA_KEY_HOSTNAME, u"other", 12, DPNA_DATATYPE_STRING), S_OK);
  EXPECT_EQ(DirectPlayAddressOf(copy).hostname, u"host.example");
  EXPECT_TRUE(DirectPlayAddressOf(copy).provider == CLSID_DP8SP_TCPIP);
  EXPECT_EQ(DirectPlayAddressOf(a).hostname, u"other");
  // Counted while both objects are alive, so a drop of exactly two shows that each Release freed
  // its own object and that neither kept a hidden reference.
  const int live = platform::testing::LiveDirectPlayAddresses();
  copy->Release();
  a->Release();
  EXPECT_EQ(platform::testing::LiveDirectPlayAddresses(), live - 2);
}

TEST_F(AddressTest, InjectedFailures) {
  platform::testing::FailNextDirectPlayCreate(CLSID_DirectPlay8Address, E_OUTOFMEMORY);
  // Starts as a non-null dummy, so the null check below proves that the failing call cleared the
  // pointer itself.
  IDirectPlay8Address* a = reinterpret_cast<IDirectPlay8Address*>(1);
  EXPECT_EQ(CoCreateInstance(CLSID_DirectPlay8Address, nullptr, CLSCTX_ALL, IID_IDirectPlay8Address,
                             reinterpret_cast<void**>(&a)),
            E_OUTOFMEMORY);
  EXPECT_EQ(a, nullptr);
  a = Make();  // only the next one failed
  ASSERT_NE(a, nullptr);

  char url[] = "x-directplay:/port=5";
  DWORD port = 7;
  IDirectPlay8Address* copy = reinterpret_cast<IDirectPlay8Address*>(1);
  platform::testing::FailDirectPlayCall(DirectPlayCall::kBuildFromURLA, DPNERR_GENERIC);
  platform::testing::FailDirectPlayCall(DirectPlayCall::kAddHostname, DPNERR_INVALIDPARAM);
  platform::testing::FailDirectPlayCall(DirectPlayCall::kDuplicate, E_OUTOFMEMORY);
  EXPECT_EQ(a->BuildFromURLA(url), DPNERR_GENERIC);
  // The size is right, (1 + 1) × 2 = 4, so the refusal can only come from the injected failure.
  EXPECT_EQ(a->AddComponent(DPNA_KEY_HOSTNAME, u"h", 4, DPNA_DATATYPE_STRING), DPNERR_INVALIDPARAM);
  EXPECT_EQ(a->AddComponent(DPNA_KEY_PORT, &port, 4, DPNA_DATATYPE_DWORD),
            S_OK);  // only the host name fails
  EXPECT_EQ(a->Duplicate(&copy), E_OUTOFMEMORY);
  EXPECT_EQ(copy, nullptr);
  const auto got = DirectPlayAddressOf(a);
  EXPECT_FALSE(got.hasHostname);
  EXPECT_EQ(got.port, 7u);

  // Setting S_OK lifts the injected failure; the same URL now builds, and its port 5 replaces the
  // 7 added above.
  platform::testing::FailDirectPlayCall(DirectPlayCall::kBuildFromURLA, S_OK);
  EXPECT_EQ(a->BuildFromURLA(url), S_OK);
  EXPECT_EQ(DirectPlayAddressOf(a).port, 5u);
  a->Release();
}

}  // namespace
