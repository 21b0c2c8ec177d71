// Shell links as desktop launcher files: the target, its arguments and working folder, and the
// description, written by IPersistFile::Save as a "[Desktop Entry]" of type Application.
#include <sys/stat.h>

#include <new>
#include <string>

#include "platform/win32/path.h"
#include "platform/win32_file.h"
#include "platform/win32_shell.h"
#include "platform/win32_text.h"

namespace {

// One word of an Exec line: quoted, with the characters the launcher format reserves escaped.
std::string ExecWord(const std::string& word) {
  std::string out = "\"";
  for (char c : word) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// A value of the launcher format on one line.
std::string Line(const std::string& value) {
  std::string out;
  for (char c : value) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\\')
      out += "\\\\";
    else
      out += c;
  }
  return out;
}

class ShellLink final : public platform::ComObject<IShellLinkA, IPersistFile> {
 public:
  void* FindInterface(REFIID iid) override {
    if (iid == IID_IShellLinkA) return static_cast<IShellLinkA*>(this);
    if (iid == IID_IPersistFile) return static_cast<IPersistFile*>(this);
    return nullptr;
  }
  HRESULT STDMETHODCALLTYPE SetPath(LPCSTR file) override { return Keep(file, &path_); }
  HRESULT STDMETHODCALLTYPE SetDescription(LPCSTR name) override {
    return Keep(name, &description_);
  }
  HRESULT STDMETHODCALLTYPE SetWorkingDirectory(LPCSTR dir) override { return Keep(dir, &folder_); }
  HRESULT STDMETHODCALLTYPE SetArguments(LPCSTR args) override { return Keep(args, &arguments_); }

  HRESULT STDMETHODCALLTYPE Save(LPCWSTR fileName, BOOL) override {
    if (!fileName || path_.empty()) return E_FAIL;
    const std::string link = platform::Utf16ToCp932(fileName);
    std::string where, target, folder;
    if (!platform::NativePath(link.c_str(), false, &where)) return E_FAIL;
    // A target that does not exist yet is written as it would be on disk.
    if (!platform::NativePath(path_.c_str(), false, &target)) target = platform::Cp932ToUtf8(path_);
    std::string text = "[Desktop Entry]\nType=Application\n";
    const std::string name =
        description_.empty() ? platform::internal::NativeBaseName(target) : description_;
    text += "Name=" + Line(platform::Cp932ToUtf8(name)) + "\n";
    if (!description_.empty())
      text += "Comment=" + Line(platform::Cp932ToUtf8(description_)) + "\n";
    text += "Exec=" + ExecWord(target);
    if (!arguments_.empty()) text += " " + Line(platform::Cp932ToUtf8(arguments_));
    text += "\n";
    if (!folder_.empty() && platform::NativePath(folder_.c_str(), true, &folder))
      text += "Path=" + Line(folder) + "\n";
    if (!platform::SaveFileWhole(where.c_str(), text.data(), text.size())) return E_FAIL;
    chmod(where.c_str(), 0755);  // desktops start only launchers marked as programs
    return S_OK;
  }

 private:
  static HRESULT Keep(LPCSTR value, std::string* into) {
    if (!value) return E_INVALIDARG;
    *into = value;
    return S_OK;
  }

  std::string path_, description_, folder_, arguments_;
};

HRESULT CreateShellLink(REFIID iid, void** object) {
  auto* link = new (std::nothrow) ShellLink;
  if (!link) return E_OUTOFMEMORY;
  const HRESULT result = link->QueryInterface(iid, object);
  link->Release();
  return result;
}

const bool g_registered = (platform::RegisterComClass(CLSID_ShellLink, CreateShellLink), true);

}  // namespace
