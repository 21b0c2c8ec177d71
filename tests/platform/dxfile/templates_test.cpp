// The standard template set: it registers, and it holds every template the model loader reads
// under the identifiers the loader dispatches on.
#include <cstring>
#include <string>

#include "tests/platform/dxfile/dxfile_fixture.h"
#include "tools/xfile/x_writer.h"

namespace dxfiletest {
namespace {

class DxFileTemplatesTest : public DxFileTest {};

TEST_F(DxFileTemplatesTest, StandardSetHoldsTheLoadersTemplates) {
  EXPECT_EQ(D3DRM_XTEMPLATE_BYTES, std::strlen(reinterpret_cast<const char*>(D3DRM_XTEMPLATES)));
  struct Case {
    GUID type;
    const char* object;  // one object of the template, as small as it comes
  };
  const Case cases[] = {
      {TID_D3DRMFrame, "Frame f { }"},
      {TID_D3DRMFrameTransformMatrix,
       "FrameTransformMatrix { 1.0,0,0,0,0,1.0,0,0,0,0,1.0,0,0,0,0,1.0;; }"},
      {TID_D3DRMMesh, "Mesh { 1; 0.0;0.0;0.0;; 1; 3;0,0,0;; }"},
      {TID_D3DRMMeshNormals, "MeshNormals { 1; 0.0;1.0;0.0;; 1; 3;0,0,0;; }"},
      {TID_D3DRMMeshTextureCoords, "MeshTextureCoords { 1; 0.5;0.5;; }"},
      {TID_D3DRMMeshVertexColors, "MeshVertexColors { 1; 0;1.0;1.0;1.0;1.0;;; }"},
      {TID_D3DRMMeshMaterialList, "MeshMaterialList { 1; 1; 0; }"},
      {TID_D3DRMMaterial, "Material { 1.0;1.0;1.0;1.0;; 5.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }"},
      {TID_D3DRMTextureFilename, "TextureFilename { \"t.bmp\"; }"},
      {TID_D3DRMAnimationSet, "AnimationSet { }"},
      {TID_D3DRMAnimation, "Animation { }"},
      {TID_D3DRMAnimationKey, "AnimationKey { 0; 1; 0;4;1.0,0.0,0.0,0.0;;; }"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    const std::vector<Dumped> parsed = Parse(std::string("xof 0303txt 0032\n") + c.object + "\n");
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_EQ(parsed[0].type, c.type);
  }
}

TEST_F(DxFileTemplatesTest, StandardSetRegistersAgainAndInTheBinaryEncoding) {
  // A second registration of the same set replaces it and leaves every template usable.
  EXPECT_EQ(component_->RegisterTemplates(const_cast<unsigned char*>(D3DRM_XTEMPLATES),
                                          D3DRM_XTEMPLATE_BYTES),
            DXFILE_OK);
  EXPECT_EQ(Open(std::string("xof 0303txt 0032\nFrame { Frame { } }\n")), DXFILE_OK);
  // The same set in the binary encoding serves a component of its own.
  std::vector<uint8_t> binary = xwriter::ToBinary(reinterpret_cast<const char*>(D3DRM_XTEMPLATES));
  ASSERT_GT(binary.size(), 16u);
  IDirectXFile* other = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_CDirectXFile, nullptr, 7, IID_IDirectXFile,
                             reinterpret_cast<void**>(&other)),
            S_OK);
  EXPECT_EQ(other->RegisterTemplates(binary.data(), static_cast<DWORD>(binary.size())), DXFILE_OK);
  std::swap(other, component_);
  const std::vector<uint8_t> arm = xwriter::SkinnedArm({});
  const std::vector<Dumped> withBinaryTemplates = Parse(arm);
  std::swap(other, component_);
  other->Release();
  EXPECT_TRUE(withBinaryTemplates == Parse(arm));
  EXPECT_EQ(withBinaryTemplates.size(), 2u);
  // Cut anywhere, it registers nothing and says so.
  for (DWORD cut : {DWORD{0}, DWORD{15}, DWORD{100}, D3DRM_XTEMPLATE_BYTES - 3})
    EXPECT_TRUE(
        FAILED(component_->RegisterTemplates(const_cast<unsigned char*>(D3DRM_XTEMPLATES), cut)))
        << cut;
}

}  // namespace
}  // namespace dxfiletest
