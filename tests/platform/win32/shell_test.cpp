// The shell's settings store and the refusals of its openers.
#include "platform/win32_shell.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/win32.h"

namespace {

// Writes values through one handle, closes it, and reads them back through another opened under a
// different spelling, so the data must live in the store and not in the handle.
TEST(ShellSettings, KeysIgnoreCaseAndOuterBackslashesAndValuesComeBackWhole) {
  HKEY made = nullptr, opened = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Shell Test\\", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &made, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  const char text[] = "hello";
  const DWORD number = 0x12345678;
  ASSERT_EQ(
      RegSetValueExA(made, "Greeting", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
      ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(made, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                           sizeof number),
            ERROR_SUCCESS);
  // A REG_DWORD must be exactly four bytes; two are refused.
  EXPECT_EQ(RegSetValueExA(made, "Bad", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 2),
            ERROR_INVALID_PARAMETER);
  RegCloseKey(made);

  // The same key under another spelling; parents exist too.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "\\SOFTWARE\\shell test", 0, KEY_ALL_ACCESS, &opened),
            ERROR_SUCCESS);
  DWORD type = 0, size = 0;
  // With no data buffer the call only reports the type and the size needed: 6, the five letters of
  // "hello" and the terminating null.
  EXPECT_EQ(RegQueryValueExA(opened, "greeting", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(size, sizeof text);
  char small[3] = {};
  // size goes in as the room available and comes back as the size needed, so it is set again
  // before each read. Here 3 goes in and 6 comes back with ERROR_MORE_DATA.
  size = sizeof small;
  EXPECT_EQ(
      RegQueryValueExA(opened, "Greeting", nullptr, &type, reinterpret_cast<BYTE*>(small), &size),
      ERROR_MORE_DATA);
  EXPECT_EQ(size, sizeof text);
  char whole[16] = {};
  size = sizeof whole;
  EXPECT_EQ(
      RegQueryValueExA(opened, "Greeting", nullptr, &type, reinterpret_cast<BYTE*>(whole), &size),
      ERROR_SUCCESS);
  EXPECT_STREQ(whole, "hello");
  DWORD read = 0;
  size = sizeof read;
  EXPECT_EQ(
      RegQueryValueExA(opened, "COUNT", nullptr, &type, reinterpret_cast<BYTE*>(&read), &size),
      ERROR_SUCCESS);
  EXPECT_EQ(read, number);
  EXPECT_EQ(RegQueryValueExA(opened, "Missing", nullptr, &type, nullptr, &size),
            ERROR_FILE_NOT_FOUND);
  RegCloseKey(opened);
  HKEY parent = nullptr;
  // Creating Software\Shell Test also made its parent, which can be opened by itself.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software", 0, KEY_ALL_ACCESS, &parent),
            ERROR_SUCCESS);
  RegCloseKey(parent);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Nothing Here", 0, KEY_ALL_ACCESS, &parent),
            ERROR_FILE_NOT_FOUND);
  // parent still held the handle closed above; a failed open must reset it to null.
  EXPECT_EQ(parent, nullptr);
  int notAKey = 0;
  EXPECT_EQ(RegSetValueExA(reinterpret_cast<HKEY>(&notAKey), "x", 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(text), sizeof text),
            ERROR_INVALID_HANDLE);

  // Only the wallpaper setting is known; with the profile flag it is kept in the store.
  EXPECT_EQ(SystemParametersInfoA(0x0071, 0, nullptr, 0), FALSE);
  char wall[] = "sky.bmp";
  // SPIF_UPDATEINIFILE asks for the setting to be kept, so it can be read back below as the
  // Wallpaper value under Control Panel\Desktop.
  EXPECT_EQ(SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, wall, SPIF_UPDATEINIFILE), TRUE);
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_ALL_ACCESS, &opened),
            ERROR_SUCCESS);
  size = sizeof whole;
  EXPECT_EQ(
      RegQueryValueExA(opened, "Wallpaper", nullptr, &type, reinterpret_cast<BYTE*>(whole), &size),
      ERROR_SUCCESS);
  EXPECT_STREQ(whole, "sky.bmp");
  RegCloseKey(opened);
}

// Each refusal must give its own code, so a caller can tell a missing file from a file that
// nothing can open.
TEST(ShellOpeners, RefusalsSayWhy) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("halvorinth-shell-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "doc.txt").string();
  std::ofstream(file) << "x";
  const char* path = std::getenv("PATH");
  const std::string oldPath = path ? path : "";
  // PATH now names a folder that holds only doc.txt, so no opener installed on the machine can be
  // found and started.
  setenv("PATH", dir.string().c_str(), 1);  // no opener here
  // ShellExecuteA returns its result as an HINSTANCE that is really a number; values above 32 mean
  // success.
  const auto code = [](HINSTANCE h) { return reinterpret_cast<intptr_t>(h); };
  // The file exists, but the print verb is refused.
  EXPECT_EQ(code(ShellExecuteA(nullptr, "print", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL)),
            SE_ERR_NOASSOC);
  // No opener can be found here either, yet the code names the missing file, so that is the reason
  // reported first.
  EXPECT_EQ(code(ShellExecuteA(nullptr, "open", (dir / "none.txt").string().c_str(), nullptr,
                               nullptr, SW_SHOWNORMAL)),
            SE_ERR_FNF);
  // A null verb asks for the default action. The file is there, so the missing opener is what
  // fails.
  EXPECT_EQ(code(ShellExecuteA(nullptr, nullptr, file.c_str(), nullptr, nullptr, SW_SHOWNORMAL)),
            SE_ERR_NOASSOC);
  // A file that is no program does not start.
  char line[512];
  // The quotes keep the path in one piece if it contains spaces. CreateProcessA takes a writable
  // command line, hence the array.
  std::snprintf(line, sizeof line, "\"%s\" argument", file.c_str());
  PROCESS_INFORMATION info{};
  EXPECT_EQ(
      CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info),
      FALSE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // The environment belongs to the whole process, so PATH is put back for the tests that follow.
  setenv("PATH", oldPath.c_str(), 1);
  std::filesystem::remove_all(dir);
}

}  // namespace
