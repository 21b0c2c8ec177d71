// "stg2.dat": the dialogue scenes in the game's block layout; the check reads the file back
// through the game's reader and holds every used block to what the dialogue window can show.
#include <iconv.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/data/dialogue_data.h"
#include "game/data/scrambled_file.h"
#include "tools/mkdata/bytes.h"
#include "tools/mkdata/dialogue_scenes.h"
#include "tools/mkdata/modules.h"

namespace mkdata {
namespace {

// Turns the shared scene list into one DialogueFile image and later proves that the file on disk
// gives the same scenes back. Generate first refuses scenes that leave no room for an end marker,
// then has Build fill a zeroed image, and writes it as a four-byte size followed by the scrambled
// record. Check reads the file through the game's reader, passes each scene's block to CheckBlock
// and expects the blocks without a scene to be zero. Both directions start from DialogueScenes(),
// so an edit there needs the file to be generated again.
constexpr const char* kFile = "stg2.dat";
// Sixteen full-width characters of the 14-pixel stage font fill 224 of the 230 pixels a row
// may take in the 256-pixel text texture.
constexpr size_t kMaxRowBytes = 32;
// Stage 6 waits for these lines: line 12 of block 16 and line 3 of block 17.
constexpr struct { int block, lines; } kLongScenes[] = {{16, 13}, {17, 4}};

// Does no length check itself: Generate must have passed the scenes first. The zero fill matters
// twice, as it supplies the NUL after each copied row and is what Check expects of unused blocks.
std::unique_ptr<DialogueFile> Build() {
  auto file = std::make_unique<DialogueFile>();
  std::memset(file.get(), 0, sizeof(DialogueFile));
  for (const DialogueScene& scene : DialogueScenes()) {
    // The block number is used directly as an index, so it must lie below kDialogueBlocks, and two
    // scenes with the same number would write over each other.
    DialogueData& d = file->blocks[scene.block];
    for (size_t l = 0; l < scene.lines.size(); ++l) {
      const DialogueLine& line = scene.lines[l];
      d.speaker[l] = line.speaker;
      d.leftPose[l] = line.leftPose;
      d.rightPose[l] = line.rightPose;
      d.leftShown[l] = line.leftShown;
      d.rightShown[l] = line.rightShown;
      for (size_t r = 0; r < line.rows.size() && r < kDialogueRows; ++r)
        std::strncpy(d.text[r][l], line.rows[r].text, kDialogueRowBytes - 1);
    }
    // The end marker takes the speaker slot after the last line: a scene of four lines uses slots
    // 0 to 3 and puts the marker in slot 4.
    d.speaker[scene.lines.size()] = kDialogueEnd;
  }
  return file;
}

bool Generate(std::vector<DataFile>* files, std::string* error) {
  for (const DialogueScene& scene : DialogueScenes()) {
    // A scene of exactly kDialogueLines is refused too, because its end marker would land one past
    // the speaker array.
    if (scene.lines.empty() || scene.lines.size() >= kDialogueLines) {
      *error = "block " + std::to_string(scene.block) + " does not end within its lines";
      return false;
    }
  }
  const std::unique_ptr<DialogueFile> file = Build();
  constexpr uint32_t kBytes = sizeof(DialogueFile);
  DataFile out{kFile, {}};
  // The prefix holds the size of the record alone, without its own four bytes; the record is
  // scrambled in behind it.
  PutU32(&out.bytes, kBytes);
  out.bytes.resize(4 + static_cast<size_t>(kBytes));
  ScrambleRecord(reinterpret_cast<const uint8_t*>(file.get()), out.bytes.data() + 4, kBytes);
  files->push_back(std::move(out));
  return true;
}

// The row as UTF-8, or false when it is no valid Shift-JIS.
bool ToUtf8(std::string_view sjis, std::string* utf8) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string in(sjis);
  // Four bytes out for each byte in cannot run short: a two-byte character becomes three bytes of
  // UTF-8, and so does a one-byte half-width kana. The extra four keep the buffer from being empty
  // for an empty row.
  std::string out(in.size() * 4 + 4, '\0');
  char* src = in.data();
  char* dst = out.data();
  size_t left = in.size(), room = out.size();
  const bool ok = iconv(cd, &src, &left, &dst, &room) != static_cast<size_t>(-1);
  iconv_close(cd);
  if (!ok) return false;
  // iconv lowers room by what it wrote. Sixteen full-width characters give 32 bytes in, a buffer
  // of 132 and 84 left over, so 48 remain.
  out.resize(out.size() - room);
  *utf8 = std::move(out);
  return true;
}

bool ValidSpeaker(int s) { return (s >= 0 && s <= 5) || (s >= 10 && s <= 15); }
bool ValidPose(int p) { return p >= 0 && p <= 7; }
bool ValidShown(int v) { return v >= 0 && v <= 2; }

void CheckBlock(const DialogueData& d, const DialogueScene& scene, Problems* problems) {
  const std::string where = std::string(kFile) + ": block " + std::to_string(scene.block);
  int lines = 0;
  while (lines < kDialogueLines && !IsLastDialogueLine(d, lines)) ++lines;
  // Here lines is still the index of the last line, and the marker needs one more slot. Without a
  // marker the length means nothing, so the block's other checks are skipped.
  if (lines + 1 >= kDialogueLines) {
    problems->push_back(where + ": no end marker within its 50 lines");
    return;
  }
  // From index to count: a scene of four lines stops the search at 3.
  ++lines;
  if (static_cast<size_t>(lines) != scene.lines.size())
    problems->push_back(where + ": " + std::to_string(lines) + " lines, the scene has " +
                        std::to_string(scene.lines.size()));
  for (const auto& s : kLongScenes)
    if (s.block == scene.block && lines < s.lines)
      problems->push_back(where + ": fewer than " + std::to_string(s.lines) + " lines");
  // After a length mismatch only the lines that both sides have are compared, which keeps both
  // indexes in range.
  for (int l = 0; l < lines && static_cast<size_t>(l) < scene.lines.size(); ++l) {
    const std::string at = where + " line " + std::to_string(l);
    if (!ValidSpeaker(d.speaker[l])) problems->push_back(at + ": speaker without a window");
    if (!ValidPose(d.leftPose[l]) || !ValidPose(d.rightPose[l]))
      problems->push_back(at + ": pose outside 0-7");
    if (!ValidShown(d.leftShown[l]) || !ValidShown(d.rightShown[l]))
      problems->push_back(at + ": shown flag outside 0-2");
    const std::vector<DialogueRow>& rows = scene.lines[l].rows;
    for (int r = 0; r < kDialogueRows; ++r) {
      const std::string_view text = DialogueRowText(d, l, r);
      const std::string row = at + " row " + std::to_string(r);
      if (text.size() >= kDialogueRowBytes) problems->push_back(row + ": no NUL");
      if (text.size() > kMaxRowBytes) problems->push_back(row + ": wider than the window");
      // A plain byte search is enough, since the second byte of a Shift-JIS character is never as
      // low as '%'.
      if (text.find('%') != std::string_view::npos) problems->push_back(row + ": holds a '%'");
      std::string utf8;
      if (!ToUtf8(text, &utf8)) {
        problems->push_back(row + ": not Shift-JIS");
        continue;
      }
      // Rows the scene does not have must read back empty, so leftover text is reported as well.
      const char8_t* want = static_cast<size_t>(r) < rows.size() ? rows[r].utf8 : u8"";
      if (utf8 != reinterpret_cast<const char*>(want))
        problems->push_back(row + ": reads \"" + utf8 + "\" back");
    }
  }
}

void Check(const std::string& folder, Problems* problems) {
  auto file = std::make_unique<DialogueFile>();
  if (!ReadDialogueFile(JoinPath(folder, kFile).c_str(), *file)) {
    problems->push_back(std::string(kFile) + ": missing or not " +
                        std::to_string(sizeof(DialogueFile)) + " bytes of dialogue");
    return;
  }
  bool used[kDialogueBlocks] = {};
  for (const DialogueScene& scene : DialogueScenes()) {
    used[scene.block] = true;
    CheckBlock(file->blocks[scene.block], scene, problems);
  }
  static const DialogueData kEmpty{};
  for (int b = 0; b < kDialogueBlocks; ++b)
    if (!used[b] && std::memcmp(&file->blocks[b], &kEmpty, sizeof(DialogueData)) != 0)
      problems->push_back(std::string(kFile) + ": unused block " + std::to_string(b) +
                          " is not empty");
}

}  // namespace

Module DialogueModule() { return {kFile, Generate, Check}; }

}  // namespace mkdata
