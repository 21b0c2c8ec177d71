// The demo-data generator: writes a data folder in the game's own formats, filled with our
// own placeholder pictures and sounds, and checks an existing folder.
//
// The folder is made of modules, one per kind of file (the picture archive, the sound
// effects, the music, the loose pictures ...). A module generates its files in memory and
// knows how to check them on disk; the generator writes and checks the union. Output is a
// pure function of the program: the same bytes on every run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace mkdata {

// One file of the data folder: its name relative to the folder, spelt with backslashes as
// the game spells it ("se\\get.wav"), and its bytes.
struct DataFile {
  std::string name;
  std::vector<uint8_t> bytes;
};

// Lines describing what a check found wrong, one per problem; empty when all is well.
using Problems = std::vector<std::string>;

struct Module {
  const char* name;
  // Appends the module's files. False (with a reason) when a file could not be made.
  bool (*generate)(std::vector<DataFile>* files, std::string* error);
  // Checks the module's files in an existing folder: every file present, every entry at a
  // usable size.
  void (*check)(const std::string& folder, Problems* problems);
};

// Every module, in the order the folder is written.
const std::vector<Module>& Modules();

// Every file of every module.
bool GenerateAll(std::vector<DataFile>* files, std::string* error);

// Writes every file into folder (created when missing, under an existing parent; its
// subfolders too). Each file is written whole, so an interrupted run never leaves a torn
// file.
bool WriteFolder(const std::string& folder, std::string* error);

// Runs every module's check on folder, and checks those of the player's save files that are
// present (every one written by "--saves" when savesRequired).
Problems CheckFolder(const std::string& folder, bool savesRequired = false);

// The program: "mkdata [--check] [--saves] <folder>". --saves also writes the player's save
// files (see save_files.h); with --check it requires them. 0 on success; 1 on failure or
// problems found; 2 on a usage error. Messages go to the given streams.
int Run(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

// folder + "\\" + name, the engine's spelling of a path inside the folder.
std::string JoinPath(const std::string& folder, const std::string& name);

// The whole file, or false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes);

}  // namespace mkdata
