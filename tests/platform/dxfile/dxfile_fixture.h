// The DirectX File tests' fixture: one component with the standard templates, files handed
// over as program resources of type "XFILE", and a dump of whole object trees.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dxfile.h"

namespace dxfiletest {

// A data object with its children, as the interfaces report it. Data holds GetData's bytes
// with each STRING pointer of a TextureFilename or SkinWeights replaced by the text it points
// to, so that two parses compare equal.
struct Dumped {
  GUID type{};
  std::string name;
  std::vector<uint8_t> data;
  std::vector<Dumped> children;
  std::vector<std::string> references;  // names of the reference children, in order

  bool operator==(const Dumped& other) const = default;
};

class DxFileTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Parses bytes (a resource of that name) into the top-level objects, or fails the test
  // and returns nothing when CreateEnumObject fails.
  std::vector<Dumped> Parse(const std::vector<uint8_t>& bytes);
  std::vector<Dumped> Parse(const std::string& text);
  // CreateEnumObject's result for bytes handed over as a resource.
  HRESULT Open(const std::vector<uint8_t>& bytes, IDirectXFileEnumObject** objects = nullptr);
  HRESULT Open(const std::string& text, IDirectXFileEnumObject** objects = nullptr) {
    return Open(std::vector<uint8_t>(text.begin(), text.end()), objects);
  }

  IDirectXFile* component_ = nullptr;
  int resources_ = 0;
};

Dumped Dump(IDirectXFileData* data);
std::vector<Dumped> DumpAll(IDirectXFileEnumObject* objects);

// Values read out of GetData's bytes.
float FloatAt(const std::vector<uint8_t>& data, size_t offset);
uint32_t DwordAt(const std::vector<uint8_t>& data, size_t offset);

// The first object of this type in a depth-first walk, or null.
const Dumped* FindType(const std::vector<Dumped>& objects, const GUID& type);

}  // namespace dxfiletest
