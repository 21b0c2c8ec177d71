/*
 * Starts a frame with identity matrices and keeps its name as a zero-padded, terminated string, so
 * that exact comparison works on it.
 */
#include "engine/scene/frame.h"

#include <cstring>

VornFrame::VornFrame() {
  localMatrix.Identity();
  combinedMatrix.Identity();
  animatedMatrix.Identity();
}

char* VornFrame::GetName() { return name; }
VornMatrix* VornFrame::GetMatrix() { return &combinedMatrix; }

void VornFrame::SetName(const char* text) {
  std::memset(name, 0, sizeof name);
  // A null text leaves the name empty.
  if (text) std::memcpy(name, text, strnlen(text, kNameSize - 1));
}

int32_t VornFrame::IsName(const char* text) { return text && std::strcmp(name, text) == 0 ? 1 : 0; }

void VornFrame::SetAnimation(VornAnimation* track) { animation = track; }
