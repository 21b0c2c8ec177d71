/*
 * Turns DirectX File bytes into plain trees that tests can compare with ==. SetUp creates the
 * component and registers the standard templates, which has to happen before a file is parsed.
 * Parse hands its bytes to Open, which publishes them as a program resource and opens an
 * enumerator on it; DumpAll then walks the top-level objects and Dump recurses into their
 * children. The results are copies, so they stay valid after the COM objects are released.
 */
#include "tests/platform/dxfile/dxfile_fixture.h"

#include <cstring>

#include "platform/testing/dxfile.h"
#include "platform/win32_resource.h"

namespace dxfiletest {

namespace {

const GUID kSkinWeights = {
    0x6F0D123B, 0xBAD2, 0x4167, {0xA0, 0xD0, 0x80, 0x22, 0x4F, 0x25, 0xFA, 0xBB}};

// Asks for the length first, then for the text. The length counts the terminating zero, so
// "box_mesh" reports 9 and is cut to 8; a length of 0 gives an empty name.
std::string NameOf(IDirectXFileObject* object) {
  DWORD length = 0;
  EXPECT_EQ(object->GetName(nullptr, &length), DXFILE_OK);
  std::string name(length, '\0');
  if (length > 0) {
    EXPECT_EQ(object->GetName(name.data(), &length), DXFILE_OK);
    name.resize(length - 1);
  }
  return name;
}

// Replaces the pointer at offset by the text it points to.
void InlineString(std::vector<uint8_t>* data, size_t offset) {
  if (data->size() < offset + sizeof(const char*)) return;
  const char* text;
  std::memcpy(&text, data->data() + offset, sizeof text);
  std::vector<uint8_t> out(data->begin(), data->begin() + static_cast<long>(offset));
  // The terminator is copied too, so later fields move by the text's size less the pointer's:
  // "arm_lower" puts 10 bytes where a 64-bit build had 8.
  out.insert(out.end(), text, text + std::strlen(text) + 1);
  out.insert(out.end(), data->begin() + static_cast<long>(offset + sizeof text), data->end());
  *data = out;
}

}  // namespace

void DxFileTest::SetUp() {
  platform::testing::ResetDirectXFile();
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  ASSERT_EQ(CoCreateInstance(CLSID_CDirectXFile, nullptr, 7, IID_IDirectXFile,
                             reinterpret_cast<void**>(&component_)),
            S_OK);
  ASSERT_EQ(component_->RegisterTemplates(const_cast<unsigned char*>(D3DRM_XTEMPLATES),
                                          D3DRM_XTEMPLATE_BYTES),
            DXFILE_OK);
}

void DxFileTest::TearDown() {
  // TearDown also runs after a failed SetUp, when the component may still be null. It is released
  // before COM is shut down.
  if (component_) component_->Release();
  CoUninitialize();
  platform::testing::ResetDirectXFile();
}

HRESULT DxFileTest::Open(const std::vector<uint8_t>& bytes, IDirectXFileEnumObject** objects) {
  // The counter gives each Open in a test its own resource name, so a second parse cannot pick up
  // the first one's bytes.
  const std::string name = "dxfile_test_" + std::to_string(++resources_);
  platform::AddProgramResource(name.c_str(), "XFILE", bytes.data(), bytes.size());
  DXFILELOADRESOURCE source = {nullptr, name.c_str(), "XFILE"};
  IDirectXFileEnumObject* opened = nullptr;
  const HRESULT hr = component_->CreateEnumObject(&source, DXFILELOAD_FROMRESOURCE, &opened);
  if (FAILED(hr)) {
    EXPECT_EQ(opened, nullptr);
  }
  // A caller that passes objects owns the enumerator and must release it; on failure it receives
  // null. Otherwise it is released here.
  if (objects)
    *objects = opened;
  else if (opened)
    opened->Release();
  return hr;
}

std::vector<Dumped> DxFileTest::Parse(const std::vector<uint8_t>& bytes) {
  IDirectXFileEnumObject* objects = nullptr;
  const HRESULT hr = Open(bytes, &objects);
  EXPECT_EQ(hr, DXFILE_OK);
  if (FAILED(hr)) return {};
  std::vector<Dumped> all = DumpAll(objects);
  objects->Release();
  return all;
}

std::vector<Dumped> DxFileTest::Parse(const std::string& text) {
  return Parse(std::vector<uint8_t>(text.begin(), text.end()));
}

Dumped Dump(IDirectXFileData* data) {
  Dumped out;
  const GUID* type = nullptr;
  EXPECT_EQ(data->GetType(&type), DXFILE_OK);
  out.type = *type;
  out.name = NameOf(data);
  DWORD size = 0;
  void* bytes = nullptr;
  EXPECT_EQ(data->GetData(nullptr, &size, &bytes), DXFILE_OK);
  out.data.assign(static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + size);
  if (out.type == TID_D3DRMTextureFilename || out.type == kSkinWeights) InlineString(&out.data, 0);
  IDirectXFileObject* child = nullptr;
  // Data children are dumped recursively, but a reference only adds its name and is not followed.
  // QueryInterface adds a count of its own, so both the queried interface and child are released.
  while (data->GetNextObject(&child) == DXFILE_OK) {
    IDirectXFileData* childData = nullptr;
    IDirectXFileDataReference* reference = nullptr;
    if (child->QueryInterface(IID_IDirectXFileData, reinterpret_cast<void**>(&childData)) == S_OK) {
      out.children.push_back(Dump(childData));
      childData->Release();
    } else if (child->QueryInterface(IID_IDirectXFileDataReference,
                                     reinterpret_cast<void**>(&reference)) == S_OK) {
      out.references.push_back(NameOf(reference));
      reference->Release();
    } else {
      ADD_FAILURE() << "a child that is neither data nor reference";
    }
    child->Release();
  }
  return out;
}

std::vector<Dumped> DumpAll(IDirectXFileEnumObject* objects) {
  std::vector<Dumped> all;
  IDirectXFileData* data = nullptr;
  while (objects->GetNextDataObject(&data) == DXFILE_OK) {
    all.push_back(Dump(data));
    data->Release();
  }
  // Tells a normal end of the file from an error that stopped the loop early.
  EXPECT_EQ(objects->GetNextDataObject(&data), DXFILEERR_NOMOREOBJECTS);
  return all;
}

float FloatAt(const std::vector<uint8_t>& data, size_t offset) {
  float value = 0;
  // memcpy is used because an inlined string can leave later fields unaligned. An offset out of
  // range records a failure and yields 0, and the test goes on.
  if (offset + 4 <= data.size())
    std::memcpy(&value, data.data() + offset, 4);
  else
    ADD_FAILURE() << "float at " << offset << " beyond " << data.size() << " bytes";
  return value;
}

uint32_t DwordAt(const std::vector<uint8_t>& data, size_t offset) {
  uint32_t value = 0;
  if (offset + 4 <= data.size())
    std::memcpy(&value, data.data() + offset, 4);
  else
    ADD_FAILURE() << "DWORD at " << offset << " beyond " << data.size() << " bytes";
  return value;
}

// Checks an object before its children. The result points into objects, so it is valid only while
// that vector lives unchanged.
const Dumped* FindType(const std::vector<Dumped>& objects, const GUID& type) {
  for (const Dumped& d : objects) {
    if (d.type == type) return &d;
    if (const Dumped* found = FindType(d.children, type)) return found;
  }
  return nullptr;
}

}  // namespace dxfiletest
