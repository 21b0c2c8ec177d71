/*
 * Creates and releases sprite batches, carries them over a device loss and holds the settings that
 * later drawing reads. CreateSprite builds the object, which enters the module's list in its
 * constructor, then makes the vertex buffer and after it the sort records and the mirror. If one
 * of these fails, the batch is marked broken and still returned, so the caller has an object to
 * release. Around a device reset OnLostDeviceAll must run first and OnResetDeviceAll afterwards;
 * both walk the list and touch only the vertex buffers. The setters record state, except
 * SetSortMode, which also empties the queue.
 */
#include "engine/sprite/sprite.h"

#include <cstring>

#include "engine/core/app.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/texture.h"
#include "engine/sprite/batch_common.h"

using vorn_sprite::AllocatePages;
using vorn_sprite::FreePages;
using vorn_sprite::VideoMegabytes;

namespace {

VornObjectList spriteList;

uint32_t Id(const void* object) { return vorn_sprite::LogId(object); }

}  // namespace

VornObjectList& VornSprite::List() { return spriteList; }

uint32_t VornSprite::Initialize() {
  VornApp::Log("\n============================================== Initialize Sprite\n");
  spriteList.Init();
  return 1;
}

void VornSprite::Finalize() {
  VornApp::Log("\n============================================== Destroy Sprite\n");
  spriteList.ReleaseAll();
}

// Direct3D 8 refuses to reset a device while default-pool resources are alive, so every batch has
// to let go of its buffer before the reset.
void VornSprite::OnLostDeviceAll() {
  for (VornObject* o = spriteList.GetTop(); o; o = o->GetNext())
    static_cast<VornSprite*>(o)->OnLostDevice();
}

void VornSprite::OnResetDeviceAll() {
  for (VornObject* o = spriteList.GetTop(); o; o = o->GetNext())
    static_cast<VornSprite*>(o)->OnResetDevice();
}

// The constructor inserts at the top of the list and this walk starts there, so the batch created
// last is drawn first.
void VornSprite::RenderingAll() {
  for (VornObject* o = spriteList.GetTop(); o; o = o->GetNext())
    static_cast<VornSprite*>(o)->Rendering();
}

DWORD VornSprite::FvfOf(uint32_t stages) {
  // The texture count sits in its own bits of the FVF: two stages give 0x200, the same as
  // D3DFVF_TEX2. Each set is two floats by default, which is the 8 bytes a stage in VertexSizeOf.
  return D3DFVF_XYZRHW | D3DFVF_DIFFUSE | (stages << D3DFVF_TEXCOUNT_SHIFT);
}

VornSprite::VornSprite() {
  VornApp::Log("○ CreateSprite  / ID [0x%08X] / ", Id(this));
  spriteList.InsertTop(this);
  std::memset(texture_, 0, sizeof texture_);
  vertexBuffer_ = nullptr;
  blend_ = triangleCount_ = maxTriangles_ = stageCount_ = vertexSize_ = 0;
  fvf_ = 0;
  mirrorBytes_ = 0;
  // With these flags at 0 the centres and factors may stay unset; SetScaling and SetZoom fill them
  // in before raising their flag.
  scalingOn_ = zoomOn_ = sortOn_ = clipOn_ = 0;
  std::memset(clipRect_, 0, sizeof clipRect_);
  std::memset(bucketHead_, 0, sizeof bucketHead_);
  sortRecords_ = nullptr;
  mirror_ = nullptr;
  // A lowest bucket above the highest one stands for no used bucket, the state ClearUsedBuckets
  // also returns to.
  lowBucket_ = kBuckets;
  highBucket_ = 0;
  broken_ = 0;
  countedBytes_ = 0;
}

VornSprite* CreateSprite(uint32_t spriteCount, uint32_t stageCount, uint32_t blend,
                         VornProgressCallback) {
  if (stageCount > VornSprite::kMaxStages) return nullptr;
  // Two triangles of three vertices a sprite; beyond this the byte counts no longer fit.
  if (spriteCount > 0x00FFFFFFu / 52u) return nullptr;
  auto* sprite = new VornSprite();
  sprite->stageCount_ = stageCount;
  sprite->vertexSize_ = VornSprite::VertexSizeOf(stageCount);
  sprite->fvf_ = VornSprite::FvfOf(stageCount);
  sprite->blend_ = blend;
  sprite->maxTriangles_ = 2 * spriteCount;
  // For 1,000 sprites of one stage this is 2,000 triangles x 28 bytes x 3 vertices = 168,000
  // bytes. At the limit above, 322,638 sprites of four stages take 100,663,056 bytes, well inside
  // 32 bits.
  const uint32_t bufferBytes = sprite->maxTriangles_ * sprite->vertexSize_ * 3;
  if (FAILED(sprite->CreateBuffer())) {
    sprite->broken_ = 1;
    VornApp::Log("ERROR : 頂点バッファの生成に失敗\n");
    return sprite;
  }
  // A sort record holds full four-stage vertices whatever the batch's stage count, while the
  // mirror is packed at vertexSize_ like the vertex buffer.
  sprite->sortRecords_ = static_cast<VornSpriteSortRecord*>(
      AllocatePages(static_cast<size_t>(sprite->maxTriangles_) * sizeof(VornSpriteSortRecord)));
  sprite->mirror_ = static_cast<uint8_t*>(AllocatePages(bufferBytes));
  if (!sprite->sortRecords_ || !sprite->mirror_) {
    sprite->broken_ = 1;
    VornApp::Log("ERROR : メモリの確保に失敗\n");
    return sprite;
  }
  vorn_sprite::LogBlendName(blend);
  const uint32_t kbytes = static_cast<uint32_t>(
      (sizeof(VornSprite) + static_cast<uint64_t>(sprite->maxTriangles_) *
                                (3u * sprite->vertexSize_ + sizeof(VornSpriteSortRecord))) /
      1024);
  if (VornGraphics::GetCapsValue()) {
    VornApp::Log("MaxPolygon %d / MaxVertex %u / %u KByteUse / Complete!\n", sprite->maxTriangles_,
                 3 * sprite->maxTriangles_, kbytes);
  } else {
    // The amount is remembered so that the destructor takes back exactly what was added here; a
    // batch that was not counted, or broke earlier, keeps 0.
    sprite->countedBytes_ = static_cast<int32_t>(bufferBytes);
    VornGraphics::AddVideoMemoryUse(sprite->countedBytes_);
    VornApp::Log("MaxPolygon %d / MaxVertex %u / %u KByteUse / Complete! [VRAM %.3lfMB]\n",
                 sprite->maxTriangles_, 3 * sprite->maxTriangles_, kbytes, VideoMegabytes());
  }
  return sprite;
}

