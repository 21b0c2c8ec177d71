// Typed text, the conversion-mode marks, the composition and the candidates, read inside a
// running program (the input context belongs to its main window).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/app/app_program.h"
#include "engine/core/app.h"
#include "engine/core/ime.h"
#include "platform/testing.h"
#include "platform/win32.h"

using app_program::AppTest;

namespace {

// UTF-8 as the display reports it (the test's own literals are compiled to CP932).
const char* Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// The simulated input method is reset inside AppTest's own set-up and tear-down, so an open
// status, composition or candidate list set by one test does not reach the next.
class ImeTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    platform::testing::ResetIme();
  }
  void TearDown() override {
    platform::testing::ResetIme();
    AppTest::TearDown();
  }
  // Runs `body` as the program's main function of a real start-up (graphics only).
  void RunProgram(const std::function<void()>& body) {
    // Both hooks have to be in place before VornApp::Main is called, because the start-up and the
    // body run inside that call.
    app_program::configure = [] {
      VornApp::SetApplicationName("imetest");
      VornApp::SetWindowMode(1);
      VornApp::SetUseOption(0x01);
    };
    // The lambda holds its own copy of `body`: gameMain can outlive this call, and a captured
    // reference would then dangle.
    app_program::gameMain = [body] {
      body();
      return 0;
    };
    // Main comes back after the body has finished, so a test can let the body fill its locals by
    // reference and check them after RunProgram.
    VornApp::Main(GetModuleHandleA(nullptr));
  }
};

// The buffer starts uninitialised, so this counts on GetText to terminate it. The 256-byte text of
// TextKeepsTheFirst256Bytes comes back whole through it, so kRingSize has to leave room for a
// terminator as well.
std::string Text() {
  char buffer[VornIME::kRingSize];
  VornIME::GetText(buffer, sizeof(buffer));
  return buffer;
}

// Takes ints so that the bytes of a two-byte character arrive as 0x93 or 0xFA; as plain chars they
// could turn negative.
void Type(const std::vector<int>& characters) {
  for (int c : characters) VornIME::OnChar(c);
}

TEST_F(ImeTest, TypedSequences) {
  struct Case {
    // Code 8 is a backspace and removes the last character, one byte or two; on empty text it does
    // nothing. Codes 13 (return) and 27 (escape) leave no byte in the text.
    std::vector<int> typed;
    std::string text;
  } cases[] = {
      {{'a', 'b', 8}, "a"},
      {{'a', 8}, ""},
      {{8}, ""},
      // a two-byte character goes whole
      {{'a', 0x93, 0xFA, 8}, "a"},
      {{0x93, 0xFA, 'a', 8}, "日"},
      // a lead byte whose second byte never came
      {{'a', 0x93, 8}, "a"},
      {{'a', 13, 27, 'b'}, "ab"},
  };
  RunProgram([&] {
    for (const Case& c : cases) {
      // All cases share one program run and the text accumulates, so each case has to start from a
      // cleared one.
      VornIME::ClearText();
      Type(c.typed);
      EXPECT_EQ(Text(), c.text) << "case " << (&c - cases);
    }
    Type({'x', 'y'});
    VornIME::ClearText();
    EXPECT_EQ(Text(), "");
  });
}

TEST_F(ImeTest, TextKeepsTheFirst256Bytes) {
  RunProgram([] {
    std::string typed;
    // 300 letters are typed and the last 44 are dropped; the text does not slide on to the newest
    // 256.
    for (int i = 0; i < 300; ++i) typed += static_cast<char>('A' + i % 26);
    for (char c : typed) VornIME::OnChar(c);
    EXPECT_EQ(Text(), typed.substr(0, 256));
    // Room again after a backspace.
    Type({8, '!'});
    // The backspace removes the byte at index 255 and '!' takes its place. The 44 letters dropped
    // earlier do not come back.
    EXPECT_EQ(Text(), typed.substr(0, 255) + "!");
  });
}

TEST_F(ImeTest, GetTextNeverLeavesTheCopyUnterminated) {
  RunProgram([] {
    Type({'a', 0x93, 0xFA, 0x96, 0x7B});  // "a日本"
    char buffer[8];
    std::memset(buffer, '#', sizeof(buffer));
    // The result is not the string's length. With 5 bytes of room, "a日" takes 3 and the next
    // character would need bytes 3 and 4, leaving no place for the terminator; the string stops
    // before it, yet the result is 5.
    EXPECT_EQ(VornIME::GetText(buffer, 5), 5);
    EXPECT_STREQ(buffer, "a日");  // "a日本" needs 6 bytes with its terminator
    EXPECT_EQ(buffer[5], '#');
    EXPECT_EQ(VornIME::GetText(buffer, 6), 6);
    EXPECT_STREQ(buffer, "a日本");
    EXPECT_EQ(VornIME::GetText(buffer, 0), 0);
    EXPECT_EQ(VornIME::GetText(nullptr, 8), 0);
  });
}

