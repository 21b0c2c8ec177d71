// "demo\\models\\": X files for the engine's model loader: a textured box, a two-bone skinned
// arm with its animation set, the same arm in the binary encoding, and their textures. The
// check parses every model through the platform's DirectX File component.
#include <string>
#include <vector>

#include "platform/dxfile.h"
#include "platform/win32_com.h"
#include "tools/mkdata/modules.h"
#include "tools/xfile/x_writer.h"

namespace mkdata {
namespace {

struct ModelFile {
  const char* name;
  size_t topLevelObjects;  // what the check expects to enumerate
};

constexpr ModelFile kModels[] = {
    {"demo\\models\\box.x", 1},
    {"demo\\models\\arm.x", 2},
    {"demo\\models\\arm_bin.x", 2},
};
constexpr const char* kTextures[] = {"demo\\models\\box.bmp", "demo\\models\\arm.bmp"};

bool Generate(std::vector<DataFile>* files, std::string*) {
  xwriter::Options binary;
  binary.encoding = xwriter::Encoding::kBinary;
  files->push_back({kModels[0].name, xwriter::TexturedBox({})});
  files->push_back({kModels[1].name, xwriter::SkinnedArm({})});
  files->push_back({kModels[2].name, xwriter::SkinnedArm(binary)});
  files->push_back({kTextures[0], xwriter::CheckerBmp(0xC08040, 0x402010)});
  files->push_back({kTextures[1], xwriter::CheckerBmp(0xE0C0A0, 0x6080C0)});
  return true;
}

// The number of top-level objects of the file, or a reason it does not parse.
bool CountObjects(IDirectXFile* component, const std::string& path, size_t* count,
                  std::string* why) {
  IDirectXFileEnumObject* objects = nullptr;
  const HRESULT hr =
      component->CreateEnumObject(const_cast<char*>(path.c_str()), DXFILELOAD_FROMFILE, &objects);
  if (FAILED(hr)) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    *why = text;
    return false;
  }
  *count = 0;
  IDirectXFileData* data = nullptr;
  while (SUCCEEDED(objects->GetNextDataObject(&data))) {
    ++*count;
    data->Release();
  }
  objects->Release();
  return true;
}

void Check(const std::string& folder, Problems* problems) {
  const HRESULT entered = CoInitialize(nullptr);
  IDirectXFile* component = nullptr;
  if (FAILED(CoCreateInstance(CLSID_CDirectXFile, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectXFile,
                              reinterpret_cast<void**>(&component))) ||
      FAILED(component->RegisterTemplates(const_cast<unsigned char*>(D3DRM_XTEMPLATES),
                                          D3DRM_XTEMPLATE_BYTES))) {
    problems->push_back("demo\\models: the DirectX File component does not start");
  } else {
    for (const ModelFile& model : kModels) {
      size_t count = 0;
      std::string why;
      if (!CountObjects(component, JoinPath(folder, model.name), &count, &why))
        problems->push_back(std::string(model.name) + ": does not parse (" + why + ")");
      else if (count != model.topLevelObjects)
        problems->push_back(std::string(model.name) + ": " + std::to_string(count) +
                            " top-level objects");
    }
  }
  if (component) component->Release();
  if (SUCCEEDED(entered)) CoUninitialize();
  for (const char* texture : kTextures) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(JoinPath(folder, texture), &bytes) || bytes.size() < 54 || bytes[0] != 'B' ||
        bytes[1] != 'M')
      problems->push_back(std::string(texture) + ": missing or not a bitmap");
  }
}

}  // namespace

Module DemoModelsModule() { return {"demo models", Generate, Check}; }

}  // namespace mkdata
