// The batch's queue: adding triangles (transform, clip, bucket or mirror) and the flush.
#include <cstring>

#include "engine/core/app.h"
#include "engine/graphics/effect.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/texture.h"
#include "engine/sprite/batch_common.h"
#include "engine/sprite/sprite.h"

namespace {

// The pieces of the last clipped triangle: a triangle cut by a rectangle has at most seven
// corners, five triangles of a fan.
VornSpriteVertex clipPieces[5 * 3];

}  // namespace

void VornSprite::QueueSorted(const VornSpriteVertex v[3], uint32_t bucket) {
  VornSpriteSortRecord* record = &sortRecords_[triangleCount_];
  std::memcpy(record->vertices, v, sizeof record->vertices);
  record->next = nullptr;
  // The first triangle of a bucket heads it; later ones go right behind the head.
  VornSpriteSortRecord*& head = bucketHead_[bucket];
  if (!head) {
    head = record;
  } else {
    record->next = head->next;
    head->next = record;
  }
  if (bucket < lowBucket_) lowBucket_ = bucket;
  if (bucket > highBucket_) highBucket_ = bucket;
  ++triangleCount_;
}

namespace {

// n vertices' first `size` bytes back to back, the size fixed so that the copies are inlined.
// A field at a time: the vertices were just written so (AddTriangle moves x and y), and a read
// within one earlier write is served from it at once, where a wider one waits for the cache.
template <uint32_t kSize>
void CopyVertices(uint8_t* out, const VornSpriteVertex* v, uint32_t n) {
  static_assert(kSize % 4 == 0);
  for (uint32_t i = 0; i < n; ++i, out += kSize) {
    const auto* from = reinterpret_cast<const uint8_t*>(&v[i]);
#pragma GCC unroll 16
    for (uint32_t b = 0; b < kSize; b += 4) {
      uint32_t field;
      std::memcpy(&field, from + b, 4);
      std::memcpy(out + b, &field, 4);
    }
  }
}

}  // namespace

void VornSprite::QueueMirror(const VornSpriteVertex* v, uint32_t triangles) {
  uint8_t* out = mirror_ + mirrorBytes_;
  const uint32_t n = triangles * 3;
  switch (stageCount_) {
    case 0: CopyVertices<VertexSizeOf(0)>(out, v, n); break;
    case 1: CopyVertices<VertexSizeOf(1)>(out, v, n); break;
    case 2: CopyVertices<VertexSizeOf(2)>(out, v, n); break;
    case 3: CopyVertices<VertexSizeOf(3)>(out, v, n); break;
    default: CopyVertices<VertexSizeOf(4)>(out, v, n); break;
  }
  mirrorBytes_ += n * vertexSize_;
  triangleCount_ += triangles;
}

uint32_t VornSprite::AddTriangle(VornSpriteVertex v[3], float z) {
  if (broken_) return 0;
  // Buckets are whole depths 0 to 65535; anything else has no bucket.
  if (sortOn_ && !(z >= 0.0f && z < 65536.0f)) return 0;
  const float s = VornTexture::GetScreenOffset();
  if (scalingOn_) {
    const float k =
        1.0f / (((z - scaleReferenceZ_) * scaleStrength_ + 65536.0f) * (1.0f / 65536.0f));
    for (int i = 0; i < 3; ++i) {
      v[i].x = (v[i].x - scaleCentreX_) * k + scaleCentreX_;
      v[i].y = (v[i].y - scaleCentreY_) * k + scaleCentreY_;
    }
  }
  if (zoomOn_) {
    for (int i = 0; i < 3; ++i) {
      v[i].x = (v[i].x - zoomCentreX_) * zoomFactor_ + zoomCentreX_;
      v[i].y = (v[i].y - zoomCentreY_) * zoomFactor_ + zoomCentreY_;
    }
  }
  for (int i = 0; i < 3; ++i) {
    v[i].x += s;
    v[i].y += s;
  }
  const uint32_t bucket = sortOn_ ? static_cast<uint32_t>(z) : 0;
  if (!clipOn_) {
    if (triangleCount_ >= maxTriangles_) return 0;
    if (sortOn_) {
      QueueSorted(v, bucket);
    } else {
      QueueMirror(v, 1);
    }
    return 1;
  }
  const int32_t n = VornGraphics::ClipPolygon(v, clipPieces, clipRect_, 3);
  if (n <= 0) return 0;
  const uint32_t pieces = static_cast<uint32_t>(n);
  if (sortOn_) {
    for (uint32_t i = 0; i < pieces; ++i) {
      if (triangleCount_ >= maxTriangles_) return 0;
      QueueSorted(&clipPieces[i * 3], bucket);
    }
    return 1;
  }
  // Clipped pieces never take the last slot of the batch.
  if (triangleCount_ + pieces >= maxTriangles_) return 0;
  QueueMirror(clipPieces, pieces);
  return 1;
}

uint32_t VornSprite::UpdateBuffer() {
  if (!vertexBuffer_) return 0;
  BYTE* out = nullptr;
  if (FAILED(vertexBuffer_->Lock(0, mirrorBytes_, &out, D3DLOCK_DISCARD))) return 0;
  uint32_t written = 0;
  if (sortOn_) {
    // From the deepest bucket to depth 0, which ends on top. Each walked head is emptied.
    for (uint32_t b = highBucket_ + 1; b-- > lowBucket_ && lowBucket_ <= highBucket_;) {
      VornSpriteSortRecord* record = bucketHead_[b];
      bucketHead_[b] = nullptr;
      for (; record; record = record->next, ++written)
        for (const VornSpriteVertex& vertex : record->vertices) {
          std::memcpy(out, &vertex, vertexSize_);
          out += vertexSize_;
        }
    }
    lowBucket_ = kBuckets;
    highBucket_ = 0;
  } else {
    std::memcpy(out, mirror_, mirrorBytes_);
    written = triangleCount_;
  }
  vertexBuffer_->Unlock();
  return written;
}

void VornSprite::Rendering() {
  if (triangleCount_ == 0 || broken_) return;
  const uint32_t triangles = UpdateBuffer();
  if (triangles == 0) return;
  IDirect3DDevice8* device = VornGraphics::GetDevice();
  device->SetVertexShader(fvf_);
  for (uint32_t i = 0; i < stageCount_; ++i) VornGraphics::SetTexture(texture_[i], i);
  vorn_sprite::DrawInBlend(blend_, [&] {
    device->SetStreamSource(0, vertexBuffer_, vertexSize_);
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);
    VornApp::AddPolygonCount(static_cast<int32_t>(triangles));
  });
}
