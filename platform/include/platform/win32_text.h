// Code-page conversion. The engine and the game hold Shift-JIS (code page 932) bytes; text is
// converted only where it leaves the system (glyph look-up, message boxes, titles, stderr, file
// names on disk). Conversions go through iconv's "CP932" table, which keeps 0x5C as '\' and
// 0x7E as '~' and knows the NEC/IBM extension rows. All functions are thread-safe.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32_types.h"

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_SJIS 932
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_NO_BEST_FIT_CHARS 0x00000400

// Code pages: CP_ACP and CP_OEMCP are 932 (the system's code page), 932 and CP_UTF8.
// cbMultiByte / cchWideChar of -1 means "up to and including the terminator"; a zero output
// size returns the size needed. Result: characters (bytes) written, 0 on failure with
// GetLastError() = ERROR_INSUFFICIENT_BUFFER, ERROR_INVALID_PARAMETER or
// ERROR_NO_UNICODE_TRANSLATION (invalid input with MB_ERR_INVALID_CHARS). Without that flag
// an invalid CP932 character becomes U+30FB (the code page's default character), invalid
// UTF-8 becomes U+FFFD; UTF-16 with no CP932 counterpart becomes lpDefaultChar or '?', and
// *lpUsedDefaultChar reports it. dwFlags of WideCharToMultiByte are accepted and ignored.
int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar);
int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                        LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                        LPBOOL lpUsedDefaultChar);

// Upper-cases the ASCII letters of the first `length` bytes in place; the trail byte of a
// two-byte CP932 character is never touched. Returns `length`.
DWORD CharUpperBuffA(LPSTR lpsz, DWORD cchLength);

#ifndef ERROR_NO_UNICODE_TRANSLATION
#define ERROR_NO_UNICODE_TRANSLATION 1113L
#endif

namespace platform {

// Lenient conversions for display: an invalid or unconvertible sequence becomes U+FFFD
// (towards UTF-8) or '?' (towards CP932); the rest is converted.
std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);

// Strict conversions: false (and *out unspecified) when any byte sequence is invalid or has no
// counterpart in the other encoding.
bool Cp932ToUtf8Strict(std::string_view cp932, std::string* out);
bool Utf8ToCp932Strict(std::string_view utf8, std::string* out);

std::u16string Cp932ToUtf16(std::string_view cp932);
std::string Utf16ToCp932(std::u16string_view utf16);

// One character: a single byte (code < 0x100) or lead * 256 + trail. Returns its Unicode code
// point, or 0 when the code is not a character of CP932.
char32_t Cp932CharToUtf32(unsigned code);

// True when byte b starts a two-byte CP932 character (0x81-0x9F, 0xE0-0xFC).
constexpr bool IsCp932LeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

}  // namespace platform
