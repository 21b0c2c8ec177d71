// The demo X files: the check parses each model, so a damaged one is named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folder_helpers.h"
#include "tools/mkdata/mkdata.h"

namespace {

using mkdatatest::OnDisk;
using mkdatatest::TempFolder;

TEST(MkdataModels, CheckParsesEveryModelAndNamesADamagedOne) {
  TempFolder folder;
  mkdatatest::LinkBuildFolder(folder.path());
  ASSERT_TRUE(mkdata::CheckFolder(folder.path()).empty());
  for (const std::string& name : mkdatatest::kDemoModelFiles) {
    SCOPED_TRACE(name);
    const std::string path = OnDisk(folder.path(), name);
    const std::vector<uint8_t> bytes = mkdatatest::ReadBytes(path);
    ASSERT_GT(bytes.size(), 40u);
    // Cut short: the model no longer parses, the picture is no longer a bitmap.
    mkdatatest::WriteBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 40));
    const mkdata::Problems problems = mkdata::CheckFolder(folder.path());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].rfind(name + ": ", 0), 0u) << problems[0];
    mkdatatest::WriteBytes(path, bytes);
  }
}

}  // namespace
