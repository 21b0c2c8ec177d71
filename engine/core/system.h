// VornSystem: the engine's static system utilities. The one format of its own is the ZSD data
// file, a small scrambled container for a block of bytes whose length the reader knows:
//
//   offset 0: "ZSD" and a NUL byte; offset 4: u32 n (little-endian); offset 8: n bytes, each
//   stored as the nibble swap of (byte XOR ((n + i) & 0xFF)).
//
// The desktop services go through the platform's shell (see platform/win32_shell.h): the
// wallpaper values land in its settings store, programs start in their own folder, documents
// open with the desktop's opener, shortcuts are launcher files, and the dialogs run the
// desktop's dialog program (cancelled when there is none).
#pragma once

#include <cstdint>

// Called between the steps of a long operation with 0; the result is ignored.
typedef uint32_t (*VornProgressCallback)(uint32_t);

class VornSystem {
 public:
  // Writes the ZSD file whole (temporary file, flush, rename): 1, or 0 when it cannot be
  // created or written, leaving an old file as it was. The callback runs whenever the count of
  // bytes still to write is a multiple of 65,536 after a byte.
  static uint32_t SaveData(const char* path, const void* source, uint32_t size,
                           VornProgressCallback callback);
  // Makes the program's folder current, then reads a ZSD file of exactly `size` payload bytes
  // into `destination`: 1 on success. A wrong magic or length, or a file that ends early,
  // gives 0 and leaves the destination untouched. The callback runs after byte i whenever i is
  // a multiple of 65,536.
  static uint32_t LoadData(const char* path, void* destination, uint32_t size,
                           VornProgressCallback callback);

  // Desktop services (see the top of this file).
  // HKEY_CURRENT_USER "Control Panel\desktop\": "Wallpaper" = path; style 0, 1, 2 also set
  // "TileWallpaper" / "WallpaperStyle" to "0"/"0", "1"/"0", "0"/"2"; unless noRefresh the
  // wallpaper setting is sent too. Returns 1.
  static uint32_t SetWallpaper(const char* path, int32_t style, int32_t noRefresh);
  // Starts folder + fileName with the folder as its working folder: 1 when it started.
  static uint32_t RunProgram(const char* folder, const char* fileName);
  static void OpenDocument(const char* path);
  // The chosen folder with a trailing backslash into output (MAX_PATH bytes): 1, or 0 when
  // cancelled.
  static uint32_t SelectFolder(char* output);
  // A file chosen in the program's folder (first filter) into output (256 bytes): 1, or 0.
  static uint32_t OpenFileDialog(char* output, const char* title, const char* filter,
                                 const char* defaultExtension);
  static uint32_t SaveFileDialog(char* output, const char* title, const char* filter,
                                 const char* defaultExtension);
  // A launcher at linkPath starting targetPath: 1 when written. COM must be entered.
  static uint32_t CreateShortcut(const char* linkPath, const char* description,
                                 const char* targetPath);
  // The user's desktop folder into output (MAX_PATH bytes): 1, or 0.
  static uint32_t GetDesktopFolder(char* output);
  // The chosen colour's blue, green and red: 1, or 0 when cancelled.
  static uint32_t ChooseColor(uint32_t* blue, uint32_t* green, uint32_t* red);
  // Text input (the input method) on or off for the whole program.
  static void EnableIme(int32_t enable);
  // The system folder of the original platform; this system has none and gives "".
  static void GetWindowsFolder(char* output);

  // Files and folders (paths in the engine's form).
  static int32_t DeleteFile(const char* path);    // 0, or -1 on failure
  static uint32_t GetFileSize(const char* path);  // 0 when the file cannot be opened
  static uint32_t CopyFile(const char* source, const char* destination);
  // Creates every folder along the path; existing ones are fine. Returns 1.
  static uint32_t CreateDirectories(const char* path);
  static uint32_t FileExists(const char* pathOrPattern);

  // Physical memory in bytes; either pointer may be null.
  static void GetMemoryStatus(uint64_t* total, uint64_t* available);
  // Each pointer may be null.
  static void GetLocalTime(uint32_t* year, uint32_t* month, uint32_t* dayOfWeek, uint32_t* day,
                           uint32_t* hour, uint32_t* minute, uint32_t* second,
                           uint32_t* millisecond);
  // Month 1-12; any other month gives 0 days and weekday -1.
  static int32_t GetDaysInMonth(int32_t year, int32_t month);
  // 0 Sunday to 6 Saturday: the weekday of the first day of the month.
  static int32_t GetFirstWeekday(int32_t year, int32_t month);

  // One two-byte JIS X 0208 character between its 7-bit JIS, EUC-JP and Shift_JIS forms.
  static void JisToEuc(uint8_t* out, const uint8_t* in);
  static void EucToJis(uint8_t* out, const uint8_t* in);
  static void JisToSjis(uint8_t* out, const uint8_t* in);
  static void SjisToJis(uint8_t* out, const uint8_t* in);
  static void EucToSjis(uint8_t* out, const uint8_t* in);
  static void SjisToEuc(uint8_t* out, const uint8_t* in);
};
