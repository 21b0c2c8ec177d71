/*
 * Turns the token stream of a template definition into a Template that later definitions can use
 * as a member type. ParseTemplate reads the name and GUID, then passes members to ParseMember and
 * a bracketed restriction to ParseRestriction. Member types are resolved against the templates
 * already known, so nesting cannot form a cycle. Along the way each template gathers its nesting
 * depth and a lower bound on the values an instance takes. A failure leaves the caller's result
 * untouched.
 */
#include "platform/dxfile/templates.h"

#include <cstring>

namespace platform::dxfile {

namespace {

// Bounds on what a definition may ask for. A template without template-typed members has depth 1,
// so recursion through member types goes at most 32 levels deep.
constexpr int kMaxDepth = 32;
constexpr size_t kMaxMembers = 1024;
constexpr size_t kMaxDimensions = 8;

struct PrimitiveName {
  const char* name;
  Primitive primitive;
};

// clang-format off
constexpr PrimitiveName kPrimitives[] = {
    {"WORD", Primitive::kWord},     {"DWORD", Primitive::kDword},   {"FLOAT", Primitive::kFloat},
    {"DOUBLE", Primitive::kDouble}, {"CHAR", Primitive::kChar},     {"UCHAR", Primitive::kUchar},
    {"BYTE", Primitive::kUchar},    {"SWORD", Primitive::kSword},   {"SDWORD", Primitive::kSdword},
    {"STRING", Primitive::kString}, {"LPSTR", Primitive::kString},  {"cstring", Primitive::kString},
    {"CSTRING", Primitive::kString},
};
// clang-format on

Primitive PrimitiveNamed(const std::string& name) {
  // The comparison is case-sensitive, so a spelling missing from the table is taken for a template
  // name. kNone doubles as "not a primitive".
  for (const PrimitiveName& p : kPrimitives)
    if (name == p.name) return p.primitive;
  return Primitive::kNone;
}

bool IsInteger(Primitive p) {
  return p == Primitive::kWord || p == Primitive::kDword || p == Primitive::kChar ||
         p == Primitive::kUchar || p == Primitive::kSword || p == Primitive::kSdword;
}

// Takes the next token only if it is this punctuation; otherwise the token stays for the next
// read. Malformed input also gives false, so callers report it as a missing mark.
bool TakePunct(Tokenizer& tokens, char punct) {
  const Token* next = tokens.Peek();
  if (!next || next->kind != TokenKind::kPunct || next->punct != punct) return false;
  Token taken;
  return tokens.Next(&taken);
}

// Reads what follows '[' up to and including ']'. A constant leaves dimension->member at -1, which
// is how later code tells the two forms apart.
HRESULT ParseDimension(Tokenizer& tokens, const Template& t, Dimension* dimension) {
  Token token;
  if (!tokens.Next(&token)) return DXFILEERR_PARSEERROR;
  if (token.kind == TokenKind::kInteger) {
    if (token.integer < 0 || token.integer > UINT32_MAX) return DXFILEERR_BADARRAYSIZE;
    dimension->constant = static_cast<uint32_t>(token.integer);
  } else if (token.kind == TokenKind::kName) {
    // Only members already stored are searched, so a count has to stand before its array: nFaces
    // works for faces[nFaces] because it was parsed first. Arrays and non-integers cannot serve as
    // a size.
    for (size_t i = 0; i < t.members.size(); ++i) {
      const Member& m = t.members[i];
      if (m.name == token.text && !m.isArray && IsInteger(m.primitive))
        dimension->member = static_cast<int>(i);
    }
    if (dimension->member < 0) return DXFILEERR_BADARRAYSIZE;
  } else {
    return DXFILEERR_PARSEERROR;
  }
  return TakePunct(tokens, ']') ? DXFILE_OK : DXFILEERR_PARSEERROR;
}

// Reads one member whose first token, "array" or the type name, was already taken by
// ParseTemplate.
HRESULT ParseMember(Tokenizer& tokens, const TemplateSet& known, Template* t, const Token& first) {
  Member member;
  Token type = first;
  if (first.text == "array") {
    member.isArray = true;
    if (!tokens.Next(&type) || type.kind != TokenKind::kName) return DXFILEERR_PARSEERROR;
  }
  // Primitives are tried before templates; ParseTemplate refuses templates with a primitive's
  // name, since they could never be reached here.
  member.primitive = PrimitiveNamed(type.text);
  if (member.primitive == Primitive::kNone) {
    member.type = known.Find(type.text);
    // Only templates defined earlier: a template can never contain itself.
    if (!member.type) return DXFILEERR_NOTEMPLATE;
    if (member.type->depth + 1 > kMaxDepth) return DXFILEERR_PARSEERROR;
    // FloatKeys has depth 1, so TimedFloatKeys gets 2 and AnimationKey gets 3.
    t->depth = std::max(t->depth, member.type->depth + 1);
  }
  Token name;
  if (!tokens.Next(&name) || name.kind != TokenKind::kName) return DXFILEERR_PARSEERROR;
  member.name = name.text;
  if (member.isArray) {
    while (TakePunct(tokens, '[')) {
      if (member.dimensions.size() >= kMaxDimensions) return DXFILEERR_PARSEERROR;
      Dimension dimension;
      if (HRESULT hr = ParseDimension(tokens, *t, &dimension); FAILED(hr)) return hr;
      member.dimensions.push_back(dimension);
    }
    if (member.dimensions.empty()) return DXFILEERR_PARSEERROR;
  }
  if (!TakePunct(tokens, ';')) return DXFILEERR_PARSEERROR;
  if (t->members.size() >= kMaxMembers) return DXFILEERR_PARSEERROR;
  // An array counts for one value when its size is a constant above 0, else for none.
  bool counted = MinValues(member) > 0;
  for (const Dimension& d : member.dimensions) counted = counted && d.member < 0 && d.constant > 0;
  // A member adds at most one, even when its own type takes more, so the sum stays a lower bound
  // and cannot exceed the member limit. Vector gets 3, Matrix4x4 gets 1 for its matrix[16], and
  // Mesh gets 2 because its arrays are sized by members and may be empty.
  if (counted) ++t->minValues;
  t->members.push_back(std::move(member));
  return DXFILE_OK;
}

// "[...]" or "[Name <guid>, Name, ...]"; the opening bracket is taken.
HRESULT ParseRestriction(Tokenizer& tokens, Template* t) {
  // The tokenizer has no ellipsis token, so "..." arrives as three separate dots.
  if (TakePunct(tokens, '.')) {
    if (!TakePunct(tokens, '.') || !TakePunct(tokens, '.') || !TakePunct(tokens, ']'))
      return DXFILEERR_PARSEERROR;
    t->restriction = Restriction::kOpen;
    return DXFILE_OK;
  }
  t->restriction = Restriction::kRestricted;
  for (;;) {
    Token token;
    if (!tokens.Next(&token)) return DXFILEERR_PARSEERROR;
    if (token.kind == TokenKind::kName)
      t->allowedNames.push_back(token.text);
    else if (token.kind == TokenKind::kGuid)
      t->allowedIds.push_back(token.guid);
    else
      return DXFILEERR_PARSEERROR;
    const Token* next = tokens.Peek();
    if (!next) return DXFILEERR_PARSEERROR;
    // A GUID may follow a name without a comma. Both are stored, and Allows accepts a child that
    // matches either one.
    if (next->kind == TokenKind::kGuid) {
      tokens.Next(&token);
      t->allowedIds.push_back(token.guid);
    }
    if (TakePunct(tokens, ']')) return DXFILE_OK;
    if (!TakePunct(tokens, ',')) return DXFILEERR_PARSEERROR;
  }
}

}  // namespace

size_t PrimitiveSize(Primitive primitive) {
  switch (primitive) {
    case Primitive::kWord:
    case Primitive::kSword: return 2;
    case Primitive::kDword:
    case Primitive::kSdword:
    case Primitive::kFloat: return 4;
    case Primitive::kDouble: return 8;
    case Primitive::kChar:
    case Primitive::kUchar: return 1;
    // Strings are laid out as pointers, so this size follows the build's pointer width.
    case Primitive::kString: return sizeof(const char*);
    // A template-typed member has no size of its own here; it comes from its template.
    case Primitive::kNone: return 0;
  }
  return 0;
}

size_t MinValues(const Member& member) {
  return member.primitive != Primitive::kNone ? 1 : member.type->minValues;
}

bool Template::Allows(const Template& child) const {
  if (restriction == Restriction::kOpen) return true;
  if (restriction == Restriction::kClosed) return false;
  for (const std::string& n : allowedNames)
    if (n == child.name) return true;
  for (const GUID& g : allowedIds)
    if (g == child.id) return true;
  return false;
}

std::shared_ptr<const Template> TemplateSet::Find(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

// Replacing a name does not touch templates that already use the old one as a member type: they
// share ownership of it and keep its layout.
void TemplateSet::Add(std::shared_ptr<const Template> added) {
  byName_[added->name] = std::move(added);
}

HRESULT ParseTemplate(Tokenizer& tokens, const TemplateSet& known,
                      std::shared_ptr<const Template>* parsed) {
  auto t = std::make_shared<Template>();
  Token token;
  if (!tokens.Next(&token) || token.kind != TokenKind::kName) return DXFILEERR_PARSEERROR;
  t->name = token.text;
  if (PrimitiveNamed(t->name) != Primitive::kNone) return DXFILEERR_PARSEERROR;
  if (!TakePunct(tokens, '{')) return DXFILEERR_PARSEERROR;
  if (!tokens.Next(&token) || token.kind != TokenKind::kGuid) return DXFILEERR_PARSEERROR;
  t->id = token.guid;
  for (;;) {
    if (!tokens.Next(&token)) return DXFILEERR_PARSEERROR;
    if (token.kind == TokenKind::kPunct && token.punct == '}') break;
    if (token.kind == TokenKind::kPunct && token.punct == '[' &&
        t->restriction == Restriction::kClosed) {
      if (HRESULT hr = ParseRestriction(tokens, t.get()); FAILED(hr)) return hr;
      continue;
    }
    // A restriction must come last: once it is set, a further member or a second bracket ends up
    // here as an error. The end token does too, so an unclosed definition cannot loop.
    if (token.kind != TokenKind::kName || t->restriction != Restriction::kClosed)
      return DXFILEERR_PARSEERROR;
    if (HRESULT hr = ParseMember(tokens, known, t.get(), token); FAILED(hr)) return hr;
  }
  *parsed = std::move(t);
  return DXFILE_OK;
}

}  // namespace platform::dxfile
