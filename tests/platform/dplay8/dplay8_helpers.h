// Shared by the peer tests: a handler that records what it is told, a free loopback port,
// and peers and addresses made the way a program makes them.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>  // (not <chrono>: the engine's tests compile to CP932)
#include <cstring>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/dplay8.h"
#include "platform/testing/dplay8.h"
#include "platform/win32.h"

namespace dplay8_test {

inline const GUID kApp = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
inline const GUID kOtherApp = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 9}};

// A port nobody listens on right now (the system's pick for a moment's listener).
inline uint16_t FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof(at);
  bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof(at));
  getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size);
  close(fd);
  return ntohs(at.sin_port);
}

// One message as a handler saw it.
struct Seen {
  DWORD id;
  DPNID player;    // create / destroy player, connect-complete's local player, the new host
  HRESULT result;  // connect-complete, terminate
  bool operator==(const Seen&) const = default;
};

// Records every message; answers indicate-connect with `answer`.
class Recorder {
 public:
  HRESULT answer = S_OK;

  static HRESULT Handler(PVOID context, DWORD id, PVOID message) {
    return static_cast<Recorder*>(context)->Take(id, message);
  }

  std::vector<Seen> Messages() {
    std::lock_guard<std::mutex> hold(lock_);
    return seen_;
  }
  std::vector<DWORD> Ids() {
    std::vector<DWORD> ids;
    for (const Seen& s : Messages()) ids.push_back(s.id);
    return ids;
  }
  // Waits (at most 5 s) until `count` messages have arrived.
  bool WaitFor(size_t count) {
    std::unique_lock<std::mutex> hold(lock_);
    return arrived_.wait_for(hold, std::chrono::seconds(5), [&] { return seen_.size() >= count; });
  }
  // Waits (at most 5 s) until a message with this id (and this player, when not 0) arrives.
  bool WaitFor(DWORD id, DPNID player) {
    std::unique_lock<std::mutex> hold(lock_);
    return arrived_.wait_for(hold, std::chrono::seconds(5), [&] {
      for (const Seen& s : seen_)
        if (s.id == id && (player == 0 || s.player == player)) return true;
      return false;
    });
  }
  // Waits (at most 5 s) until `count` messages with this id have arrived.
  bool WaitForCount(DWORD id, size_t count) {
    std::unique_lock<std::mutex> hold(lock_);
    return arrived_.wait_for(hold, std::chrono::seconds(5), [&] {
      return static_cast<size_t>(std::count_if(seen_.begin(), seen_.end(),
                                               [&](const Seen& s) { return s.id == id; })) >= count;
    });
  }
  // The messages with this id.
  std::vector<Seen> Only(DWORD id) {
    std::vector<Seen> out;
    for (const Seen& s : Messages())
      if (s.id == id) out.push_back(s);
    return out;
  }
  void Clear() {
    std::lock_guard<std::mutex> hold(lock_);
    seen_.clear();
  }

 private:
  HRESULT Take(DWORD id, PVOID message) {
    Seen s{id, 0, S_OK};
    HRESULT reply = S_OK;
    switch (id) {
      case DPN_MSGID_CREATE_PLAYER:
        s.player = static_cast<DPNMSG_CREATE_PLAYER*>(message)->dpnidPlayer;
        break;
      case DPN_MSGID_DESTROY_PLAYER:
        s.player = static_cast<DPNMSG_DESTROY_PLAYER*>(message)->dpnidPlayer;
        break;
      case DPN_MSGID_CONNECT_COMPLETE: {
        auto* m = static_cast<DPNMSG_CONNECT_COMPLETE*>(message);
        s.player = m->dpnidLocal;
        s.result = m->hResultCode;
        break;
      }
      case DPN_MSGID_HOST_MIGRATE:
        s.player = static_cast<DPNMSG_HOST_MIGRATE*>(message)->dpnidNewHost;
        break;
      case DPN_MSGID_TERMINATE_SESSION:
        s.result = static_cast<DPNMSG_TERMINATE_SESSION*>(message)->hResultCode;
        break;
      case DPN_MSGID_INDICATE_CONNECT: reply = answer; break;
    }
    std::lock_guard<std::mutex> hold(lock_);
    seen_.push_back(s);
    arrived_.notify_all();
    return reply;
  }

