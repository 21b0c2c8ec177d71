/*
 * Keeps the light records, one extra word per slot and the ambient level in module variables,
 * written by the setters and copied out by the getters. Nothing here calls the device: a changed
 * value takes effect when a reader, such as a mesh baking its light, next asks for it. There is no
 * locking, so calls from several threads must be kept apart by the callers.
 */
#include "engine/scene/light.h"

#include <cmath>

#include "engine/core/vector.h"

namespace {

D3DLIGHT8 gSlots[VornLight::kSlotCount];
uint32_t gWords[VornLight::kSlotCount];
float gAmbient = 0.0f;

}  // namespace

namespace VornLight {

void SetType(uint32_t index, uint32_t word) {
  if (index >= kSlotCount) return;
  gWords[index] = word;
  // Clear puts this type back to 0, so a cleared slot needs SetType again to be directional.
  gSlots[index].Type = D3DLIGHT_DIRECTIONAL;
}

void SetAmbient(float value) { gAmbient = value; }

void SetDiffuse(uint32_t index, float r, float g, float b) {
  if (index >= kSlotCount) return;
  gSlots[index].Diffuse = D3DCOLORVALUE{r, g, b, 1.0f};
}

void SetSpecular(uint32_t index, float r, float g, float b) {
  if (index >= kSlotCount) return;
  gSlots[index].Specular = D3DCOLORVALUE{r, g, b, 1.0f};
}

void SetDirection(uint32_t index, VornVector* direction) {
  if (index >= kSlotCount || direction == nullptr) return;
  const float length = direction->Length();
  // A direction needs a length: a zero (or unusable) vector leaves the slot and the caller's
  // vector as they are.
  if (!(length > 0.0f) || !std::isfinite(length)) return;
  // (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8), both here and in the slot.
  direction->Set(direction->x / length, direction->y / length, direction->z / length);
  gSlots[index].Direction = D3DVECTOR{direction->x, direction->y, direction->z};
}

void SetPosition(uint32_t index, const VornVector* position) {
  if (index >= kSlotCount || position == nullptr) return;
  gSlots[index].Position = D3DVECTOR{position->x, position->y, position->z};
}

void GetAmbient(float* out) {
  if (out) *out = gAmbient;
}

void GetDiffuse(uint32_t index, float* r, float* g, float* b) {
  if (index >= kSlotCount) return;
  // Each output may be null, so one channel can be read alone; a bad index leaves them unwritten.
  if (r) *r = gSlots[index].Diffuse.r;
  if (g) *g = gSlots[index].Diffuse.g;
  if (b) *b = gSlots[index].Diffuse.b;
}

void GetSpecular(uint32_t index, float* r, float* g, float* b) {
  if (index >= kSlotCount) return;
  if (r) *r = gSlots[index].Specular.r;
  if (g) *g = gSlots[index].Specular.g;
  if (b) *b = gSlots[index].Specular.b;
}

void GetDirection(uint32_t index, VornVector* out) {
  if (index >= kSlotCount || out == nullptr) return;
  const D3DVECTOR& d = gSlots[index].Direction;
  out->Set(d.x, d.y, d.z);
}

void GetPosition(uint32_t index, VornVector* out) {
  if (index >= kSlotCount || out == nullptr) return;
  const D3DVECTOR& p = gSlots[index].Position;
  out->Set(p.x, p.y, p.z);
}

void Clear(uint32_t index) {
  if (index >= kSlotCount) return;
  gSlots[index] = D3DLIGHT8{};
}

// The pointer leads into the table itself, so later setter calls show through it.
const D3DLIGHT8* GetRecord(uint32_t index) { return index < kSlotCount ? &gSlots[index] : nullptr; }
uint32_t GetWord(uint32_t index) { return index < kSlotCount ? gWords[index] : 0; }

}  // namespace VornLight
