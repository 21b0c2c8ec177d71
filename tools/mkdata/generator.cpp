/*
 * Collects the data files of a fixed list of modules in memory and writes them under one folder,
 * or checks a folder against the same modules. Run reads the command line and picks the path:
 * CheckFolder with --check, otherwise WriteFolder and then, with --saves, WriteSaveFiles.
 * WriteFolder lets GenerateAll finish before it creates its first folder or file. Writing stops at
 * the first failure and passes a text up through *error, while a check gathers its problems in a
 * list that Run prints.
 */
#include <cstring>
#include <set>

#include "platform/win32.h"
#include "tools/mkdata/mkdata.h"
#include "tools/mkdata/modules.h"
#include "tools/mkdata/save_files.h"

namespace mkdata {

const std::vector<Module>& Modules() {
  static const std::vector<Module> modules = {
      Stg3ArchiveModule(),    PortraitArchiveModule(),
      CutInArchiveModule(),   PartArchiveModule(),
      EndingArchiveModule(),  SoundEffectModule(),
      MusicModule(),          StartSettingsPictureModule(),
      StageTemplatesModule(), DialogueModule(),
      DemoSoundModule(),      DemoMusicModule(),
      DemoFontModule(),       DemoSheetModule(),
      DemoModelsModule(),     DemoShaderModule(),
      DemoScenesModule(),     DemoHeightMapModule(),
      MovieModule(),
  };
  return modules;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  const char last = folder.back();
  if (last == '\\' || last == '/') return folder + name;
  return folder + "\\" + name;
}

// An empty file is a success with no bytes. After a failed open, a failed length query or a short
// read, bytes is left empty, so no partial content gets out.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes) {
  bytes->clear();
  std::FILE* f = PlatformFopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  const int64_t length = PlatformFileLength(f);
  bool ok = length >= 0;
  if (ok) {
    bytes->resize(static_cast<size_t>(length));
    ok = length == 0 || std::fread(bytes->data(), 1, bytes->size(), f) == bytes->size();
  }
  std::fclose(f);
  if (!ok) bytes->clear();
  return ok;
}

// Every module gets the same list, in table order. After a failure it may still hold files of
// earlier modules, so use it only when the result is true.
bool GenerateAll(std::vector<DataFile>* files, std::string* error) {
  files->clear();
  for (const Module& module : Modules()) {
    std::string reason;
    if (!module.generate(files, &reason)) {
      *error = std::string(module.name) + ": " + reason;
      return false;
    }
  }
  return true;
}

namespace {

// Creates path unless it exists already.
bool MakeFolder(const std::string& path, std::string* error) {
  if (CreateDirectoryA(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS)
    return true;
  *error = "cannot create the folder " + path;
  return false;
}

}  // namespace

bool WriteFolder(const std::string& folder, std::string* error) {
  std::vector<DataFile> files;
  if (!GenerateAll(&files, error)) return false;
  if (!MakeFolder(folder, error)) return false;

  std::set<std::string> made;
  for (const DataFile& file : files) {
    // CreateDirectoryA makes only the last level of a path, so parents are made from the outside
    // in: "a\b\c.dat" yields "a", then "a\b". Only backslashes split a name.
    for (size_t cut = file.name.find('\\'); cut != std::string::npos;
         cut = file.name.find('\\', cut + 1)) {
      const std::string sub = file.name.substr(0, cut);
      // insert reports whether the name is new to this run, so a folder shared by many files is
      // created once.
      if (made.insert(sub).second && !MakeFolder(JoinPath(folder, sub), error)) return false;
    }
    const std::string path = JoinPath(folder, file.name);
    if (!platform::SaveFileWhole(path.c_str(), file.bytes.data(), file.bytes.size())) {
      *error = "cannot write " + path;
      return false;
    }
  }
  return true;
}

Problems CheckFolder(const std::string& folder, bool savesRequired) {
  Problems problems;
  for (const Module& module : Modules()) module.check(folder, &problems);
  CheckSaveFiles(folder, savesRequired, &problems);
  return problems;
}

int Run(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  bool check = false;
  bool saves = false;
  const char* folder = nullptr;
  bool usage = false;
  for (int i = 1; i < argc; ++i) {
    // A repeated flag fails its own test and then the '-' test below, so it ends in the usage
    // text, like an unknown option or a second folder.
    if (std::strcmp(argv[i], "--check") == 0 && !check) {
      check = true;
    } else if (std::strcmp(argv[i], "--saves") == 0 && !saves) {
      saves = true;
    } else if (argv[i][0] != '-' && folder == nullptr) {
      folder = argv[i];
    } else {
      usage = true;
    }
  }
  if (usage || folder == nullptr || folder[0] == '\0') {
    std::fprintf(err, "usage: mkdata [--check] [--saves] <folder>\n");
    return 2;
  }

  if (check) {
    const Problems problems = CheckFolder(folder, saves);
    for (const std::string& line : problems) std::fprintf(err, "mkdata: %s\n", line.c_str());
    if (!problems.empty()) {
      std::fprintf(err, "mkdata: %s: %zu problem(s)\n", folder, problems.size());
      return 1;
    }
    std::fprintf(out, "mkdata: %s: every file is in place\n", folder);
    return 0;
  }

  std::string error;
  if (!WriteFolder(folder, &error) || (saves && !WriteSaveFiles(folder, &error))) {
    std::fprintf(err, "mkdata: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace mkdata
