// VornIME: the input context of the main window, its conversion mode, the composition and the
// candidate list.
#include "engine/core/ime.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/core/app.h"
#include "engine/core/ime_state.h"

namespace vorn_ime {

State& S() {
  static State state{};
  return state;
}

}  // namespace vorn_ime

using vorn_ime::S;

namespace {

// Bytes before the offset table: six DWORDs, 24 bytes. GetCandidate finds entry `index` at this
// position plus four bytes per entry.
constexpr size_t kListHeader = offsetof(CANDIDATELIST, dwOffset);
// A composition has a handful of clauses; a larger answer is not believed.
constexpr LONG kClauseBytesLimit = 4096;

// Null for a block shorter than the fixed fields, which includes the empty block left when nothing
// was fetched.
const CANDIDATELIST* Candidates() {
  if (S().candidates.size() < kListHeader) return nullptr;
  return reinterpret_cast<const CANDIDATELIST*>(S().candidates.data());
}

// Entries whose offset fits in the fetched block.
uint32_t CandidateCount() {
  const CANDIDATELIST* list = Candidates();
  if (!list) return 0;
  // The block's own count is limited to the offsets it has room for: 64 bytes leave (64 - 24) / 4
  // = 10 entries, so a dwCount of 50 reads as 10.
  const size_t room = (S().candidates.size() - kListHeader) / sizeof(DWORD);
  return static_cast<uint32_t>(std::min<size_t>(list->dwCount, room));
}

// Appends `mark` when it fits whole with the terminator; false once something did not fit.
bool AppendMark(char* buffer, uint32_t size, const char* mark) {
  const size_t used = std::strlen(buffer), n = std::strlen(mark);
  // All or nothing, because a mark takes several bytes and a cut one would leave half a character.
  if (used + n + 1 > size) return false;
  std::memcpy(buffer + used, mark, n + 1);
  return true;
}

}  // namespace

uint32_t VornIME::Initialize() {
  vorn_ime::State& s = S();
  std::memset(s.ring, 0, sizeof(s.ring));
  s.start = 0;
  // The main window must exist by now: both the default input window and the context are looked up
  // from this handle.
  s.window = VornApp::GetWindowHandle();
  SendMessageA(ImmGetDefaultIMEWnd(s.window), WM_CLOSE, 0, 0);
  s.context = ImmGetContext(s.window);
  s.candidates.clear();
  return 1;
}

void VornIME::Finalize() {
  vorn_ime::State& s = S();
  s.candidates.clear();
  // The context has to be released with the window it was taken from, so the stored window is
  // cleared only afterwards.
  if (s.context) ImmReleaseContext(s.window, s.context);
  s.context = nullptr;
  s.window = nullptr;
}

HIMC VornIME::GetContext() { return S().context; }

uint32_t VornIME::IsOpen() { return S().context && ImmGetOpenStatus(S().context) ? 1 : 0; }

uint32_t VornIME::GetModeText(char* buffer, uint32_t size) {
  if (!buffer || size == 0) return 0;
  buffer[0] = '\0';
  if (!S().context) return 0;
  DWORD conversion = 0, sentence = 0;
  if (!ImmGetConversionStatus(S().context, &conversion, &sentence)) return 0;
  if (!ImmGetOpenStatus(S().context) || (conversion & IME_CMODE_NOCONVERSION)) {
    AppendMark(buffer, size, "英数");
    return 1;
  }
  // At most seven are used: one for Roman input, one for width, one for script and four for the
  // sentence modes.
  const char* marks[8] = {};
  int n = 0;
  if (conversion & IME_CMODE_ROMAN) marks[n++] = "Ｒ";
  marks[n++] = (conversion & IME_CMODE_FULLSHAPE) ? "全" : "半";
  // Katakana is tested first because that mode is set together with the native bit; the other
  // order would show it as hiragana.
  marks[n++] = (conversion & IME_CMODE_KATAKANA) ? "カ"
               : (conversion & IME_CMODE_NATIVE) ? "ひ"
                                                 : "英";
  if (sentence & IME_SMODE_PHRASEPREDICT) marks[n++] = "連";
  if (sentence & IME_SMODE_PLAURALCLAUSE) marks[n++] = "複";
  if (sentence & IME_SMODE_SINGLECONVERT) marks[n++] = "単";
  if (sentence & IME_SMODE_AUTOMATIC) marks[n++] = "自";
  // The appending happens in the loop condition, so the body is empty and the first mark that does
  // not fit ends the loop. The result is still 1, since the mode itself was read.
  for (int i = 0; i < n && AppendMark(buffer, size, marks[i]); ++i) {
  }
  return 1;
}

