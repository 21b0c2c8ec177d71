// VornIME's typed text: a ring of bytes read from its start index, at most kTextLimit long.
#include <algorithm>
#include <cstring>

#include "engine/core/ime_state.h"
#include "engine/core/sjis.h"

using vorn_ime::S;

namespace {

char& At(uint32_t offset) { return S().ring[(S().start + offset) % VornIME::kRingSize]; }

uint32_t TextLength() {
  uint32_t n = 0;
  while (n < VornIME::kTextLimit && At(n) != '\0') ++n;
  return n;
}

// Width of the character at `offset` of a text of `length` bytes: a lead byte without its second
// byte is a character of its own.
uint32_t CharacterWidth(uint32_t offset, uint32_t length) {
  return (VornText::IsLeadByte(static_cast<uint8_t>(At(offset))) && offset + 1 < length) ? 2 : 1;
}

void Append(char c) {
  for (uint32_t i = 0; i < VornIME::kTextLimit; ++i) {
    if (At(i) != '\0') continue;
    At(i) = c;
    At(i + 1) = '\0';
    return;
  }
}

void DeleteLast() {
  const uint32_t length = TextLength();
  if (length == 0) return;
  if (length == 1) {
    At(0) = '\0';
    S().start = 0;
    S().ring[0] = '\0';
    return;
  }
  uint32_t last = 0;
  for (uint32_t i = 0; i < length; i += CharacterWidth(i, length)) last = i;
  At(last) = '\0';
}

}  // namespace

void VornIME::OnChar(int32_t character) {
  if (!S().context) return;
  switch (character) {
    case 8: DeleteLast(); break;
    case 13:
    case 27: break;
    default: Append(static_cast<char>(character)); break;
  }
}

int32_t VornIME::GetText(char* buffer, int32_t size) {
  if (!S().context || !buffer || size <= 0) return 0;
  const uint32_t count = std::min<uint32_t>(static_cast<uint32_t>(size), kRingSize);
  for (uint32_t i = 0; i < count; ++i) buffer[i] = At(i);
  const uint32_t length = TextLength();
  if (length >= count) {
    uint32_t end = 0;
    while (end < length && end + CharacterWidth(end, length) <= count - 1)
      end += CharacterWidth(end, length);
    buffer[end] = '\0';
  }
  return static_cast<int32_t>(count);
}

void VornIME::ClearText() {
  if (!S().context) return;
  std::memset(S().ring, 0, sizeof(S().ring));
  S().start = 0;
}