TEST_F(ImeTest, ModeTextMarks) {
  // A closed input method, or IME_CMODE_NOCONVERSION, gives "英数" alone. Otherwise the marks come
  // in a fixed order: Ｒ for roman input, 全 or 半 for the width, the character set, then the
  // sentence modes. In the last case PHRASEPREDICT is named last in the flags, but its 連 still
  // comes first among the sentence marks.
  struct Case {
    int open;
    DWORD conversion;
    DWORD sentence;
    const char* text;
  } cases[] = {
      {0, IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE | IME_CMODE_ROMAN, IME_SMODE_PHRASEPREDICT,
       "英数"},
      {1, IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE | IME_CMODE_ROMAN, IME_SMODE_PHRASEPREDICT,
       "Ｒ全ひ連"},
      {1, IME_CMODE_KATAKANA | IME_CMODE_NATIVE, IME_SMODE_NONE, "半カ"},
      {1, IME_CMODE_FULLSHAPE, IME_SMODE_NONE, "全英"},
      {1, IME_CMODE_NATIVE | IME_CMODE_NOCONVERSION, IME_SMODE_PHRASEPREDICT, "英数"},
      {1, IME_CMODE_NATIVE,
       IME_SMODE_PLAURALCLAUSE | IME_SMODE_SINGLECONVERT | IME_SMODE_AUTOMATIC |
           IME_SMODE_PHRASEPREDICT,
       "半ひ連複単自"},
  };
  RunProgram([&] {
    char buffer[64];
    for (const Case& c : cases) {
      platform::testing::SetImeOpenStatus(c.open);
      platform::testing::SetImeConversionStatus(c.conversion, c.sentence);
      // IsOpen follows the open status alone: the NOCONVERSION case reads as open although its
      // text is the same as for a closed one.
      EXPECT_EQ(VornIME::IsOpen(), static_cast<uint32_t>(c.open));
      EXPECT_EQ(VornIME::GetModeText(buffer, sizeof(buffer)), 1u);
      EXPECT_STREQ(buffer, c.text) << "case " << (&c - cases);
    }
    // Too small: whole marks only, never past the size.
    platform::testing::SetImeOpenStatus(1);
    platform::testing::SetImeConversionStatus(
        IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE | IME_CMODE_ROMAN, IME_SMODE_PHRASEPREDICT);
    std::memset(buffer, '#', sizeof(buffer));
    // Each mark takes two bytes. "Ｒ全" and its terminator use 5 of the 6; a third mark would need
    // 7.
    EXPECT_EQ(VornIME::GetModeText(buffer, 6), 1u);
    EXPECT_STREQ(buffer, "Ｒ全");
    EXPECT_EQ(buffer[6], '#');
    platform::testing::SetImeOpenStatus(0);
    // "英数" counts as one mark: half of it would fit into 4 bytes, but the text stays empty. The
    // result is still 1; a size of 0 gives 0.
    EXPECT_EQ(VornIME::GetModeText(buffer, 4), 1u);
    EXPECT_STREQ(buffer, "");  // "英数" needs 5
    EXPECT_EQ(VornIME::GetModeText(buffer, 0), 0u);
  });
}

TEST_F(ImeTest, CompositionAsCp932WithTheCursorInBytes) {
  RunProgram([] {
    char buffer[64];
    EXPECT_EQ(VornIME::GetCompositionString(buffer, sizeof(buffer)), 0);
    EXPECT_EQ(VornIME::GetFirstClauseEnd(), 0);

    // The cursor goes in as 2 characters and comes back as 4 bytes, since each of these kana takes
    // two bytes in CP932. In the same way the four kana make 8 bytes, where the UTF-8 input has
    // 12.
    platform::testing::SetImeComposition(Utf8(u8"にほんご"), 2);
    EXPECT_EQ(VornIME::IsOpen(), 1u);
    EXPECT_EQ(VornIME::GetCompositionString(buffer, sizeof(buffer)), 8);
    EXPECT_STREQ(buffer, "にほんご");
    EXPECT_EQ(VornIME::GetCursorPos(), 4);
    EXPECT_EQ(VornIME::GetFirstClauseEnd(), 8);

    // Without room for the terminator nothing is copied; the length still comes back.
    std::memset(buffer, '#', sizeof(buffer));
    // A caller can tell this from a full copy by comparing the result with its size: 8 is not
    // below 8, so the buffer holds an empty string.
    EXPECT_EQ(VornIME::GetCompositionString(buffer, 8), 8);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[8], '#');
  });
}

