// Vertex and index buffers: creation, the stream and index bindings, and the buffered draws.
#include <algorithm>

#include "adapter.h"
#include "buffer.h"
#include "device.h"

namespace d3d8dev {

namespace {

// Creates vertex and index buffers, keeps the one bound stream and the one bound index buffer, and
// turns buffered draws into DrawVertices calls. SetStreamSource and SetIndices store the buffer,
// stride and base vertex that the later draws read. Both draws check their ranges against the
// buffer sizes first, then quietly succeed when the device is lost or has no render target. An
// indexed draw copies its vertices out in index order, so DrawVertices gets a plain run of
// vertices from either draw.
constexpr DWORD kBufferUsages = D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING |
                                D3DUSAGE_DYNAMIC | D3DUSAGE_DONOTCLIP | D3DUSAGE_POINTS |
                                D3DUSAGE_RTPATCHES | D3DUSAGE_NPATCHES;

HRESULT CheckBufferArguments(UINT length, DWORD usage, D3DPOOL pool) {
  if (length == 0 || (usage & ~kBufferUsages)) return D3DERR_INVALIDCALL;
  if (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED && pool != D3DPOOL_SYSTEMMEM)
    return D3DERR_INVALIDCALL;
  // The resource manager keeps its own copy: a managed buffer is never dynamic.
  if (pool == D3DPOOL_MANAGED && (usage & D3DUSAGE_DYNAMIC)) return D3DERR_INVALIDCALL;
  return D3D_OK;
}

// Takes one injected failure when one is pending.
bool TakeFailure(unsigned* pending) {
  // Each pending failure is used up by one call: with a count of 2, the next two calls return true
  // and the third returns false.
  if (*pending == 0) return false;
  --*pending;
  return true;
}

}  // namespace

void Device::Register(BufferCore* buffer) { buffers_.insert(buffer); }

// The buffer leaves the set before DestroyIfUnused runs, and no member is touched after that call.
void Device::Unregister(BufferCore* buffer) {
  buffers_.erase(buffer);
  DestroyIfUnused();
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                   IDirect3DVertexBuffer8** buffer) {
  Guard lock(D3D8Lock());
  // Past this check the out pointer is cleared, so a later failure leaves the caller with null.
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  const HRESULT hr = CheckBufferArguments(length, usage, pool);
  if (FAILED(hr)) return hr;
  // A buffer of a vertex format holds at least one vertex of it.
  if (fvf != 0 && (fvf & 1u || length < d3d8raster::FvfStride(fvf))) return D3DERR_INVALIDCALL;
  // Tested after the arguments, so a call refused for bad arguments does not use up an injected
  // failure.
  if (TakeFailure(&Adapter().vertexBufferFailures)) return D3DERR_OUTOFVIDEOMEMORY;
  *buffer = new VertexBuffer(this, length, usage, fvf, pool);
  return D3D_OK;
}

HRESULT Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DIndexBuffer8** buffer) {
  Guard lock(D3D8Lock());
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  const HRESULT hr = CheckBufferArguments(length, usage, pool);
  if (FAILED(hr)) return hr;
  if (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32) return D3DERR_INVALIDCALL;
  if (TakeFailure(&Adapter().indexBufferFailures)) return D3DERR_OUTOFVIDEOMEMORY;
  *buffer = new IndexBuffer(this, length, usage, format, pool);
  return D3D_OK;
}

void Device::BindStream(VertexBuffer* buffer) {
  // The new buffer is bound before the old one is unbound, so setting the buffer already in place
  // never leaves it unbound in between. The member is replaced before Unbind, so it no longer
  // names the old buffer by then.
  if (buffer) buffer->Bind();
  VertexBuffer* old = stream_;
  stream_ = buffer;
  if (old) old->Unbind();
}

void Device::BindIndices(IndexBuffer* buffer) {
  if (buffer) buffer->Bind();
  IndexBuffer* old = indices_;
  indices_ = buffer;
  if (old) old->Unbind();
}

HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) {
  Guard lock(D3D8Lock());
  if (stream != 0) return D3DERR_INVALIDCALL;
  auto* vb = static_cast<VertexBuffer*>(buffer);
  // A buffer must come from this device and have a nonzero stride. A null buffer is accepted with
  // any stride: it unbinds the stream and stores stride 0.
  if (vb && (vb->Core().Owner() != this || stride == 0)) return D3DERR_INVALIDCALL;
  BindStream(vb);
  streamStride_ = vb ? stride : 0;
  return D3D_OK;
}

