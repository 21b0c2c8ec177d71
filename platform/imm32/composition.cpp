// The composition string, its cursor and clauses, and the candidate list.
#include <cstddef>
#include <cstring>

#include "platform/imm32/ime_state.h"
#include "platform/win32_text.h"
#include "platform/win32/window_internal.h"

namespace platform::imm {

namespace {

// The composition in CP932 and its cursor as a byte offset into it.
struct Cp932Composition {
  std::string text;
  DWORD cursor = 0;
};

// The cursor comes in as a count of characters but is answered in CP932 bytes, so the text before
// it is converted on its own and measured. With "aあい" and cursor 2, the loop stops at prefix 4 (1
// + 3 UTF-8 bytes), and that prefix converts to 1 + 2 = 3 bytes.
Cp932Composition CurrentComposition() {
  const TextComposition c = GetTextComposition();
  Cp932Composition out;
  out.text = Utf8ToCp932(c.utf8);
  size_t prefix = 0;
  for (int chars = 0; prefix < c.utf8.size(); ++prefix) {
    // Continuation bytes (10xxxxxx) fail the first test and leave chars alone, so a character is
    // never split. A cursor at or past the end matches nowhere and the whole text becomes the
    // prefix.
    if ((static_cast<unsigned char>(c.utf8[prefix]) & 0xC0) != 0x80 && chars++ == c.cursor) break;
  }
  out.cursor = static_cast<DWORD>(Utf8ToCp932(std::string_view(c.utf8).substr(0, prefix)).size());
  return out;
}

// Size query with a length of 0; otherwise a whole copy or IMM_ERROR_GENERAL.
LONG CopyWhole(const void* data, size_t size, void* buffer, DWORD bufferLength) {
  if (bufferLength == 0) return static_cast<LONG>(size);
  if (!buffer || size > bufferLength) return IMM_ERROR_GENERAL;
  std::memcpy(buffer, data, size);
  return static_cast<LONG>(size);
}

// The caller holds the state's mutex. The layout is the fixed fields, one offset per candidate,
// then the strings: candidates of 2 and 4 bytes give a header of 24 + 8 = 32, strings at 32 and
// 35, and a size of 40.
std::vector<unsigned char> CandidateBlock(const ImeState& s) {
  const size_t count = s.candidates.size();
  const size_t header = offsetof(CANDIDATELIST, dwOffset) + count * sizeof(DWORD);
  size_t size = header;
  for (const std::string& c : s.candidates) size += c.size() + 1;
  // The zero fill supplies each string's terminator, since only the characters are copied in
  // below.
  std::vector<unsigned char> block(size, 0);
  CANDIDATELIST head{};
  head.dwSize = static_cast<DWORD>(size);
  head.dwStyle = IME_CAND_READ;
  head.dwCount = static_cast<DWORD>(count);
  head.dwSelection = s.selection;
  head.dwPageStart = s.pageStart;
  head.dwPageSize = s.pageSize;
  // The copy stops short of dwOffset, because the struct declares a single element there while the
  // block holds count of them.
  std::memcpy(block.data(), &head, offsetof(CANDIDATELIST, dwOffset));
  size_t at = header;
  for (size_t i = 0; i < count; ++i) {
    const DWORD offset = static_cast<DWORD>(at);
    std::memcpy(block.data() + offsetof(CANDIDATELIST, dwOffset) + i * sizeof(DWORD), &offset,
                sizeof(offset));
    std::memcpy(block.data() + at, s.candidates[i].data(), s.candidates[i].size());
    at += s.candidates[i].size() + 1;
  }
  return block;
}

}  // namespace

}  // namespace platform::imm

using namespace platform::imm;

LONG ImmGetCompositionStringA(HIMC himc, DWORD index, LPVOID buffer, DWORD bufferLength) {
  if (!IsTheContext(himc)) return IMM_ERROR_GENERAL;
  const Cp932Composition c = CurrentComposition();
  switch (index) {
    case GCS_COMPSTR: return CopyWhole(c.text.data(), c.text.size(), buffer, bufferLength);
    // The position is the return value itself; the buffer is not touched.
    case GCS_CURSORPOS: return static_cast<LONG>(c.cursor);
    case GCS_COMPCLAUSE: {
      if (c.text.empty()) return 0;
      // The whole text is one clause, given by its two boundaries: 6 bytes of text yield {0, 6}.
      const DWORD clauses[2] = {0, static_cast<DWORD>(c.text.size())};
      return CopyWhole(clauses, sizeof(clauses), buffer, bufferLength);
    }
    default: return IMM_ERROR_NODATA;
  }
}

DWORD ImmGetCandidateListA(HIMC himc, DWORD index, LPCANDIDATELIST list, DWORD bufferLength) {
  if (!IsTheContext(himc) || index != 0) return 0;
  std::vector<unsigned char> block;
  {
    // The block is built under one lock, so its size and contents belong to the same list; the
    // copy to the caller needs no lock.
    std::lock_guard<std::mutex> lock(State().mutex);
    if (State().candidates.empty()) return 0;
    block = CandidateBlock(State());
  }
  if (bufferLength == 0) return static_cast<DWORD>(block.size());
  if (!list || block.size() > bufferLength) return 0;
  std::memcpy(list, block.data(), block.size());
  return static_cast<DWORD>(block.size());
}
