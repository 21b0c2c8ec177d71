// Code-page conversion through iconv. Each thread keeps its own conversion descriptors, so the
// functions are thread-safe without a lock.
#include <errno.h>
#include <iconv.h>

#include <cstring>
#include <string>

#include "platform/win32_file.h"
#include "platform/win32_text.h"

namespace {

// The values also index the descriptor table, so they must stay consecutive from 0 and within its
// dimensions.
enum class Enc { kCp932, kUtf8, kUtf16, kUtf32 };

const char* IconvName(Enc e) {
  switch (e) {
    case Enc::kCp932: return "CP932";
    case Enc::kUtf8: return "UTF-8";
    case Enc::kUtf16: return "UTF-16LE";
    case Enc::kUtf32: return "UTF-32LE";
  }
  return "UTF-8";
}

// Bytes of one (possibly invalid) character of `e` at the start of [p, end): what a lenient
// conversion skips when iconv refuses it.
size_t CharLength(Enc e, const unsigned char* p, const unsigned char* end) {
  size_t avail = static_cast<size_t>(end - p);
  size_t n = 1;
  switch (e) {
    case Enc::kCp932: n = platform::IsCp932LeadByte(p[0]) ? 2 : 1; break;
    case Enc::kUtf8:
      // The lead byte announces the length, but a byte that is no continuation ends the character
      // early. For E3 81 41 the result is 2, so the valid letter 41 is kept and converted next.
      n = p[0] >= 0xF0 ? 4 : p[0] >= 0xE0 ? 3 : p[0] >= 0xC0 ? 2 : 1;
      for (size_t i = 1; i < n && i < avail; ++i)
        if ((p[i] & 0xC0) != 0x80) return i;
      break;
    case Enc::kUtf16: {
      n = 2;
      if (avail >= 4) {
        // A high surrogate takes the following unit with it, so a pair that cannot be converted
        // gives one replacement and not two.
        unsigned u = p[0] | (p[1] << 8);
        if (u >= 0xD800 && u < 0xDC00) n = 4;
      }
      break;
    }
    case Enc::kUtf32: n = 4; break;
  }
  // Limits the skip to what is left: a lone CP932 lead byte at the end counts as 1. The result is
  // at least 1 for non-empty input, which Convert needs to make progress.
  return n < avail ? n : avail;
}

struct Descriptors {
  // Indexed as [to][from]; the value -1 marks a descriptor that is not open.
  iconv_t cd[4][4];
  Descriptors() {
    for (auto& row : cd)
      for (auto& c : row) c = reinterpret_cast<iconv_t>(-1);
  }
  // The main thread's copy ends before the static destructors, which may still convert (a
  // module list logging its releases at exit): closed descriptors are marked so that such a
  // late use opens them again instead of using a closed one.
  ~Descriptors() {
    for (auto& row : cd)
      for (auto& c : row) {
        if (c != reinterpret_cast<iconv_t>(-1)) iconv_close(c);
        c = reinterpret_cast<iconv_t>(-1);
      }
  }
  // Opens a descriptor on first use and keeps it. A reused one is reset, because an earlier
  // conversion may have stopped halfway and left shift state behind. A failed open leaves -1 in
  // the slot, so the next call tries again.
  iconv_t Get(Enc to, Enc from) {
    iconv_t& c = cd[static_cast<int>(to)][static_cast<int>(from)];
    if (c == reinterpret_cast<iconv_t>(-1))
      c = iconv_open(IconvName(to), IconvName(from));
    else
      iconv(c, nullptr, nullptr, nullptr, nullptr);
    return c;
  }
};

thread_local Descriptors t_descriptors;

// Converts `in` (bytes of `from`) to bytes of `to`, appended to *out. With a null replacement
// any invalid or unconvertible character fails the conversion; otherwise it is skipped and the
// replacement (bytes of `to`) written instead. *replaced tells whether that happened.
bool Convert(Enc to, Enc from, const void* in, size_t inBytes, std::string* out,
             const std::string* replacement, bool* replaced = nullptr) {
  if (replaced) *replaced = false;
  iconv_t cd = t_descriptors.Get(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  const unsigned char* p = static_cast<const unsigned char*>(in);
  const unsigned char* end = p + inBytes;
  char buffer[1024];
  while (p < end) {
    char* src = const_cast<char*>(reinterpret_cast<const char*>(p));
    size_t left = static_cast<size_t>(end - p);
    char* dst = buffer;
    size_t room = sizeof buffer;
    size_t r = iconv(cd, &src, &left, &dst, &room);
    // Appended before the result is examined, because iconv may have converted valid characters
    // before it stopped. It has also moved src past them, so the next round starts at the first
    // unconverted byte.
    out->append(buffer, static_cast<size_t>(dst - buffer));
    p = reinterpret_cast<const unsigned char*>(src);
    if (r != static_cast<size_t>(-1)) continue;
    // The buffer is merely full; it has just been emptied into *out, so the loop goes on with the
    // rest.
    if (errno == E2BIG) continue;
    if (!replacement) return false;  // EILSEQ or EINVAL (a truncated last character)
    if (replaced) *replaced = true;
    out->append(*replacement);
    p += CharLength(from, p, end);
    // Clears the state left by the refused character before converting what follows it.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  char* dst = buffer;
  size_t room = sizeof buffer;
  // A null input makes iconv write out anything it still holds back, such as a character waiting
  // for a possible combining mark.
  iconv(cd, nullptr, nullptr, &dst, &room);
  out->append(buffer, static_cast<size_t>(dst - buffer));
  return true;
}

const std::string kUtf8Replacement = "\xEF\xBF\xBD";  // U+FFFD
const std::string kUtf16Replacement("\xFB\x30", 2);   // U+30FB, the code page's default
const std::string kCp932Question = "?";

// Reads little-endian pairs: the bytes FB 30 become 0x30FB. An odd last byte is dropped.
std::u16string BytesToU16(const std::string& bytes) {
  std::u16string s(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                 (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  return s;
}

std::string U16ToBytes(const char16_t* s, size_t n) {
  std::string bytes(n * 2, '\0');
  for (size_t i = 0; i < n; ++i) {
    bytes[2 * i] = static_cast<char>(s[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(s[i] >> 8);
  }
  return bytes;
}

// The ANSI and OEM code pages both mean CP932 here, whatever the locale of the host.
bool CodePageEncoding(UINT codePage, Enc* e) {
  switch (codePage) {
    case CP_ACP:
    case CP_OEMCP:
    case CP_SJIS: *e = Enc::kCp932; return true;
    case CP_UTF8: *e = Enc::kUtf8; return true;
    default: return false;
  }
}

}  // namespace

namespace platform {

// With a replacement given, Convert fails only if no descriptor can be opened, and the result is
// then empty.
std::string Cp932ToUtf8(std::string_view cp932) {
  std::string out;
  Convert(Enc::kUtf8, Enc::kCp932, cp932.data(), cp932.size(), &out, &kUtf8Replacement);
  return out;
}

std::string Utf8ToCp932(std::string_view utf8) {
  std::string out;
  Convert(Enc::kCp932, Enc::kUtf8, utf8.data(), utf8.size(), &out, &kCp932Question);
  return out;
}

// On failure *out may hold the part converted before the bad character, so callers must check the
// result before using it.
bool Cp932ToUtf8Strict(std::string_view cp932, std::string* out) {
  out->clear();
  return Convert(Enc::kUtf8, Enc::kCp932, cp932.data(), cp932.size(), out, nullptr);
}

bool Utf8ToCp932Strict(std::string_view utf8, std::string* out) {
  out->clear();
  return Convert(Enc::kCp932, Enc::kUtf8, utf8.data(), utf8.size(), out, nullptr);
}

std::u16string Cp932ToUtf16(std::string_view cp932) {
  std::string bytes;
  Convert(Enc::kUtf16, Enc::kCp932, cp932.data(), cp932.size(), &bytes, &kUtf16Replacement);
  return BytesToU16(bytes);
}

std::string Utf16ToCp932(std::u16string_view utf16) {
  std::string in = U16ToBytes(utf16.data(), utf16.size());
  std::string out;
  Convert(Enc::kCp932, Enc::kUtf16, in.data(), in.size(), &out, &kCp932Question);
  return out;
}

// Packs the code as one or two bytes and converts them: 0x8140 becomes 81 40 and yields U+3000.
// Zero means no such character, and is also the answer for code 0.
char32_t Cp932CharToUtf32(unsigned code) {
  if (code > 0xFFFF) return 0;
  unsigned char bytes[2];
  size_t n = 0;
  if (code >= 0x100) {
    if (!IsCp932LeadByte(static_cast<unsigned char>(code >> 8))) return 0;
    bytes[n++] = static_cast<unsigned char>(code >> 8);
  }
  bytes[n++] = static_cast<unsigned char>(code & 0xFF);
  // A lead byte alone is half a character, so it is refused before conversion.
  if (n == 1 && IsCp932LeadByte(bytes[0])) return 0;
  std::string out;
  // Four bytes are exactly one UTF-32 unit; a code that maps to a sequence of several is refused.
  if (!Convert(Enc::kUtf32, Enc::kCp932, bytes, n, &out, nullptr) || out.size() != 4) return 0;
  const unsigned char* u = reinterpret_cast<const unsigned char*>(out.data());
  return static_cast<char32_t>(u[0] | (u[1] << 8) | (u[2] << 16) |
                               (static_cast<uint32_t>(u[3]) << 24));
}

}  // namespace platform

int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar) {
  Enc from;
  if (!CodePageEncoding(CodePage, &from) || !lpMultiByteStr || cbMultiByte == 0 ||
      cbMultiByte < -1 || cchWideChar < 0 || (cchWideChar > 0 && !lpWideCharStr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A length of -1 counts the terminator as well, so the output is terminated too. With an
  // explicit length, a terminator appears only if the input contains one.
  size_t n = cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte);
  // The conditional yields a temporary string, which the reference keeps alive until the function
  // returns. Its bytes are UTF-16LE, so FD FF is U+FFFD.
  const std::string& replacement =
      from == Enc::kUtf8 ? std::string("\xFD\xFF", 2) : kUtf16Replacement;
  std::string bytes;
  if (!Convert(Enc::kUtf16, from, lpMultiByteStr, n, &bytes,
               (dwFlags & MB_ERR_INVALID_CHARS) ? nullptr : &replacement)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  std::u16string wide = BytesToU16(bytes);
  int needed = static_cast<int>(wide.size());
  // A capacity of 0 asks for the size, in units and not bytes, and writes nothing.
  if (cchWideChar == 0) return needed;
  if (needed > cchWideChar) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(lpWideCharStr, wide.data(), wide.size() * sizeof(WCHAR));
  return needed;
}

int WideCharToMultiByte(UINT CodePage, DWORD /*dwFlags*/, LPCWSTR lpWideCharStr, int cchWideChar,
                        LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                        LPBOOL lpUsedDefaultChar) {
  Enc to;
  // For UTF-8 the two default-character arguments must be null; passing either one is an error.
  if (!CodePageEncoding(CodePage, &to) || !lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 ||
      cbMultiByte < 0 || (cbMultiByte > 0 && !lpMultiByteStr) ||
      (to == Enc::kUtf8 && (lpDefaultChar || lpUsedDefaultChar))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t n = static_cast<size_t>(cchWideChar);
  if (cchWideChar == -1) {
    n = 0;
    while (lpWideCharStr[n]) ++n;
    ++n;
  }
  std::string in = U16ToBytes(lpWideCharStr, n);
  std::string replacement = to == Enc::kUtf8 ? kUtf8Replacement
                            : lpDefaultChar  ? std::string(lpDefaultChar)
                                             : kCp932Question;
  std::string out;
  bool replaced = false;
  Convert(to, Enc::kUtf16, in.data(), in.size(), &out, &replacement, &replaced);
  // Set before the size checks, so a size query and a call with too small a buffer report it as
  // well.
  if (lpUsedDefaultChar) *lpUsedDefaultChar = replaced ? TRUE : FALSE;
  int needed = static_cast<int>(out.size());
  if (cbMultiByte == 0) return needed;
  if (needed > cbMultiByte) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(lpMultiByteStr, out.data(), out.size());
  return needed;
}

DWORD CharUpperBuffA(LPSTR lpsz, DWORD cchLength) {
  if (!lpsz) return 0;
  for (DWORD i = 0; i < cchLength; ++i) {
    const auto b = static_cast<unsigned char>(lpsz[i]);
    // The second byte of a CP932 pair can have the value of a lowercase letter: in 83 61 the 61
    // must stay, or the pair would become another character. If the lead byte is the last one, the
    // extra step just ends the loop.
    if (platform::IsCp932LeadByte(b)) {
      ++i;
    } else if (b >= 'a' && b <= 'z') {
      lpsz[i] = static_cast<char>(b - 'a' + 'A');
    }
  }
  return cchLength;
}
