// The input context, the composition and candidates as a program reads them, and the default
// input-method window.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "platform/imm32.h"
#include "platform/testing.h"
#include "platform/win32.h"

namespace {

// Plays the program's side of the input method: it sets a composition, candidates or status
// through the testing controls, then reads them back through the Imm calls. Text comes out as code
// page 932 bytes, and positions are counted in those bytes although the controls count characters.
// Committed text takes another path: it is posted to the window, Pump dispatches it, and
// ProgramProc collects the WM_CHAR values in this vector. SetUp empties the vector, since it is
// shared by the tests.
std::vector<WPARAM> g_chars;

// Records a WM_CHAR and still passes it on, so default handling is the same as for a program that
// does not watch its messages.
LRESULT CALLBACK ProgramProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CHAR) g_chars.push_back(wParam);
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

class ImmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes before the class is registered and the window made, since both belong to the
    // state being reset. It also lets each test register the same class name again.
    platform::testing::ResetWindowSystem();
    platform::testing::ResetIme();
    g_chars.clear();
    WNDCLASSA wc{};
    wc.lpfnWndProc = ProgramProc;
    wc.lpszClassName = "imm program";
    ASSERT_NE(RegisterClassA(&wc), 0);
    window_ = CreateWindowExA(0, "imm program", "imm", WS_POPUP, 0, 0, 320, 240, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    himc_ = ImmGetContext(window_);
    ASSERT_NE(himc_, nullptr);
  }
  void TearDown() override {
    platform::testing::ResetWindowSystem();
    platform::testing::ResetIme();
  }
  // Runs until the queue is empty. There is no TranslateMessage, so the WM_CHAR messages the tests
  // expect are not made from key messages here.
  void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  // Asks for the length first, then fetches exactly that many bytes. The length has no terminator
  // in it. himc_ must be a valid context, because an error code is negative and cannot serve as a
  // string size.
  std::string CompositionString() {
    const LONG n = ImmGetCompositionStringA(himc_, GCS_COMPSTR, nullptr, 0);
    std::string s(static_cast<size_t>(n), '\0');
    if (n > 0) {
      EXPECT_EQ(ImmGetCompositionStringA(himc_, GCS_COMPSTR, s.data(), n), n);
    }
    return s;
  }
  HWND window_ = nullptr;
  HIMC himc_ = nullptr;
};

TEST_F(ImmTest, CompositionReadsBackAsCp932WithTheCursorInBytes) {
  EXPECT_FALSE(ImmGetOpenStatus(himc_));
  EXPECT_EQ(CompositionString(), "");
  // With no composition there are no clause boundaries either, so the size is 0 and not that of a
  // lone zero entry.
  EXPECT_EQ(ImmGetCompositionStringA(himc_, GCS_COMPCLAUSE, nullptr, 0), 0);

  platform::testing::SetImeComposition("にほんご", 2);
  EXPECT_TRUE(ImmGetOpenStatus(himc_));
  EXPECT_EQ(CompositionString(), "\x82\xC9\x82\xD9\x82\xF1\x82\xB2");
  // The cursor was set after 2 characters, and each of these takes two bytes, hence 4.
  EXPECT_EQ(ImmGetCompositionStringA(himc_, GCS_CURSORPOS, nullptr, 0), 4);
  // Filled with 99 to show how far the call writes. It returns 8 bytes, which is two DWORDs: the
  // boundaries 0 and 8 of one clause covering the whole string. The third entry stays as it was.
  DWORD clauses[4] = {99, 99, 99, 99};
  EXPECT_EQ(ImmGetCompositionStringA(himc_, GCS_COMPCLAUSE, clauses, sizeof(clauses)), 8);
  EXPECT_EQ(clauses[0], 0u);
  EXPECT_EQ(clauses[1], 8u);
  EXPECT_EQ(clauses[2], 99u);

  // A buffer too small for the whole string gets nothing.
  char small[4] = {'x', 'x', 'x', 'x'};
  // The string needs 8 bytes and the buffer has 4. The call reports an error and does not deliver
  // the first two characters.
  EXPECT_EQ(ImmGetCompositionStringA(himc_, GCS_COMPSTR, small, sizeof(small)), IMM_ERROR_GENERAL);
  EXPECT_EQ(std::string(small, 4), "xxxx");

  // Mixed widths: the cursor after "aか" is 3 bytes in; at the end it is the whole length.
  platform::testing::SetImeComposition("aかb", 2);
  EXPECT_EQ(ImmGetCompositionStringA(himc_, GCS_CURSORPOS, nullptr, 0), 3);
  platform::testing::SetImeComposition("aかb", 9);
  // Position 9 is past the three characters and is held to the end: 1 + 2 + 1 = 4 bytes.
  EXPECT_EQ(ImmGetCompositionStringA(himc_, GCS_CURSORPOS, nullptr, 0), 4);
}

