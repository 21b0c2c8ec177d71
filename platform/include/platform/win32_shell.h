// Shell services over the Linux desktop: starting programs and documents, shell links, the
// user's desktop folder, the per-user settings store (registry keys under HKEY_CURRENT_USER),
// the desktop wallpaper setting, the input method switch and the common dialogs.
//
// What each maps to here:
//   CreateProcessA         the program is started directly (no shell) in its working folder;
//                          the child is reaped by the platform, so no handle is returned.
//   ShellExecuteA          "open" runs the desktop's opener, `xdg-open`, found on PATH.
//   IShellLinkA            saved through IPersistFile as a desktop launcher file
//                          ("[Desktop Entry]", Type=Application, Name, Comment, Exec).
//   SHGetSpecialFolderPathA  CSIDL_DESKTOP(DIRECTORY): XDG_DESKTOP_DIR of
//                          $XDG_CONFIG_HOME/user-dirs.dirs (default ~/.config), else ~/Desktop.
//   Reg*                   an in-process store of string and DWORD values by key path; keys
//                          are case-insensitive and a trailing backslash names the same key.
//   SystemParametersInfoA  SPI_SETDESKWALLPAPER with SPIF_UPDATEINIFILE stores "Wallpaper"
//                          under "Control Panel\Desktop"; there is no desktop to repaint.
//   WINNLSEnableIME        switches the display's text input on and off.
//   Dialogs                run the desktop's dialog program, `zenity` or else `kdialog`,
//                          found on PATH; without either every dialog answers cancelled.
// Texts and paths given and returned are Shift-JIS; paths returned are the names on disk.
#pragma once

#include "platform/win32_com.h"
#include "platform/win32_types.h"

// ---- Processes and documents.
#define NORMAL_PRIORITY_CLASS 0x00000020u

typedef struct _STARTUPINFOA {
  DWORD cb;
  DWORD dwFlags;
  WORD wShowWindow;
} STARTUPINFOA, *LPSTARTUPINFOA;

typedef struct _PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
} PROCESS_INFORMATION, *LPPROCESS_INFORMATION;

// Starts the program named by application (or, when that is null, by the first word of the
// command line, quotes allowed) with the rest of the command line as its arguments, in
// currentDirectory (null: ours). Security, inheritance, environment and creation flags are
// accepted and ignored. TRUE with dwProcessId set, or FALSE (ERROR_FILE_NOT_FOUND) when the
// program cannot be started. hProcess and hThread are always null.
BOOL CreateProcessA(LPCSTR application, LPSTR commandLine, void* processAttributes,
                    void* threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    void* environment, LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo,
                    LPPROCESS_INFORMATION processInformation);

#define SE_ERR_FNF 2
#define SE_ERR_NOASSOC 31

// Opens a file or address with the desktop's opener (operation "open" or null). Above 32 on
// success; SE_ERR_FNF for a file that does not exist, SE_ERR_NOASSOC when no opener is
// installed or the operation is another one.
HINSTANCE ShellExecuteA(HWND owner, LPCSTR operation, LPCSTR file, LPCSTR parameters,
                        LPCSTR directory, INT show);

// ---- Shell links.
DEFINE_GUID(CLSID_ShellLink, 0x00021401, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
            0x46);
DEFINE_GUID(IID_IShellLinkA, 0x000214EE, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
            0x46);
DEFINE_GUID(IID_IPersistFile, 0x0000010B, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
            0x46);

struct IShellLinkA : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetPath(LPCSTR file) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetDescription(LPCSTR name) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetWorkingDirectory(LPCSTR dir) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetArguments(LPCSTR args) = 0;
};

// Save writes the link to the file named (UTF-16); E_FAIL when it cannot be written or no
// path was set.
struct IPersistFile : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Save(LPCWSTR fileName, BOOL remember) = 0;
};

// ---- Folders.
#define CSIDL_DESKTOP 0x0000
#define CSIDL_DESKTOPDIRECTORY 0x0010

