// Fuzz target of the ZSF scene file reader: the model part and the scene part walked from the
// input as a file. Every record handed on must fit the input: vertices and indices within it,
// indices below the layer's vertex count, surfaces inside the layer's indices, names ended
// within their 64 bytes, keys no more than the input can hold.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/scene/zsf.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

bool Ended(const char* name) { return std::memchr(name, 0, vornzsf::kNameSize) != nullptr; }

class CheckingSink : public vornzsf::Sink {
 public:
  explicit CheckingSink(size_t size) : size_(static_cast<int64_t>(size)) {}

  void Models(int32_t count) override { Check(count >= 0 && count * int64_t{68} <= size_); }
  void Model(const char* name, int32_t layers) override {
    Check(Ended(name) && layers >= 0 && layers * int64_t{36} <= size_);
  }
  void LayerStart() override {}
  void LayerHeaderRead(const vornzsf::LayerHeader&) override {}
  void LayerData(const vornzsf::LayerHeader& h, const void* vertices,
                 const uint16_t* indices) override {
    Check(h.vertexCount >= 0 && h.indexCount >= 0);
    Check(h.vertexCount * int64_t{24} + h.indexCount * int64_t{2} <= size_);
    volatile uint8_t sink = 0;
    if (h.vertexCount > 0) sink = static_cast<const uint8_t*>(vertices)[h.vertexCount * 24 - 1];
    for (int32_t i = 0; i < h.indexCount; ++i) Check(indices[i] < h.vertexCount);
    (void)sink;
    indexCount_ = h.indexCount;
  }
  void SurfacesStart() override {}
  void SurfaceRead(const vornzsf::Surface& s) override {
    Check(Ended(s.texture));
    if (s.indexCount > 0)
      Check(s.firstIndex >= 0 && int64_t{s.firstIndex} + s.indexCount <= indexCount_);
  }
  void SurfacesEnd() override {}
  void ModelEnd() override {}
  void ModelsEnd() override {}
  void SceneHeaderRead(const vornzsf::SceneHeader& h) override {
    Check(Ended(h.name) && h.itemCount >= 0 && h.itemCount * int64_t{200} <= size_);
  }
  void ItemRead(int32_t index, const vornzsf::Item& item) override {
    Check(index >= -1 && Ended(item.name));
  }
  void ChannelRead(int32_t, int channel, const vornzsf::ChannelHeader& h,
                   const VornSceneKey* keys) override {
    Check(channel >= 0 && channel < 9 && h.keyCount >= 0 && h.keyCount * int64_t{36} <= size_);
    volatile float last = 0;
    if (h.keyCount > 0) last = keys[h.keyCount - 1].p5;
    (void)last;
  }

 private:
  int64_t size_;
  int32_t indexCount_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (f == nullptr) return 0;
  CheckingSink sink(size);
  vornzsf::Walk(f, static_cast<int64_t>(size), &sink);
  std::fclose(f);
  return 0;
}
