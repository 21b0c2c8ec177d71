// "demo\\scenes\\": a ZSF scene (a ground, a box with a rider, a flying camera) and the ZAG
// archive of its textures. The check walks the scene with the engine's reader and finds every
// texture it names in the archive.
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "engine/graphics/zag.h"
#include "engine/scene/zsf.h"
#include "tools/mkdata/modules.h"
#include "tools/zsf/demo_scene.h"

namespace mkdata {
namespace {

bool Generate(std::vector<DataFile>* files, std::string*) {
  files->push_back({zsfwriter::kDemoSceneFile, zsfwriter::Bytes(zsfwriter::DemoScene())});
  files->push_back({zsfwriter::kDemoSceneArchive, zsfwriter::DemoSceneTextures().Bytes()});
  return true;
}

// Counts what the reader hands on and collects the texture names.
class Census : public vornzsf::Sink {
 public:
  void Models(int32_t) override {}
  void Model(const char*, int32_t) override {}
  void LayerStart() override {}
  void LayerHeaderRead(const vornzsf::LayerHeader&) override {}
  void LayerData(const vornzsf::LayerHeader&, const void*, const uint16_t*) override { ++layers; }
  void SurfacesStart() override {}
  void SurfaceRead(const vornzsf::Surface& s) override { textures.insert(s.texture); }
  void SurfacesEnd() override {}
  void ModelEnd() override {}
  void ModelsEnd() override {}
  void SceneHeaderRead(const vornzsf::SceneHeader&) override {}
  void ItemRead(int32_t, const vornzsf::Item&) override { ++items; }
  void ChannelRead(int32_t, int, const vornzsf::ChannelHeader&, const VornSceneKey*) override {}

  int layers = 0;
  int items = 0;
  std::set<std::string> textures;
};

void Check(const std::string& folder, Problems* problems) {
  const std::string file = zsfwriter::kDemoSceneFile;
  std::vector<uint8_t> bytes;
  std::FILE* f = nullptr;
  if (ReadWholeFile(JoinPath(folder, file), &bytes) && !bytes.empty())
    f = fmemopen(bytes.data(), bytes.size(), "rb");
  Census census;
  if (!f ||
      vornzsf::Walk(f, static_cast<int64_t>(bytes.size()), &census) != vornzsf::Result::kComplete) {
    problems->push_back(file + ": missing or not a whole ZSF scene");
  } else if (census.layers != 3 || census.items != 4) {
    problems->push_back(file + ": " + std::to_string(census.layers) + " layers and " +
                        std::to_string(census.items) + " items, expected 3 and 4");
  }
  if (f) std::fclose(f);
  const std::string archive = JoinPath(folder, zsfwriter::kDemoSceneArchive);
  for (const std::string& texture : census.textures) {
    uint32_t w = 0, h = 0, format = 0;
    if (vorn_zag::ReadEntry(archive.c_str(), texture.c_str(), &w, &h, nullptr, &format, nullptr) ==
        0)
      problems->push_back(std::string(zsfwriter::kDemoSceneArchive) + ": no texture \"" + texture +
                          "\"");
  }
}

}  // namespace

Module DemoScenesModule() { return {"demo scenes", Generate, Check}; }

}  // namespace mkdata
