// The peer object: argument checks and the caller's side of hosting and joining; the session
// itself runs on the peer's network thread (network.h).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "platform/dplay8.h"
#include "platform/dplay8/network.h"

namespace platform::dplay8 {

class Peer final : public ComObject<IDirectPlay8Peer> {
 public:
  Peer();

  HRESULT STDMETHODCALLTYPE Initialize(PVOID context, PFNDPNMESSAGEHANDLER handler,
                                       DWORD flags) override;
  HRESULT STDMETHODCALLTYPE SetPeerInfo(const DPN_PLAYER_INFO* info, PVOID async_context,
                                        DPNHANDLE* async_handle, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE Host(const DPN_APPLICATION_DESC* desc, IDirectPlay8Address** devices,
                                 DWORD device_count, const DPN_SECURITY_DESC* security,
                                 const DPN_SECURITY_CREDENTIALS* credentials, PVOID player_context,
                                 DWORD flags) override;
  HRESULT STDMETHODCALLTYPE Connect(const DPN_APPLICATION_DESC* desc, IDirectPlay8Address* host,
                                    IDirectPlay8Address* device, const DPN_SECURITY_DESC* security,
                                    const DPN_SECURITY_CREDENTIALS* credentials,
                                    const void* connect_data, DWORD connect_data_size,
                                    PVOID player_context, PVOID async_context,
                                    DPNHANDLE* async_handle, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE Close(DWORD flags) override;

  uint16_t hostPort() const { return hostPort_.load(); }

 protected:
  ~Peer() override;
  void* FindInterface(REFIID iid) override;

 private:
  enum class Mode { kIdle, kHosting, kJoined };
  // Why Host or Connect cannot start now (S_OK: they can): not initialised, in a session
  // already, or asked for security. Called under api_.
  HRESULT Unready(bool secured) const;
  // The join itself: directory, connection and handshake. On success outcome holds the link
  // to the host and what the host said.
  HRESULT Join(const testing::DirectPlayAddressContents& host, JoinOutcome* outcome);

  std::mutex api_;                          // one method at a time
  std::unique_ptr<NetworkThread> network_;  // exists while initialised
  Mode mode_ = Mode::kIdle;
  std::u16string name_;
  std::atomic<uint16_t> hostPort_{0};
};

}  // namespace platform::dplay8
