/*
 * Keeps batches of textured bands in dynamic vertex buffers and draws them as triangle strips.
 * Creation fixes the section count, so every band of a batch has the same size and can be found by
 * its index. Set writes a band into the vertex buffer at the used_ offset, Rendering draws the
 * first count_ bands, and ResetBuffer rewinds both counters together. The batches hang in one
 * module list that the static functions walk. Around a device reset, OnLostDeviceAll must run
 * before it and OnResetDeviceAll after it.
 */
#include "engine/sprite/list_sprite.h"

#include <new>

#include "engine/core/app.h"
#include "engine/core/math.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/texture.h"
#include "engine/sprite/batch_common.h"

using vorn_sprite::LogId;

namespace {

VornObjectList listSpriteList;

// D3DUSAGE_DYNAMIC is what permits the no-overwrite lock in Set; with D3DUSAGE_WRITEONLY the
// buffer must not be read back through the locked pointer.
constexpr DWORD kUsage = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;

}  // namespace

VornObjectList& VornListSprite::List() { return listSpriteList; }

uint32_t VornListSprite::Initialize() {
  VornApp::Log("\n============================================== Initialize ListSprite\n");
  listSpriteList.Init();
  return 1;
}

void VornListSprite::Finalize() {
  VornApp::Log("\n============================================== Destroy ListSprite\n");
  listSpriteList.ReleaseAll();
}

void VornListSprite::OnLostDeviceAll() {
  for (VornObject* o = listSpriteList.GetTop(); o; o = o->GetNext())
    static_cast<VornListSprite*>(o)->OnLostDevice();
}

void VornListSprite::OnResetDeviceAll() {
  for (VornObject* o = listSpriteList.GetTop(); o; o = o->GetNext())
    static_cast<VornListSprite*>(o)->OnResetDevice();
}

void VornListSprite::RenderingAll() {
  for (VornObject* o = listSpriteList.GetTop(); o; o = o->GetNext())
    static_cast<VornListSprite*>(o)->Rendering();
}

VornListSprite::VornListSprite() {
  // The log line is left open here; CreateListSprite ends it with either an error or the size
  // figures.
  VornApp::Log("○ CreateListSprite / ID [0x%08X] / ", LogId(this));
  listSpriteList.InsertTop(this);
  texture_ = nullptr;
  vertexBuffer_ = nullptr;
  blend_ = count_ = maxBands_ = sections_ = verticesPerBand_ = used_ = stride_ = 0;
  fvf_ = 0;
  broken_ = 0;
}

VornListSprite* CreateListSprite(uint32_t maxBands, uint32_t sections, uint32_t blend,
                                 VornProgressCallback callback) {
  // Two vertices a section at 28 bytes each: 100 bands of 10 sections take 100 * 2 * 10 * 28 =
  // 56,000 bytes.
  const uint64_t bytes = static_cast<uint64_t>(maxBands) * 2u * sections * 28u;
  if (bytes > 0x7FFFFFFFu) return nullptr;
  // The constructor already links the batch into the module list, so from here on a failure marks
  // it broken and returns it instead of returning null.
  auto* batch = new (std::nothrow) VornListSprite();
  if (!batch) return nullptr;
  batch->maxBands_ = maxBands;
  batch->blend_ = blend;
  batch->sections_ = sections;
  batch->verticesPerBand_ = 2 * sections;
  batch->stride_ = sizeof(VornPrimitiveVertex);
  batch->fvf_ = kVornPrimitiveFvf;
  // Fewer than two sections leave no step along the band and no triangle to draw.
  if (sections < 2) {
    // No buffer is made for such a batch. Set also relies on this test, since it divides by the
    // section count minus one.
    batch->broken_ = 1;
    VornApp::Log("ERROR : セクション数は最低でも2つ必要です\n");
    return batch;
  }
  if (callback) callback(0);
  const HRESULT created = batch->CreateBuffer();
  if (callback) callback(0);
  if (FAILED(created)) {
    batch->broken_ = 1;
    VornApp::Log("ERROR : 頂点バッファの生成に失敗\n");
    return batch;
  }
  vorn_sprite::LogBlendName(blend);
  // A strip of n vertices holds n - 2 triangles: 10 sections give 20 vertices and 18 triangles a
  // band.
  VornApp::Log("MaxPolygon %u / MaxVertex %u / %u ByteUse / Complete!\n",
               (batch->verticesPerBand_ - 2) * maxBands, maxBands * batch->verticesPerBand_,
               static_cast<uint32_t>(bytes));
  return batch;
}

VornListSprite::~VornListSprite() {
  VornApp::Log("● ReleaseSprite  / ID [0x%08X]\n", LogId(this));
  if (texture_) texture_->Release();
  texture_ = nullptr;
  if (vertexBuffer_) vertexBuffer_->Release();
  vertexBuffer_ = nullptr;
}

