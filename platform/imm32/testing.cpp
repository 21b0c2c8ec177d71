// Test controls of the input method.
#include "platform/imm32/ime_state.h"
#include "platform/testing/imm32.h"
#include "platform/win32_text.h"
#include "platform/win32/window_internal.h"

namespace platform::testing {

using platform::imm::State;

// The composition is not part of ImeState, so ResetState does not reach it and it takes a call of
// its own.
void ResetIme() {
  platform::imm::ResetState();
  platform::SetTextComposition(nullptr, 0);
}

void SetImeContextAvailable(bool available) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().contextAvailable = available;
}

void SetImeOpenStatus(int open) {
  std::lock_guard<std::mutex> lock(State().mutex);
  // Folds any int into the three values ImmGetOpenStatus tells apart: -7 becomes -1, 5 becomes 1.
  State().openOverride = open < 0 ? -1 : (open ? 1 : 0);
}

void SetImeConversionStatus(DWORD conversion, DWORD sentence) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().conversion = conversion;
  State().sentence = sentence;
}

void SetImeComposition(const char* utf8, int cursorCharacters) {
  platform::SetTextComposition(utf8, cursorCharacters);
}

void SetImeCandidates(const std::vector<std::string>& utf8, DWORD selection, DWORD pageStart,
                      DWORD pageSize) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().candidates.clear();
  // Converted on the way in, since CandidateBlock copies the stored bytes as they are. An empty
  // list makes ImmGetCandidateListA return 0.
  for (const std::string& c : utf8) State().candidates.push_back(platform::Utf8ToCp932(c));
  State().selection = selection;
  State().pageStart = pageStart;
  State().pageSize = pageSize;
}

// Counts WM_CLOSE messages over all default windows together since the last ResetState.
unsigned ImeWindowCloseCount() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().closeCount;
}

}  // namespace platform::testing