// The folder's path into path (MAX_PATH bytes): TRUE, or FALSE for another folder or a path
// that does not fit. With create the folder is made when missing.
BOOL SHGetSpecialFolderPathA(HWND owner, LPSTR path, int folder, BOOL create);

// ---- Settings store.
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))
#define REG_SZ 1
#define REG_DWORD 4
#define KEY_ALL_ACCESS 0xF003F
#define REG_OPTION_NON_VOLATILE 0
#define REG_CREATED_NEW_KEY 1
#define REG_OPENED_EXISTING_KEY 2
#ifndef ERROR_MORE_DATA
#define ERROR_MORE_DATA 234L
#endif

// ERROR_SUCCESS, or ERROR_INVALID_HANDLE / ERROR_INVALID_PARAMETER / ERROR_FILE_NOT_FOUND.
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
                     DWORD access, void* security, HKEY* result, LPDWORD disposition);
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, DWORD access, HKEY* result);
// REG_SZ data are kept up to their first NUL; REG_DWORD data must be 4 bytes.
LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size);
// With data null only *type and *size are given; ERROR_MORE_DATA when *size is too small.
LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD size);
LONG RegCloseKey(HKEY key);

#define SPI_SETDESKWALLPAPER 0x0014
#define SPIF_UPDATEINIFILE 0x0001
#define SPIF_SENDWININICHANGE 0x0002

// Only SPI_SETDESKWALLPAPER is known (pvParam: the picture's path); others give FALSE.
BOOL SystemParametersInfoA(UINT action, UINT uiParam, LPVOID pvParam, UINT winIni);

// ---- Input method.
// Switches the input method (text input) on or off for the process; returns the previous state.
BOOL WINNLSEnableIME(HWND window, BOOL enable);
BOOL WINNLSGetEnableStatus(HWND window);

// ---- Common dialogs.
#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000

// The filter is pairs of NUL-terminated strings (a name, then patterns separated by ';'),
// ended by an empty string; nFilterIndex picks a pair from 1 (0: the first).
typedef struct tagOFNA {
  DWORD lStructSize;
  HWND hwndOwner;
  LPCSTR lpstrFilter;
  DWORD nFilterIndex;
  LPSTR lpstrFile;
  DWORD nMaxFile;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  LPCSTR lpstrDefExt;
} OPENFILENAMEA, *LPOPENFILENAMEA;

// TRUE with the chosen path in lpstrFile (the default extension added to a name without one),
// FALSE when cancelled, when no dialog program exists or the path does not fit nMaxFile.
BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn);
BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn);

#define BIF_RETURNONLYFSDIRS 0x00000001
#define BIF_EDITBOX 0x00000010

struct ITEMIDLIST;
typedef ITEMIDLIST* LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;

typedef struct _browseinfoA {
  HWND hwndOwner;
  LPCITEMIDLIST pidlRoot;
  LPSTR pszDisplayName;
  LPCSTR lpszTitle;
  UINT ulFlags;
} BROWSEINFOA, *LPBROWSEINFOA;

// The chosen folder as an item list (free it with CoTaskMemFree), or null when cancelled.
LPITEMIDLIST SHBrowseForFolderA(LPBROWSEINFOA info);
// The folder's path into path (MAX_PATH bytes).
BOOL SHGetPathFromIDListA(LPCITEMIDLIST list, LPSTR path);
void CoTaskMemFree(LPVOID block);

#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002

typedef struct tagCHOOSECOLORA {
  DWORD lStructSize;
  HWND hwndOwner;
  COLORREF rgbResult;
  COLORREF* lpCustColors;
  DWORD Flags;
} CHOOSECOLORA, *LPCHOOSECOLORA;

// TRUE with the choice in rgbResult (0x00BBGGRR), FALSE when cancelled or without a dialog
// program.
BOOL ChooseColorA(LPCHOOSECOLORA choice);