HRESULT Device::GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) {
  Guard lock(D3D8Lock());
  if (stream != 0 || !buffer || !stride) return D3DERR_INVALIDCALL;
  *buffer = stream_;
  *stride = streamStride_;
  // The caller gets its own reference and must release it. With nothing bound the call still
  // succeeds and hands back null.
  if (stream_) stream_->AddRef();
  return D3D_OK;
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) {
  Guard lock(D3D8Lock());
  auto* ib = static_cast<IndexBuffer*>(buffer);
  if (ib && ib->Core().Owner() != this) return D3DERR_INVALIDCALL;
  BindIndices(ib);
  // The base is stored even when the buffer is null. It is added to each index at draw time, not
  // here.
  baseVertex_ = baseVertexIndex;
  return D3D_OK;
}

HRESULT Device::GetIndices(IDirect3DIndexBuffer8** buffer, UINT* baseVertexIndex) {
  Guard lock(D3D8Lock());
  if (!buffer || !baseVertexIndex) return D3DERR_INVALIDCALL;
  *buffer = indices_;
  *baseVertexIndex = baseVertex_;
  if (indices_) indices_->AddRef();
  return D3D_OK;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  Guard lock(D3D8Lock());
  // A zero count for one primitive marks a type that cannot be drawn. This comes before the
  // empty-draw test, so a bad type or a missing stream fails even with no primitives.
  if (VertexCount(type, 1) == 0 || !stream_) return D3DERR_INVALIDCALL;
  if (primitiveCount == 0) return D3D_OK;
  if (primitiveCount > caps_.MaxPrimitiveCount) return D3DERR_INVALIDCALL;
  const UINT vertexCount = VertexCount(type, primitiveCount);
  // The start and count are added in 64 bits: 0xFFFFFFFE plus 6 would wrap to 4 in 32 bits. For
  // example, start 4, 6 vertices and stride 32 end at byte 320, which a 320-byte buffer just
  // holds.
  const uint64_t end = (static_cast<uint64_t>(startVertex) + vertexCount) * streamStride_;
  if (end > stream_->Core().Size()) return D3DERR_INVALIDCALL;
  if (cooperative_ == Cooperative::Lost || !renderTarget_) return D3D_OK;
  const uint8_t* first = stream_->Core().Bytes() + static_cast<size_t>(startVertex) * streamStride_;
  DrawVertices(type, primitiveCount, first, streamStride_, vertexCount, true);
  return D3D_OK;
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices,
                                     UINT startIndex, UINT primitiveCount) {
  Guard lock(D3D8Lock());
  if (VertexCount(type, 1) == 0 || !stream_ || !indices_) return D3DERR_INVALIDCALL;
  if (primitiveCount == 0) return D3D_OK;
  if (primitiveCount > caps_.MaxPrimitiveCount) return D3DERR_INVALIDCALL;
  const UINT indexCount = VertexCount(type, primitiveCount);
  if (static_cast<uint64_t>(startIndex) + indexCount > indices_->IndexCount())
    return D3DERR_INVALIDCALL;
  // The range is declared relative to the base vertex: base 10, minimum 4 and 4 vertices end at
  // vertex 18, which must fit in the stream.
  const uint64_t rangeEnd = static_cast<uint64_t>(baseVertex_) + minIndex + numVertices;
  if (numVertices == 0 || rangeEnd * streamStride_ > stream_->Core().Size())
    return D3DERR_INVALIDCALL;
  // Every index must lie in the declared range before the base is added: minimum 4 with 4 vertices
  // accepts 4 to 7 and refuses 8. The gather loop below relies on this and does not check again.
  for (UINT i = 0; i < indexCount; ++i) {
    const uint32_t index = indices_->IndexAt(startIndex + i);
    if (index < minIndex ||
        static_cast<uint64_t>(index) >= static_cast<uint64_t>(minIndex) + numVertices)
      return D3DERR_INVALIDCALL;
  }
  if (cooperative_ == Cooperative::Lost || !renderTarget_) return D3D_OK;
  // The rasterizer reads vertices in order: gather them through the indices.
  const size_t stride = streamStride_;
  // One full vertex is stored per index, repeats included: 6 indices at stride 32 take 192 bytes.
  gathered_.resize(static_cast<size_t>(indexCount) * stride);
  const uint8_t* base = stream_->Core().Bytes();
  for (UINT i = 0; i < indexCount; ++i) {
    // With base 10, index 3 and stride 32, the copy starts at byte 416 of the stream.
    const size_t vertex = static_cast<size_t>(baseVertex_) + indices_->IndexAt(startIndex + i);
    std::copy_n(base + vertex * stride, stride, gathered_.data() + i * stride);
  }
  DrawVertices(type, primitiveCount, gathered_.data(), streamStride_, indexCount, true);
  return D3D_OK;
}

}  // namespace d3d8dev
