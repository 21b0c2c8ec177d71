/*
 * Turns the bytes of an X file into a tree of nodes whose data is laid out as their templates
 * prescribe. ParseDocument reads the header, then loops over the top level, adding templates to
 * the document's set and handing other names to Parser::ParseObject. That method reads the members
 * through ParseStruct, ParseMember, ParseElement and ParsePrimitive, then the nested objects and
 * references through ParseChildren, which calls it again. A template must come before the objects
 * that use it, as lookups see only what has been added so far.
 */
#include "platform/dxfile/document.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace platform::dxfile {

namespace {

// Top-level objects have depth 0, so depth 64 is accepted and 65 refused. This bounds the
// recursion between ParseObject and ParseChildren.
constexpr int kMaxNesting = 64;

class Parser {
 public:
  // The budget limits the elements of the whole file and is never refilled: 1000 input bytes allow
  // 69536. It is needed because an array of memberless structs can consume no binary tokens, so
  // the input's length alone would not stop a huge count.
  Parser(Tokenizer& tokens, Document* document, size_t inputSize)
      : tokens_(tokens), document_(document), budget_(inputSize * 4 + 65536) {}

  HRESULT ParseObject(const std::string& typeName, int depth, Node* node);

 private:
  // Consumes the token only on a match; otherwise it stays for the next reader, which is what
  // makes optional punctuation possible.
  bool TakePunct(char punct) {
    const Token* next = tokens_.Peek();
    if (!next || next->kind != TokenKind::kPunct || next->punct != punct) return false;
    Token taken;
    return tokens_.Next(&taken);
  }
  // The text encoding spells every separator; the binary one keeps only those after strings.
  bool Separator(char punct) {
    if (!tokens_.binary()) return TakePunct(punct);
    if (!TakePunct(',')) TakePunct(';');
    return true;
  }
  HRESULT ParseMember(const Template& t, size_t index, std::vector<uint64_t>* values, Node* node);
  HRESULT ParseElement(const Member& member, Node* node, uint64_t* value);
  HRESULT ParseStruct(const Template& t, Node* node, std::vector<Node::Slot>* slots);
  HRESULT ParsePrimitive(Primitive primitive, Node* node, uint64_t* value);
  HRESULT ParseChildren(int depth, Node* node);

  Tokenizer& tokens_;
  Document* document_;
  size_t budget_;
};

void Append(Node* node, const void* bytes, size_t size) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  node->bytes.insert(node->bytes.end(), p, p + size);
}

