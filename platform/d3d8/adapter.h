// The adapter the software device presents (modes, desktop, formats, caps, texture memory) and
// the process-wide state the test controls reach: injected failures, live devices, the last
// presented picture and recorded draws. Everything here is guarded by D3D8Lock().
#pragma once

#include <mutex>
#include <optional>
#include <vector>

#include "platform/d3d8.h"
#include "platform/testing/d3d8.h"

namespace d3d8dev {

class Device;

// One lock for every object of the device layer: the program may call the device from several
// threads (D3DCREATE_MULTITHREADED), and resources, devices and the adapter share counts.
std::recursive_mutex& D3D8Lock();
using Guard = std::lock_guard<std::recursive_mutex>;

struct CreateDeviceFailure {
  D3DDEVTYPE type;
  DWORD behavior;
  HRESULT result;
};

struct AdapterState {
  std::optional<std::vector<D3DDISPLAYMODE>> modes;  // empty: built from the desktop
  std::optional<D3DDISPLAYMODE> desktop;             // empty: the real desktop
  std::optional<D3DDISPLAYMODE> fullscreenMode;      // set while a device is full screen
  std::vector<D3DFORMAT> textureFormats;
  D3DCAPS8 halCaps{};
  D3DCAPS8 refCaps{};
  UINT textureMemory = 0;

  bool failCreate = false;
  std::vector<CreateDeviceFailure> createFailures;
  unsigned createCalls = 0;
  DWORD lastCreateFlags = 0;
  unsigned resetFailures = 0;
  HRESULT resetFailureResult = D3D_OK;
  unsigned resetCalls = 0;
  unsigned beginSceneFailures = 0;
  bool poisonBuffers = false;
  unsigned vertexBufferFailures = 0;
  unsigned indexBufferFailures = 0;
  unsigned bufferLockFailures = 0;

  std::vector<Device*> devices;  // live devices, in creation order
  unsigned liveResources = 0;

  platform::testing::PresentedFrame lastFrame;
  unsigned presentCount = 0;
  bool recordDraws = false;
  bool skipRasterizing = false;  // draws are taken (and recorded) but no pixel is written
  std::vector<platform::testing::RecordedDraw> draws;
};

// The state, initialised to the defaults on first use.
AdapterState& Adapter();
void ResetAdapter();

// The desktop and mode list in effect (the test's or the real desktop's).
D3DDISPLAYMODE DesktopMode();
std::vector<D3DDISPLAYMODE> AdapterModes();
const D3DCAPS8* CapsFor(D3DDEVTYPE type);
bool TextureFormatAccepted(D3DFORMAT format);
// The mode of the list matching a full-screen back buffer (an alpha format matches the mode of
// its opaque twin); null when none does.
std::optional<D3DDISPLAYMODE> FindFullscreenMode(UINT width, UINT height, D3DFORMAT format,
                                                 UINT refresh);

// Watches the windows of full-screen devices for focus loss and minimising.
void EnsureWindowHook();

}  // namespace d3d8dev
