/*
 * Stores vertex and index data as plain byte vectors and settles when a buffer object may be
 * deleted. Two counts decide it: the program's references and the device's bindings; whichever of
 * Release and Unbind leaves both at zero makes BufferBase delete the object. The interface methods
 * take the process-wide lock and forward to BufferCore, whose Lock, Unlock, Release and Unbind
 * take none themselves. Construction and destruction tie the core to its device and to the
 * live-resource count.
 */
#include "buffer.h"

#include <cstring>

#include "adapter.h"
#include "device.h"

namespace d3d8dev {

BufferCore::BufferCore(Device* device, UINT length, DWORD usage, D3DPOOL pool)
    : device_(device), usage_(usage), pool_(pool), bytes_(length, 0) {
  if (pool == D3DPOOL_DEFAULT && Adapter().poisonBuffers)
    std::memset(bytes_.data(), kBufferPoison, length);
}

// Takes the lock here because BufferBase::AddRef forwards straight to it without one.
ULONG BufferCore::AddRef() {
  Guard lock(D3D8Lock());
  return ++refs_;
}

ULONG BufferCore::Release(bool* destroy) {
  *destroy = false;
  // A buffer kept alive only by a binding has no references left; a further Release must not wrap
  // the count.
  if (refs_ == 0) return 0;
  const ULONG left = --refs_;
  *destroy = refs_ == 0 && binds_ == 0;
  return left;
}

bool BufferCore::Unbind() {
  if (binds_ > 0) --binds_;
  return refs_ == 0 && binds_ == 0;
}

HRESULT BufferCore::Lock(UINT offset, UINT size, BYTE** data, DWORD flags) {
  if (!data) return D3DERR_INVALIDCALL;
  *data = nullptr;
  // The sum is made in 64 bits: offset 0xFFFFFFF0 with size 0x20 gives 0x100000010 and is refused,
  // where 32 bits would wrap to 0x10 and pass.
  const uint64_t end = static_cast<uint64_t>(offset) + (size == 0 ? 0 : size);
  if (offset > bytes_.size() || end > bytes_.size()) return D3DERR_INVALIDCALL;
  AdapterState& adapter = Adapter();
  // Only calls with valid arguments use up an injected failure.
  if (adapter.bufferLockFailures > 0) {
    --adapter.bufferLockFailures;
    return D3DERR_INVALIDCALL;
  }
  // A discarded dynamic buffer is fresh memory: what it held is gone.
  if ((flags & D3DLOCK_DISCARD) && (usage_ & D3DUSAGE_DYNAMIC) && pool_ == D3DPOOL_DEFAULT &&
      adapter.poisonBuffers)
    std::memset(bytes_.data(), kBufferPoison, bytes_.size());
  ++locks_;
  *data = bytes_.data() + offset;
  return D3D_OK;
}

HRESULT BufferCore::Unlock() {
  if (locks_ == 0) return D3DERR_INVALIDCALL;
  --locks_;
  return D3D_OK;
}

template <class Interface, D3DRESOURCETYPE kType>
BufferBase<Interface, kType>::BufferBase(Device* device, UINT length, DWORD usage, D3DPOOL pool)
    : core_(device, length, usage, pool) {
  device->Register(&core_);
  ++Adapter().liveResources;
}

template <class Interface, D3DRESOURCETYPE kType>
BufferBase<Interface, kType>::~BufferBase() {
  --Adapter().liveResources;
  core_.Owner()->Unregister(&core_);
}

template <class Interface, D3DRESOURCETYPE kType>
ULONG BufferBase<Interface, kType>::Release() {
  Guard lock(D3D8Lock());
  bool destroy = false;
  const ULONG left = core_.Release(&destroy);
  // The guard holds a process-wide mutex, not a member, so it can still unlock after the object is
  // gone; the count was copied beforehand.
  if (destroy) delete this;
  return left;
}

template <class Interface, D3DRESOURCETYPE kType>
void BufferBase<Interface, kType>::Unbind() {
  if (core_.Unbind()) delete this;
}

template <class Interface, D3DRESOURCETYPE kType>
HRESULT BufferBase<Interface, kType>::GetDevice(IDirect3DDevice8** device) {
  Guard lock(D3D8Lock());
  if (!device) return D3DERR_INVALIDCALL;
  core_.Owner()->AddRef();
  *device = core_.Owner();
  return D3D_OK;
}

template <class Interface, D3DRESOURCETYPE kType>
DWORD BufferBase<Interface, kType>::SetPriority(DWORD priority) {
  Guard lock(D3D8Lock());
  const DWORD old = core_.priority_;
  core_.priority_ = priority;
  return old;
}

template <class Interface, D3DRESOURCETYPE kType>
HRESULT BufferBase<Interface, kType>::Lock(UINT offset, UINT size, BYTE** data, DWORD flags) {
  Guard lock(D3D8Lock());
  return core_.Lock(offset, size, data, flags);
}

template <class Interface, D3DRESOURCETYPE kType>
HRESULT BufferBase<Interface, kType>::Unlock() {
  Guard lock(D3D8Lock());
  return core_.Unlock();
}

// The template bodies live in this file, so other files can link only against these two
// instantiations.
template class BufferBase<IDirect3DVertexBuffer8, D3DRTYPE_VERTEXBUFFER>;
template class BufferBase<IDirect3DIndexBuffer8, D3DRTYPE_INDEXBUFFER>;

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
  Guard lock(D3D8Lock());
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = D3DVERTEXBUFFER_DESC{D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, core_.Usage(),
                               core_.Pool(),      core_.Size(),          fvf_};
  return D3D_OK;
}

HRESULT IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) {
  Guard lock(D3D8Lock());
  if (!desc) return D3DERR_INVALIDCALL;
  *desc =
      D3DINDEXBUFFER_DESC{format_, D3DRTYPE_INDEXBUFFER, core_.Usage(), core_.Pool(), core_.Size()};
  return D3D_OK;
}

// Copies the bytes out, so no alignment is assumed. Index 3 of a 16-bit buffer starts at byte 6,
// of a 32-bit one at byte 12. The range is the caller's to check.
uint32_t IndexBuffer::IndexAt(UINT i) const {
  const uint8_t* p = core_.Bytes() + static_cast<size_t>(i) * IndexSize();
  if (format_ == D3DFMT_INDEX32) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

}  // namespace d3d8dev
