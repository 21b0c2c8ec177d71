// Message boxes: what is recorded, what is answered, what reaches stderr.
#include <gtest/gtest.h>

#include <string>

#include "platform/testing.h"
#include "platform/win32.h"

namespace {

using platform::testing::MessageBoxCapture;

// "2重起動は出来ません" as the engine holds it (Shift-JIS; this file is compiled as UTF-8).
const char kTwiceStarted[] =
    "2\x8F\x64\x8B\x4E\x93\xAE\x82\xCD\x8F\x6F\x97\x88\x82\xDC\x82\xB9\x82\xF1";

TEST(MessageBox, captured_boxes_keep_the_callers_bytes_and_take_queued_answers) {
  MessageBoxCapture capture;
  capture.QueueAnswer(IDNO);
  capture.QueueAnswer(IDYES);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxA(nullptr, kTwiceStarted, "Error", MB_ICONERROR), IDNO)
      << "queued answers come first, whatever the buttons";
  EXPECT_EQ(MessageBoxA(nullptr, "Continue?", "Question", MB_YESNO | MB_ICONQUESTION), IDYES);
  std::string err = ::testing::internal::GetCapturedStderr();

  auto boxes = capture.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, "Error");
  EXPECT_EQ(boxes[0].text, kTwiceStarted);
  EXPECT_EQ(boxes[0].type, MB_ICONERROR);
  EXPECT_EQ(boxes[1].type, MB_YESNO | MB_ICONQUESTION);
  EXPECT_NE(err.find("Error: 2重起動は出来ません\n"), std::string::npos) << err;
  EXPECT_NE(err.find("Question: Continue?\n"), std::string::npos) << err;
}

TEST(MessageBox, shift_jis_text_reaches_stderr_as_utf8) {
  MessageBoxCapture capture;
  // "表示" in Shift-JIS: 0x95 0x5C 0x8E 0xA6 (a trail byte that looks like a backslash).
  const char text[] = "\x95\x5C\x8E\xA6";
  ::testing::internal::CaptureStderr();
  MessageBoxA(nullptr, text, nullptr, MB_OK);
  OutputDebugStringA("\x83\x5C\x83\x74\x83\x67\n");
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "Error: 表示\nソフト\n");
  ASSERT_EQ(capture.Boxes().size(), 1u);
  EXPECT_EQ(capture.Boxes()[0].text, text);
  EXPECT_EQ(capture.Boxes()[0].caption, "Error") << "a null caption reads Error";
}

TEST(MessageBox, unanswered_boxes_return_their_default_button) {
  struct Case {
    UINT type;
    int expected;
  };
  // clang-format off
  const Case cases[] = {
      {MB_OK | MB_ICONERROR, IDOK},
      {MB_OKCANCEL, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_YESNO | MB_DEFBUTTON3, IDYES},
      {MB_RETRYCANCEL, IDRETRY},
  };
  // clang-format on
  {
    MessageBoxCapture capture;
    ::testing::internal::CaptureStderr();
    for (const Case& c : cases)
      EXPECT_EQ(MessageBoxA(nullptr, "t", "c", c.type), c.expected) << c.type;
    ::testing::internal::GetCapturedStderr();
  }
  // Without capture and without a display (the tests run with SDL_VIDEODRIVER=dummy) the
  // answer is the same and no box is shown.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::testing::internal::CaptureStderr();
  for (const Case& c : cases)
    EXPECT_EQ(MessageBoxA(nullptr, "t", "c", c.type), c.expected) << c.type;
  ::testing::internal::GetCapturedStderr();
}

}  // namespace