// Appends one value to the node's bytes. Only integers write *value; after a float or string it
// keeps the caller's 0.
HRESULT Parser::ParsePrimitive(Primitive primitive, Node* node, uint64_t* value) {
  Token token;
  if (!tokens_.Next(&token)) return DXFILEERR_PARSEERROR;
  switch (primitive) {
    case Primitive::kFloat:
    case Primitive::kDouble: {
      // Text may write a whole number such as 1 for a float member; in the binary encoding the
      // token must be a float.
      const bool number = token.kind == TokenKind::kFloat ||
                          (token.kind == TokenKind::kInteger && !tokens_.binary());
      if (!number) return DXFILEERR_PARSEERROR;
      if (primitive == Primitive::kFloat) {
        // A finite value beyond the float range has no float to become.
        if (std::isfinite(token.real) && std::fabs(token.real) > FLT_MAX) return DXFILEERR_BADVALUE;
        const float f = static_cast<float>(token.real);
        Append(node, &f, 4);
      } else {
        Append(node, &token.real, 8);
      }
      return DXFILE_OK;
    }
    case Primitive::kString: {
      if (token.kind != TokenKind::kString) return DXFILEERR_PARSEERROR;
      // The bytes hold the address of this copy, not the characters. Each string has its own
      // allocation so that the address stays good while node->strings grows, and it is valid only
      // as long as the node.
      auto copy = std::make_unique<char[]>(token.text.size() + 1);
      std::memcpy(copy.get(), token.text.c_str(), token.text.size() + 1);
      const char* pointer = copy.get();
      node->strings.push_back(std::move(copy));
      Append(node, &pointer, sizeof pointer);
      return DXFILE_OK;
    }
    default: break;
  }
  if (token.kind != TokenKind::kInteger) return DXFILEERR_PARSEERROR;
  int64_t low = 0, high = 0;
  switch (primitive) {
    case Primitive::kWord: high = 0xFFFF; break;
    case Primitive::kSword: low = -0x8000, high = 0x7FFF; break;
    case Primitive::kDword: high = 0xFFFFFFFF; break;
    case Primitive::kSdword: low = INT32_MIN, high = INT32_MAX; break;
    case Primitive::kChar: low = -128, high = 127; break;
    default: high = 0xFF; break;
  }
  // For example, the binary DWORD 0xFFFFFFFF becomes -1 for an SWORD member and passes the range
  // check, while the text number 4294967295 is refused there.
  int64_t integer = token.integer;
  // The binary encoding stores every integer as a DWORD: signed members read its bits.
  if (tokens_.binary() && low < 0) integer = static_cast<int32_t>(static_cast<uint32_t>(integer));
  if (integer < low || integer > high) return DXFILEERR_BADVALUE;
  const uint64_t bits = static_cast<uint64_t>(integer);
  const uint8_t le[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                         static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
  // Only the low bytes that the type needs are stored: WORD 0x1234 gives 34 12, and SWORD -2 gives
  // FE FF. A negative number is reported as 0, so using it as an array dimension yields an empty
  // array.
  Append(node, le, PrimitiveSize(primitive));
  *value = integer < 0 ? 0 : bits;
  return DXFILE_OK;
}

HRESULT Parser::ParseElement(const Member& member, Node* node, uint64_t* value) {
  if (budget_ == 0) return DXFILEERR_PARSEERROR;
  --budget_;
  if (member.primitive != Primitive::kNone) return ParsePrimitive(member.primitive, node, value);
  // Nested structs go inline into the same bytes and get no slots, since slots describe only the
  // members of the object's own template.
  return ParseStruct(*member.type, node, nullptr);
}

HRESULT Parser::ParseMember(const Template& t, size_t index, std::vector<uint64_t>* values,
                            Node* node) {
  const Member& member = t.members[index];
  uint64_t value = 0;
  if (!member.isArray) {
    if (HRESULT hr = ParseElement(member, node, &value); FAILED(hr)) return hr;
    (*values)[index] = value;
    return Separator(';') ? DXFILE_OK : DXFILEERR_PARSEERROR;
  }
  // Dimensions are constants or the values of members already read: a count member of 3 with a
  // constant 4 makes 12 elements. The limit is tested after each factor so that the product stays
  // small enough for the next multiplication; 100000 by 100000 is refused.
  uint64_t count = 1;
  for (const Dimension& d : member.dimensions) {
    count *= d.member >= 0 ? (*values)[static_cast<size_t>(d.member)] : d.constant;
    if (count > std::numeric_limits<uint32_t>::max()) return DXFILEERR_BADARRAYSIZE;
  }
  if (count == 0) {
    TakePunct(';');  // an empty array may still be closed
    return DXFILE_OK;
  }
  // When each element needs at least one value, a count above what remains cannot be met and is
  // refused before the loop appends anything.
  if (MinValues(member) > 0 && count > tokens_.Remaining()) return DXFILEERR_BADARRAYSIZE;
  for (uint64_t i = 0; i < count; ++i) {
    if (HRESULT hr = ParseElement(member, node, &value); FAILED(hr)) return hr;
    // This separator comes on top of those inside a struct element. Two three-float vectors in
    // text read 1;2;3;,4;5;6;; where the comma parts the elements and the last semicolon closes
    // the array.
    if (!Separator(i + 1 < count ? ',' : ';')) return DXFILEERR_PARSEERROR;
  }
  return DXFILE_OK;
}

HRESULT Parser::ParseStruct(const Template& t, Node* node, std::vector<Node::Slot>* slots) {
  std::vector<uint64_t> values(t.members.size(), 0);
  for (size_t i = 0; i < t.members.size(); ++i) {
    // Members are packed without padding: a DWORD followed by three floats gets the slots {0, 4}
    // and {4, 12}.
    const size_t start = node->bytes.size();
    if (HRESULT hr = ParseMember(t, i, &values, node); FAILED(hr)) return hr;
    if (slots) slots->push_back({start, node->bytes.size() - start});
  }
  return DXFILE_OK;
}

HRESULT Parser::ParseChildren(int depth, Node* node) {
  for (;;) {
    Token token;
    if (!tokens_.Next(&token)) return DXFILEERR_PARSEERROR;
    if (token.kind == TokenKind::kPunct && token.punct == '}') return DXFILE_OK;
    if (token.kind == TokenKind::kPunct && (token.punct == ',' || token.punct == ';')) continue;
    Child child;
    // A reference holds a name, a GUID, or a name followed by a GUID; a name after a GUID is an
    // error, and so are empty braces. The target is not looked up here, so it may be unknown or
    // come later in the file.
    if (token.kind == TokenKind::kPunct && token.punct == '{') {
      bool named = false;
      while (tokens_.Next(&token) && !(token.kind == TokenKind::kPunct && token.punct == '}')) {
        if (token.kind == TokenKind::kName && child.referenceName.empty() && !named)
          child.referenceName = token.text;
        else if (token.kind == TokenKind::kGuid && child.referenceId == GUID_NULL)
          child.referenceId = token.guid;
        else
          return DXFILEERR_PARSEERROR;
        named = true;
      }
      // The loop also ends when the tokenizer fails, which must not pass for a closing brace.
      if (tokens_.failed() || !named) return DXFILEERR_PARSEERROR;
    } else if (token.kind == TokenKind::kName) {
      child.data = std::make_unique<Node>();
      if (HRESULT hr = ParseObject(token.text, depth + 1, child.data.get()); FAILED(hr)) return hr;
      // The child's type is known only once it has been parsed, so the check against the parent's
      // template comes afterwards.
      if (!node->type->Allows(*child.data->type)) return DXFILEERR_BADOBJECT;
    } else {
      return DXFILEERR_PARSEERROR;
    }
    node->children.push_back(std::move(child));
  }
}

HRESULT Parser::ParseObject(const std::string& typeName, int depth, Node* node) {
  if (depth > kMaxNesting) return DXFILEERR_PARSEERROR;
  node->type = document_->templates.Find(typeName);
  if (!node->type) return DXFILEERR_NOTEMPLATE;
  // Added before its children, so a parent precedes them in all. The bare pointer relies on nodes
  // being held by unique_ptr and not moving as the vectors grow.
  document_->all.push_back(node);
  Token token;
  const Token* next = tokens_.Peek();
  if (next && next->kind == TokenKind::kName) {
    tokens_.Next(&token);
    node->name = token.text;
  }
  next = tokens_.Peek();
  if (next && next->kind == TokenKind::kGuid) {
    tokens_.Next(&token);
    node->id = token.guid;
  }
  if (!TakePunct('{')) return DXFILEERR_PARSEERROR;
  // A GUID inside the braces replaces one given before them.
  next = tokens_.Peek();
  if (next && next->kind == TokenKind::kGuid) {
    tokens_.Next(&token);
    node->id = token.guid;
  }
  if (HRESULT hr = ParseStruct(*node->type, node, &node->slots); FAILED(hr)) return hr;
  return ParseChildren(depth, node);
}

}  // namespace