VornSprite::~VornSprite() {
  if (countedBytes_ == 0) {
    VornApp::Log("● ReleaseSprite  / ID [0x%08X]\n", Id(this));
  } else {
    VornGraphics::AddVideoMemoryUse(-countedBytes_);
    countedBytes_ = 0;
    VornApp::Log("● ReleaseSprite  / ID [0x%08X] / [VRAM %.3lfMB]\n", Id(this), VideoMegabytes());
  }
  FreePages(mirror_);
  mirror_ = nullptr;
  FreePages(sortRecords_);
  sortRecords_ = nullptr;
  // Gives back the reference that SetTexture took for each filled stage.
  for (VornTexture*& texture : texture_) {
    if (texture) texture->Release();
    texture = nullptr;
  }
  if (vertexBuffer_) vertexBuffer_->Release();
  vertexBuffer_ = nullptr;
}

// Serves both creation and the return after a reset, so the new buffer has the same size and
// format as the lost one. Dynamic buffers cannot live in the managed pool, hence the default pool
// and the work at device loss.
HRESULT VornSprite::CreateBuffer() {
  IDirect3DDevice8* device = VornGraphics::GetDevice();
  if (!device) return D3DERR_INVALIDCALL;
  return device->CreateVertexBuffer(maxTriangles_ * vertexSize_ * 3, kUsage, fvf_, D3DPOOL_DEFAULT,
                                    &vertexBuffer_);
}

// The mirror, the sort records and the counts stay as they are, since they lie in system memory.
void VornSprite::OnLostDevice() {
  if (vertexBuffer_) vertexBuffer_->Release();
  vertexBuffer_ = nullptr;
}

void VornSprite::OnResetDevice() {
  // A broken batch stays without a buffer; a failed re-creation leaves it without one until the
  // next reset (its draws are skipped meanwhile).
  if (broken_ || vertexBuffer_) return;
  CreateBuffer();
}

void VornSprite::SetTexture(VornTexture* texture, uint32_t stage) {
  if (stage >= kMaxStages) return;
  // The new texture is held before the old one goes: setting the same texture twice must not
  // free it on the way.
  VornTexture* taken = (texture && texture->IsValid()) ? texture : nullptr;
  if (taken) taken->AddRef();
  VornTexture* old = texture_[stage];
  texture_[stage] = taken;
  if (old) old->Release();
}

void VornSprite::SetScaling(float centreX, float centreY, float referenceZ, float strength) {
  scaleCentreX_ = centreX;
  scaleCentreY_ = centreY;
  scaleReferenceZ_ = referenceZ;
  scaleStrength_ = strength;
  scalingOn_ = 1;
}

void VornSprite::ResetScaling() { scalingOn_ = 0; }

void VornSprite::SetZoom(float centreX, float centreY, float factor) {
  zoomCentreX_ = centreX;
  zoomCentreY_ = centreY;
  zoomFactor_ = factor;
  zoomOn_ = 1;
}

void VornSprite::ResetZoom() { zoomOn_ = 0; }

// Sorted and unsorted triangles are kept in different stores, so the queue is emptied at every
// call, even one that sets the same mode again. Choose the mode before queueing.
void VornSprite::SetSortMode(uint32_t on) {
  sortOn_ = on;
  ResetBuffer();
}

void VornSprite::SetClipRect(const RECT* rect) {
  if (!rect) {
    clipOn_ = 0;
    std::memset(clipRect_, 0, sizeof clipRect_);
    return;
  }
  clipOn_ = 1;
  clipRect_[0] = rect->left;
  clipRect_[1] = rect->top;
  clipRect_[2] = rect->right;
  clipRect_[3] = rect->bottom;
}

void VornSprite::ResetBuffer() {
  triangleCount_ = 0;
  mirrorBytes_ = 0;
  ClearUsedBuckets();
}

// Clears just the span of buckets in use: with 100 as the lowest and 103 as the highest, four
// pointers instead of 65,536. This holds only while every non-null head lies within the span, so
// code that fills a bucket must widen it.
void VornSprite::ClearUsedBuckets() {
  // For an empty span the subtraction would wrap round and the start would lie past the array, so
  // this test has to come first.
  if (lowBucket_ <= highBucket_)
    std::memset(&bucketHead_[lowBucket_], 0,
                (highBucket_ - lowBucket_ + 1) * sizeof bucketHead_[0]);
  lowBucket_ = kBuckets;
  highBucket_ = 0;
}