TEST_F(ImmTest, CommittedTextEndsTheCompositionAndArrivesAsBytes) {
  platform::testing::SetImeComposition("にほんご", 4);
  platform::testing::PostText("日本語");
  Pump();
  EXPECT_FALSE(ImmGetOpenStatus(himc_));
  EXPECT_EQ(CompositionString(), "");
  // Three characters arrive as six messages, one per byte, lead byte first: 93 FA, 96 7B, 8C EA. A
  // program has to join the pairs itself.
  const std::vector<WPARAM> expected = {0x93, 0xFA, 0x96, 0x7B, 0x8C, 0xEA};
  EXPECT_EQ(g_chars, expected);
}

TEST_F(ImmTest, StatusFollowsTheControls) {
  DWORD conversion = 0, sentence = 0;
  ASSERT_TRUE(ImmGetConversionStatus(himc_, &conversion, &sentence));
  // The status right after the reset in SetUp, before any control has been used.
  EXPECT_EQ(conversion,
            static_cast<DWORD>(IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE | IME_CMODE_ROMAN));
  EXPECT_EQ(sentence, static_cast<DWORD>(IME_SMODE_PHRASEPREDICT));

  platform::testing::SetImeConversionStatus(IME_CMODE_KATAKANA, IME_SMODE_AUTOMATIC);
  // Reports the input method as open although no composition has been set. After -1 below it reads
  // as closed again.
  platform::testing::SetImeOpenStatus(1);
  ASSERT_TRUE(ImmGetConversionStatus(himc_, &conversion, &sentence));
  EXPECT_EQ(conversion, static_cast<DWORD>(IME_CMODE_KATAKANA));
  EXPECT_EQ(sentence, static_cast<DWORD>(IME_SMODE_AUTOMATIC));
  EXPECT_TRUE(ImmGetOpenStatus(himc_));
  platform::testing::SetImeOpenStatus(-1);
  EXPECT_FALSE(ImmGetOpenStatus(himc_));
}

