// DirectPlay 8: peer sessions over TCP with the TCP/IP service provider. A peer hosts a session
// or joins one; the peers of a session speak our own small protocol (platform/dplay8) and tell
// their message handlers about players coming and going, and about a new host when the host of
// a session hosted with DPNSESSION_MIGRATE_HOST leaves, from the peer's network thread.
// No data messages, no enumeration.
#pragma once

#include "platform/win32_com.h"

typedef void* PVOID;
typedef WCHAR* PWSTR;

DEFINE_GUID(CLSID_DirectPlay8Peer, 0x286F484D, 0x375E, 0x4458, 0xA2, 0x72, 0xB1, 0x38, 0xE2, 0xF8,
            0x0A, 0x6A);
DEFINE_GUID(IID_IDirectPlay8Peer, 0x5102DACE, 0x241B, 0x11D3, 0xAE, 0xA7, 0x00, 0x60, 0x97, 0xB0,
            0x14, 0x11);
DEFINE_GUID(CLSID_DirectPlay8Address, 0x934A9523, 0xA3CA, 0x4BC5, 0xAD, 0xA0, 0xD6, 0xD9, 0x5D,
            0x97, 0x94, 0x21);
DEFINE_GUID(IID_IDirectPlay8Address, 0x83783300, 0x4063, 0x4C8A, 0x9D, 0xB3, 0x82, 0x83, 0x0A, 0x7F,
            0xEB, 0x31);
// The TCP/IP service provider, the only one there is.
DEFINE_GUID(CLSID_DP8SP_TCPIP, 0xEBFE7BA0, 0x628D, 0x11D2, 0xAE, 0x0F, 0x00, 0x60, 0x97, 0xB0, 0x14,
            0x11);

// Result codes: facility 0x15, codes from 0x8000.
#define MAKE_DPNHRESULT(code) MAKE_HRESULT(1, 0x15, 0x8000 + (code))
#define DPN_OK S_OK
#define DPNERR_GENERIC E_FAIL
#define DPNERR_INVALIDPARAM E_INVALIDARG
#define DPNERR_INVALIDPOINTER E_POINTER
#define DPNERR_OUTOFMEMORY E_OUTOFMEMORY
#define DPNERR_ALREADYCONNECTED MAKE_DPNHRESULT(0x60)
#define DPNERR_ALREADYINITIALIZED MAKE_DPNHRESULT(0x80)
#define DPNERR_BUFFERTOOSMALL MAKE_DPNHRESULT(0x100)
#define DPNERR_CONNECTIONLOST MAKE_DPNHRESULT(0x160)
#define DPNERR_DOESNOTEXIST MAKE_DPNHRESULT(0x180)
#define DPNERR_HOSTREJECTEDCONNECTION MAKE_DPNHRESULT(0x260)
#define DPNERR_HOSTTERMINATEDSESSION MAKE_DPNHRESULT(0x270)
#define DPNERR_INCOMPLETEADDRESS MAKE_DPNHRESULT(0x280)
#define DPNERR_INVALIDADDRESSFORMAT MAKE_DPNHRESULT(0x290)
#define DPNERR_INVALIDAPPLICATION MAKE_DPNHRESULT(0x300)
#define DPNERR_INVALIDDEVICEADDRESS MAKE_DPNHRESULT(0x320)
#define DPNERR_INVALIDFLAGS MAKE_DPNHRESULT(0x340)
#define DPNERR_INVALIDHOSTADDRESS MAKE_DPNHRESULT(0x370)
#define DPNERR_INVALIDPASSWORD MAKE_DPNHRESULT(0x410)
#define DPNERR_INVALIDURL MAKE_DPNHRESULT(0x450)
#define DPNERR_NOCONNECTION MAKE_DPNHRESULT(0x480)
#define DPNERR_NOTALLOWED MAKE_DPNHRESULT(0x520)
#define DPNERR_TIMEDOUT MAKE_DPNHRESULT(0x630)
#define DPNERR_UNINITIALIZED MAKE_DPNHRESULT(0x640)

typedef DWORD DPNID;
typedef DWORD DPNHANDLE;

// Messages a handler receives: (user context given to Initialize, message id, message).
typedef HRESULT (*PFNDPNMESSAGEHANDLER)(PVOID user_context, DWORD message_id, PVOID message);

