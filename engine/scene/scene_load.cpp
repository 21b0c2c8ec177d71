// LoadScene: builds a scene from a ZSF file as the reader walks it, logging each record.
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/core/app.h"
#include "engine/scene/scene.h"
#include "engine/scene/zsf.h"
#include "platform/win32.h"

namespace {

// Loads a scene by letting vornzsf::Walk call a SceneBuilder, which logs the records and copies
// them into scene objects. The builder keeps the current model name, layer and item between calls,
// so surfaces and channels attach to whatever came just before them. LoadScene puts the scene on
// the global list before it reads anything, and links parents only after a complete walk. A bad
// name, file or format still returns the scene, possibly part filled, so a non-null result does
// not prove that the load worked.
constexpr char kBadFile[] = "ERROR : 正しいZSFファイルではありません\n";

// Whole committed pages holding a copy of the bytes; null for none.
void* PageCopy(const void* bytes, size_t size) {
  if (size == 0) return nullptr;
  // With a null address, MEM_COMMIT reserves the pages as well. They must be given back with
  // VirtualFree, not with free or delete.
  void* pages = VirtualAlloc(nullptr, size, MEM_COMMIT, PAGE_READWRITE);
  if (pages) std::memcpy(pages, bytes, size);
  return pages;
}

class SceneBuilder : public vornzsf::Sink {
 public:
  explicit SceneBuilder(VornScene* scene) : scene_(scene) {}

  void Models(int32_t count) override { VornApp::Log("Model [%d] {\n", count); }
  void Model(const char* name, int32_t layerCount) override {
    // The whole fixed-size field is copied, so name must point to kNameSize readable bytes. It is
    // kept for the layers that follow.
    std::memcpy(model_, name, sizeof model_);
    VornApp::Log("    [%s] / Layer [%d] {\n", name, layerCount);
  }
  void LayerStart() override { VornApp::Log("      Vertex {\n"); }
  void LayerHeaderRead(const vornzsf::LayerHeader& h) override {
    VornApp::Log("        { Vertex [%d], Polygon [%d], Surface [%d] }\n", h.vertexCount,
                 h.indexCount / 3, h.surfaceCount);
    VornApp::Log("      }\n");
  }
  void LayerData(const vornzsf::LayerHeader& h, const void* vertices,
                 const uint16_t* indices) override {
    // A failed allocation leaves layer_ null, so the surfaces that follow are dropped and not
    // added to the previous layer.
    layer_ = new (std::nothrow) VornSceneLayer();
    if (!layer_) return;
    scene_->layers.InsertEnd(layer_);
    std::memcpy(layer_->modelName, model_, sizeof model_);
    std::memcpy(layer_->boxMin, h.boxMin, sizeof h.boxMin);
    std::memcpy(layer_->boxMax, h.boxMax, sizeof h.boxMax);
    layer_->vertexCount = h.vertexCount;
    layer_->indexCount = h.indexCount;
    layer_->stride = vornzsf::kVertexSize;
    // The count is widened before the multiplication, so the byte size is not worked out in 32
    // bits.
    layer_->vertexCopy =
        PageCopy(vertices, static_cast<size_t>(h.vertexCount) * vornzsf::kVertexSize);
    layer_->indexCopy = PageCopy(indices, static_cast<size_t>(h.indexCount) * 2);
    // Called last, when the counts, the stride and both page copies are in place.
    layer_->RestoreBuffers();
  }
  void SurfacesStart() override { VornApp::Log("      Material {\n"); }
  void SurfaceRead(const vornzsf::Surface& s) override {
    VornApp::Log("          { [%d] -> [%d], [%s] }\n", s.firstIndex, s.indexCount, s.texture);
    // Empty surfaces are logged but not stored.
    if (s.indexCount <= 0 || !layer_) return;
    auto* surface = new (std::nothrow) VornSceneSurface();
    if (!surface) return;
    layer_->surfaces.InsertEnd(surface);
    surface->firstIndex = s.firstIndex;
    surface->indexCount = s.indexCount;
    surface->texture = scene_->GetTexture(s.texture);
  }
  void SurfacesEnd() override { VornApp::Log("      }\n"); }
  void ModelEnd() override {
    layer_ = nullptr;
    VornApp::Log("    }\n");
  }
  void ModelsEnd() override { VornApp::Log("} "); }