HRESULT VornListSprite::CreateBuffer() {
  IDirect3DDevice8* device = VornGraphics::GetDevice();
  if (!device) return D3DERR_INVALIDCALL;
  // Default-pool memory does not survive a device reset, and the reset fails while such a buffer
  // is still held; hence the release in OnLostDevice.
  return device->CreateVertexBuffer(stride_ * verticesPerBand_ * maxBands_, kUsage, fvf_,
                                    D3DPOOL_DEFAULT, &vertexBuffer_);
}

void VornListSprite::OnLostDevice() {
  if (vertexBuffer_) vertexBuffer_->Release();
  vertexBuffer_ = nullptr;
}

void VornListSprite::OnResetDevice() {
  // The new buffer holds none of the bands added before the loss: start empty.
  count_ = 0;
  used_ = 0;
  // A buffer that is still held is kept, so a call without a preceding loss cannot leak it.
  if (broken_ || vertexBuffer_) return;
  // If this fails the batch is not marked broken: Set and Rendering do nothing while the pointer
  // is null, and a later device reset tries again.
  CreateBuffer();
}

void VornListSprite::SetTexture(VornTexture* texture) {
  // Taken before the old one goes: the same texture again must not be freed on the way.
  VornTexture* taken = (texture && texture->IsValid()) ? texture : nullptr;
  if (taken) taken->AddRef();
  if (texture_) texture_->Release();
  texture_ = taken;
}

// Both counters must move together: Set writes at used_, while Rendering works out the same
// position from the band index.
void VornListSprite::ResetBuffer() {
  count_ = 0;
  used_ = 0;
}

uint32_t VornListSprite::Set(const float* x, const float* y, const float* z, const float* halfWidth,
                             const uint32_t* angle, const uint32_t* colour,
                             const int32_t source[4]) {
  // The count test also keeps the lock inside the buffer, as used_ is count_ times the bytes of
  // one band.
  if (broken_ || !vertexBuffer_ || count_ >= maxBands_) return 0;
  if (!x || !y || !z || !halfWidth || !angle || !colour) return 0;
  const float texel = VornTexture::GetTexelOffset();
  const float screen = VornTexture::GetScreenOffset();
  float uL = 0, vT = 0, uR = 0, vB = 0;
  // Without a texture or a source rectangle all texture coordinates stay 0.
  if (texture_ && source) {
    const float invW = texture_->GetInvWidth(), invH = texture_->GetInvHeight();
    // The edges are pulled inward by the texel offset. With an offset of 0.5 and an inverse width
    // of 1/256, a source from 0 to 64 runs from 0.5/256 to 63.5/256.
    uL = (static_cast<float>(source[0]) + texel) * invW;
    vT = (static_cast<float>(source[1]) + texel) * invH;
    uR = (static_cast<float>(source[2]) - texel) * invW;
    vB = (static_cast<float>(source[3]) - texel) * invH;
  }
  BYTE* bytes = nullptr;
  if (FAILED(vertexBuffer_->Lock(used_, stride_ * verticesPerBand_, &bytes, D3DLOCK_NOOVERWRITE)))
    return 0;
  auto* out = reinterpret_cast<VornPrimitiveVertex*>(bytes);
  float v = vT;
  // There is one step fewer than there are sections: five sections from v 0 to 1 advance by 0.25,
  // so the last pair lands on vB.
  const float step = (vB - vT) / static_cast<float>(sections_ - 1);
  for (uint32_t k = 0; k < sections_; ++k, v += step) {
    // The half width starts as a vector along y and is turned by the section's angle. Subtracting
    // and adding it puts the two vertices on opposite sides of the centre, so the drawn width is
    // twice the value given.
    float rx = 0.0f, ry = halfWidth[k];
    VornMath::Rotate(&rx, &ry, static_cast<VornAngle>(angle[k]));
    out[2 * k] = {x[k] - rx + screen, y[k] - ry + screen, z[k], 1.0f, colour[k], uL, v};
    out[2 * k + 1] = {x[k] + rx + screen, y[k] + ry + screen, z[k], 1.0f, colour[k], uR, v};
  }
  // The counters advance only after a successful lock, so a refused band leaves no gap.
  used_ += stride_ * verticesPerBand_;
  ++count_;
  vertexBuffer_->Unlock();
  return 1;
}

void VornListSprite::Rendering() {
  if (count_ == 0 || broken_ || !vertexBuffer_) return;
  IDirect3DDevice8* device = VornGraphics::GetDevice();
  device->SetVertexShader(fvf_);
  VornGraphics::SetTexture(texture_, 0);
  vorn_sprite::DrawInBlend(blend_, [&] {
    device->SetStreamSource(0, vertexBuffer_, stride_);
    for (uint32_t i = 0; i < count_; ++i) {
      // One call a band keeps neighbouring strips from being joined. With 4 sections a band has 8
      // vertices, so band 2 starts at vertex 16 and draws 6 triangles.
      device->DrawPrimitive(D3DPT_TRIANGLESTRIP, i * verticesPerBand_, verticesPerBand_ - 2);
      VornApp::AddPolygonCount(static_cast<int32_t>(verticesPerBand_ - 2));
    }
  });
}
