// The demo scene module: its files pass its own check, and the check notices a cut scene and a
// texture missing from the archive.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "folder_helpers.h"
#include "tools/mkdata/mkdata.h"
#include "tools/zag/zag_writer.h"

namespace {

// Looks the module up by name in the generator's list, has it generate its files in memory, writes
// them to a temporary folder and runs its check there. The same check then runs on two damaged
// states of that folder. The first damage is undone before the second is made, so each result
// answers for one fault.
const mkdata::Module* SceneModule() {
  for (const mkdata::Module& m : mkdata::Modules())
    if (std::string(m.name) == "demo scenes") return &m;
  return nullptr;
}

TEST(MkdataDemoScenes, FilesPassTheCheckAndDamageIsNoticed) {
  const mkdata::Module* module = SceneModule();
  ASSERT_NE(module, nullptr);
  std::vector<mkdata::DataFile> files;
  std::string error;
  ASSERT_TRUE(module->generate(&files, &error)) << error;
  ASSERT_EQ(files.size(), 2u);
  mkdatatest::TempFolder folder;
  // WriteBytes makes no folders, so this one has to exist before the loop.
  std::filesystem::create_directories(folder.path() + "/demo/scenes");
  for (const mkdata::DataFile& f : files)
    mkdatatest::WriteBytes(mkdatatest::OnDisk(folder.path(), f.name), f.bytes);
  auto problems = [&] {
    mkdata::Problems found;
    module->check(folder.path(), &found);
    return found;
  };
  EXPECT_TRUE(problems().empty());

  // An archive without the rider's texture.
  const std::string archive = mkdatatest::OnDisk(folder.path(), "demo\\scenes\\textures.dat");
  const std::vector<uint8_t> whole = mkdatatest::ReadBytes(archive);
  zagwriter::Archive partial;
  partial.AddPicture("ground", {1, 1, {0, 0, 0, 255}}, 1);
  partial.AddPicture("box", {1, 1, {0, 0, 0, 255}}, 1);
  mkdatatest::WriteBytes(archive, partial.Bytes());
  mkdata::Problems found = problems();
  // Exactly one: the two textures still there, though only 1 x 1 pixel each, must not be reported.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NE(found[0].find("\"rider\""), std::string::npos) << found[0];
  mkdatatest::WriteBytes(archive, whole);

  // A scene cut short.
  const std::string scene = mkdatatest::OnDisk(folder.path(), "demo\\scenes\\scene.zsf");
  std::vector<uint8_t> bytes = mkdatatest::ReadBytes(scene);
  bytes.resize(bytes.size() - 7);
  mkdatatest::WriteBytes(scene, bytes);
  found = problems();
  // One cut may give rise to several problems, so only the first has to name the scene file.
  ASSERT_FALSE(found.empty());
  EXPECT_NE(found[0].find("scene.zsf"), std::string::npos) << found[0];
}

}  // namespace
