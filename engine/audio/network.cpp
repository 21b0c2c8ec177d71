#include "engine/audio/network.h"

#include <cstring>

#include "engine/core/app.h"
#include "platform/win32.h"

namespace {

// Every session this program hosts or joins.
DEFINE_GUID(kApplicationGuid, 0x02AE835D, 0x9179, 0x485F, 0x83, 0x43, 0x90, 0x1D, 0x32, 0x7C, 0xE7,
            0x94);

// The address of the TCP/IP provider and nothing else.
char kProviderUrl[] = DPNA_HEADER_A "provider=%7BEBFE7BA0-628D-11D2-AE0F-006097B01411%7D";

IDirectPlay8Peer* g_peer = nullptr;
IDirectPlay8Address* g_deviceAddress = nullptr;
IDirectPlay8Address* g_hostAddress = nullptr;
HANDLE g_worker = nullptr;
HANDLE g_endRequest = nullptr;
CRITICAL_SECTION g_sections[3];
char g_errorText[VornNetwork::kErrorTextSize] = "";
uint32_t g_finished = 0;
uint32_t g_inSession = 0;

// A caller's text widened byte by byte, as the runtime's "C" locale does, into a zeroed buffer:
// at most kWideTextSize - 1 characters, so the terminator is always there.
void Widen(const char* text, WCHAR (&wide)[VornNetwork::kWideTextSize]) {
  std::memset(wide, 0, sizeof(wide));
  if (text == nullptr) return;
  for (int i = 0; i < VornNetwork::kWideTextSize - 1 && text[i] != '\0'; ++i)
    wide[i] = static_cast<WCHAR>(static_cast<unsigned char>(text[i]));
}

void Release(IDirectPlay8Address*& address) {
  if (address) address->Release();
  address = nullptr;
}

// A failed step: its text becomes the error text and the operation's error line is logged.
void Fail(const char* operation, const char* text) {
  std::strncpy(g_errorText, text, sizeof(g_errorText) - 1);
  g_errorText[sizeof(g_errorText) - 1] = '\0';
  VornApp::Log("■ VornNetwork::%s : ERROR\n", operation);
}

void Begin() {
  g_errorText[0] = '\0';
  g_finished = 0;
}

// The end of a hosting or joining operation, also when it stopped early.
void EndJoinOrHost() {
  g_inSession = 1;
  g_finished = 1;
}

DPN_PLAYER_INFO PlayerInfo(WCHAR* name) {
  DPN_PLAYER_INFO info{};
  info.dwSize = sizeof(info);
  info.dwInfoFlags = DPNINFO_NAME;
  info.pwszName = name;
  return info;
}

// Steps 3 and 4 of hosting and joining: a new device address naming the provider. false when
// the object could not be made (the operation cannot go on).
bool MakeDeviceAddress(const char* operation) {
  // Addresses of an earlier session that was never left are let go first.
  Release(g_hostAddress);
  Release(g_deviceAddress);
  if (FAILED(CoCreateInstance(CLSID_DirectPlay8Address, nullptr, CLSCTX_ALL,
                              IID_IDirectPlay8Address,
                              reinterpret_cast<void**>(&g_deviceAddress)))) {
    g_deviceAddress = nullptr;
    Fail(operation, "DirectPlay8Addressオブジェクトの生成に失敗しました");
    return false;
  }
  if (FAILED(g_deviceAddress->BuildFromURLA(kProviderUrl)))
    Fail(operation, "サービスプロバイダーのURLの設定に失敗しました");
  return true;
}

void AddPort(const char* operation, uint32_t port) {
  if (port == 0) return;
  DWORD value = port;
  if (FAILED(
          g_deviceAddress->AddComponent(DPNA_KEY_PORT, &value, sizeof(value), DPNA_DATATYPE_DWORD)))
    Fail(operation, "ポートの設定に失敗しました");
}

// Steps 1 and 2 of hosting and joining; false when there is no peer to go on with.
bool StartWithPeerInfo(const char* operation, WCHAR* name) {
  Begin();
  if (g_peer == nullptr) {
    Fail(operation, "プレイヤー情報の設定に失敗しました");
    return false;
  }
  const DPN_PLAYER_INFO info = PlayerInfo(name);
  if (FAILED(g_peer->SetPeerInfo(&info, nullptr, nullptr, DPNSETPEERINFO_SYNC)))
    Fail(operation, "プレイヤー情報の設定に失敗しました");
  return true;
}

// Steps 1 to 4 of hosting and joining; false when the operation has ended there.
bool BeginHostOrJoin(const char* operation, WCHAR* name) {
  if (StartWithPeerInfo(operation, name) && MakeDeviceAddress(operation)) return true;
  EndJoinOrHost();
  return false;
}

// The description both operations fill: the application, and the password when there is one.
DPN_APPLICATION_DESC Description(DWORD flags, const char* password, WCHAR* secret) {
  DPN_APPLICATION_DESC desc{};
  desc.dwSize = sizeof(desc);
  desc.dwFlags = flags | (password ? DPNSESSION_REQUIREPASSWORD : 0u);
  desc.guidApplication = kApplicationGuid;
  desc.pwszPassword = password ? secret : nullptr;
  return desc;
}

}  // namespace