  void SceneHeaderRead(const vornzsf::SceneHeader& h) override {
    VornScene* s = scene_;
    std::memcpy(s->name, h.name, sizeof s->name);
    s->firstFrame = h.firstFrame;
    s->lastFrame = h.lastFrame;
    s->frameValueA = h.frameValueA;
    s->frameValueB = h.frameValueB;
    s->fovA = h.fovA;
    s->fovB = h.fovB;
    s->aspect = h.aspect;
    VornApp::Log("Load Scene Data [%s] {\n", h.name);
    VornApp::Log("    Frame [%d] -> [%d]\n", h.firstFrame, h.lastFrame);
    VornApp::Log("    Camera Fov(%.3lf, %.3lf), Aspect %.3lf\n", static_cast<double>(h.fovA),
                 static_cast<double>(h.fovB), static_cast<double>(h.aspect));
    // The file header brings no near or far plane, so the scene's own are passed again, after the
    // new fov and aspect are stored.
    s->SetNearFar(s->nearZ, s->farZ);
  }
  void ItemRead(int32_t index, const vornzsf::Item& record) override {
    VornApp::Log("    { [%s] ParentItem [%d] ParentNo [%d] }\n", record.name, record.parentKind,
                 record.parentNumber);
    item_ = new (std::nothrow) VornSceneItem();
    if (!item_) return;
    // A negative index marks the camera. It stays off the items list, so the update poses it
    // separately and it is never culled or drawn.
    if (index < 0) {
      scene_->cameraItem = item_;
    } else {
      scene_->items.InsertEnd(item_);
      // The layer is looked up by the item's name, so models have to be read before items.
      item_->layer = scene_->FindLayer(record.name);
    }
    item_->kind = record.kind;
    std::memcpy(item_->name, record.name, sizeof item_->name);
    std::memcpy(item_->kept, record.kept, sizeof item_->kept);
    item_->parentKind = record.parentKind;
    item_->parentNumber = record.parentNumber;
  }
  void ChannelRead(int32_t, int channel, const vornzsf::ChannelHeader& h,
                   const VornSceneKey* keys) override {
    VornApp::Log("       { Channnel %d { Keys [%d] } }\n", channel, h.keyCount);
    // item_ is null when its allocation failed; its channels are then logged and skipped.
    if (!item_) return;
    item_->channels[channel].SetBehaviours(h.preBehaviour, h.postBehaviour);
    // SetKeys copies, so the walker may reuse its key buffer after this call. The channel index
    // must be from 0 to 8.
    item_->channels[channel].SetKeys(keys, h.keyCount);
  }

 private:
  VornScene* scene_;
  char model_[vornzsf::kNameSize] = {};
  VornSceneLayer* layer_ = nullptr;
  VornSceneItem* item_ = nullptr;
};

}  // namespace

VornScene* LoadScene(const char* fileName, const char* textureArchive) {
  auto* scene = new (std::nothrow) VornScene();
  if (!scene) return nullptr;
  VornScene::List().InsertEnd(scene);
  if (textureArchive && textureArchive[0]) {
    // A name as long as the array is refused too, because strcpy also writes the terminator.
    if (std::strlen(textureArchive) >= sizeof scene->textureArchive) {
      VornApp::Log("ERROR : テクスチャアーカイブ名[%s]が長すぎます (%u バイトまで)\n",
                   textureArchive, static_cast<unsigned>(sizeof scene->textureArchive - 1));
      VornApp::Log("}\n");
      return scene;
    }
    std::strcpy(scene->textureArchive, textureArchive);
  }
  // Makes a relative scene name resolve from the executable's folder, wherever the program was
  // started.
  VornApp::SetCurrentDirectoryToExe();
  std::FILE* f = fileName ? PlatformFopen(fileName, "rb") : nullptr;
  if (!f) {
    VornApp::Log("ERROR : ファイル[%s]が読めません\n", fileName ? fileName : "");
    VornApp::Log("}\n");
    return scene;
  }
  SceneBuilder builder(scene);
  const int64_t size = PlatformFileLength(f);
  // A failed length query counts as an empty file.
  const vornzsf::Result result = vornzsf::Walk(f, size < 0 ? 0 : size, &builder);
  std::fclose(f);
  if (result == vornzsf::Result::kBadVersion)
    VornApp::Log("ERROR : 正しいバージョンではありません\n");
  else if (result != vornzsf::Result::kComplete)
    VornApp::Log(kBadFile);
  else
    scene->LinkParents();
  VornApp::Log("}\n");
  return scene;
}