int32_t VornIME::GetCursorPos() {
  if (!S().context) return 0;
  return ImmGetCompositionStringA(S().context, GCS_CURSORPOS, nullptr, 0);
}

int32_t VornIME::GetFirstClauseEnd() {
  if (!S().context) return 0;
  // A call without a buffer returns the size in bytes. The answer is a list of clause boundaries
  // starting at 0, so two entries are needed before the first clause has an end: boundaries 0, 4,
  // 10 take 12 bytes and give 4.
  const LONG bytes = ImmGetCompositionStringA(S().context, GCS_COMPCLAUSE, nullptr, 0);
  if (bytes < static_cast<LONG>(2 * sizeof(DWORD)) || bytes > kClauseBytesLimit) return 0;
  std::vector<DWORD> clauses(static_cast<size_t>(bytes) / sizeof(DWORD) + 1);
  const LONG got = ImmGetCompositionStringA(S().context, GCS_COMPCLAUSE, clauses.data(),
                                            static_cast<DWORD>(clauses.size() * sizeof(DWORD)));
  // The second answer is checked again, since clauses[1] means something only if two entries were
  // really written.
  if (got < static_cast<LONG>(2 * sizeof(DWORD))) return 0;
  return static_cast<int32_t>(clauses[1]);
}

int32_t VornIME::GetCompositionString(char* buffer, int32_t size) {
  if (!S().context) return 0;
  if (buffer && size > 0) std::memset(buffer, 0, static_cast<size_t>(size));
  const LONG n = ImmGetCompositionStringA(S().context, GCS_COMPSTR, nullptr, 0);
  if (n <= 0) return 0;
  // Equality counts as too small because the terminator needs a byte: a 10-byte string needs a
  // size of 11. The caller still learns the length, and a null buffer just asks for it.
  if (!buffer || n >= size) return n;
  // Only the n text bytes are requested; the terminator is the zero left by the memset above.
  if (ImmGetCompositionStringA(S().context, GCS_COMPSTR, buffer, static_cast<DWORD>(n)) != n) {
    buffer[0] = '\0';
    return 0;
  }
  return n;
}

uint32_t VornIME::LoadCandidates() {
  vorn_ime::State& s = S();
  s.candidates.clear();
  if (!s.context) return 0;
  const DWORD size = ImmGetCandidateListA(s.context, 0, nullptr, 0);
  if (size < kListHeader) return 0;
  s.candidates.resize(size);
  auto* list = reinterpret_cast<CANDIDATELIST*>(s.candidates.data());
  // The list can change between the two calls. A block whose size no longer matches is dropped, so
  // the readers below see either a complete fetch or none.
  if (ImmGetCandidateListA(s.context, 0, list, size) != size) {
    s.candidates.clear();
    return 0;
  }
  return CandidateCount();
}

uint32_t VornIME::GetCandidateSelection() {
  const CANDIDATELIST* list = S().context ? Candidates() : nullptr;
  return list ? list->dwSelection : 0;
}

uint32_t VornIME::GetCandidatePageStart() {
  const CANDIDATELIST* list = S().context ? Candidates() : nullptr;
  return list ? list->dwPageStart : 0;
}

uint32_t VornIME::GetCandidatePageEnd() {
  const CANDIDATELIST* list = S().context ? Candidates() : nullptr;
  if (!list) return 0;
  // Added in 64 bits so that large fields cannot wrap. With 12 candidates, a page starting at 5
  // with size 9 gives min(12, 14) = 12.
  const uint64_t end = static_cast<uint64_t>(list->dwPageStart) + list->dwPageSize;
  return static_cast<uint32_t>(std::min<uint64_t>(CandidateCount(), end));
}

uint32_t VornIME::GetCandidate(char* buffer, uint32_t index, uint32_t size) {
  if (!buffer || size == 0) return 0;
  buffer[0] = '\0';
  // An index below CandidateCount also guarantees that its offset entry lies inside the block,
  // which the copy below relies on.
  if (!S().context || index >= CandidateCount()) return 0;
  const size_t blockSize = S().candidates.size();
  DWORD offset = 0;
  std::memcpy(&offset, S().candidates.data() + kListHeader + index * sizeof(DWORD), sizeof(offset));
  if (offset >= blockSize) return 0;
  const char* text = reinterpret_cast<const char*>(S().candidates.data()) + offset;
  // The search stops at the end of the block, so a string without a terminator is refused instead
  // of being read past the data.
  const void* nul = std::memchr(text, '\0', blockSize - offset);
  if (!nul) return 0;
  const size_t length = static_cast<const char*>(nul) - text;
  if (length + 1 > size) return 0;
  std::memcpy(buffer, text, length + 1);
  return 1;
}
