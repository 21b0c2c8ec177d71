/*
 * Gives the generator's tests throwaway data folders: it makes and removes them, turns the game's
 * backslash names into paths, reads and writes whole files, and fills a folder with copies or
 * symbolic links. It also runs the generator inside the test process and holds lists of data file
 * names. A linked folder shares its files with the source, so a file in it may be changed only
 * through WriteBytes, which removes the old name before it writes.
 */
#include "folder_helpers.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/build_data.h"
#include "tools/mkdata/mkdata.h"
#include "support/build_folders.h"

namespace mkdatatest {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  std::string pattern = (fs::temp_directory_path() / "mkdata_test_XXXXXX").string();
  // mkdtemp replaces the six X's in place, so `pattern` itself holds the folder's name afterwards.
  char* made = mkdtemp(pattern.data());
  EXPECT_NE(made, nullptr);
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // The error_code form does not throw on a file-system error, which a destructor must not do.
  // Links are removed as links; the files they point to stay.
  fs::remove_all(path_, ignored);
}

std::string OnDisk(const std::string& folder, const std::string& name) {
  std::string relative = name;
  std::replace(relative.begin(), relative.end(), '\\', '/');
  // "\\se\\get.wav" becomes "se/get.wav" here, so that only one slash follows the folder.
  if (!relative.empty() && relative[0] == '/') relative.erase(0, 1);
  return folder + "/" + relative;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  // In one read: the archives run to tens of megabytes.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  // A file that cannot be opened gives the same empty result as an empty file.
  if (!in) return {};
  const std::streamoff size = in.tellg();
  std::vector<uint8_t> bytes(size > 0 ? static_cast<size_t>(size) : 0);
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // After a short read this drops the zeros that were never filled.
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  // A new file: a link in a linked folder is replaced, never written through.
  std::remove(path.c_str());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> ListFiles(const std::string& folder) {
  std::vector<std::string> names;
  // The iterator promises no order, hence the sort below. is_regular_file follows links, so linked
  // files are listed too.
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      names.push_back(entry.path().lexically_relative(folder).generic_string());
  std::sort(names.begin(), names.end());
  return names;
}

void CopyFolder(const std::string& from, const std::string& to) {
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

void LinkFolder(const std::string& from, const std::string& to) {
  for (const fs::directory_entry& e : fs::directory_iterator(from)) {
    const fs::path target = fs::path(to) / e.path().filename();
    if (e.is_directory()) {
      fs::create_directory(target);
      LinkFolder(e.path().string(), target.string());
    } else {
      // A relative link is resolved from the folder it lies in, so `from` should be an absolute
      // path. A name already present in `to` makes this throw.
      fs::create_symlink(e.path(), target);
    }
  }
}

void LinkBuildFolder(const std::string& to) {
  LinkFolder(BuildFolder() + "/bin", to);
  // Only the top level is judged by name: a folder that is kept stays whole. What goes are the
  // links and folders just made, not the build's files.
  for (const fs::directory_entry& e : fs::directory_iterator(to))
    if (!IsGeneratedDataName(e.path().filename().string())) fs::remove_all(e.path());
}

int RunTool(std::vector<const char*> args, std::string* errors) {
  args.insert(args.begin(), "mkdata");
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const int code = mkdata::Run(static_cast<int>(args.size()), args.data(), out, err);
  if (errors != nullptr) {
    errors->clear();
    // A stream that was written to must be repositioned before it is read.
    std::rewind(err);
    // `c` is an int so that a byte 0xFF is not taken for EOF.
    for (int c; (c = std::fgetc(err)) != EOF;) errors->push_back(static_cast<char>(c));
  }
  std::fclose(out);
  std::fclose(err);
  return code;
}

// These names begin with a backslash, unlike the lists below; OnDisk accepts both forms.
const std::vector<std::string> kEffectFiles = {
    "\\se\\get.wav",     "\\se\\dst.wav",     "\\se\\dam.wav",    "\\se\\up.wav",
    "\\se\\bar.wav",     "\\se\\bdam.wav",    "\\se\\pat.wav",    "\\se\\fls.wav",
    "\\se\\missile.wav", "\\se\\pi.wav",      "\\se\\fir.wav",    "\\se\\bomb.wav",
    "\\se\\laser.wav",   "\\se\\poko.wav",    "\\se\\puni.wav",   "\\se\\chu1.wav",
    "\\se\\fget.wav",    "\\se\\karasu.wav",  "\\se\\kiteki.wav", "\\se\\usadeath.wav",
    "\\se\\1up.wav",     "\\se\\usabell.wav", "\\se\\finish.wav", "\\se\\gun.wav",
    "\\se\\hum.wav",
};

const std::vector<std::string> kDemoSoundFiles = {
    "demo\\sound\\tone.wav", "demo\\sound\\drum_bar.wav", "demo\\sound\\click.wav",
    "demo\\sound\\sounds.pak"};

const std::vector<std::string> kDemoMusicFiles = {"demo\\music\\tune0.mid",
                                                  "demo\\music\\tune1.mid"};
const std::vector<std::string> kDemoFontFiles = {
    "demo\\fonts\\gothic24.zfd", "demo\\fonts\\gothic24.dat", "demo\\fonts\\chars.txt"};

const std::vector<std::string> kDemoModelFiles = {
    "demo\\models\\box.x",   "demo\\models\\arm.x",   "demo\\models\\arm_bin.x",
    "demo\\models\\box.bmp", "demo\\models\\arm.bmp", "demo\\models\\height.bmp"};

const std::vector<std::string> kMusicFiles = {
    "se\\bgm_00.mp3",   "se\\sanpo.mp3",   "se\\space01.mp3", "se\\battle01.mp3", "se\\bike01.mp3",
    "se\\battle02.mp3", "se\\space02.mp3", "se\\bike03.mp3",  "se\\bike02.mp3",   "se\\latin01.mp3",
    "se\\pop02.mp3",    "se\\namida.mp3",  "se\\space03.mp3", "se\\bgm00.mp3",
};

}  // namespace mkdatatest
