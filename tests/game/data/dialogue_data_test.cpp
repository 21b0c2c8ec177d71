// The dialogue file: its round trip, the end of a block and the bounded text rows.
#include "game/data/dialogue_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "data_dir_fixture.h"

namespace {

// Dialogue files are built in memory, written and read back, and the helpers that find a block's
// last line and extract a row's text are tried at their limits. A file is a four-byte length word
// and 30 blocks of 51,550 bytes. The records are allocated on the heap because a whole file takes
// about 1.5 MB.
TEST(DialogueDataTest, TheFileRoundTripsAndRefusesOtherSizes) {
  DataDir dir;
  auto out = std::make_unique<DialogueFile>();
  std::memset(out.get(), 0, sizeof(DialogueFile));
  std::strcpy(out->blocks[17].text[3][49], "\x82\xa0");
  out->blocks[17].speaker[2] = kDialogueEnd;
  out->blocks[29].rightShown[49] = 2;
  out->blocks[0].leftPose[1] = 7;
  ASSERT_EQ(WriteDialogueFile("stg2.dat", *out), 1u);
  EXPECT_EQ(dir.Read("stg2.dat").size(), 4u + 1546500u);

  auto in = std::make_unique<DialogueFile>();
  ASSERT_EQ(ReadDialogueFile("stg2.dat", *in), 1u);
  EXPECT_EQ(std::memcmp(in.get(), out.get(), sizeof(DialogueFile)), 0);
  // Block 17's row 3 of line 49 sits at 17 x 51,550 + 3 x 12,800 + 49 x 256.
  EXPECT_EQ(reinterpret_cast<const char*>(in.get())[17 * 51550 + 3 * 12800 + 49 * 256], '\x82');

  std::string shorter = dir.Read("stg2.dat");
  // The length word still promises the full record, so only the missing last byte can cause the
  // refusal.
  shorter.resize(shorter.size() - 1);
  dir.Write("stg2.dat", shorter);
  // A marker value that a partly completed read would overwrite.
  in->blocks[0].speaker[0] = 42;
  EXPECT_EQ(ReadDialogueFile("stg2.dat", *in), 0u);
  EXPECT_EQ(in->blocks[0].speaker[0], 42) << "a failed read leaves the destination alone";
  EXPECT_EQ(ReadDialogueFile("missing.dat", *in), 0u);
}

TEST(DialogueDataTest, TheLastLineIsMarkedOrLineFortyNine) {
  auto d = std::make_unique<DialogueData>();
  std::memset(d.get(), 0, sizeof(DialogueData));
  d->speaker[3] = kDialogueEnd;
  EXPECT_FALSE(IsLastDialogueLine(*d, 0));
  EXPECT_FALSE(IsLastDialogueLine(*d, 1));
  EXPECT_TRUE(IsLastDialogueLine(*d, 2));
  EXPECT_FALSE(IsLastDialogueLine(*d, 3));
  EXPECT_FALSE(IsLastDialogueLine(*d, 48));
  EXPECT_TRUE(IsLastDialogueLine(*d, 49));
  EXPECT_TRUE(IsLastDialogueLine(*d, 60));
}

TEST(DialogueDataTest, ARowEndsAtItsNulOrAtItsLastByte) {
  auto d = std::make_unique<DialogueData>();
  std::memset(d.get(), 0, sizeof(DialogueData));
  std::strcpy(d->text[1][4], "abc");
  EXPECT_EQ(DialogueRowText(*d, 4, 1), "abc");
  EXPECT_EQ(DialogueRowText(*d, 4, 0), "");
  // With all 256 bytes filled, only the row's size can end the text; reading on would add the 'y'
  // to it.
  std::memset(d->text[3][49], 'x', kDialogueRowBytes);  // no NUL, last row of the block
  d->speaker[0] = 'y';                                  // the byte right after it
  EXPECT_EQ(DialogueRowText(*d, 49, 3), std::string(256, 'x'));
  // Lines outside 0 to 49 and rows outside 0 to 3 give empty text.
  EXPECT_EQ(DialogueRowText(*d, 50, 0), "");
  EXPECT_EQ(DialogueRowText(*d, -1, 0), "");
  EXPECT_EQ(DialogueRowText(*d, 0, 4), "");
}

}  // namespace