TEST_F(ImmTest, CandidateListBlock) {
  EXPECT_EQ(ImmGetCandidateListA(himc_, 0, nullptr, 0), 0u);  // the display offers none

  // Three candidates with the second one selected (index 1), a page starting at 0 and 9 entries to
  // a page.
  platform::testing::SetImeCandidates({"日本", "二本", "x"}, 1, 0, 9);
  const DWORD size = ImmGetCandidateListA(himc_, 0, nullptr, 0);
  // Header, three offsets, then "\x93\xFA\x96\x7B\0" "\x93\xF1\x96\x7B\0" "x\0".
  ASSERT_EQ(size, 24u + 12u + 5u + 5u + 2u);
  // There is a single list, number 0. Asking for another gives size 0, the same answer as having
  // no candidates.
  EXPECT_EQ(ImmGetCandidateListA(himc_, 1, nullptr, 0), 0u);

  std::vector<unsigned char> block(size);
  auto* list = reinterpret_cast<CANDIDATELIST*>(block.data());
  // One byte short is refused with 0, so the caller must pass at least the size it was told.
  EXPECT_EQ(ImmGetCandidateListA(himc_, 0, list, size - 1), 0u);
  ASSERT_EQ(ImmGetCandidateListA(himc_, 0, list, size), size);
  EXPECT_EQ(list->dwSize, size);
  EXPECT_EQ(list->dwCount, 3u);
  EXPECT_EQ(list->dwSelection, 1u);
  EXPECT_EQ(list->dwPageStart, 0u);
  EXPECT_EQ(list->dwPageSize, 9u);
  const char* base = reinterpret_cast<const char*>(block.data());
  // The structure declares dwOffset as a one-element array, with the further offsets following it
  // in the block. The pointer is therefore taken from the block, so that entries 1 and 2 can be
  // read.
  const DWORD* offsets =
      reinterpret_cast<const DWORD*>(block.data() + offsetof(CANDIDATELIST, dwOffset));
  EXPECT_STREQ(base + offsets[0], "\x93\xFA\x96\x7B");
  EXPECT_STREQ(base + offsets[1], "\x93\xF1\x96\x7B");
  EXPECT_STREQ(base + offsets[2], "x");
  // Offsets count from the start of the block. The last string is "x" and its terminator, so it
  // begins at 46 and ends exactly at 48 with nothing left over.
  EXPECT_EQ(offsets[2] + 2, size);
}

TEST_F(ImmTest, WithoutAContextEverythingFails) {
  EXPECT_EQ(ImmGetContext(nullptr), nullptr);
  // himc_ was obtained in SetUp, before this switch. New requests now give null, while the handle
  // already held can still be released at the end of the test.
  platform::testing::SetImeContextAvailable(false);
  EXPECT_EQ(ImmGetContext(window_), nullptr);

  // Data is set on purpose, so the failures below come from the null context and not from there
  // being nothing to read.
  platform::testing::SetImeComposition("にほんご", 1);
  platform::testing::SetImeCandidates({"日本"}, 0, 0, 9);
  DWORD conversion = 0, sentence = 0;
  EXPECT_FALSE(ImmGetOpenStatus(nullptr));
  EXPECT_FALSE(ImmGetConversionStatus(nullptr, &conversion, &sentence));
  EXPECT_EQ(ImmGetCompositionStringA(nullptr, GCS_COMPSTR, nullptr, 0), IMM_ERROR_GENERAL);
  EXPECT_EQ(ImmGetCandidateListA(nullptr, 0, nullptr, 0), 0u);
  EXPECT_FALSE(ImmReleaseContext(window_, nullptr));
  EXPECT_TRUE(ImmReleaseContext(window_, himc_));
}

TEST_F(ImmTest, DefaultWindowTakesCloseAndGoesWithItsOwner) {
  EXPECT_EQ(ImmGetDefaultIMEWnd(nullptr), nullptr);
  HWND ime = ImmGetDefaultIMEWnd(window_);
  ASSERT_NE(ime, nullptr);
  EXPECT_NE(ime, window_);
  // Asking again gives the same window, so a program need not keep the handle.
  EXPECT_EQ(ImmGetDefaultIMEWnd(window_), ime);

  SendMessageA(ime, WM_CLOSE, 0, 0);
  EXPECT_EQ(platform::testing::ImeWindowCloseCount(), 1u);
  // Default handling of WM_CLOSE destroys a window. This one counts the request and stays.
  EXPECT_TRUE(IsWindow(ime));

  // It is no main window: typed text still goes to the program's window.
  platform::testing::PostText("a");
  Pump();
  EXPECT_EQ(g_chars, std::vector<WPARAM>{'a'});

  DestroyWindow(window_);
  // The program never destroys this window itself; it goes when the window it was asked for is
  // destroyed.
  EXPECT_FALSE(IsWindow(ime));
}

}  // namespace
