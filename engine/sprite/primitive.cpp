/*
 * Creates, configures and destroys primitive batches and carries them through device loss.
 * CreatePrimitive makes the vertex buffer first, then the sort records and the system-memory
 * mirror; a failure at any of these marks the batch broken but still returns it. The setters only
 * store state, which pushes and drawing read later. Queued primitives live in the mirror or the
 * records and not only in the vertex buffer, so a device loss does not empty the queue. All
 * batches share one module list, which the static functions walk.
 */
#include "engine/sprite/primitive.h"

#include <cstring>
#include <new>

#include "engine/core/app.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/texture.h"
#include "engine/sprite/batch_common.h"

using vorn_sprite::LogId;

namespace {

VornObjectList primitiveList;

constexpr uint32_t kVertexBytes = sizeof(VornPrimitiveVertex);
constexpr DWORD kUsage = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;

}  // namespace

VornObjectList& VornPrimitive::List() { return primitiveList; }

uint32_t VornPrimitive::Initialize() {
  VornApp::Log("\n============================================== Initialize Primitive\n");
  primitiveList.Init();
  return 1;
}

void VornPrimitive::Finalize() {
  VornApp::Log("\n============================================== Destroy Primitive\n");
  primitiveList.ReleaseAll();
}

void VornPrimitive::OnLostDeviceAll() {
  for (VornObject* o = primitiveList.GetTop(); o; o = o->GetNext())
    static_cast<VornPrimitive*>(o)->OnLostDevice();
}

void VornPrimitive::OnResetDeviceAll() {
  for (VornObject* o = primitiveList.GetTop(); o; o = o->GetNext())
    static_cast<VornPrimitive*>(o)->OnResetDevice();
}

void VornPrimitive::RenderingAll() {
  for (VornObject* o = primitiveList.GetTop(); o; o = o->GetNext())
    static_cast<VornPrimitive*>(o)->Rendering();
}

VornPrimitive::VornPrimitive() {
  VornApp::Log("○ CreatePrimitive  / ID [0x%08X] / ", LogId(this));
  primitiveList.InsertTop(this);
  texture_ = nullptr;
  vertexBuffer_ = nullptr;
  blend_ = count_ = maxPrimitives_ = used_ = perPrimitive_ = 0;
  scalingOn_ = zoomOn_ = sortOn_ = clipOn_ = 0;
  std::memset(clipRect_, 0, sizeof clipRect_);
  std::memset(bucketHead_, 0, sizeof bucketHead_);
  records_ = nullptr;
  mirror_ = nullptr;
  // Lowest above highest means no bucket is in use. The first push then sets both ends: a
  // primitive at depth 500 makes the range 500 to 500.
  lowBucket_ = kBuckets;
  highBucket_ = 0;
  broken_ = 0;
  countedBytes_ = 0;
}

VornPrimitive* CreatePrimitive(uint32_t maxPrimitives, uint32_t blend, VornPrimitiveKind kind) {
  // The kind indexes a four-entry table below, so larger values have to be turned away first.
  if (kind > kVornPrimitiveTriangles2) return nullptr;
  // Three vertices of a sort record each; beyond this the byte counts no longer fit.
  if (maxPrimitives > 0x00FFFFFFu / sizeof(VornPrimitiveSortRecord)) return nullptr;
  auto* batch = new (std::nothrow) VornPrimitive();
  if (!batch) return nullptr;
  static constexpr uint32_t kPerPrimitive[4] = {1, 2, 3, 3};
  batch->blend_ = blend;
  batch->maxPrimitives_ = maxPrimitives;
  batch->perPrimitive_ = kPerPrimitive[kind];
  // With 4-byte pointers a sort record is 88 bytes, so the limit above admits 190,650 primitives,
  // or 571,950 vertices for triangles. The 32-bit products here and in CreateBuffer stay far from
  // overflowing.
  const uint32_t maxVertex = maxPrimitives * batch->perPrimitive_;
  if (FAILED(batch->CreateBuffer())) {
    batch->broken_ = 1;
    VornApp::Log("ERROR : 頂点バッファの生成に失敗\n");
    return batch;
  }
  // PushPrimitive indexes the records by count_, one a primitive, so it stays inside this block
  // for every kind.
  batch->records_ = static_cast<VornPrimitiveSortRecord*>(
      vorn_sprite::AllocatePages(static_cast<size_t>(maxVertex) * sizeof(VornPrimitiveSortRecord)));
  batch->mirror_ = static_cast<uint8_t*>(
      vorn_sprite::AllocatePages(static_cast<size_t>(maxVertex) * kVertexBytes));
  if (!batch->records_ || !batch->mirror_) {
    batch->broken_ = 1;
    VornApp::Log("ERROR : メモリの確保に失敗\n");
    return batch;
  }
  vorn_sprite::LogBlendName(blend);
  // The bucket heads are part of the object itself, so even a tiny batch reports at least 256 KB
  // with 4-byte pointers.
  const uint32_t kbytes = static_cast<uint32_t>(
      (static_cast<uint64_t>(maxVertex) * (sizeof(VornPrimitiveSortRecord) + kVertexBytes) +
       sizeof(VornPrimitive)) >>
      10);
  if (VornGraphics::GetCapsValue() == 0) {
    // The amount is remembered so that the destructor takes off exactly what was added, whatever
    // the caps value is by then.
    batch->countedBytes_ = static_cast<int32_t>(maxVertex * kVertexBytes);
    VornGraphics::AddVideoMemoryUse(batch->countedBytes_);
    VornApp::Log("MaxPolygon %d / MaxVertex %u / %u KByteUse / Complete! [VRAM %.3lfMB]\n",
                 maxPrimitives, maxVertex, kbytes, vorn_sprite::VideoMegabytes());
  } else {
    VornApp::Log("MaxPolygon %d / MaxVertex %u / %u KByteUse / Complete!\n", maxPrimitives,
                 maxVertex, kbytes);
  }
  return batch;
}

