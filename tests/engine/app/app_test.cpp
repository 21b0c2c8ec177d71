// The application frame's start-up and teardown, option rules, single instance, window
// geometry, start-up text, message boxes, log and file search.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "app_program.h"
#include "engine/core/app.h"
#include "engine/core/app_state.h"
#include "engine/core/app_trace.h"
#include "platform/testing.h"
#include "platform/win32.h"

using app_program::AppTest;

namespace {

using Steps = std::vector<std::string>;

const Steps kGraphicsInit = {
    "VornGraphics::Initialize", "VornCamera::Initialize",     "VornShader::Initialize",
    "VornTexture::Initialize",  "VornSprite::Initialize",     "VornScene::Initialize",
    "VornModel::Initialize",    "VornSurface::Initialize",    "VornListSprite::Initialize",
    "VornFont::Initialize",     "VornFontSprite::Initialize", "VornFontFx::Initialize",
    "VornSheet::Initialize",    "VornPrimitive::Initialize",  "VornPrimitive3D::Initialize",
    "VornPerticle::Initialize", "VornTarget::Initialize"};

// Not the mirror of kGraphicsInit: after VornListSprite come Sprite, Scene, Model, Shader,
// Surface, Texture, where a reversal would give Surface, Model, Scene, Sprite, Texture, Shader.
// Tidying the list into a reversal would make the comparisons fail.
const Steps kGraphicsFinal = {
    "VornTarget::Finalize",     "VornPerticle::Finalize", "VornPrimitive3D::Finalize",
    "VornPrimitive::Finalize",  "VornSheet::Finalize",    "VornFontFx::Finalize",
    "VornFontSprite::Finalize", "VornFont::Finalize",     "VornListSprite::Finalize",
    "VornSprite::Finalize",     "VornScene::Finalize",    "VornModel::Finalize",
    "VornShader::Finalize",     "VornSurface::Finalize",  "VornTexture::Finalize",
    "VornCamera::Finalize",     "VornGraphics::Finalize"};

Steps Join(std::initializer_list<Steps> parts) {
  Steps out;
  for (const Steps& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

const Steps kWindowUp = {"ConfigureApplication", "CreateMutex", "CoInitialize", "RegisterClass",
                         "CreateWindowEx"};
const Steps kInitHead = {"VornApp::Initialize", "CoInitialize",    "VornApp::LogOSInfo",
                         "VornApp::LogCPUInfo", "timeBeginPeriod", "VornMath::Initialize",
                         "VornIME::Initialize"};
const Steps kFinalHead = {"VornApp::Finalize", "timeEndPeriod", "VornMath::Finalize",
                          "VornIME::Finalize", "VornDebugWindow::Destroy"};

// Each case compares the complete trace, so an added, missing or moved step fails it. Option 0x13
// brings up graphics, input and audio; 0xFF adds sound, music, network, media and MCI; 0x1FF is
// the same set plus 0x100, and then none of these modules may appear.
TEST_F(AppTest, StartUpAndTeardownFollowTheFixedOrder) {
  struct Case {
    uint32_t options;
    Steps expected;
  } cases[] = {
      {0x13, Join({kWindowUp,
                   kInitHead,
                   kGraphicsInit,
                   {"VornInput::Initialize", "VornAudio::Initialize", "GameMain"},
                   kFinalHead,
                   {"VornAudio::Finalize", "VornInput::Finalize"},
                   kGraphicsFinal,
                   {"CoUninitialize", "CloseMutex"}})},
      {0xFF, Join({kWindowUp,
                   kInitHead,
                   kGraphicsInit,
                   {"VornInput::Initialize", "VornSound::Initialize", "VornMusic::Initialize",
                    "VornAudio::Initialize", "VornNetwork::Initialize", "VornMedia::Initialize",
                    "VornMCI::Initialize", "GameMain"},
                   kFinalHead,
                   {"VornMCI::Finalize", "VornMedia::Finalize", "VornNetwork::Finalize",
                    "VornAudio::Finalize", "VornMusic::Finalize", "VornSound::Finalize",
                    "VornInput::Finalize"},
                   kGraphicsFinal,
                   {"CoUninitialize", "CloseMutex"}})},
      // Thread mode replaces the whole module start-up and teardown.
      {0x1FF, Join({kWindowUp,
                    {"VornThread::Initialize", "GameMain", "VornThread::Finalize", "CloseMutex"}})},
  };
  for (const Case& c : cases) {
    // The exact comparison needs a trace and engine state of this case's own. TearDown goes first
    // because SetUp has already run for the test and would overwrite dir_ while the earlier
    // directory still exists.
    TearDown();
    SetUp();
    // Assigned after SetUp, which would otherwise put its default callback back.
    app_program::configure = [&] {
      VornApp::SetApplicationName("apptest");
      VornApp::SetUseOption(c.options);
    };
    EXPECT_EQ(VornApp::Main(GetModuleHandleA(nullptr)), 0);
    EXPECT_EQ(vorn_trace::Steps(), c.expected) << "options 0x" << std::hex << c.options;
  }
}

// Start-up breaks off at VornGraphics::Initialize, so GameMain and the other modules' Initialize
// steps are absent. The teardown is nevertheless the full one of option 0xFF, which means every
// module's Finalize has to cope with a module that was never initialised.
TEST_F(AppTest, FailedDeviceStartStillRunsEveryFinaliser) {
  app_program::configure = [] {
    VornApp::SetApplicationName("apptest");
    VornApp::SetUseOption(0xFF);
  };
  platform::testing::FailDirect3DCreate8(true);
  VornApp::Main(GetModuleHandleA(nullptr));
  platform::testing::FailDirect3DCreate8(false);
  const Steps expected = Join(
      {kWindowUp,
       kInitHead,
       {"VornGraphics::Initialize"},
       kFinalHead,
       {"VornMCI::Finalize", "VornMedia::Finalize", "VornNetwork::Finalize", "VornAudio::Finalize",
        "VornMusic::Finalize", "VornSound::Finalize", "VornInput::Finalize"},
       kGraphicsFinal,
       {"CoUninitialize", "CloseMutex"}});
  EXPECT_EQ(vorn_trace::Steps(), expected);
  EXPECT_EQ(vorn_trace::Count("GameMain"), 0);
}

// Bit 0x01 is added to what the setter is given: 0x12 reads back as 0x13 and 0 as 0x01. A reading
// of 0 therefore marks an option that was not set, the state in which the second half runs Main.
TEST_F(AppTest, OptionRules) {
  EXPECT_EQ(VornApp::GetUseOption(), 0u);
  VornApp::SetUseOption(0x12);
  EXPECT_EQ(VornApp::GetUseOption(), 0x13u);
  VornApp::SetUseOption(0);
  EXPECT_EQ(VornApp::GetUseOption(), 0x01u);
  VornApp::SetUseOption(0x100);
  EXPECT_EQ(VornApp::IsThreadMode(), 1u);

  // Never calling the setter starts no module at all.
  VornApp::ResetState();
  // The fixture's default callback sets only the application name, so the option is still 0 after
  // the reset. The setter calls above leave no steps in the trace, which is why the expected list
  // can start with ConfigureApplication.
  VornApp::Main(GetModuleHandleA(nullptr));
  const Steps expected =
      Join({kWindowUp, kInitHead, {"GameMain"}, kFinalHead, {"CoUninitialize", "CloseMutex"}});
  EXPECT_EQ(vorn_trace::Steps(), expected);
}

// Creating the mutex is the step that normally follows ConfigureApplication, so Exit has to take
// effect before it. Main still returns 0, and not even the teardown steps are traced.
TEST_F(AppTest, ExitInsideTheConfigurationEndsAtOnce) {
  app_program::configure = [] {
    VornApp::SetApplicationName("apptest");
    VornApp::Exit();
  };
  platform::testing::MessageBoxCapture boxes;
  // Counted right before Main, so a difference can only come from Main. An equal count would also
  // fit a mutex that was opened and closed again; the one-step trace excludes that.
  const size_t handles = platform::testing::OpenKernelHandleCount();
  EXPECT_EQ(VornApp::Main(GetModuleHandleA(nullptr)), 0);
  EXPECT_EQ(vorn_trace::Steps(), Steps{"ConfigureApplication"});
  EXPECT_EQ(VornApp::GetWindowHandle(), nullptr);
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(platform::testing::OpenKernelHandleCount(), handles);  // no mutex was made
}

TEST_F(AppTest, SecondInstanceIsRefused) {
  // Another owner of the application's mutex: a thread of this process holds it.
  HANDLE held = nullptr;
  // The name must equal the one set by the fixture's default callback, or the two would not
  // collide. A wait succeeds at once for the thread that already owns a mutex, so a lock taken on
  // the test's own thread could not hold up a wait by Main, which runs there.
  std::thread owner([&] {
    held = CreateMutexA(nullptr, FALSE, "apptest");
    WaitForSingleObject(held, 0);
  });
  // The handle stays open after the thread has ended, and this keeps the named mutex in existence
  // until CloseHandle at the end of the test.
  owner.join();
  platform::testing::MessageBoxCapture boxes;
  EXPECT_EQ(VornApp::Main(GetModuleHandleA(nullptr)), 0);
  auto shown = boxes.Boxes();
  // An assertion that ends the test, because shown[0] is read next.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "Error");
  EXPECT_EQ(shown[0].text, "2重起動は出来ません");
  // The mask keeps just the icon bits, so the test does not fix which buttons the box has.
  EXPECT_EQ(shown[0].type & 0xF0u, static_cast<unsigned>(MB_ICONERROR));
  EXPECT_EQ(vorn_trace::Count("CreateWindowEx"), 0);
  EXPECT_EQ(vorn_trace::Count("GameMain"), 0);
  // A refused start still goes through Finalize, although neither the window nor the main function
  // came about.
  EXPECT_EQ(vorn_trace::Count("VornApp::Finalize"), 1);
  CloseHandle(held);
}

// The framed window is 646 x 505. Its left edge is 512 - 323 = 189 and its top is 768 / 2 - 505 /
// 2 = 384 - 252 = 132; halving the difference of 263 instead would give 131. In the last case the
// frame flag has no effect: full screen has the plain 640 x 480 at the origin.
TEST_F(AppTest, WindowGeometryIsCentredWithTheScreenSizeAsClient) {
  struct Case {
    uint32_t windowed, frame;
    RECT outer;
    // 0x90CA0000 is WS_POPUP, WS_VISIBLE, WS_CAPTION, WS_SYSMENU and WS_MINIMIZEBOX; 0x90000000 is
    // the first two alone. Both exceed the positive range of LONG, and brace initialisation
    // rejects such a narrowing without the cast.
    LONG style;
  } cases[] = {
      // 640 + 2 + 3 + 1 across, 480 + 2 + 3 + 1 + 19 down, centred on 1024 x 768.
      {1, 1, {189, 132, 835, 637}, static_cast<LONG>(0x90CA0000u)},
      {1, 0, {192, 144, 832, 624}, static_cast<LONG>(0x90000000u)},
      {0, 1, {0, 0, 640, 480}, static_cast<LONG>(0x90000000u)},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    RECT outer{}, client{};
    LONG style = 0;
    app_program::configure = [&] {
      VornApp::SetApplicationName("apptest");
      VornApp::SetWindowMode(c.windowed);
      VornApp::SetWindowFrame(c.frame);
    };
    // Measures while the program is running and its window exists; the captured results are
    // compared after Main has returned.
    app_program::gameMain = [&] {
      HWND hwnd = VornApp::GetWindowHandle();
      GetWindowRect(hwnd, &outer);
      GetClientRect(hwnd, &client);
      style = GetWindowLongA(hwnd, GWL_STYLE);
      return 0;
    };
    VornApp::Main(GetModuleHandleA(nullptr));
    EXPECT_EQ(outer.left, c.outer.left);
    EXPECT_EQ(outer.top, c.outer.top);
    EXPECT_EQ(outer.right, c.outer.right);
    EXPECT_EQ(outer.bottom, c.outer.bottom);
    // GetClientRect reports left and top as 0, so right and bottom are the width and height.
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    EXPECT_EQ(style, c.style);
  }
}

TEST_F(AppTest, StartupTextLinesAndTheirLimits) {
  // Without a window (or with the flag 0) nothing is stored.
  VornApp::DrawStartupText("early");
  EXPECT_EQ(VornApp::GetStartupLineCount(), 0);

  std::vector<std::string> lines;
  // Option 0x01 starts graphics, which accounts for the DirectXGraphics line among the five that
  // start-up writes itself.
  app_program::configure = [] {
    VornApp::SetApplicationName("apptest");
    VornApp::SetUseOption(0x01);
  };
  app_program::gameMain = [&] {
    VornApp::SetDrawStartupText(0);
    VornApp::DrawStartupText("hidden");
    VornApp::SetDrawStartupText(1);
    // Cut to 127 characters when stored. With the five start-up lines this makes six, so 26 of the
    // 40 calls below fill the table to 32 and the other 14 are dropped.
    VornApp::DrawStartupText(std::string(300, 'x').c_str());
    for (int i = 0; i < 40; ++i) VornApp::DrawStartupText("more");
    for (int i = 0; i < VornApp::GetStartupLineCount(); ++i)
      lines.emplace_back(VornApp::GetStartupLine(i));
    return 0;
  };
  VornApp::Main(GetModuleHandleA(nullptr));
  ASSERT_EQ(lines.size(), 32u);
  EXPECT_EQ(lines[0], "■ Vorn3rd Phase 10.20... 2003.07.29");
  EXPECT_EQ(lines[1], " -> Create Window...");
  EXPECT_EQ(lines[2], " -> Check System...");
  EXPECT_EQ(lines[3], " -> Initialize MultimediaTimer...");
  EXPECT_EQ(lines[4], " -> Initialize DirectXGraphics...");
  // Also shows that "hidden" took no slot: the long line directly follows the last one from
  // start-up.
  EXPECT_EQ(lines[5], std::string(127, 'x'));
  EXPECT_EQ(lines[6], "more");
  // Valid indices run from 0 to 31; the one past the end yields null.
  EXPECT_EQ(VornApp::GetStartupLine(32), nullptr);
}

// The queued answers are used up in order, one for each box. IDYES becomes 1 and IDNO becomes 0.
TEST_F(AppTest, MessageBoxesAreBoundedAndYesNoMeansYes) {
  platform::testing::MessageBoxCapture boxes;
  boxes.QueueAnswer(IDOK);
  boxes.QueueAnswer(IDYES);
  boxes.QueueAnswer(IDNO);
  const std::string huge(6000, 'm');
  EXPECT_EQ(VornApp::MessageBox(MB_OK, "cap", "%s!", huge.c_str()), IDOK);
  EXPECT_EQ(VornApp::MessageBoxYesNo("q", "%d", 5), 1u);
  EXPECT_EQ(VornApp::MessageBoxYesNo("q", "%d", 6), 0u);
  auto shown = boxes.Boxes();
  ASSERT_EQ(shown.size(), 3u);
  // The formatted text would be 6000 + 1 = 6001 characters; it is cut to 4095, so the closing
  // exclamation mark is lost as well.
  EXPECT_EQ(shown[0].text.size(), 4095u);
  EXPECT_EQ(shown[0].caption, "cap");
  EXPECT_EQ(shown[1].text, "5");
  EXPECT_EQ(shown[1].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
}

TEST_F(AppTest, LogAppendsOnlyOnceAFileIsSet) {
  VornApp::Log("nowhere %d\n", 1);  // no log file: nothing happens
  std::string path;
  // The default configuration sets no log file, so start-up has written nothing to this one and
  // its whole content comes from the two calls here.
  app_program::gameMain = [&path] {
    // The log file lives beside the executable; give it a name of this test run.
    char name[64];
    // The process id keeps test processes that run at the same time from sharing a file.
    std::snprintf(name, sizeof(name), "apptest_%d.log", static_cast<int>(getpid()));
    VornApp::SetLogFile(name);
    VornApp::Log("a%d", 1);
    VornApp::Log("b\n");
    path = std::string(VornApp::GetExeDirectory()) + "\\" + name;
    // Binary mode keeps the line ending as stored. Log adds no newline of its own, so "a1" and "b"
    // join up, while the "\n" of the second call is written as "\r\n".
    FILE* f = PlatformFopen(path.c_str(), "rb");
    // ASSERT_NE contains a plain return and does not compile in a lambda that returns int, hence
    // the separate null check.
    EXPECT_NE(f, nullptr);
    if (f) {
      char buf[64] = {};
      size_t n = std::fread(buf, 1, sizeof(buf) - 1, f);
      std::fclose(f);
      EXPECT_EQ(std::string(buf, n), "a1b\r\n");
    }
    return 0;
  };
  VornApp::Main(GetModuleHandleA(nullptr));
  // The checks above sit inside the main function; had it not run, they would be skipped without a
  // failure.
  EXPECT_EQ(vorn_trace::Count("GameMain"), 1);
  // The teardown logged too: stop logging, then remove the file, so that no run leaves one.
  vorn_app::S().logPath[0] = '\0';
  EXPECT_TRUE(DeleteFileA(path.c_str()));
  EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(AppTest, FindFilesCountsAndWritesFullPaths) {
  for (const char* f : {"a.txt", "b.TXT", "c.dat"}) std::ofstream(dir_ + "/" + f) << "x";
  // A null buffer only asks for the number of matches. The extension is compared without regard to
  // case, so b.TXT counts.
  EXPECT_EQ(VornApp::FindFiles(dir_.c_str(), "txt", nullptr), 2u);
  // One slot of 256 characters for each match; the second path therefore starts at offset 256. The
  // caller has to size the buffer from the count, as FindFiles is given no length.
  std::vector<char> out(2 * 256);
  ASSERT_EQ(VornApp::FindFiles(dir_.c_str(), "txt", out.data()), 2u);
  EXPECT_EQ(std::string(out.data()), dir_ + "\\a.txt");
  EXPECT_EQ(std::string(out.data() + 256), dir_ + "\\b.TXT");
  EXPECT_EQ(VornApp::FindFiles(dir_.c_str(), "none", nullptr), 0u);
}

// The current directory is read inside the main function to show that start-up has already moved
// to the executable's folder by then.
TEST_F(AppTest, ExeDirectoryIsTheCurrentDirectory) {
  std::string seen;
  app_program::gameMain = [&] {
    char cwd[512];
    GetCurrentDirectoryA(sizeof(cwd), cwd);
    seen = cwd;
    return 0;
  };
  VornApp::Main(GetModuleHandleA(nullptr));
  char exe[256];
  ASSERT_GT(GetModuleFileNameA(nullptr, exe, sizeof(exe)), 0u);
  std::string folder(exe);
  // Drops the file name together with the backslash before it, since GetExeDirectory has no
  // trailing separator.
  folder.resize(folder.rfind('\\'));
  EXPECT_EQ(std::string(VornApp::GetExeDirectory()), folder);
  EXPECT_EQ(seen, folder);
}

}  // namespace
