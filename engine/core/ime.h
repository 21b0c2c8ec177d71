// VornIME: the input method of the main window, for a program that draws the input state with
// its own fonts, and the text typed into it (WM_CHAR bytes, Shift-JIS).
//
// Initialize closes the input method's default window (its own interface would appear over a
// full-screen picture) and takes the main window's input context. Every operation does nothing
// and returns 0 while there is no input context. Main thread only.
#pragma once

#include <cstdint>

#include "platform/imm32.h"

class VornIME {
 public:
  static constexpr uint32_t kRingSize = 4096;
  // The typed text keeps at most this many bytes; later characters are dropped.
  static constexpr uint32_t kTextLimit = 256;

  // Returns 1.
  static uint32_t Initialize();
  static void Finalize();
  static HIMC GetContext();

  static uint32_t IsOpen();
  // The conversion mode as marks ("Ｒ", "全"/"半", "カ"/"ひ"/"英", then the sentence modes), or
  // "英数" while the input method is closed or not converting. A mark that does not fit whole
  // with the terminator is left out with everything after it. 1 when the mode could be read.
  static uint32_t GetModeText(char* buffer, uint32_t size);

  // The composition in progress: the cursor as a byte offset, the end of its first clause (0
  // when unknown), and the string itself. GetCompositionString returns the string's length and
  // copies it only when it fits with its terminator; otherwise the buffer stays empty.
  static int32_t GetCursorPos();
  static int32_t GetFirstClauseEnd();
  static int32_t GetCompositionString(char* buffer, int32_t size);

  // Fetches the candidate list (replacing the one fetched before); returns its count, 0 when
  // there is none.
  static uint32_t LoadCandidates();
  static uint32_t GetCandidateSelection();
  static uint32_t GetCandidatePageStart();
  // min(count, page start + page size).
  static uint32_t GetCandidatePageEnd();
  // Copies candidate `index` of the fetched list when it and its terminator fit in `size`
  // bytes; 1 when copied, 0 for an index past the count or a buffer too small (left empty).
  static uint32_t GetCandidate(char* buffer, uint32_t index, uint32_t size);

  // A typed byte: 8 deletes the last character (both bytes of a double-byte one), 13 and 27 are
  // ignored, anything else is appended.
  static void OnChar(int32_t character);
  // Copies min(size, kRingSize) bytes of the text ring from the text's start and returns that
  // count. The copy always ends in a terminator: a text that does not fit is cut after its last
  // whole character that does.
  static int32_t GetText(char* buffer, int32_t size);
  static void ClearText();
};
