/*
 * Splits the body of an X file, text or binary, into one common token stream. ReadHeader decides
 * the encoding and float width, which the Tokenizer then needs for its reads. Peek fills a
 * one-token buffer through Read, Next empties it, and Read dispatches to the text or binary
 * reader. Both readers share a position in the caller's bytes, which must outlive the tokenizer.
 * The end of input is a token rather than an error, and a malformed token stops the stream for
 * good.
 */
#include <cstdlib>
#include <cstring>

#include "platform/dxfile/binary_tokens.h"
#include "platform/dxfile/tokens.h"

namespace platform::dxfile {

namespace {

bool IsNameStart(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }
// Dashes and dots may continue a name but not start one, so "Box-1.a" is a single name while "-1"
// goes to the number reader.
bool IsNameChar(uint8_t c) { return IsNameStart(c) || IsDigit(c) || c == '-' || c == '.'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads exactly `digits` characters, which the caller must know to be there. Up to 16 digits fit
// the result; *out is set on success only.
bool Hex(const char* text, int digits, uint64_t* out) {
  uint64_t value = 0;
  for (int i = 0; i < digits; ++i) {
    const int h = HexValue(text[i]);
    if (h < 0) return false;
    value = value << 4 | static_cast<uint64_t>(h);
  }
  *out = value;
  return true;
}

}  // namespace

// Checks the four-byte fields in file order, so the first bad one decides the error code.
// Compressed encodings are recognized merely to report them apart from an unknown format.
HRESULT ReadHeader(const uint8_t* data, size_t size, Header* header) {
  if (size < kHeaderSize || std::memcmp(data, "xof ", 4) != 0) return DXFILEERR_BADFILETYPE;
  if (std::memcmp(data + 4, "0302", 4) != 0 && std::memcmp(data + 4, "0303", 4) != 0)
    return DXFILEERR_BADFILEVERSION;
  if (std::memcmp(data + 8, "txt ", 4) == 0)
    header->binary = false;
  else if (std::memcmp(data + 8, "bin ", 4) == 0)
    header->binary = true;
  else if (std::memcmp(data + 8, "tzip", 4) == 0 || std::memcmp(data + 8, "bzip", 4) == 0)
    return DXFILEERR_BADFILECOMPRESSIONTYPE;
  else
    return DXFILEERR_BADFILETYPE;
  if (std::memcmp(data + 12, "0032", 4) == 0)
    header->doubles = false;
  else if (std::memcmp(data + 12, "0064", 4) == 0)
    header->doubles = true;
  else
    return DXFILEERR_BADFILEFLOATSIZE;
  return DXFILE_OK;
}

// The first three fields are numbers and the rest is a byte sequence. For "...-AB39-0020AF71E433",
// d is 0xAB39 and gives Data4[0] = AB and Data4[1] = 39; e is then shifted by 40, 32 and so on
// down to 0, giving 00 20 AF 71 E4 33.
bool ParseGuidText(const char* text, size_t length, GUID* guid) {
  if (length != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
    return false;
  uint64_t a, b, c, d, e;
  if (!Hex(text, 8, &a) || !Hex(text + 9, 4, &b) || !Hex(text + 14, 4, &c) ||
      !Hex(text + 19, 4, &d) || !Hex(text + 24, 12, &e))
    return false;
  guid->Data1 = static_cast<uint32_t>(a);
  guid->Data2 = static_cast<uint16_t>(b);
  guid->Data3 = static_cast<uint16_t>(c);
  guid->Data4[0] = static_cast<uint8_t>(d >> 8);
  guid->Data4[1] = static_cast<uint8_t>(d);
  for (int i = 0; i < 6; ++i) guid->Data4[2 + i] = static_cast<uint8_t>(e >> (40 - 8 * i));
  return true;
}

Tokenizer::Tokenizer(const uint8_t* data, size_t size, const Header& header, size_t maxName)
    : data_(data), size_(size), header_(header), maxName_(maxName) {}

// The pointer refers to the internal buffer and holds until Next takes the token. Failure is
// sticky: a failed read may leave the position inside a token, so reading on would misinterpret
// the bytes.
const Token* Tokenizer::Peek() {
  if (!peeked_) {
    if (failed_ || !Read(&peek_)) {
      failed_ = true;
      return nullptr;
    }
    peeked_ = true;
  }
  return &peek_;
}

bool Tokenizer::Next(Token* token) {
  if (!Peek()) return false;
  *token = std::move(peek_);
  peeked_ = false;
  return true;
}

// The token is reset first because Next moves out of the buffer, and because the readers set just
// the fields of their own kind. An untouched token has kind kEnd, which is how both readers signal
// the end, again on each later call.
bool Tokenizer::Read(Token* token) {
  *token = Token();
  return header_.binary ? ReadBinary(token) : ReadText(token);
}

bool Tokenizer::ReadText(Token* token) {
  // Loops because blanks and comments can follow each other in any number.
  for (;;) {
    while (pos_ < size_ && (data_[pos_] == ' ' || data_[pos_] == '\t' || data_[pos_] == '\r' ||
                            data_[pos_] == '\n' || data_[pos_] == '\f' || data_[pos_] == '\v'))
      ++pos_;
    if (pos_ >= size_) return true;  // kEnd
    const bool comment =
        data_[pos_] == '#' || (data_[pos_] == '/' && pos_ + 1 < size_ && data_[pos_ + 1] == '/');
    if (!comment) break;
    while (pos_ < size_ && data_[pos_] != '\n') ++pos_;
  }
  const uint8_t c = data_[pos_];
  if (c == '<') return ReadTextGuid(token);
  if (c == '"') {
    // There are no escapes: the text runs to the next quote, across line breaks if need be, and a
    // missing closing quote is an error.
    const size_t start = ++pos_;
    while (pos_ < size_ && data_[pos_] != '"') ++pos_;
    if (pos_ >= size_ || pos_ - start > kMaxString) return false;
    token->kind = TokenKind::kString;
    token->text.assign(reinterpret_cast<const char*>(data_ + start), pos_ - start);
    ++pos_;
    return true;
  }
  if (IsNameStart(c)) {
    const size_t start = pos_;
    while (pos_ < size_ && IsNameChar(data_[pos_])) ++pos_;
    if (pos_ - start > maxName_) return false;
    token->kind = TokenKind::kName;
    token->text.assign(reinterpret_cast<const char*>(data_ + start), pos_ - start);
    return true;
  }
  // A dot starts a number only before a digit. ".5" is a number, while the dots of "[...]" fall
  // through to punctuation.
  if (IsDigit(c) || c == '-' || c == '+' ||
      (c == '.' && pos_ + 1 < size_ && IsDigit(data_[pos_ + 1])))
    return ReadTextNumber(token);
  // strchr also finds the terminating zero of its list, so a zero byte needs the separate test to
  // be refused.
  if (std::strchr("{}[](),;.", c) != nullptr && c != 0) {
    token->kind = TokenKind::kPunct;
    token->punct = static_cast<char>(c);
    ++pos_;
    return true;
  }
  return false;
}

// Accepts an optional sign, digits with an optional point, and an optional exponent. "5." and ".5"
// are floats; "-", "." and "1e" are refused for want of digits.
bool Tokenizer::ReadTextNumber(Token* token) {
  const size_t start = pos_;
  bool real = false;
  if (data_[pos_] == '-' || data_[pos_] == '+') ++pos_;
  size_t digits = 0;
  while (pos_ < size_ && IsDigit(data_[pos_])) ++pos_, ++digits;
  if (pos_ < size_ && data_[pos_] == '.') {
    real = true;
    ++pos_;
    while (pos_ < size_ && IsDigit(data_[pos_])) ++pos_, ++digits;
  }
  if (digits == 0) return false;
  if (pos_ < size_ && (data_[pos_] == 'e' || data_[pos_] == 'E')) {
    real = true;
    ++pos_;
    if (pos_ < size_ && (data_[pos_] == '-' || data_[pos_] == '+')) ++pos_;
    size_t exponent = 0;
    while (pos_ < size_ && IsDigit(data_[pos_])) ++pos_, ++exponent;
    if (exponent == 0) return false;
  }
  if (pos_ - start > 64) return false;
  // The input need not end in a zero byte, so the conversion functions get a terminated copy.
  const std::string text(reinterpret_cast<const char*>(data_ + start), pos_ - start);
  if (real) {
    token->kind = TokenKind::kFloat;
    token->real = std::strtod(text.c_str(), nullptr);
    return true;
  }
  // Integers beyond 64 bits are refused here; the member's own range is checked on use.
  if (digits > 18) return false;
  // At most 18 digits get here, which stays below 2^63, so strtoll cannot overflow. Leading zeros
  // count toward the limit. The value goes into real as well, so a reader that wants a float can
  // use an integer token.
  token->kind = TokenKind::kInteger;
  token->integer = std::strtoll(text.c_str(), nullptr, 10);
  token->real = static_cast<double>(token->integer);
  return true;
}

bool Tokenizer::ReadTextGuid(Token* token) {
  // Looks for '>' with at most 40 characters between the brackets: 36 for the GUID and 4 for
  // blanks. This keeps a stray '<' from scanning the whole file.
  size_t end = pos_ + 1;
  while (end < size_ && end - pos_ <= 40 && data_[end] != '>') ++end;
  if (end >= size_ || data_[end] != '>') return false;
  // Blanks around the GUID text are allowed.
  size_t a = pos_ + 1, b = end;
  while (a < b && (data_[a] == ' ' || data_[a] == '\t')) ++a;
  while (b > a && (data_[b - 1] == ' ' || data_[b - 1] == '\t')) --b;
  if (!ParseGuidText(reinterpret_cast<const char*>(data_ + a), b - a, &token->guid)) return false;
  token->kind = TokenKind::kGuid;
  pos_ = end + 1;
  return true;
}

bool Tokenizer::ReadWord(uint16_t* value) {
  // pos_ never passes size_, so the subtraction cannot wrap, whereas adding a large count to pos_
  // could. The other reads test their bounds the same way.
  if (size_ - pos_ < 2) return false;
  *value = static_cast<uint16_t>(data_[pos_] | data_[pos_ + 1] << 8);
  pos_ += 2;
  return true;
}

bool Tokenizer::ReadDword(uint32_t* value) {
  if (size_ - pos_ < 4) return false;
  std::memcpy(value, data_ + pos_, 4);  // the file is little-endian, as is this machine
  pos_ += 4;
  return true;
}

bool Tokenizer::ReadBytes(size_t count, std::string* out) {
  if (size_ - pos_ < count) return false;
  out->assign(reinterpret_cast<const char*>(data_ + pos_), count);
  pos_ += count;
  return true;
}

// State left by an earlier token comes first: a string's terminator, then the rest of an open
// number list. Only when neither is left do the next two bytes hold a token code.
bool Tokenizer::ReadBinary(Token* token) {
  if (pendingPunct_ != 0) {
    token->kind = TokenKind::kPunct;
    token->punct = pendingPunct_;
    pendingPunct_ = 0;
    return true;
  }
  if (listLeft_ > 0) {
    --listLeft_;
    if (listFloats_) {
      token->kind = TokenKind::kFloat;
      if (header_.doubles) {
        if (size_ - pos_ < 8) return false;
        std::memcpy(&token->real, data_ + pos_, 8);
        pos_ += 8;
      } else {
        float value;
        if (size_ - pos_ < 4) return false;
        std::memcpy(&value, data_ + pos_, 4);
        pos_ += 4;
        // Widened to double, so callers see one type for either float size.
        token->real = value;
      }
    } else {
      uint32_t value;
      if (!ReadDword(&value)) return false;
      token->kind = TokenKind::kInteger;
      // Zero-extended: the bytes FF FF FF FF give 4294967295, not -1.
      token->integer = value;
      token->real = value;
    }
    return true;
  }
  if (pos_ >= size_) return true;  // kEnd
  uint16_t code;
  uint32_t count;
  if (!ReadWord(&code)) return false;
  switch (code) {
    case binary::kName:
      token->kind = TokenKind::kName;
      // The length is checked before any bytes are copied, so a huge count cannot cause a huge
      // allocation.
      return ReadDword(&count) && count <= maxName_ && ReadBytes(count, &token->text);
    case binary::kString: {
      uint16_t terminator;
      token->kind = TokenKind::kString;
      if (!ReadDword(&count) || count > kMaxString || !ReadBytes(count, &token->text) ||
          !ReadWord(&terminator))
        return false;
      if (terminator != binary::kSemicolon && terminator != binary::kComma) return false;
      // A string may carry its terminator inside its bytes; the text stops there.
      token->text.resize(std::strlen(token->text.c_str()));
      // The terminator is part of the string's record but comes out as its own token next,
      // matching a text string followed by ';' or ','.
      pendingPunct_ = binary::PunctOf(terminator);
      return true;
    }
    // The recursive call finds the open list and returns at once, so it goes one level deep.
    case binary::kInteger:  // read as a list of one
      listFloats_ = false;
      listLeft_ = 1;
      return ReadBinary(token);
    case binary::kGuid: {
      std::string bytes;
      if (!ReadBytes(16, &bytes)) return false;
      // Copied field by field: the first three are little-endian numbers in the file, the last
      // eight are plain bytes.
      std::memcpy(&token->guid.Data1, bytes.data(), 4);
      std::memcpy(&token->guid.Data2, bytes.data() + 4, 2);
      std::memcpy(&token->guid.Data3, bytes.data() + 6, 2);
      std::memcpy(token->guid.Data4, bytes.data() + 8, 8);
      token->kind = TokenKind::kGuid;
      return true;
    }
    case binary::kIntegerList:
    case binary::kFloatList: {
      if (!ReadDword(&count)) return false;
      listFloats_ = code == binary::kFloatList;
      const size_t width = listFloats_ && header_.doubles ? 8 : 4;
      // Dividing the bytes left avoids overflow in count * width: with 10 bytes left and 4-byte
      // values, 2 is the most allowed. A zero count is refused, since the call below would find no
      // open list and read a new token code instead.
      if (count == 0 || count > (size_ - pos_) / width) return false;
      listLeft_ = count;
      return ReadBinary(token);
    }
    default:
      if (const char punct = binary::PunctOf(code)) {
        token->kind = TokenKind::kPunct;
        token->punct = punct;
        return true;
      }
      // Keywords become ordinary names, so the parser compares text such as "array" whichever
      // encoding it came from.
      if (const char* keyword = binary::KeywordOf(code)) {
        token->kind = TokenKind::kName;
        token->text = keyword;
        return true;
      }
      return false;
  }
}

}  // namespace platform::dxfile
