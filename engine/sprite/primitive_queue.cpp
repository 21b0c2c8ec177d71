// The primitive batch's queue: pushes, shapes, the flush and the draw.
#include <cstring>

#include "engine/core/app.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/texture.h"
#include "engine/sprite/batch_common.h"
#include "engine/sprite/primitive.h"

namespace {

constexpr uint32_t kVertexBytes = sizeof(VornPrimitiveVertex);

// Three vertices, the only other count CreatePrimitive hands out, fall through to triangles.
D3DPRIMITIVETYPE TypeOf(uint32_t perPrimitive) {
  if (perPrimitive == 1) return D3DPT_POINTLIST;
  if (perPrimitive == 2) return D3DPT_LINELIST;
  return D3DPT_TRIANGLELIST;
}

}  // namespace

uint32_t VornPrimitive::PushPrimitive(VornPrimitiveVertex* vertices, float z, uint32_t n) {
  // The refusals come before the scaling and zoom, so a refused primitive leaves the caller's
  // vertices unchanged.
  if (broken_ || !vertices || n != perPrimitive_) return 0;
  if (count_ >= maxPrimitives_) return 0;
  // Buckets are whole depths 0 to 65535; anything else (NaN included) has no bucket.
  if (!(z >= 0.0f && z < 65536.0f)) return 0;
  if (scalingOn_) {
    // Equals 65,536 / ((z - reference) * strength + 65,536), so at the reference depth nothing
    // moves. With reference 0, strength 1 and z 32,768 the factor is 1 / 1.5, and a vertex 300
    // pixels from the centre lands 200 pixels from it.
    const float k =
        1.0f / (((z - scaleReferenceZ_) * scaleStrength_ + 65536.0f) * (1.0f / 65536.0f));
    for (uint32_t i = 0; i < n; ++i) {
      vertices[i].x = (vertices[i].x - scaleCentreX_) * k + scaleCentreX_;
      vertices[i].y = (vertices[i].y - scaleCentreY_) * k + scaleCentreY_;
    }
  }
  // Zoom works on the positions already scaled by depth; with two different centres the opposite
  // order would give other results.
  if (zoomOn_) {
    for (uint32_t i = 0; i < n; ++i) {
      vertices[i].x = (vertices[i].x - zoomCentreX_) * zoomFactor_ + zoomCentreX_;
      vertices[i].y = (vertices[i].y - zoomCentreY_) * zoomFactor_ + zoomCentreY_;
    }
  }
  if (sortOn_) {
    VornPrimitiveSortRecord* record = &records_[count_];
    std::memcpy(record->vertices, vertices, n * kVertexBytes);
    record->next = nullptr;
    // The fraction is dropped: depths 12.0 and 12.9 share bucket 12 and are not sorted against
    // each other.
    const uint32_t bucket = static_cast<uint32_t>(z);
    // The first primitive of a bucket heads it; later ones go right behind the head.
    VornPrimitiveSortRecord*& head = bucketHead_[bucket];
    if (!head) {
      head = record;
    } else {
      // Pushing A, B and C into one bucket therefore gives the chain A, C, B, and the flush writes
      // them in that order.
      record->next = head->next;
      head->next = record;
    }
    if (bucket < lowBucket_) lowBucket_ = bucket;
    if (bucket > highBucket_) highBucket_ = bucket;
  } else {
    // used_ is a byte offset that only unsorted pushes advance; it stays 0 in sorted mode.
    std::memcpy(mirror_ + used_, vertices, n * kVertexBytes);
    used_ += n * kVertexBytes;
  }
  ++count_;
  return 1;
}

