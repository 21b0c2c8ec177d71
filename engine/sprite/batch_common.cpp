/*
 * Stateless helpers for the 2D batches; what they change lies in the caller's variables, the log
 * or the device's blend state.
 */
#include "engine/sprite/batch_common.h"

#include "engine/core/app.h"
#include "engine/graphics/effect.h"
#include "engine/graphics/graphics.h"
#include "platform/win32.h"

namespace vorn_sprite {

void LogBlendName(uint32_t blend) {
  static constexpr const char* kNames[8] = {"None Blend / ",   "Normal Blend / ", "Add Blend / ",
                                            "Sub Blend / ",    "Mul Blend / ",    "OneOne Blend / ",
                                            "Bright Blend / ", "Revease Blend / "};
  if (blend < 8) VornApp::Log("%s", kNames[blend]);
}

uint32_t LogId(const void* object) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object));
}

double VideoMegabytes() { return VornGraphics::GetVideoMemoryUse() * (1.0 / 1048576.0); }

void* AllocatePages(size_t bytes) {
  // VirtualAlloc refuses a size of 0, so an empty request asks for one byte and gets a whole page.
  return VirtualAlloc(nullptr, bytes == 0 ? 1 : bytes, MEM_COMMIT, PAGE_READWRITE);
}

void FreePages(void* pages) {
  // MEM_RELEASE demands a size of 0 and the very address that VirtualAlloc returned.
  if (pages) VirtualFree(pages, 0, MEM_RELEASE);
}

void StoreClipRect(const int32_t* rect, uint32_t* on, int32_t stored[4]) {
  *on = rect ? 1 : 0;
  for (int i = 0; i < 4; ++i) stored[i] = rect ? rect[i] : 0;
}

void DrawInBlend(uint32_t blend, const std::function<void()>& draw) {
  if (blend == kVornBlendSub) {
    // The pass stays open until EndBlend, so draw has to return normally: an exception would skip
    // the closing call.
    VornEffect::BeginBlend(kVornBlendSub);
    VornGraphics::SetBlendingType(kVornBlendAdd);
    draw();
    VornEffect::EndBlend();
    return;
  }
  VornGraphics::SetBlendingType(blend);
  draw();
}

}  // namespace vorn_sprite
