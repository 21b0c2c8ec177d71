/*
 * Converts the text of an X file into the binary encoding and makes a checker bitmap for textures.
 * The conversion reads one token at a time and appends to a single byte vector, low byte first.
 * Numbers of data objects are held back in a ListWriter that shares this vector, so pending
 * numbers must be flushed before anything else is written. Tokens of template definitions are
 * written singly instead. A conversion that fails returns an empty vector, not the part already
 * written.
 */
#include "tools/xfile/x_writer.h"

#include <cstring>

#include "platform/dxfile/binary_tokens.h"
#include "platform/dxfile/tokens.h"

namespace xwriter {

namespace {

namespace bin = platform::dxfile::binary;
using platform::dxfile::Token;
using platform::dxfile::TokenKind;

void Put16(std::vector<uint8_t>* out, uint32_t v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>* out, uint32_t v) {
  for (int k = 0; k < 4; ++k) out->push_back(static_cast<uint8_t>(v >> (8 * k)));
}

void PutBytes(std::vector<uint8_t>* out, const void* bytes, size_t size) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  out->insert(out->end(), p, p + size);
}

// Searches PunctOf backwards over the range of punctuation codes; 0 means the character has none.
uint16_t PunctCode(char punct) {
  for (uint16_t code = bin::kOpenBrace; code <= bin::kSemicolon; ++code)
    if (bin::PunctOf(code) == punct) return code;
  return 0;
}

// Returns 0 for a word that is no keyword, which the caller then writes as a name. The null test
// passes over codes in the range that have no keyword.
uint16_t KeywordCode(const std::string& name) {
  for (uint16_t code = bin::kTemplate; code <= bin::kArray; ++code)
    if (const char* keyword = bin::KeywordOf(code); keyword && name == keyword) return code;
  return 0;
}

// Numbers of data objects gathered into one list until something else comes.
class ListWriter {
 public:
  ListWriter(std::vector<uint8_t>* out, bool doubles) : out_(out), doubles_(doubles) {}
  void Add(const Token& token) {
    const bool real = token.kind == TokenKind::kFloat;
    // Must come before floats_ changes, because Flush picks the list type by it: 1, 2, 0.5 becomes
    // an integer list of two and a float list of one.
    if (!values_.empty() && real != floats_) Flush();
    floats_ = real;
    values_.push_back(real ? token.real : static_cast<double>(token.integer));
  }
  // Does nothing without pending values, so it can be called before any token and never writes a
  // list of length 0.
  void Flush() {
    if (values_.empty()) return;
    Put16(out_, floats_ ? bin::kFloatList : bin::kIntegerList);
    Put32(out_, static_cast<uint32_t>(values_.size()));
    for (double v : values_) {
      if (!floats_) {
        // The step through a signed 64-bit integer keeps negative values defined: -1 becomes
        // 0xFFFFFFFF, while a direct cast from a negative double would be undefined.
        Put32(out_, static_cast<uint32_t>(static_cast<int64_t>(v)));
      } else if (doubles_) {
        PutBytes(out_, &v, 8);
      } else {
        const float f = static_cast<float>(v);
        PutBytes(out_, &f, 4);
      }
    }
    values_.clear();
  }

 private:
  // Borrowed from the caller, which writes to the same vector between flushes.
  std::vector<uint8_t>* out_;
  bool doubles_;
  bool floats_ = false;
  std::vector<double> values_;
};

}  // namespace