#define DPN_MSGID_OFFSET 0xFFFF0000u
#define DPN_MSGID_CONNECT_COMPLETE (DPN_MSGID_OFFSET | 0x0005u)
#define DPN_MSGID_CREATE_PLAYER (DPN_MSGID_OFFSET | 0x0007u)
#define DPN_MSGID_DESTROY_PLAYER (DPN_MSGID_OFFSET | 0x0009u)
#define DPN_MSGID_HOST_MIGRATE (DPN_MSGID_OFFSET | 0x000Du)
#define DPN_MSGID_INDICATE_CONNECT (DPN_MSGID_OFFSET | 0x000Eu)
#define DPN_MSGID_TERMINATE_SESSION (DPN_MSGID_OFFSET | 0x0016u)

#define DPNDESTROYPLAYERREASON_NORMAL 0x0001u
#define DPNDESTROYPLAYERREASON_CONNECTIONLOST 0x0002u
#define DPNDESTROYPLAYERREASON_SESSIONTERMINATED 0x0003u

struct IDirectPlay8Address;

// Asked of the host's handler before a joiner is let in: S_OK accepts, anything else refuses.
typedef struct _DPNMSG_INDICATE_CONNECT {
  DWORD dwSize;
  PVOID pvUserConnectData;
  DWORD dwUserConnectDataSize;
  PVOID pvReplyData;
  DWORD dwReplyDataSize;
  PVOID pvReplyContext;
  PVOID pvPlayerContext;
  IDirectPlay8Address* pAddressPlayer;
  IDirectPlay8Address* pAddressDevice;
} DPNMSG_INDICATE_CONNECT;

typedef struct _DPNMSG_CREATE_PLAYER {
  DWORD dwSize;
  DPNID dpnidPlayer;
  PVOID pvPlayerContext;
} DPNMSG_CREATE_PLAYER;

typedef struct _DPNMSG_DESTROY_PLAYER {
  DWORD dwSize;
  DPNID dpnidPlayer;
  PVOID pvPlayerContext;
  DWORD dwReason;
} DPNMSG_DESTROY_PLAYER;

// The session has a new host (possibly this peer).
typedef struct _DPNMSG_HOST_MIGRATE {
  DWORD dwSize;
  DPNID dpnidNewHost;
  PVOID pvPlayerContext;
} DPNMSG_HOST_MIGRATE;

typedef struct _DPNMSG_CONNECT_COMPLETE {
  DWORD dwSize;
  DPNHANDLE hAsyncOp;
  PVOID pvUserContext;
  HRESULT hResultCode;
  PVOID pvApplicationReplyData;
  DWORD dwApplicationReplyDataSize;
  DPNID dpnidLocal;
} DPNMSG_CONNECT_COMPLETE;

typedef struct _DPNMSG_TERMINATE_SESSION {
  DWORD dwSize;
  HRESULT hResultCode;
  PVOID pvTerminateData;
  DWORD dwTerminateDataSize;
} DPNMSG_TERMINATE_SESSION;

// Session description.
#define DPNSESSION_MIGRATE_HOST 0x0004u
#define DPNSESSION_REQUIREPASSWORD 0x0080u

typedef struct _DPN_APPLICATION_DESC {
  DWORD dwSize;
  DWORD dwFlags;
  GUID guidInstance;
  GUID guidApplication;
  DWORD dwMaxPlayers;
  DWORD dwCurrentPlayers;
  WCHAR* pwszSessionName;
  WCHAR* pwszPassword;
  PVOID pvReservedData;
  DWORD dwReservedDataSize;
  PVOID pvApplicationReservedData;
  DWORD dwApplicationReservedDataSize;
} DPN_APPLICATION_DESC;

#define DPNINFO_NAME 0x0001u
#define DPNINFO_DATA 0x0002u

typedef struct _DPN_PLAYER_INFO {
  DWORD dwSize;
  DWORD dwInfoFlags;
  PWSTR pwszName;
  PVOID pvData;
  DWORD dwDataSize;
  DWORD dwPlayerFlags;
} DPN_PLAYER_INFO;

// Security descriptions are accepted only as null.
struct DPN_SECURITY_DESC;
struct DPN_SECURITY_CREDENTIALS;

#define DPNOP_SYNC 0x80000000u
#define DPNSETPEERINFO_SYNC DPNOP_SYNC
#define DPNCONNECT_SYNC DPNOP_SYNC
#define DPNCONNECT_OKTOQUERYFORADDRESSING 0x0001u
#define DPNHOST_OKTOQUERYFORADDRESSING 0x0001u

