// Internal: a parsed X file: its templates and its tree of data objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dxfile/templates.h"

namespace platform::dxfile {

struct Node;

// A child of a data object: a data object of its own, or a reference to one by name or GUID.
struct Child {
  std::unique_ptr<Node> data;
  std::string referenceName;
  GUID referenceId{};
};

struct Node {
  std::shared_ptr<const Template> type;
  std::string name;
  GUID id{};
  std::vector<uint8_t> bytes;  // GetData's layout of the whole object
  // Where each member of the template lies in bytes.
  struct Slot {
    size_t offset = 0;
    size_t size = 0;
  };
  std::vector<Slot> slots;
  std::vector<std::unique_ptr<char[]>> strings;  // what the STRING members point to
  std::vector<Child> children;
};

struct Document {
  TemplateSet templates;
  std::vector<std::unique_ptr<Node>> objects;  // the top level, in file order
  std::vector<const Node*> all;                // every data object, in file order

  // The first data object of that name or GUID, or null.
  const Node* Find(const std::string& name, const GUID& id) const;
};

// Parses a whole file (header included) with `registered` and the file's own templates.
// With templatesOnly a data object is a parse error. Bounded: every loop is limited by the
// input's size, nesting by a fixed depth.
HRESULT ParseDocument(const uint8_t* data, size_t size, const TemplateSet& registered,
                      bool templatesOnly, Document* document);

}  // namespace platform::dxfile
