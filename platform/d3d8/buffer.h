// Vertex and index buffers of the software device: bytes in system memory whatever the pool.
// A buffer lives while the program holds a reference or the device has it bound (stream source,
// indices); it registers with its device for the Reset rule and the live-resource count.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d8.h"

namespace d3d8dev {

class Device;

// What vertex and index buffers share: storage, pool, usage, locks and lifetime.
class BufferCore {
 public:
  BufferCore(Device* device, UINT length, DWORD usage, D3DPOOL pool);

  Device* Owner() const { return device_; }
  D3DPOOL Pool() const { return pool_; }
  DWORD Usage() const { return usage_; }
  UINT Size() const { return static_cast<UINT>(bytes_.size()); }
  const uint8_t* Bytes() const { return bytes_.data(); }
  ULONG ProgramRefs() const { return refs_; }

  ULONG AddRef();
  // The count left; true in `destroy` when nothing holds the buffer any more.
  ULONG Release(bool* destroy);
  void Bind() { ++binds_; }
  bool Unbind();  // true when the buffer is to go
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags);
  HRESULT Unlock();

 private:
  Device* device_;
  DWORD usage_;
  D3DPOOL pool_;
  std::vector<uint8_t> bytes_;
  ULONG refs_ = 1;
  ULONG binds_ = 0;
  UINT locks_ = 0;
  DWORD priority_ = 0;

  template <class, D3DRESOURCETYPE>
  friend class BufferBase;
};

// The interface operations both kinds of buffer share, over their BufferCore. A buffer
// registers with its device for its lifetime and counts as a live resource.
template <class Interface, D3DRESOURCETYPE kType>
class BufferBase : public Interface {
 public:
  BufferBase(Device* device, UINT length, DWORD usage, D3DPOOL pool);
  ~BufferBase() override;

  ULONG AddRef() override { return core_.AddRef(); }
  ULONG Release() override;
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  D3DRESOURCETYPE GetType() override { return kType; }
  DWORD SetPriority(DWORD priority) override;
  DWORD GetPriority() override { return core_.priority_; }
  void PreLoad() override {}
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override;
  HRESULT Unlock() override;

  BufferCore& Core() { return core_; }
  const BufferCore& Core() const { return core_; }
  void Bind() { core_.Bind(); }
  void Unbind();

 protected:
  BufferCore core_;
};

class VertexBuffer final : public BufferBase<IDirect3DVertexBuffer8, D3DRTYPE_VERTEXBUFFER> {
 public:
  VertexBuffer(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
      : BufferBase(device, length, usage, pool), fvf_(fvf) {}
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

 private:
  DWORD fvf_;
};

class IndexBuffer final : public BufferBase<IDirect3DIndexBuffer8, D3DRTYPE_INDEXBUFFER> {
 public:
  IndexBuffer(Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
      : BufferBase(device, length, usage, pool), format_(format) {}
  HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;

  D3DFORMAT Format() const { return format_; }
  UINT IndexSize() const { return format_ == D3DFMT_INDEX32 ? 4u : 2u; }
  UINT IndexCount() const { return core_.Size() / IndexSize(); }
  // Index i of the buffer (i < IndexCount()).
  uint32_t IndexAt(UINT i) const;

 private:
  D3DFORMAT format_;
};

// The byte the test control paints into new and discarded default-pool buffers.
constexpr uint8_t kBufferPoison = 0xCD;

}  // namespace d3d8dev
