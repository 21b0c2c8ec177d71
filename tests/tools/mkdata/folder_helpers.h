// Temporary data folders for the generator's tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mkdatatest {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The name on disk of a file of the folder given as the game spells it ("se\\get.wav").
std::string OnDisk(const std::string& folder, const std::string& name);

std::vector<uint8_t> ReadBytes(const std::string& path);
// Writes a new file at `path` (what stood there, a link too, is removed first).
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// Every regular file below folder, as names relative to it with '/' separators, sorted.
std::vector<std::string> ListFiles(const std::string& folder);

// Copies a whole folder's contents into another existing folder.
void CopyFolder(const std::string& from, const std::string& to);

// Fills the existing folder `to` with links to every file below `from` (its folders made anew):
// a copy that costs nothing, to be damaged only through WriteBytes and removal.
void LinkFolder(const std::string& from, const std::string& to);

// Links the generated files of the data folder the build wrote beside the game (a run of this
// generator) into `to`: not the game, its stamp, or a player's save files and screenshots.
// Tests that read or damage the generator's files take them from here rather than writing a
// folder of their own: MkdataGenerator proves a run writes those same bytes, and a whole run
// costs half a minute of processor time under the sanitizers.
void LinkBuildFolder(const std::string& to);

// Runs the program ("mkdata" and args) in this process; its error output into *errors.
int RunTool(std::vector<const char*> args, std::string* errors = nullptr);

// The sound-effect files the game loads at start-up, and the music files it opens, in the
// game's own spelling.
extern const std::vector<std::string> kEffectFiles;
// The demo sounds for the engine's sound module.
extern const std::vector<std::string> kDemoSoundFiles;
extern const std::vector<std::string> kDemoMusicFiles;
// The demo glyph-sheet font and its character list.
extern const std::vector<std::string> kDemoFontFiles;
// The demo X files and their textures.
extern const std::vector<std::string> kDemoModelFiles;
extern const std::vector<std::string> kMusicFiles;

}  // namespace mkdatatest
