// How much of a presented picture shows one colour: what program tests compare screens by.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/testing.h"

// Percent of the picture's pixels within 40 of `rgb` in each channel: the background's colour
// where no picture lies over it, or only a faint one.
inline int Share(const platform::testing::PresentedFrame& frame, uint32_t rgb) {
  if (frame.pixels.empty()) return 0;
  const auto near = [rgb](uint32_t p, int shift) {
    const int a = static_cast<int>((p >> shift) & 0xFF),
              b = static_cast<int>((rgb >> shift) & 0xFF);
    return a - b <= 40 && b - a <= 40;
  };
  size_t n = 0;
  for (uint32_t p : frame.pixels) n += near(p, 16) && near(p, 8) && near(p, 0);
  return static_cast<int>(100 * n / frame.pixels.size());
}
