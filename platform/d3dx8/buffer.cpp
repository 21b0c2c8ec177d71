// ID3DXBuffer: a reference-counted block of bytes.
#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/d3d8.h"
#include "platform/d3dx8shader.h"

namespace {

class Buffer final : public ID3DXBuffer {
 public:
  Buffer(void* bytes, DWORD size) : bytes_(bytes), size_(size) {}
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  void* GetBufferPointer() override { return bytes_; }
  DWORD GetBufferSize() override { return size_; }

 private:
  ~Buffer() override { std::free(bytes_); }
  void* bytes_;
  DWORD size_;
  std::atomic<ULONG> refs_{1};
};

}  // namespace

HRESULT D3DXCreateBuffer(DWORD numBytes, LPD3DXBUFFER* buffer) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  // One byte at least, so that the pointer of an empty buffer is still a valid one.
  void* bytes = std::calloc(numBytes ? numBytes : 1, 1);
  if (!bytes) return E_OUTOFMEMORY;
  // Plain new: a program that replaces the global allocation functions gets its own pair.
  Buffer* b = nullptr;
  try {
    b = new Buffer(bytes, numBytes);
  } catch (const std::bad_alloc&) {
    std::free(bytes);
    return E_OUTOFMEMORY;
  }
  *buffer = b;
  return D3D_OK;
}