uint32_t VornPrimitive::PushShape(const VornPrimitivePoint* p, const int* order, uint32_t n,
                                  float z, uint32_t perPrimitive) {
  if (broken_ || perPrimitive_ != perPrimitive) return 0;
  // Slightly narrower than the test in PushPrimitive: 65,535.5 is refused here but accepted there.
  if (!(z >= 0.0f && z <= 65535.0f)) return 0;
  // Brings the depth into the z range of a transformed vertex: 32,768 becomes 0.5, and 65,535
  // stays just below 1.
  const float depth = z * (1.0f / 65536.0f);
  const float invW = texture_ ? texture_->GetInvWidth() : 0.0f;
  const float invH = texture_ ? texture_->GetInvHeight() : 0.0f;
  VornPrimitiveVertex v[6];
  for (uint32_t i = 0; i < n; ++i) {
    // The points are copied, so the scaling and zoom of PushPrimitive never reach the caller's
    // array. Corners shared by a quad's two triangles get a copy each and are not transformed
    // twice.
    const VornPrimitivePoint& q = p[order[i]];
    v[i].x = q.x;
    v[i].y = q.y;
    v[i].z = depth;
    v[i].rhw = 1.0f;
    v[i].colour = q.colour;
    v[i].u = texture_ ? q.u * invW : 0.0f;
    v[i].v = texture_ ? q.v * invH : 0.0f;
  }
  // The results are not looked at: with one slot left, a quad queues its first triangle only and
  // the function still returns 1.
  for (uint32_t i = 0; i < n; i += perPrimitive) PushPrimitive(&v[i], z, perPrimitive);
  return 1;
}

uint32_t VornPrimitive::PushQuad(const VornPrimitivePoint p[4], float z) {
  static constexpr int kOrder[6] = {0, 1, 2, 2, 3, 0};
  return p ? PushShape(p, kOrder, 6, z, 3) : 0;
}

uint32_t VornPrimitive::PushTriangle(const VornPrimitivePoint p[3], float z) {
  static constexpr int kOrder[3] = {0, 1, 2};
  return p ? PushShape(p, kOrder, 3, z, 3) : 0;
}

uint32_t VornPrimitive::PushLine(const VornPrimitivePoint p[2], float z) {
  static constexpr int kOrder[2] = {0, 1};
  return p ? PushShape(p, kOrder, 2, z, 2) : 0;
}

uint32_t VornPrimitive::PushPoint(const VornPrimitivePoint* p, float z) {
  static constexpr int kOrder[1] = {0};
  return p ? PushShape(p, kOrder, 1, z, 1) : 0;
}

uint32_t VornPrimitive::UpdateBuffer(uint32_t verticesPerPrimitive) {
  if (!vertexBuffer_ || broken_ || verticesPerPrimitive != perPrimitive_) return 0;
  const uint32_t primitiveBytes = perPrimitive_ * kVertexBytes;
  BYTE* out = nullptr;
  // Sorted pushes do not advance used_, so the size comes from the count. The discard lock gives
  // up the old contents, which is why the whole queue is written every time.
  const uint32_t lockBytes = sortOn_ ? count_ * primitiveBytes : used_;
  if (FAILED(vertexBuffer_->Lock(0, lockBytes, &out, D3DLOCK_DISCARD))) return 0;
  uint32_t written = 0;
  if (sortOn_) {
    // From the deepest bucket to depth 0, which ends on top. Each walked head is emptied.
    for (uint32_t b = highBucket_ + 1; b-- > lowBucket_ && lowBucket_ <= highBucket_;) {
      // With a range of 10 to 12, b starts at 13 and the body sees 12, 11 and 10. For an empty
      // range it starts at 1, fails against 65,536 and the body never runs.
      VornPrimitiveSortRecord* record = bucketHead_[b];
      bucketHead_[b] = nullptr;
      // The count limit keeps the copy within the bytes that were locked.
      for (; record && written < count_; record = record->next, ++written) {
        std::memcpy(out, record->vertices, primitiveBytes);
        out += primitiveBytes;
      }
    }
    // The chains are now used up while count_ stays. Another flush without new pushes writes 0
    // primitives, so Rendering then draws nothing.
    lowBucket_ = kBuckets;
    highBucket_ = 0;
  } else {
    std::memcpy(out, mirror_, used_);
    written = count_;
  }
  vertexBuffer_->Unlock();
  return written;
}

void VornPrimitive::Rendering() {
  if (count_ == 0 || broken_ || !vertexBuffer_) return;
  const uint32_t primitives = UpdateBuffer(perPrimitive_);
  // Zero comes from a failed lock or from chains already flushed; leaving here keeps the device
  // state untouched.
  if (primitives == 0) return;
  IDirect3DDevice8* device = VornGraphics::GetDevice();
  device->SetVertexShader(kVornPrimitiveFvf);
  VornGraphics::SetTexture(texture_, 0);
  vorn_sprite::DrawInBlend(blend_, [&] {
    device->SetStreamSource(0, vertexBuffer_, kVertexBytes);
    device->DrawPrimitive(TypeOf(perPrimitive_), 0, primitives);
    VornApp::AddPolygonCount(static_cast<int32_t>(primitives));
  });
}
