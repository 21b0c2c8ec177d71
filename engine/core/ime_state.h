// Module storage of VornIME (internal).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/ime.h"
#include "platform/win32.h"

namespace vorn_ime {

struct State {
  char ring[VornIME::kRingSize];
  uint32_t start;
  HIMC context;
  HWND window;
  std::vector<unsigned char> candidates;  // the fetched CANDIDATELIST block, empty when none
};

State& S();

}  // namespace vorn_ime
