// The test controls of platform/testing/d3d8.h.
#include "platform/testing/d3d8.h"

#include "adapter.h"
#include "device.h"

namespace platform::testing {

using d3d8dev::Adapter;
using d3d8dev::D3D8Lock;
using d3d8dev::Guard;

void ResetD3D8() {
  // The same lock that surface and texture calls take, so a control changes the adapter's state
  // between such calls and not in the middle of one.
  Guard lock(D3D8Lock());
  d3d8dev::ResetAdapter();
}

void SetAdapterModes(const std::vector<D3DDISPLAYMODE>& modes) {
  Guard lock(D3D8Lock());
  Adapter().modes = modes;
}

std::vector<D3DDISPLAYMODE> GetAdapterModes() {
  Guard lock(D3D8Lock());
  return d3d8dev::AdapterModes();
}

void SetDesktopMode(const D3DDISPLAYMODE& mode) {
  Guard lock(D3D8Lock());
  Adapter().desktop = mode;
}

D3DDISPLAYMODE GetDesktopMode() {
  Guard lock(D3D8Lock());
  return d3d8dev::DesktopMode();
}

void SetAcceptedTextureFormats(const std::vector<D3DFORMAT>& formats) {
  Guard lock(D3D8Lock());
  Adapter().textureFormats = formats;
}

D3DCAPS8 GetAdapterCaps(D3DDEVTYPE type) {
  Guard lock(D3D8Lock());
  const D3DCAPS8* caps = d3d8dev::CapsFor(type);
  // A type without caps yields a zero-filled structure, so the caller has no null to handle.
  return caps ? *caps : D3DCAPS8{};
}

void SetAdapterCaps(D3DDEVTYPE type, const D3DCAPS8& caps) {
  Guard lock(D3D8Lock());
  // Types other than HAL and REF match neither test and change nothing.
  if (type == D3DDEVTYPE_HAL) Adapter().halCaps = caps;
  if (type == D3DDEVTYPE_REF) Adapter().refCaps = caps;
}

void SetTextureMemory(UINT bytes) {
  Guard lock(D3D8Lock());
  Adapter().textureMemory = bytes;
}

void FailDirect3DCreate8(bool fail) {
  Guard lock(D3D8Lock());
  Adapter().failCreate = fail;
}

void FailCreateDevice(D3DDEVTYPE type, DWORD behaviorFlags, HRESULT result) {
  Guard lock(D3D8Lock());
  // These two flags are stripped before the entry is stored, so a failure asked for with hardware
  // vertex processing plus FPU preserve is kept as hardware vertex processing alone.
  const DWORD significant = behaviorFlags & ~(D3DCREATE_MULTITHREADED | D3DCREATE_FPU_PRESERVE);
  // Entries pile up: a second call adds another failure and leaves the first in place.
  Adapter().createFailures.push_back(d3d8dev::CreateDeviceFailure{type, significant, result});
}

unsigned CreateDeviceCalls() {
  Guard lock(D3D8Lock());
  return Adapter().createCalls;
}

DWORD LastCreateDeviceFlags() {
  Guard lock(D3D8Lock());
  return Adapter().lastCreateFlags;
}

void LoseDevices(bool held) {
  Guard lock(D3D8Lock());
  // Reaches the devices listed at this moment; one created later is not touched by this call.
  for (d3d8dev::Device* device : Adapter().devices) device->Lose(held, false);
}

void ReleaseDeviceLoss() {
  Guard lock(D3D8Lock());
  for (d3d8dev::Device* device : Adapter().devices) device->ReleaseTestHold();
}

void FailResets(unsigned count, HRESULT result) {
  Guard lock(D3D8Lock());
  // The count is set, not added to, so a later call replaces whatever was left of an earlier one,
  // together with its result code.
  Adapter().resetFailures = count;
  Adapter().resetFailureResult = result;
}

void FailBeginScenes(unsigned count) {
  Guard lock(D3D8Lock());
  Adapter().beginSceneFailures = count;
}

unsigned ResetCalls() {
  Guard lock(D3D8Lock());
  return Adapter().resetCalls;
}

PresentedFrame LastPresentedFrame() {
  Guard lock(D3D8Lock());
  return Adapter().lastFrame;
}

unsigned PresentCount() {
  Guard lock(D3D8Lock());
  return Adapter().presentCount;
}

void RecordDraws(bool on) {
  Guard lock(D3D8Lock());
  Adapter().recordDraws = on;
  // The list is emptied when recording is switched off as well as on, so RecordedDraws has to be
  // read before RecordDraws(false).
  Adapter().draws.clear();
}

void SkipRasterizing(bool on) {
  Guard lock(D3D8Lock());
  Adapter().skipRasterizing = on;
}

std::vector<RecordedDraw> RecordedDraws() {
  Guard lock(D3D8Lock());
  // Returned as a copy made under the lock, so the caller's list stays as it is while more draws
  // are recorded.
  return Adapter().draws;
}

void ClearRecordedDraws() {
  Guard lock(D3D8Lock());
  Adapter().draws.clear();
}

void PoisonBuffers(bool on) {
  Guard lock(D3D8Lock());
  Adapter().poisonBuffers = on;
}

void FailNextVertexBufferCreation() {
  Guard lock(D3D8Lock());
  // Calls add up, unlike FailResets: three calls raise the pending failures by three. The index
  // buffer and buffer lock controls below work the same way.
  ++Adapter().vertexBufferFailures;
}

void FailNextIndexBufferCreation() {
  Guard lock(D3D8Lock());
  ++Adapter().indexBufferFailures;
}

void FailNextBufferLock() {
  Guard lock(D3D8Lock());
  ++Adapter().bufferLockFailures;
}

unsigned LiveD3D8Resources() {
  Guard lock(D3D8Lock());
  // A texture counts once however many levels it has, because level surfaces leave this counter
  // alone.
  return Adapter().liveResources;
}

}  // namespace platform::testing