int32_t VornNetwork::Initialize() {
  VornApp::Log("\n============================================== Initialize DirectPlay\n");
  // Started already: a second worker would leave the first (and its end request) behind, running
  // for ever, and the peer is there anyway.
  if (g_worker) return 1;
  HANDLE started = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  g_endRequest = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  g_worker = CreateThread(nullptr, 0, ThreadProc, started, 0, nullptr);
  if (g_worker) WaitForSingleObject(started, INFINITE);
  CloseHandle(started);
  return 1;
}

void VornNetwork::Finalize() {
  VornApp::Log("\n============================================== Destroy DirectPlay\n");
  if (g_worker) {
    SetEvent(g_endRequest);
    WaitForSingleObject(g_worker, INFINITE);
    CloseHandle(g_worker);
    g_worker = nullptr;
  }
  if (g_endRequest) CloseHandle(g_endRequest);
  g_endRequest = nullptr;
}

DWORD WINAPI VornNetwork::ThreadProc(LPVOID start_event) {
  CoInitialize(nullptr);
  for (CRITICAL_SECTION& section : g_sections) InitializeCriticalSection(&section);
  CreatePeer();
  SetEvent(static_cast<HANDLE>(start_event));
  WaitForSingleObject(g_endRequest, INFINITE);
  for (CRITICAL_SECTION& section : g_sections) DeleteCriticalSection(&section);
  CoUninitialize();
  return 0;
}

int32_t VornNetwork::CreatePeer() {
  if (g_peer) return 1;  // a second peer would leave the first one running unreachable
  if (FAILED(CoCreateInstance(CLSID_DirectPlay8Peer, nullptr, CLSCTX_ALL, IID_IDirectPlay8Peer,
                              reinterpret_cast<void**>(&g_peer)))) {
    g_peer = nullptr;
    VornApp::Log("  Error Can't Create DirectPlayPeer Object\n");
    VornApp::Log("    [ DirectX8.1以降をインストールしてください。 ]\n");
    VornApp::MessageBox(MB_OK, "Error",
                        "DirectX8.1が正しくインストールされていない可能性があります");
    return 0;
  }
  VornApp::Log("  ■ Create DirectPlayPeer Object\n");
  if (FAILED(g_peer->Initialize(nullptr, MessageHandler, 0))) {
    VornApp::Log("  Error Can't Initialize DirectPlayPeer Object\n");
    return 0;
  }
  VornApp::Log("  ■ Initialize DirectPlayPeer Object\n");
  return 1;
}

