// "stg2.dat": the generated scenes pass their check, and the check finds what the dialogue
// window could not show.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "folder_helpers.h"
#include "game/data/dialogue_data.h"
#include "tools/mkdata/dialogue_scenes.h"
#include "tools/mkdata/mkdata.h"
#include "tools/mkdata/modules.h"

namespace {

using mkdatatest::OnDisk;
using mkdatatest::TempFolder;

// Generates "stg2.dat" through the dialogue module, writes it into a temporary folder and runs the
// module's check on it. One test reads the file back and looks at its size, opening words and used
// blocks; the other spoils one thing at a time and expects the check to say what is wrong.
// WriteDialogue has to come before Check, and a failed ASSERT inside it leaves only the helper,
// not the test that called it.
void WriteDialogue(const std::string& folder) {
  std::vector<mkdata::DataFile> files;
  std::string error;
  ASSERT_TRUE(mkdata::DialogueModule().generate(&files, &error)) << error;
  ASSERT_EQ(files.size(), 1u);
  ASSERT_EQ(files[0].name, "stg2.dat");
  mkdatatest::WriteBytes(OnDisk(folder, "stg2.dat"), files[0].bytes);
}

mkdata::Problems Check(const std::string& folder) {
  mkdata::Problems problems;
  mkdata::DialogueModule().check(folder, &problems);
  return problems;
}

// An empty list gives "", so comparing with "" prints every problem when the check finds one.
std::string Joined(const mkdata::Problems& problems) {
  std::string all;
  for (const std::string& p : problems) all += p + "\n";
  return all;
}

TEST(MkdataDialogue, TheScenesFillTheUsedBlocksAndPassTheCheck) {
  TempFolder folder;
  WriteDialogue(folder.path());
  EXPECT_EQ(Joined(Check(folder.path())), "");
  const std::string path = OnDisk(folder.path(), "stg2.dat");
  EXPECT_EQ(mkdatatest::ReadBytes(path).size(), 4u + 1546500u);

  auto file = std::make_unique<DialogueFile>();
  ASSERT_EQ(ReadDialogueFile(path.c_str(), *file), 1u);
  // The scene text is Shift-JIS: "ここから" opens block 0.
  EXPECT_EQ(DialogueRowText(file->blocks[0], 0, 0).substr(0, 8),
            "\x82\xb1\x82\xb1\x82\xa9\x82\xe7");
  std::vector<int> blocks;
  for (const mkdata::DialogueScene& s : mkdata::DialogueScenes()) blocks.push_back(s.block);
  // Vectors compare in order, so the scenes must also be listed by rising block; 1, 8 and 11 are
  // the gaps.
  EXPECT_EQ(blocks, (std::vector<int>{0, 2, 3, 4, 5, 6, 7, 9, 10, 12, 13, 14, 15, 16, 17}));
}

TEST(MkdataDialogue, TheCheckFindsWhatTheWindowCannotShow) {
  // `what` is both the trace label and the words the report must contain, so it has to follow the
  // check's own wording. In the "not Shift-JIS" case a space, 0x20, lands on a second byte, and
  // the second bytes of two-byte characters start at 0x40.
  struct Damage {
    const char* what;
    std::function<void(DialogueFile&)> apply;
  } damages[] = {
      {"no end marker", [](DialogueFile& f) { f.blocks[3].speaker[4] = 10; }},
      {"wider than the window",
       [](DialogueFile& f) { std::memset(f.blocks[0].text[2][1], 'w', 33); }},
      {"no NUL", [](DialogueFile& f) { std::memset(f.blocks[0].text[3][0], 'w', 256); }},
      {"holds a '%'", [](DialogueFile& f) { f.blocks[6].text[0][0][0] = '%'; }},
      {"not Shift-JIS", [](DialogueFile& f) { f.blocks[7].text[0][1][1] = ' '; }},
      {"reads", [](DialogueFile& f) { f.blocks[9].text[0][0][2] = 'x'; }},
      {"speaker without a window", [](DialogueFile& f) { f.blocks[10].speaker[0] = 7; }},
      {"pose outside 0-7", [](DialogueFile& f) { f.blocks[12].rightPose[1] = 8; }},
      {"unused block 8", [](DialogueFile& f) { f.blocks[8].speaker[0] = 1; }},
      {"fewer than 13 lines", [](DialogueFile& f) { f.blocks[16].speaker[10] = kDialogueEnd; }},
  };
  TempFolder folder;
  WriteDialogue(folder.path());
  const std::string path = OnDisk(folder.path(), "stg2.dat");
  const std::vector<uint8_t> good = mkdatatest::ReadBytes(path);
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    auto file = std::make_unique<DialogueFile>();
    // Back to the good file first, so that the damages do not add up.
    mkdatatest::WriteBytes(path, good);
    ASSERT_EQ(ReadDialogueFile(path.c_str(), *file), 1u);
    d.apply(*file);
    ASSERT_EQ(WriteDialogueFile(path.c_str(), *file), 1u);
    const std::string found = Joined(Check(folder.path()));
    // Other problems may be reported beside the expected one; only its words are looked for.
    EXPECT_NE(found.find(d.what), std::string::npos) << found;
  }
  mkdatatest::WriteBytes(path, {1, 2, 3});
  EXPECT_NE(Joined(Check(folder.path())).find("missing"), std::string::npos);
}

}  // namespace
