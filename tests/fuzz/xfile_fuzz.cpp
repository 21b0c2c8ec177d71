// Fuzz target of the X-file parser (text and binary encodings, as the header says) with the
// standard templates registered: a parse either fails or gives objects whose member slots lie
// inside their data and whose strings are terminated.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/dxfile/document.h"

namespace {

const platform::dxfile::TemplateSet& Standard() {
  static const platform::dxfile::TemplateSet set = [] {
    platform::dxfile::Document parsed;
    if (FAILED(platform::dxfile::ParseDocument(D3DRM_XTEMPLATES, D3DRM_XTEMPLATE_BYTES, {}, true,
                                               &parsed)))
      __builtin_trap();
    return parsed.templates;
  }();
  return set;
}

void Walk(const platform::dxfile::Node& node) {
  if (node.slots.size() != node.type->members.size()) __builtin_trap();
  for (const auto& slot : node.slots)
    if (slot.offset + slot.size > node.bytes.size()) __builtin_trap();
  for (const auto& text : node.strings)
    if (std::strlen(text.get()) > platform::dxfile::kMaxString) __builtin_trap();
  if (node.name.size() > platform::dxfile::kMaxName) __builtin_trap();
  for (const auto& child : node.children)
    if (child.data) Walk(*child.data);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::dxfile::Document document;
  if (SUCCEEDED(platform::dxfile::ParseDocument(data, size, Standard(), false, &document))) {
    for (const auto& object : document.objects) Walk(*object);
    for (const auto& object : document.objects)
      for (const auto& child : object->children)
        if (!child.data) document.Find(child.referenceName, child.referenceId);
  }
  platform::dxfile::Document templates;
  platform::dxfile::ParseDocument(data, size, Standard(), true, &templates);
  return 0;
}
