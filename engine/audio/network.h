// VornNetwork: the engine's peer-session module. One DirectPlay 8 peer for the whole program,
// made on the module's worker thread at start-up; sessions are hosted, joined and left on the
// caller's thread, synchronously. A session operation goes on after a failed step and leaves
// the text of the last failure for GetErrorText.
#pragma once

#include <cstdint>

#include "platform/dplay8.h"

class VornNetwork {
 public:
  static constexpr int kErrorTextSize = 512;
  static constexpr int kWideTextSize = 512;

  // Module start (option bit 0x20): starts the worker and returns once it has tried to make
  // the peer. Returns 1. Called again while the worker runs, it only logs its banner.
  static int32_t Initialize();
  // Ends the worker. The peer stays: ReleasePeer closes and frees it.
  static void Finalize();
  // The worker: COM, the peer, then sleep until Finalize. start_event is signalled once the
  // peer exists (or its failure has been shown).
  static DWORD WINAPI ThreadProc(LPVOID start_event);

  // Makes and initialises the peer on the calling thread (which must have entered COM):
  // 1 when both worked (or a peer exists already), else 0.
  static int32_t CreatePeer();
  // Closes and frees the peer and frees both addresses.
  static void ReleasePeer();
  // The peer's message handler: accepts everything, keeps nothing.
  static HRESULT MessageHandler(PVOID user_context, DWORD message_id, PVOID message);

  // Hosts a session: port 0 lets the system pick it; a null password hosts without one.
  static void CreateSession(const char* player_name, const char* session_name, uint32_t port,
                            const char* password);
  // Joins the session of host_name (a name or a dotted address). port 0: none on the local
  // side.
  static void ConnectSession(const char* player_name, uint32_t port, const char* host_name,
                             const char* password);
  static void DisconnectSession();

  // Copies the error text with its terminator into text (at least kErrorTextSize bytes) and
  // returns the finished flag.
  static uint32_t GetErrorText(char* text);
  static uint32_t IsInSession();
};