  std::mutex lock_;
  std::condition_variable arrived_;
  std::vector<Seen> seen_;
};

inline IDirectPlay8Peer* NewPeer(Recorder* recorder) {
  IDirectPlay8Peer* peer = nullptr;
  CoCreateInstance(CLSID_DirectPlay8Peer, nullptr, CLSCTX_ALL, IID_IDirectPlay8Peer,
                   reinterpret_cast<void**>(&peer));
  if (peer && recorder) peer->Initialize(recorder, Recorder::Handler, 0);
  return peer;
}

// A TCP/IP address with the given port (0: none) and host name (empty: none).
inline IDirectPlay8Address* NewAddress(DWORD port, const std::u16string& host = u"") {
  IDirectPlay8Address* address = nullptr;
  CoCreateInstance(CLSID_DirectPlay8Address, nullptr, CLSCTX_ALL, IID_IDirectPlay8Address,
                   reinterpret_cast<void**>(&address));
  char url[] = "x-directplay:/provider=%7BEBFE7BA0-628D-11D2-AE0F-006097B01411%7D";
  address->BuildFromURLA(url);
  if (port) address->AddComponent(DPNA_KEY_PORT, &port, sizeof(port), DPNA_DATATYPE_DWORD);
  if (!host.empty())
    address->AddComponent(DPNA_KEY_HOSTNAME, host.c_str(), DWORD((host.size() + 1) * 2),
                          DPNA_DATATYPE_STRING);
  return address;
}

inline DPN_APPLICATION_DESC Desc(const GUID& app, const char16_t* password) {
  DPN_APPLICATION_DESC desc{};
  desc.dwSize = sizeof(desc);
  desc.guidApplication = app;
  if (password) {
    desc.dwFlags = DPNSESSION_REQUIREPASSWORD;
    desc.pwszPassword = const_cast<WCHAR*>(password);
  }
  return desc;
}

// Hosts on the peer (port 0: one the system picks) and returns Host's result.
inline HRESULT HostOn(IDirectPlay8Peer* peer, DWORD port, const GUID& app, const char16_t* password,
                      DWORD flags = DPNSESSION_MIGRATE_HOST) {
  IDirectPlay8Address* device = NewAddress(port);
  DPN_APPLICATION_DESC desc = Desc(app, password);
  desc.dwFlags |= flags;
  const HRESULT hr =
      peer->Host(&desc, &device, 1, nullptr, nullptr, nullptr, DPNHOST_OKTOQUERYFORADDRESSING);
  device->Release();
  return hr;
}

// Joins 127.0.0.1 (port 0: through the directory) and returns Connect's result.
inline HRESULT JoinOn(IDirectPlay8Peer* peer, DWORD port, const GUID& app,
                      const char16_t* password) {
  IDirectPlay8Address* host = NewAddress(port, u"127.0.0.1");
  IDirectPlay8Address* device = NewAddress(0);
  const DPN_APPLICATION_DESC desc = Desc(app, password);
  const HRESULT hr =
      peer->Connect(&desc, host, device, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr,
                    DPNCONNECT_SYNC | DPNCONNECT_OKTOQUERYFORADDRESSING);
  host->Release();
  device->Release();
  return hr;
}

// Every peer test: COM entered, the controls reset, a directory port of its own.
class PeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitialize(nullptr);
    platform::testing::ResetDirectPlay();
    platform::testing::SetDirectPlayDirectoryPort(FreePort());
    threads_ = platform::testing::RunningDirectPlayThreads();
  }
  void TearDown() override {
    EXPECT_EQ(platform::testing::RunningDirectPlayThreads(), threads_);
    platform::testing::ResetDirectPlay();
    CoUninitialize();
  }
  int threads_ = 0;
};

}  // namespace dplay8_test