VornPrimitive::~VornPrimitive() {
  // Zero means the batch was never added to the video memory total, which includes every broken
  // batch.
  if (countedBytes_ != 0) {
    VornGraphics::AddVideoMemoryUse(-countedBytes_);
    countedBytes_ = 0;
    VornApp::Log("● ReleasePrimitive  / ID [0x%08X] / [VRAM %.3lfMB]\n", LogId(this),
                 vorn_sprite::VideoMegabytes());
  } else {
    VornApp::Log("● ReleasePrimitive  / ID [0x%08X]\n", LogId(this));
  }
  vorn_sprite::FreePages(mirror_);
  mirror_ = nullptr;
  vorn_sprite::FreePages(records_);
  records_ = nullptr;
  if (texture_) texture_->Release();
  texture_ = nullptr;
  if (vertexBuffer_) vertexBuffer_->Release();
  vertexBuffer_ = nullptr;
}

HRESULT VornPrimitive::CreateBuffer() {
  IDirect3DDevice8* device = VornGraphics::GetDevice();
  if (!device) return D3DERR_INVALIDCALL;
  return device->CreateVertexBuffer(maxPrimitives_ * perPrimitive_ * kVertexBytes, kUsage,
                                    kVornPrimitiveFvf, D3DPOOL_DEFAULT, &vertexBuffer_);
}

// The mirror, the records and the counted video memory stay as they are; only the default-pool
// buffer has to go before the reset.
void VornPrimitive::OnLostDevice() {
  if (vertexBuffer_) vertexBuffer_->Release();
  vertexBuffer_ = nullptr;
}

// The queue is kept. UpdateBuffer rewrites the whole buffer at each flush, so the new one needs no
// contents here.
void VornPrimitive::OnResetDevice() {
  if (broken_ || vertexBuffer_) return;
  CreateBuffer();
}

void VornPrimitive::SetTexture(VornTexture* texture) {
  if (!texture || !texture->IsValid()) return;
  // Taken before the old one goes: the same texture again must not be freed on the way.
  texture->AddRef();
  if (texture_) texture_->Release();
  texture_ = texture;
}

// The constructor leaves these four values unset; they are read only while scalingOn_ is set, so
// the flag and the values are stored together.
void VornPrimitive::SetScaling(float centreX, float centreY, float referenceZ, float strength) {
  scaleCentreX_ = centreX;
  scaleCentreY_ = centreY;
  scaleReferenceZ_ = referenceZ;
  scaleStrength_ = strength;
  scalingOn_ = 1;
}

// Affects later pushes only: the scaling was already worked into the vertices queued before.
void VornPrimitive::ResetScaling() { scalingOn_ = 0; }

void VornPrimitive::SetZoom(float centreX, float centreY, float factor) {
  zoomCentreX_ = centreX;
  zoomCentreY_ = centreY;
  zoomFactor_ = factor;
  zoomOn_ = 1;
}

void VornPrimitive::ResetZoom() { zoomOn_ = 0; }

void VornPrimitive::SetSortMode(uint32_t on) {
  sortOn_ = on;
  // The two modes keep their primitives in different places, mirror or bucket chains, but share
  // count_. A queue built in one mode could not be flushed in the other.
  ResetBuffer();
}

void VornPrimitive::ResetBuffer() {
  count_ = 0;
  used_ = 0;
  // Chains left from an unflushed sorted queue would lead into records the next pushes reuse.
  ClearUsedBuckets();
}

// Clears just the range touched since the last flush instead of all 65,536 heads. For buckets 100
// to 103 that is 103 - 100 + 1 = 4 entries.
void VornPrimitive::ClearUsedBuckets() {
  if (lowBucket_ <= highBucket_)
    std::memset(&bucketHead_[lowBucket_], 0,
                (highBucket_ - lowBucket_ + 1) * sizeof bucketHead_[0]);
  lowBucket_ = kBuckets;
  highBucket_ = 0;
}

void VornPrimitive::SetClipRect(const int32_t* rect) {
  vorn_sprite::StoreClipRect(rect, &clipOn_, clipRect_);
}
