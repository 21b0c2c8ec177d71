// Test controls of the input method: its state and the composition as the display would report
// them, a candidate list the display never gives, and what reached the default window.
#pragma once

#include <string>
#include <vector>

#include "platform/win32_types.h"

namespace platform::testing {

// Back to the start: an input context exists, the open status follows the composition, the
// documented conversion modes, no composition, no candidates, no WM_CLOSE seen, and every
// default window forgotten (call after ResetWindowSystem).
void ResetIme();

// false: ImmGetContext returns null, as where no input method is installed.
void SetImeContextAvailable(bool available);

// Open status reported from now on: 0 or 1; -1 follows the composition again.
void SetImeOpenStatus(int open);
void SetImeConversionStatus(DWORD conversion, DWORD sentence);

// The composition as the display's text editing reports it: UTF-8 text and the cursor in
// characters. "" ends it.
void SetImeComposition(const char* utf8, int cursorCharacters);

// A candidate list (UTF-8 strings, stored as CP932) for ImmGetCandidateListA; an empty list
// removes it.
void SetImeCandidates(const std::vector<std::string>& utf8, DWORD selection, DWORD pageStart,
                      DWORD pageSize);

// WM_CLOSE messages the default input-method windows have received.
unsigned ImeWindowCloseCount();

}  // namespace platform::testing
