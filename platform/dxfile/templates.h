// Internal: templates (the types of data objects) and their parsing.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/dxfile/tokens.h"

namespace platform::dxfile {

enum class Primitive : uint8_t {
  kNone,  // a member of template type
  kWord,
  kDword,
  kFloat,
  kDouble,
  kChar,
  kUchar,
  kSword,
  kSdword,
  kString,
};

// Bytes of a primitive in GetData's layout.
size_t PrimitiveSize(Primitive primitive);

struct Member;
// The fewest values one element of this member's type takes from a file.
size_t MinValues(const Member& member);

struct Template;

// One array dimension: a constant, or the index of an earlier integer member of the template.
struct Dimension {
  uint32_t constant = 0;
  int member = -1;
};

struct Member {
  std::string name;
  Primitive primitive = Primitive::kNone;
  std::shared_ptr<const Template> type;  // for kNone
  bool isArray = false;
  std::vector<Dimension> dimensions;
};

enum class Restriction : uint8_t { kClosed, kOpen, kRestricted };

struct Template {
  std::string name;
  GUID id{};
  std::vector<Member> members;
  Restriction restriction = Restriction::kClosed;
  std::vector<std::string> allowedNames;  // kRestricted: by name ...
  std::vector<GUID> allowedIds;           // ... or by GUID
  int depth = 1;                          // nesting of template-typed members
  size_t minValues = 0;                   // the fewest values an instance takes from a file

  bool Allows(const Template& child) const;
};

// Templates by name. Copies share the templates themselves (they never change once made).
class TemplateSet {
 public:
  std::shared_ptr<const Template> Find(const std::string& name) const;
  // Adds or replaces the template of that name.
  void Add(std::shared_ptr<const Template> added);
  size_t size() const { return byName_.size(); }

 private:
  std::map<std::string, std::shared_ptr<const Template>> byName_;
};

// Parses one template definition after its "template" keyword, resolving member types in
// `known`. DXFILE_OK with *parsed set, or the failure.
HRESULT ParseTemplate(Tokenizer& tokens, const TemplateSet& known,
                      std::shared_ptr<const Template>* parsed);

}  // namespace platform::dxfile