void VornNetwork::ReleasePeer() {
  if (g_peer) g_peer->Close(0);
  Release(g_hostAddress);
  Release(g_deviceAddress);
  if (g_peer) {
    g_peer->Release();
    g_peer = nullptr;
    VornApp::Log("  ■ Release DirectPlayPeer Object\n");
  }
}

HRESULT VornNetwork::MessageHandler(PVOID, DWORD, PVOID) { return S_OK; }

void VornNetwork::CreateSession(const char* player_name, const char* session_name, uint32_t port,
                                const char* password) {
  static const char kOperation[] = "CreateSession";
  WCHAR name[kWideTextSize], session[kWideTextSize], secret[kWideTextSize];
  Widen(player_name, name);
  Widen(session_name, session);
  Widen(password, secret);
  if (!BeginHostOrJoin(kOperation, name)) return;
  DPN_APPLICATION_DESC desc = Description(DPNSESSION_MIGRATE_HOST, password, secret);
  desc.pwszSessionName = session;
  AddPort(kOperation, port);
  if (FAILED(g_peer->Host(&desc, &g_deviceAddress, 1, nullptr, nullptr, nullptr,
                          DPNHOST_OKTOQUERYFORADDRESSING)))
    Fail(kOperation, "ホストの作成に失敗しました");
  EndJoinOrHost();
}

void VornNetwork::ConnectSession(const char* player_name, uint32_t port, const char* host_name,
                                 const char* password) {
  static const char kOperation[] = "ConnectSession";
  WCHAR name[kWideTextSize], host[kWideTextSize], secret[kWideTextSize];
  Widen(player_name, name);
  Widen(host_name, host);
  Widen(password, secret);
  if (!BeginHostOrJoin(kOperation, name)) return;
  if (FAILED(g_deviceAddress->Duplicate(&g_hostAddress))) {
    g_hostAddress = nullptr;
    Fail(kOperation, "HostAddressの生成に失敗しました");
    EndJoinOrHost();
    return;
  }
  DWORD hostBytes = 0;
  while (host[hostBytes / 2] != 0) hostBytes += 2;
  if (FAILED(g_hostAddress->AddComponent(DPNA_KEY_HOSTNAME, host, hostBytes + 2,
                                         DPNA_DATATYPE_STRING)))
    Fail(kOperation, "IPアドレスの設定に失敗しました");
  AddPort(kOperation, port);
  const DPN_APPLICATION_DESC desc = Description(0, password, secret);
  const HRESULT result =
      g_peer->Connect(&desc, g_hostAddress, g_deviceAddress, nullptr, nullptr, nullptr, 0, nullptr,
                      nullptr, nullptr, DPNCONNECT_SYNC | DPNCONNECT_OKTOQUERYFORADDRESSING);
  if (result == DPNERR_INVALIDPASSWORD)
    Fail(kOperation, "パスワードが間違っていますしました");
  else if (FAILED(result))
    Fail(kOperation, "接続に失敗しました");
  EndJoinOrHost();
}

void VornNetwork::DisconnectSession() {
  static const char kOperation[] = "DisconnectSession";
  Begin();
  g_inSession = 0;
  if (g_peer == nullptr) {
    Fail(kOperation, "DirectPlayのクローズに失敗しました");
    g_finished = 1;
    return;
  }
  if (FAILED(g_peer->Close(0))) Fail(kOperation, "DirectPlayのクローズに失敗しました");
  if (FAILED(g_peer->Initialize(nullptr, MessageHandler, 0)))
    Fail(kOperation, "DirectPlayの初期化に失敗しました");
  Release(g_deviceAddress);
  Release(g_hostAddress);
  g_finished = 1;
}

uint32_t VornNetwork::GetErrorText(char* text) {
  std::memcpy(text, g_errorText, std::strlen(g_errorText) + 1);
  return g_finished;
}

uint32_t VornNetwork::IsInSession() { return g_inSession; }
