// The light table: four directional light slots and one ambient term, read by the meshes'
// generated lighting shaders and by cameras that take their pose from a light. Plain module
// storage, zero at start; every function with a slot index ignores an index of 4 or more.
#pragma once

#include <cstdint>

#include "platform/d3d8types.h"

class VornVector;

namespace VornLight {

constexpr uint32_t kSlotCount = 4;

// Stores the word and makes the slot a directional light.
void SetType(uint32_t index, uint32_t word);
void SetAmbient(float value);
// Colours are stored with alpha 1.0.
void SetDiffuse(uint32_t index, float r, float g, float b);
void SetSpecular(uint32_t index, float r, float g, float b);
// Normalises the caller's vector in place, then stores it. A zero vector changes nothing.
void SetDirection(uint32_t index, VornVector* direction);
void SetPosition(uint32_t index, const VornVector* position);

void GetAmbient(float* out);
void GetDiffuse(uint32_t index, float* r, float* g, float* b);
void GetSpecular(uint32_t index, float* r, float* g, float* b);
void GetDirection(uint32_t index, VornVector* out);
void GetPosition(uint32_t index, VornVector* out);

// Every field of the slot back to 0; its word and the ambient term stay.
void Clear(uint32_t index);

// The slot's record and word as stored (null for an index of 4 or more): tests and shaders.
const D3DLIGHT8* GetRecord(uint32_t index);
uint32_t GetWord(uint32_t index);

}  // namespace VornLight