TEST_F(ImeTest, CandidateAccessors) {
  RunProgram([] {
    char buffer[64];
    EXPECT_EQ(VornIME::LoadCandidates(), 0u);
    EXPECT_EQ(VornIME::GetCandidate(buffer, 0, sizeof(buffer)), 0u);
    EXPECT_EQ(VornIME::GetCandidatePageEnd(), 0u);

    // Candidate 1 is selected, and the page starts at 0 with two entries, so it ends before index
    // 2.
    platform::testing::SetImeCandidates({Utf8(u8"日本"), Utf8(u8"二本"), "x"}, 1, 0, 2);
    ASSERT_EQ(VornIME::LoadCandidates(), 3u);
    EXPECT_EQ(VornIME::GetCandidateSelection(), 1u);
    EXPECT_EQ(VornIME::GetCandidatePageStart(), 0u);
    EXPECT_EQ(VornIME::GetCandidatePageEnd(), 2u);
    EXPECT_EQ(VornIME::GetCandidate(buffer, 1, sizeof(buffer)), 1u);
    EXPECT_STREQ(buffer, "二本");
    // Index 2 lies beyond the page's end but within the count of 3: the page does not limit which
    // candidates can be read.
    EXPECT_EQ(VornIME::GetCandidate(buffer, 2, sizeof(buffer)), 1u);
    EXPECT_STREQ(buffer, "x");
    EXPECT_EQ(VornIME::GetCandidate(buffer, 3, sizeof(buffer)), 0u);  // past the count
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(VornIME::GetCandidate(buffer, 0, 4), 0u);  // "日本" needs 5 bytes
    EXPECT_EQ(VornIME::GetCandidate(buffer, 0, 5), 1u);
    EXPECT_STREQ(buffer, "日本");

    // The page end is cut at the count.
    platform::testing::SetImeCandidates({"a", "b", "c"}, 2, 2, 9);
    // Page start 2 plus 9 entries would be 11; the end is cut to 3.
    ASSERT_EQ(VornIME::LoadCandidates(), 3u);
    EXPECT_EQ(VornIME::GetCandidatePageStart(), 2u);
    EXPECT_EQ(VornIME::GetCandidatePageEnd(), 3u);

    // A fresh load replaces the list; with none left the accessors give 0.
    platform::testing::SetImeCandidates({}, 0, 0, 0);
    EXPECT_EQ(VornIME::LoadCandidates(), 0u);
    EXPECT_EQ(VornIME::GetCandidateSelection(), 0u);
    EXPECT_EQ(VornIME::GetCandidate(buffer, 0, sizeof(buffer)), 0u);
  });
}

TEST_F(ImeTest, StartUpClosesTheDefaultWindowAndTeardownReleasesTheContext) {
  HIMC during = nullptr;
  // The context is fetched inside the body because it is gone again by the time Main returns, as
  // the last check shows.
  RunProgram([&] { during = VornIME::GetContext(); });
  EXPECT_NE(during, nullptr);
  EXPECT_EQ(platform::testing::ImeWindowCloseCount(), 1u);
  EXPECT_EQ(VornIME::GetContext(), nullptr);
}

TEST_F(ImeTest, WithoutAnInputContextEverythingIsZero) {
  // Set before the start-up, so the program never gets a context. The open status, composition and
  // candidate are filled in so that the zeros below come from the missing context and not from an
  // idle input method.
  platform::testing::SetImeContextAvailable(false);
  platform::testing::SetImeOpenStatus(1);
  platform::testing::SetImeComposition(Utf8(u8"にほんご"), 2);
  platform::testing::SetImeCandidates({"a"}, 0, 0, 9);
  RunProgram([] {
    char buffer[64] = "#";
    EXPECT_EQ(VornIME::GetContext(), nullptr);
    Type({'a', 'b'});
    EXPECT_EQ(VornIME::GetText(buffer, sizeof(buffer)), 0);
    EXPECT_EQ(VornIME::IsOpen(), 0u);
    EXPECT_EQ(VornIME::GetModeText(buffer, sizeof(buffer)), 0u);
    EXPECT_EQ(VornIME::GetCursorPos(), 0);
    EXPECT_EQ(VornIME::GetFirstClauseEnd(), 0);
    EXPECT_EQ(VornIME::GetCompositionString(buffer, sizeof(buffer)), 0);
    EXPECT_EQ(VornIME::LoadCandidates(), 0u);
    EXPECT_EQ(VornIME::GetCandidateSelection(), 0u);
    EXPECT_EQ(VornIME::GetCandidatePageEnd(), 0u);
    EXPECT_EQ(VornIME::GetCandidate(buffer, 0, sizeof(buffer)), 0u);
  });
  // The start-up still closed the default window.
  EXPECT_EQ(platform::testing::ImeWindowCloseCount(), 1u);
}

TEST_F(ImeTest, TextTypedIntoTheWindowArrivesAsShiftJis) {
  std::string typed, afterBackspace;
  RunProgram([&] {
    platform::testing::PostText(Utf8(u8"日本語"));
    // PostText and PressKey only queue input; Run lets the window procedure handle it, so Text()
    // is read after each Run.
    VornApp::Run();
    typed = Text();
    platform::testing::PressKey(VK_BACK);
    VornApp::Run();
    afterBackspace = Text();
  });
  // Written as bytes, so the check does not depend on how this source is encoded. The backspace
  // then takes both bytes of the last character, 6 down to 4.
  EXPECT_EQ(typed, "\x93\xFA\x96\x7B\x8C\xEA");
  EXPECT_EQ(afterBackspace, "日本");
}

}  // namespace
