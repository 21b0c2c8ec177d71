// The place of a virtual operation in its class's table, read from a pointer to it as this
// compiler lays such pointers out: the table offset in bytes plus one, then an adjustment.
#pragma once

#include <cstdint>
#include <cstring>

template <typename MemberPointer>
long VirtualSlot(MemberPointer member) {
  static_assert(sizeof(MemberPointer) == 2 * sizeof(std::uintptr_t));
  std::uintptr_t words[2];
  std::memcpy(words, &member, sizeof words);
  if ((words[0] & 1) == 0) return -1;  // not virtual
  return static_cast<long>((words[0] - 1) / sizeof(void*));
}