std::vector<uint8_t> ToBinary(const std::string& text) {
  const auto* data = reinterpret_cast<const uint8_t*>(text.data());
  platform::dxfile::Header header;
  // Input that is already binary is refused just like a bad header.
  if (FAILED(platform::dxfile::ReadHeader(data, text.size(), &header)) || header.binary) return {};
  std::vector<uint8_t> out(data, data + platform::dxfile::kHeaderSize);
  // Only the format field at offset 8 changes; the version and float size stay: "xof 0303txt 0064"
  // becomes "xof 0303bin 0064".
  std::memcpy(out.data() + 8, "bin ", 4);
  platform::dxfile::Tokenizer tokens(data + platform::dxfile::kHeaderSize,
                                     text.size() - platform::dxfile::kHeaderSize, header,
                                     platform::dxfile::kMaxString);
  ListWriter list(&out, header.doubles);
  int templateDepth = 0;  // brace depth inside a template definition, else 0
  bool inTemplate = false;
  Token token;
  while (tokens.Next(&token) && token.kind != TokenKind::kEnd) {
    const bool number = token.kind == TokenKind::kInteger || token.kind == TokenKind::kFloat;
    if (!inTemplate && number) {
      // For the box's vertices and faces this gives an integer list of 1 (the count 24), a float
      // list of 72, and an integer list of 49: the count 12 and four numbers for each triangle.
      list.Add(token);
      continue;
    }
    // Separators of data objects are implied by the lists: a list runs on across them.
    if (!inTemplate && token.kind == TokenKind::kPunct && token.punct != '{' && token.punct != '}')
      continue;
    list.Flush();
    switch (token.kind) {
      case TokenKind::kName:
        // The state is set before the keyword lookup, so the word "template" itself is written as
        // a keyword. Outside a definition the same lookup is skipped and words stay names.
        if (!inTemplate && token.text == "template") inTemplate = true, templateDepth = 0;
        if (const uint16_t code = inTemplate ? KeywordCode(token.text) : 0) {
          Put16(&out, code);
        } else {
          Put16(&out, bin::kName);
          Put32(&out, static_cast<uint32_t>(token.text.size()));
          PutBytes(&out, token.text.data(), token.text.size());
        }
        break;
      case TokenKind::kString: {
        Token terminator;
        // The binary string record carries its terminator, so the next token is taken here; left
        // to the loop, it would be dropped as a separator in a data object.
        if (!tokens.Next(&terminator) || terminator.kind != TokenKind::kPunct) return {};
        Put16(&out, bin::kString);
        Put32(&out, static_cast<uint32_t>(token.text.size()));
        PutBytes(&out, token.text.data(), token.text.size());
        Put16(&out, PunctCode(terminator.punct));
        break;
      }
      case TokenKind::kInteger:  // an array size of a template
        Put16(&out, bin::kInteger);
        Put32(&out, static_cast<uint32_t>(token.integer));
        break;
      case TokenKind::kGuid:
        Put16(&out, bin::kGuid);
        Put32(&out, token.guid.Data1);
        Put16(&out, token.guid.Data2);
        Put16(&out, token.guid.Data3);
        PutBytes(&out, token.guid.Data4, 8);
        break;
      case TokenKind::kPunct:
        Put16(&out, PunctCode(token.punct));
        if (inTemplate && token.punct == '{') ++templateDepth;
        // The decrement runs only for a closing brace inside a definition; at depth 0 the
        // definition ends and numbers are gathered into lists again.
        if (inTemplate && token.punct == '}' && --templateDepth == 0) inTemplate = false;
        break;
      default: return {};
    }
  }
  // The loop also stops when the tokenizer fails, so a failure has to be told apart from the
  // normal end.
  if (tokens.failed()) return {};
  list.Flush();
  return out;
}

// Colours are read as 0xRRGGBB, the top byte ignored, and stored blue first. A row takes 64 * 3 =
// 192 bytes, already a multiple of 4, so it needs no padding; another side length might. The
// positive height makes the first row written the bottom one.
std::vector<uint8_t> CheckerBmp(uint32_t colorA, uint32_t colorB) {
  constexpr uint32_t kSide = 64, kHeaders = 14 + 40, kImage = kSide * kSide * 3;
  std::vector<uint8_t> out = {'B', 'M'};
  for (uint32_t v : {kHeaders + kImage, 0u, kHeaders, 40u, kSide, kSide}) Put32(&out, v);
  Put16(&out, 1);
  Put16(&out, 24);
  for (uint32_t v : {0u, kImage, 2835u, 2835u, 0u, 0u}) Put32(&out, v);
  for (uint32_t y = 0; y < kSide; ++y)
    for (uint32_t x = 0; x < kSide; ++x) {
      // Squares of 8 pixels: x = 8, y = 0 gives 1 + 0, odd, so colorB; x = 8, y = 8 gives 2, even,
      // so colorA.
      const uint32_t c = ((x / 8 + y / 8) & 1) ? colorB : colorA;
      out.push_back(static_cast<uint8_t>(c));
      out.push_back(static_cast<uint8_t>(c >> 8));
      out.push_back(static_cast<uint8_t>(c >> 16));
    }
  return out;
}

}  // namespace xwriter
