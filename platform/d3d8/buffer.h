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

  friend class VertexBuffer;
  friend class IndexBuffer;
};

class VertexBuffer final : public IDirect3DVertexBuffer8 {
 public:
  VertexBuffer(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
  ~VertexBuffer() override;

  ULONG AddRef() override { return core_.AddRef(); }
  ULONG Release() override;
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
  DWORD SetPriority(DWORD priority) override;
  DWORD GetPriority() override { return core_.priority_; }
  void PreLoad() override {}
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override;
  HRESULT Unlock() override;
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

  BufferCore& Core() { return core_; }
  const BufferCore& Core() const { return core_; }
  void Bind() { core_.Bind(); }
  void Unbind();

 private:
  BufferCore core_;
  DWORD fvf_;
};

class IndexBuffer final : public IDirect3DIndexBuffer8 {
 public:
  IndexBuffer(Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  ~IndexBuffer() override;

  ULONG AddRef() override { return core_.AddRef(); }
  ULONG Release() override;
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
  DWORD SetPriority(DWORD priority) override;
  DWORD GetPriority() override { return core_.priority_; }
  void PreLoad() override {}
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override;
  HRESULT Unlock() override;
  HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;

  BufferCore& Core() { return core_; }
  const BufferCore& Core() const { return core_; }
  D3DFORMAT Format() const { return format_; }
  UINT IndexSize() const { return format_ == D3DFMT_INDEX32 ? 4u : 2u; }
  UINT IndexCount() const { return core_.Size() / IndexSize(); }
  // Index i of the buffer (i < IndexCount()).
  uint32_t IndexAt(UINT i) const;
  void Bind() { core_.Bind(); }
  void Unbind();

 private:
  BufferCore core_;
  D3DFORMAT format_;
};

// The byte the test control paints into new and discarded default-pool buffers.
constexpr uint8_t kBufferPoison = 0xCD;

}  // namespace d3d8dev
