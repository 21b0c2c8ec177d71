/*
 * Keeps a batch's vertices in two places: a system-memory mirror that outlives a device loss, and
 * a dynamic vertex buffer that does not. Callers fill the mirror, Upload copies its used part into
 * the buffer, and Draw then renders from the buffer. OnLostDevice and OnResetDevice drop and
 * remake only the buffer, so it needs a new Upload after a reset.
 */
#include "engine/scene/batch3d.h"

#include <cstring>

#include "engine/core/app.h"
#include "engine/graphics/effect.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/texture.h"
#include "platform/win32.h"

namespace vorn_scene {
namespace {

constexpr const char* kBlendNames[8] = {"None Blend / ",   "Normal Blend / ", "Add Blend / ",
                                        "Sub Blend / ",    "Mul Blend / ",    "OneOne Blend / ",
                                        "Bright Blend / ", "Revease Blend / "};
constexpr DWORD kUsage = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;

double VideoMegabytes() { return VornGraphics::GetVideoMemoryUse() * (1.0 / 1048576.0); }
uint32_t Id(const void* object) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object));
}

}  // namespace

void Batch3DStore::Create(uint32_t bytes, uint32_t blend, int32_t maxPolygon, uint32_t maxVertex,
                          uint32_t kbytes) {
  // Set before OnResetDevice, which takes the size of the buffer from it.
  bytes_ = bytes;
  OnResetDevice();
  // Rounded up to whole 4096-byte pages: 4097 bytes become 8192. A size of 0 still gets one page
  // below, since VirtualAlloc refuses an empty request.
  const size_t pages = (static_cast<size_t>(bytes) + 4095) / 4096 * 4096;
  mirror_ = static_cast<uint8_t*>(
      VirtualAlloc(nullptr, pages == 0 ? 4096 : pages, MEM_COMMIT, PAGE_READWRITE));
  if (blend < 8) VornApp::Log("%s", kBlendNames[blend]);
  if (VornGraphics::GetCapsValue()) {
    VornApp::Log("MaxPolygon %d / MaxVertex %u / %u KByteUse / Complete!\n", maxPolygon, maxVertex,
                 kbytes);
  } else {
    // Kept so that Destroy takes back exactly what was added here; 0 tells it that nothing was
    // counted.
    countedBytes_ = static_cast<int32_t>(bytes);
    VornGraphics::AddVideoMemoryUse(countedBytes_);
    VornApp::Log("MaxPolygon %d / MaxVertex %u / %u KByteUse / Complete! [VRAM %.3lfMB]\n",
                 maxPolygon, maxVertex, kbytes, VideoMegabytes());
  }
}

void Batch3DStore::Destroy(const char* name, const void* id) {
  if (countedBytes_ == 0) {
    VornApp::Log("● Release%s  / ID [0x%08X]\n", name, Id(id));
  } else {
    VornGraphics::AddVideoMemoryUse(-countedBytes_);
    countedBytes_ = 0;
    VornApp::Log("● Release%s  / ID [0x%08X] / [VRAM %.3lfMB]\n", name, Id(id), VideoMegabytes());
  }
  if (mirror_) VirtualFree(mirror_, 0, MEM_RELEASE);
  mirror_ = nullptr;
  OnLostDevice();
}

// Direct3D 8 cannot reset a device while default-pool resources exist, so the buffer must be gone
// before the reset. Clearing the pointer makes a second call harmless.
void Batch3DStore::OnLostDevice() {
  if (buffer_) buffer_->Release();
  buffer_ = nullptr;
}

void Batch3DStore::OnResetDevice() {
  if (buffer_) return;
  IDirect3DDevice8* device = VornGraphics::GetDevice();
  if (device)
    device->CreateVertexBuffer(bytes_, kUsage, kVornVertex3DFvf, D3DPOOL_DEFAULT, &buffer_);
}

// `used` must not exceed bytes_, because neither the lock nor the copy is clipped here.
void Batch3DStore::Upload(uint32_t used) {
  if (!buffer_ || !mirror_) return;
  BYTE* data = nullptr;
  if (FAILED(buffer_->Lock(0, used, &data, D3DLOCK_DISCARD)) || !data) return;
  std::memcpy(data, mirror_, used);
  buffer_->Unlock();
}

void Batch3DStore::Draw(D3DPRIMITIVETYPE type, uint32_t count, uint32_t blend) {
  IDirect3DDevice8* device = VornGraphics::GetDevice();
  const bool sub = blend == kVornBlendSub;
  if (sub) {
    // Sub is drawn with the Add blend between BeginBlend and EndBlend. The two calls must stay
    // paired around the draw, which is why the flag is tested again at the end.
    VornEffect::BeginBlend(kVornBlendSub);
    VornGraphics::SetBlendingType(kVornBlendAdd);
  } else {
    VornGraphics::SetBlendingType(static_cast<VornBlendType>(blend));
  }
  device->SetStreamSource(0, buffer_, sizeof(VornVertex3D));
  device->DrawPrimitive(type, 0, count);
  VornApp::AddPolygonCount(static_cast<int32_t>(count));
  if (sub) VornEffect::EndBlend();
}

// With a texture 128 texels wide, texel 32 gives 0.25.
float TexU(VornTexture* texture, float texel) {
  return texture ? texel * texture->GetInvWidth() : 0.0f;
}
float TexV(VornTexture* texture, float texel) {
  return texture ? texel * texture->GetInvHeight() : 0.0f;
}

}  // namespace vorn_scene
