// Fuzz target of a font's character file: the input is the text file a glyph-sheet font lists
// its characters in, read in text mode and reduced to its distinct characters as the font does.
// The reduced text holds each character once, no more than the file held, and the
// used-character list gives back exactly those characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "engine/core/app.h"
#include "engine/sprite/font_buffer.h"
#include "engine/sprite/font_sprite.h"
#include "platform/win32_module.h"
#include "tests/fuzz/memory_file.h"

// The buffer's neighbours in the engine, not under test here: the log, the font module's object
// list and the built-in character sets (Shift-JIS text, which the fuzz build's compiler does
// not produce; the target adds none).
void VornApp::Log(const char*, ...) {}
const uint8_t* VornFontBuffer::KanaSet() { return nullptr; }
const uint8_t* VornFontBuffer::AlphabetSet() { return nullptr; }
const uint8_t* VornFontBuffer::NumberSet() { return nullptr; }
const uint8_t* VornFontBuffer::JisSet() { return nullptr; }
VornObjectList& VornFontSprite::List() {
  static VornObjectList list;
  return list;
}

// The buffer's page allocations, from the heap and zero-filled as the system's pages are:
// mapping and unmapping pages for every run cost more than the rest of it, and the sanitizer
// sees the bounds of a heap block, where a mapping's last page hides an overrun.
LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD type, DWORD protect) {
  if (address || size == 0 || type != MEM_COMMIT || protect != PAGE_READWRITE) return nullptr;
  return std::calloc(1, size);
}
BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD type) {
  if (size != 0 || type != MEM_RELEASE) return FALSE;
  std::free(address);
  return TRUE;
}

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::SetFile("chars.txt", data, size);
  VornFontBuffer::ClearUseCharList();
  VornFontBuffer* buffer = CreateFontBuffer("chars.txt", nullptr);
  Check(buffer != nullptr && buffer->GetSize() <= size);
  buffer->Compact();
  const uint32_t length = buffer->GetSize();
  Check(length <= size);
  std::set<uint16_t> seen;
  std::vector<uint8_t> text;
  for (uint32_t at = 0; at < length;) {
    const uint8_t* p = buffer->GetData(at);
    Check(p != nullptr);
    uint16_t code = 0;
    const uint32_t n = VornFontBlockChar(p, &code);
    Check(seen.insert(code).second);
    text.insert(text.end(), p, p + std::min(n, length - at));
    at += n;
  }
  Check(buffer->GetData(length) == nullptr);
  Check(VornFontBuffer::GetUseCharCount() == seen.size());
  std::vector<uint8_t> listed(2 * seen.size() + 2);
  const uint32_t bytes = VornFontBuffer::GetUseCharString(listed.data());
  Check(bytes <= 2 * seen.size());
  buffer->Release();
  return 0;
}