// Addresses: "x-directplay:/key=value;key=value" with the keys below.
#define DPNA_HEADER_A "x-directplay:/"
#define DPNA_KEY_PROVIDER u"provider"
#define DPNA_KEY_HOSTNAME u"hostname"
#define DPNA_KEY_PORT u"port"
#define DPNA_DATATYPE_STRING 0x0001u
#define DPNA_DATATYPE_DWORD 0x0002u
#define DPNA_DATATYPE_GUID 0x0003u
#define DPNA_DATATYPE_BINARY 0x0004u
#define DPNA_DATATYPE_STRING_ANSI 0x0005u

// An address: which provider, which host, which port. Components are kept by name; adding one
// that exists replaces its value.
struct IDirectPlay8Address : public IUnknown {
  // Replaces the whole address with the one the URL names. Keys known here: "provider" (a
  // GUID in braces, the braces possibly escaped as %7B / %7D), "hostname" and "port" (decimal).
  // Anything else, or a URL not starting with the header, gives DPNERR_INVALIDURL.
  virtual HRESULT STDMETHODCALLTYPE BuildFromURLA(CHAR* url) = 0;
  // A new address object with the same components (one reference, the caller's).
  virtual HRESULT STDMETHODCALLTYPE Duplicate(IDirectPlay8Address** copy) = 0;
  // data of size bytes in the given type: a DWORD (4 bytes), a wide string with its terminator
  // (an even size), a GUID (16 bytes), an ANSI string or bytes. "port" must be a DWORD,
  // "hostname" a string of either kind, "provider" a GUID; else DPNERR_INVALIDPARAM.
  virtual HRESULT STDMETHODCALLTYPE AddComponent(const WCHAR* name, const void* data, DWORD size,
                                                 DWORD type) = 0;
};

// A peer: Initialize with a handler, then Host or Connect; Close ends the session and returns
// the peer to the state before Initialize (so it may be initialised again). Release closes it
// too. Handlers run on the peer's network thread, one message at a time; a handler must not
// call a method of its own peer (the method would wait for the handler). Every player is told
// of every other. When the host of a session hosted with DPNSESSION_MIGRATE_HOST leaves, the
// earliest joined of the remaining players becomes the host and every remaining player gets
// destroy-player for the old host, then host-migrate; without the flag the session ends
// (terminate-session) for the joiners.
struct IDirectPlay8Peer : public IUnknown {
  // DPNERR_ALREADYINITIALIZED when initialised already; DPNERR_INVALIDPARAM without a handler.
  virtual HRESULT STDMETHODCALLTYPE Initialize(PVOID context, PFNDPNMESSAGEHANDLER handler,
                                               DWORD flags) = 0;
  // The local player's name (DPNINFO_NAME), sent with a join and shown to the host.
  virtual HRESULT STDMETHODCALLTYPE SetPeerInfo(const DPN_PLAYER_INFO* info, PVOID async_context,
                                                DPNHANDLE* async_handle, DWORD flags) = 0;
  // Hosts a session on the port of the one device address (a port the system assigns when the
  // address has none) and makes it known to the directory of this machine (listed once the
  // directory has found the session at that port). The handler gets the host's own
  // create-player before Host returns.
  virtual HRESULT STDMETHODCALLTYPE Host(const DPN_APPLICATION_DESC* desc,
                                         IDirectPlay8Address** devices, DWORD device_count,
                                         const DPN_SECURITY_DESC* security,
                                         const DPN_SECURITY_CREDENTIALS* credentials,
                                         PVOID player_context, DWORD flags) = 0;
  // Joins the session of desc's application at the host address (its "hostname"; the port
  // comes from the host address or, without one, from the host machine's directory). Only the
  // synchronous form exists: DPNCONNECT_SYNC is required. The handler gets create-player for
  // the host, for each other player and for itself, then connect-complete with the result,
  // before Connect returns.
  virtual HRESULT STDMETHODCALLTYPE Connect(const DPN_APPLICATION_DESC* desc,
                                            IDirectPlay8Address* host, IDirectPlay8Address* device,
                                            const DPN_SECURITY_DESC* security,
                                            const DPN_SECURITY_CREDENTIALS* credentials,
                                            const void* connect_data, DWORD connect_data_size,
                                            PVOID player_context, PVOID async_context,
                                            DPNHANDLE* async_handle, DWORD flags) = 0;
  // Leaves the session (destroy-player for every player, the local one last) and ends the
  // network thread. DPNERR_UNINITIALIZED when not initialised.
  virtual HRESULT STDMETHODCALLTYPE Close(DWORD flags) = 0;
};
