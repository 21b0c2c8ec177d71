// The DirectX File class: template registration and enumeration objects over whole parsed
// files.
#include <cstdio>
#include <vector>

#include "platform/dxfile/objects.h"
#include "platform/dxfile/testing_state.h"
#include "platform/win32_file.h"
#include "platform/win32_resource.h"

namespace platform::dxfile {

namespace {

// Larger files are refused unread.
constexpr int64_t kMaxFileBytes = 64 << 20;

// Walks the top-level objects only. It shares the parsed document, which also goes with each data
// object because the node is passed as a bare pointer into it.
class EnumObject final : public ComObject<IDirectXFileEnumObject> {
 public:
  explicit EnumObject(std::shared_ptr<const Document> document) : document_(std::move(document)) {}

  HRESULT STDMETHODCALLTYPE GetNextDataObject(IDirectXFileData** data) override {
    if (!data) return DXFILEERR_BADVALUE;
    *data = nullptr;
    // next_ never moves back or past the end, so further calls keep returning
    // DXFILEERR_NOMOREOBJECTS with a null *data.
    if (next_ >= document_->objects.size()) return DXFILEERR_NOMOREOBJECTS;
    *data = MakeDataObject(document_, document_->objects[next_++].get());
    return DXFILE_OK;
  }

 protected:
  void* FindInterface(REFIID iid) override {
    return iid == IID_IDirectXFileEnumObject ? static_cast<IDirectXFileEnumObject*>(this) : nullptr;
  }

 private:
  std::shared_ptr<const Document> document_;
  size_t next_ = 0;
};

HRESULT ReadFileSource(const char* path, std::vector<uint8_t>* bytes) {
  FILE* file = PlatformFopen(path, "rb");
  if (!file) return DXFILEERR_FILENOTFOUND;
  const int64_t length = PlatformFileLength(file);
  HRESULT result = DXFILE_OK;
  // The length is checked before the resize, so an oversized file costs no memory. Failures from
  // here on set result instead of returning, so that the file is always closed.
  if (length < 0 || length > kMaxFileBytes) {
    result = DXFILEERR_BADFILE;
  } else {
    bytes->resize(static_cast<size_t>(length));
    // An empty file skips the read and succeeds here with no bytes; judging it is left to the
    // parser. A short read counts as a bad file.
    if (length > 0 && std::fread(bytes->data(), 1, bytes->size(), file) != bytes->size())
      result = DXFILEERR_BADFILE;
  }
  std::fclose(file);
  return result;
}

class DirectXFile final : public ComObject<IDirectXFile> {
 public:
  HRESULT STDMETHODCALLTYPE CreateEnumObject(LPVOID source, DXFILELOADOPTIONS options,
                                             IDirectXFileEnumObject** enumObject) override {
    if (!enumObject) return DXFILEERR_BADVALUE;
    *enumObject = nullptr;
    if (!source) return DXFILEERR_BADVALUE;
    // Backs data for the file case until parsing ends. It is gone when this method returns, so the
    // document must not point into it.
    std::vector<uint8_t> owned;
    const uint8_t* data = nullptr;
    size_t size = 0;
    // The options are compared as whole values, not tested as flags, so a combination of them ends
    // in DXFILEERR_BADVALUE.
    if (options == DXFILELOAD_FROMFILE) {
      if (HRESULT hr = ReadFileSource(static_cast<const char*>(source), &owned); FAILED(hr))
        return hr;
      data = owned.data();
      size = owned.size();
    } else if (options == DXFILELOAD_FROMRESOURCE) {
      const auto* resource = static_cast<const DXFILELOADRESOURCE*>(source);
      HRSRC found = FindResourceA(resource->hModule, resource->lpName, resource->lpType);
      HGLOBAL loaded = found ? LoadResource(resource->hModule, found) : nullptr;
      if (!loaded) return DXFILEERR_RESOURCENOTFOUND;
      data = static_cast<const uint8_t*>(LockResource(loaded));
      size = SizeofResource(resource->hModule, found);
      if (!data && size > 0) return DXFILEERR_BADRESOURCE;
    } else {
      return DXFILEERR_BADVALUE;
    }
    auto document = std::make_shared<Document>();
    // The file's own templates are added to the document's set, not to templates_, so they do not
    // carry over to the next file.
    if (HRESULT hr = ParseDocument(data, size, templates_, false, document.get()); FAILED(hr))
      return hr;
    *enumObject = new EnumObject(std::move(document));
    return DXFILE_OK;
  }

  HRESULT STDMETHODCALLTYPE RegisterTemplates(LPVOID data, DWORD size) override {
    // Each call is counted before its arguments are looked at, so calls that fail also advance the
    // number given to RegisterFailure.
    if (HRESULT failure = RegisterFailure(++registerCalls_); FAILED(failure)) return failure;
    if (!data) return DXFILEERR_BADVALUE;
    Document parsed;
    // The parsed set starts as a copy of templates_, so assigning it back keeps the earlier
    // templates. Registration is all or nothing: if the second of two templates is malformed, the
    // first is not registered either.
    HRESULT hr = ParseDocument(static_cast<const uint8_t*>(data), size, templates_, true, &parsed);
    if (FAILED(hr)) return hr;
    templates_ = parsed.templates;
    return DXFILE_OK;
  }

 protected:
  void* FindInterface(REFIID iid) override {
    return iid == IID_IDirectXFile ? static_cast<IDirectXFile*>(this) : nullptr;
  }

 private:
  TemplateSet templates_;
  int registerCalls_ = 0;
};

HRESULT CreateDirectXFile(REFIID iid, void** object) {
  // Asked before anything is created, so an injected failure leaves no object to release.
  if (HRESULT failure = TakeCreateFailure(); FAILED(failure)) {
    if (object) *object = nullptr;
    return failure;
  }
  return HandOut(new DirectXFile(), iid, object);
}

// The comma expression exists to run the registration during static initialisation; the stored
// value is just true.
const bool g_registered = (RegisterComClass(CLSID_CDirectXFile, CreateDirectXFile), true);

}  // namespace

}  // namespace platform::dxfile