const Node* Document::Find(const std::string& name, const GUID& id) const {
  // A name, when given, decides alone and the id is ignored. Among duplicates the first in file
  // order wins, and an empty name with GUID_NULL matches nothing.
  for (const Node* node : all)
    if ((!name.empty() && node->name == name) ||
        (name.empty() && id != GUID_NULL && node->id == id))
      return node;
  return nullptr;
}

HRESULT ParseDocument(const uint8_t* data, size_t size, const TemplateSet& registered,
                      bool templatesOnly, Document* document) {
  Header header;
  if (HRESULT hr = ReadHeader(data, size, &header); FAILED(hr)) return hr;
  // Must follow a successful ReadHeader: with fewer than kHeaderSize bytes the subtraction would
  // wrap around.
  Tokenizer tokens(data + kHeaderSize, size - kHeaderSize, header);
  Parser parser(tokens, document, size);
  // Works on a copy, so the file's templates never reach the caller's registered set.
  document->templates = registered;
  for (;;) {
    Token token;
    if (!tokens.Next(&token)) return DXFILEERR_PARSEERROR;
    if (token.kind == TokenKind::kEnd) return DXFILE_OK;
    if (token.kind != TokenKind::kName) return DXFILEERR_PARSEERROR;
    if (token.text == "template") {
      std::shared_ptr<const Template> parsed;
      if (HRESULT hr = ParseTemplate(tokens, document->templates, &parsed); FAILED(hr)) return hr;
      document->templates.Add(std::move(parsed));
      continue;
    }
    if (templatesOnly) return DXFILEERR_PARSEERROR;
    auto node = std::make_unique<Node>();
    if (HRESULT hr = parser.ParseObject(token.text, 0, node.get()); FAILED(hr)) return hr;
    // Only a completely parsed object joins the top level. A failure leaves the document half
    // filled, so callers have to discard it, as CreateEnumObject and RegisterTemplates do.
    document->objects.push_back(std::move(node));
  }
}

}  // namespace platform::dxfile
