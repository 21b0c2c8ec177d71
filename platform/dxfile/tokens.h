// Internal: the token stream of an X file body, the same for both encodings. The binary
// encoding's keyword tokens come out as the names the text encoding spells ("template",
// "array", "DWORD", "STRING" ...); its integer and float lists come out one number at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/dxfile.h"

namespace platform::dxfile {

// The 16-byte header: "xof ", version "0302" or "0303", "txt " or "bin ", float size.
struct Header {
  bool binary = false;
  bool doubles = false;  // float size 0064
};
constexpr size_t kHeaderSize = 16;
HRESULT ReadHeader(const uint8_t* data, size_t size, Header* header);

// Names and strings are cut off at these lengths: a longer one is a parse error.
constexpr size_t kMaxName = 255;
constexpr size_t kMaxString = 65535;

enum class TokenKind : uint8_t { kEnd, kName, kString, kInteger, kFloat, kGuid, kPunct };

struct Token {
  TokenKind kind = TokenKind::kEnd;
  char punct = 0;  // one of { } [ ] ( ) < > . , ;
  std::string text;
  int64_t integer = 0;
  double real = 0;
  GUID guid{};
};

class Tokenizer {
 public:
  // data and size cover the body after the header. Names longer than maxName are refused
  // (a writer that means to produce them passes a larger bound).
  Tokenizer(const uint8_t* data, size_t size, const Header& header, size_t maxName = kMaxName);

  // The next token without taking it. Null once the input is malformed.
  const Token* Peek();
  // Takes the next token; false (and failed()) once the input is malformed.
  bool Next(Token* token);
  bool failed() const { return failed_; }
  bool binary() const { return header_.binary; }
  // Bytes not yet read: an upper bound on the tokens still to come.
  size_t Remaining() const { return size_ - pos_ + listLeft_; }

 private:
  bool Read(Token* token);
  bool ReadText(Token* token);
  bool ReadBinary(Token* token);
  bool ReadTextNumber(Token* token);
  bool ReadTextGuid(Token* token);
  bool ReadWord(uint16_t* value);
  bool ReadDword(uint32_t* value);
  bool ReadBytes(size_t count, std::string* out);

  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  Header header_;
  size_t maxName_;
  bool failed_ = false;
  bool peeked_ = false;
  Token peek_;
  // An open binary list: values left and their kind; a string's terminator still to come.
  size_t listLeft_ = 0;
  bool listFloats_ = false;
  char pendingPunct_ = 0;
};

// The GUID of the text form "3D82AB46-62DA-11CF-AB39-0020AF71E433" (36 characters).
bool ParseGuidText(const char* text, size_t length, GUID* guid);

}  // namespace platform::dxfile
