// Little-endian fields of the files the generator writes and checks.
#pragma once

#include <cstdint>
#include <vector>

namespace mkdata {

inline void PutU16(std::vector<uint8_t>* out, uint32_t v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}

inline void PutU32(std::vector<uint8_t>* out, uint32_t v) {
  for (int k = 0; k < 4; ++k) out->push_back(static_cast<uint8_t>(v >> (8 * k)));
}

inline void PutTag(std::vector<uint8_t>* out, const char tag[4]) {
  for (int k = 0; k < 4; ++k) out->push_back(static_cast<uint8_t>(tag[k]));
}

// Fields read from a buffer the caller has bounds-checked.
inline uint32_t GetU16(const uint8_t* p) { return p[0] | (static_cast<uint32_t>(p[1]) << 8); }

inline uint32_t GetU32(const uint8_t* p) {
  return p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace mkdata
