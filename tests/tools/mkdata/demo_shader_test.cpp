// The demo shader sources: both assemble, as the kind of program their names say, and the
// check notices a damaged one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/d3dx8.h"
#include "folder_helpers.h"
#include "tools/mkdata/mkdata.h"
#include "tools/mkdata/modules.h"

namespace {

TEST(MkdataDemoShaders, SourcesAssembleAndTheCheckNoticesDamage) {
  // The module alone: the whole folder would make every picture and sound too.
  const mkdata::Module module = mkdata::DemoShaderModule();
  std::vector<mkdata::DataFile> files;
  std::string error;
  ASSERT_TRUE(module.generate(&files, &error)) << error;
  int found = 0;
  for (const mkdata::DataFile& f : files) {
    if (f.name.rfind("demo\\shaders\\", 0) != 0) continue;
    ++found;
    LPD3DXBUFFER code = nullptr;
    ASSERT_EQ(D3DXAssembleShader(f.bytes.data(), static_cast<UINT>(f.bytes.size()), 0, nullptr,
                                 &code, nullptr),
              D3D_OK)
        << f.name;
    const DWORD version = *static_cast<const DWORD*>(code->GetBufferPointer());
    EXPECT_EQ(version,
              f.name.find(".psh") != std::string::npos ? D3DPS_VERSION(1, 1) : D3DVS_VERSION(1, 1));
    code->Release();
  }
  EXPECT_EQ(found, 2);

  mkdatatest::TempFolder folder;
  mkdatatest::LinkBuildFolder(folder.path());
  const std::string psh = mkdatatest::OnDisk(folder.path(), "demo\\shaders\\modulate.psh");
  mkdatatest::WriteBytes(psh, {'p', 's', '.', '9'});
  mkdata::Problems problems;
  module.check(folder.path(), &problems);
  ASSERT_EQ(problems.size(), 1u) << "the damaged source only";
  EXPECT_NE(problems[0].find("modulate.psh"), std::string::npos) << problems[0];
}

}  // namespace
