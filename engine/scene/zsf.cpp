/*
 * Walks a scene file once from front to back and passes its records to the caller's sink on the
 * way. Walk makes one Reader and hands it to ReadModels and then, if that completed, to ReadScene,
 * so both draw on the same count of bytes left. Counts are tested against that figure before
 * memory is sized from them. Sink calls are not undone when a later record fails, so a sink has to
 * cope with a walk that stops halfway.
 */
#include "engine/scene/zsf.h"

#include <cstring>
#include <vector>

namespace vornzsf {
namespace {

constexpr int64_t kItemBytes = 92;
constexpr int64_t kChannelBytes = 12;
constexpr int64_t kKeyBytes = 36;

// Reads from a stream that holds `left` bytes; every read must be whole.
class Reader {
 public:
  Reader(std::FILE* f, int64_t left) : f_(f), left_(left) {}

  // left_ drops only after a whole read. A failed read may already have moved the file position,
  // so the Reader must not be used again after false.
  bool Bytes(void* out, int64_t n) {
    if (n < 0 || n > left_) return false;
    if (n > 0 && std::fread(out, 1, static_cast<size_t>(n), f_) != static_cast<size_t>(n))
      return false;
    left_ -= n;
    return true;
  }
  // True when `count` records of `bytes` each can still be in the file.
  bool Holds(int64_t count, int64_t bytes) const { return count >= 0 && count * bytes <= left_; }

 private:
  std::FILE* f_;
  int64_t left_;
};

// Copies the bytes as they stand, so file and machine must share a byte order. The caller keeps
// offset + sizeof(T) within the buffer.
template <typename T>
void Take(const uint8_t* bytes, int offset, T* out) {
  std::memcpy(out, bytes + offset, sizeof(T));
}

bool Terminated(const char* name) { return std::memchr(name, 0, kNameSize) != nullptr; }

bool ReadName(Reader* in, char* name) { return in->Bytes(name, kNameSize) && Terminated(name); }

bool ReadLayer(Reader* in, Sink* sink) {
  sink->LayerStart();
  uint8_t b[36];
  if (!in->Bytes(b, sizeof b)) return false;
  LayerHeader h;
  // The two corners lie one after the other in the file, so i = 1 takes the floats at bytes 4 and
  // 16.
  for (int i = 0; i < 3; ++i) Take(b, 4 * i, &h.boxMin[i]), Take(b, 12 + 4 * i, &h.boxMax[i]);
  Take(b, 24, &h.indexCount);
  Take(b, 28, &h.vertexCount);
  Take(b, 32, &h.surfaceCount);
  // The sink gets the header before its counts are checked: here they can still be negative or
  // larger than the file can hold.
  sink->LayerHeaderRead(h);
  // Each array is tested alone, which refuses negative counts and bounds both allocations; whether
  // the two fit together shows only when Bytes reads them.
  if (!in->Holds(h.vertexCount, kVertexSize) || !in->Holds(h.indexCount, 2)) return false;
  std::vector<uint8_t> vertices(static_cast<size_t>(h.vertexCount) * kVertexSize);
  std::vector<uint16_t> indices(static_cast<size_t>(h.indexCount));
  if (!in->Bytes(vertices.data(), static_cast<int64_t>(vertices.size())) ||
      !in->Bytes(indices.data(), static_cast<int64_t>(indices.size()) * 2))
    return false;
  for (uint16_t index : indices)
    if (index >= h.vertexCount) return false;
  sink->LayerData(h, vertices.data(), indices.data());
  if (!in->Holds(h.surfaceCount, 72)) return false;
  sink->SurfacesStart();
  for (int32_t i = 0; i < h.surfaceCount; ++i) {
    Surface s;
    uint8_t tail[8];
    if (!ReadName(in, s.texture) || !in->Bytes(tail, sizeof tail)) return false;
    Take(tail, 0, &s.firstIndex);
    Take(tail, 4, &s.indexCount);
    // The sum is taken in 64 bits because two large int32 values would overflow. In a layer of 36
    // indices, first 30 with count 6 ends at 36 and passes, while count 7 is refused. A count of 0
    // or less skips the test, so firstIndex may then be anything.
    if (s.indexCount > 0 && (s.firstIndex < 0 || static_cast<int64_t>(s.firstIndex) + s.indexCount >
                                                     static_cast<int64_t>(h.indexCount)))
      return false;
    sink->SurfaceRead(s);
  }
  sink->SurfacesEnd();
  return true;
}

Result ReadModels(Reader* in, Sink* sink) {
  char magic[4];
  int32_t count = 0;
  if (!in->Bytes(magic, 4)) return Result::kDamaged;
  // Four bytes are compared, so the zero after the three letters has to be in the file too.
  if (std::memcmp(magic, "ZMD", 4) != 0) return Result::kBadModelMagic;
  // 68 is the smallest model record: 64 bytes of name and a 4-byte layer count.
  if (!in->Bytes(&count, 4) || !in->Holds(count, 68)) return Result::kDamaged;
  sink->Models(count);
  for (int32_t m = 0; m < count; ++m) {
    char name[kNameSize];
    int32_t layers = 0;
    if (!ReadName(in, name) || !in->Bytes(&layers, 4) || !in->Holds(layers, 36))
      return Result::kDamaged;
    sink->Model(name, layers);
    for (int32_t l = 0; l < layers; ++l)
      if (!ReadLayer(in, sink)) return Result::kDamaged;
    sink->ModelEnd();
  }
  sink->ModelsEnd();
  return Result::kComplete;
}

bool ReadItem(Reader* in, Sink* sink, int32_t index) {
  uint8_t b[kItemBytes];
  if (!in->Bytes(b, sizeof b)) return false;
  Item item;
  Take(b, 0, &item.kind);
  std::memcpy(item.name, b + 4, kNameSize);
  if (!Terminated(item.name)) return false;
  for (int i = 0; i < 4; ++i) Take(b, 68 + 4 * i, &item.kept[i]);
  Take(b, 84, &item.parentKind);
  Take(b, 88, &item.parentNumber);
  sink->ItemRead(index, item);
  std::vector<VornSceneKey> keys;
  for (int k = 0; k < VornSceneItem::kChannels; ++k) {
    uint8_t c[kChannelBytes];
    if (!in->Bytes(c, sizeof c)) return false;
    ChannelHeader h;
    Take(c, 0, &h.keyCount);
    Take(c, 4, &h.preBehaviour);
    Take(c, 8, &h.postBehaviour);
    if (!in->Holds(h.keyCount, kKeyBytes)) return false;
    keys.assign(static_cast<size_t>(h.keyCount), VornSceneKey{});
    for (VornSceneKey& key : keys) {
      uint8_t r[kKeyBytes];
      if (!in->Bytes(r, sizeof r)) return false;
      Take(r, 0, &key.shape);
      // In the file, value lies between time and p0: shape at 0, time at 4, value at 8, then p0 to
      // p5 at 12 to 32.
      float* fields[] = {&key.time, &key.p0, &key.p1, &key.p2, &key.p3, &key.p4, &key.p5};
      Take(r, 4, fields[0]);
      Take(r, 8, &key.value);
      for (int p = 1; p < 7; ++p) Take(r, 8 + 4 * p, fields[p]);
    }
    sink->ChannelRead(index, k, h, keys.data());
  }
  return true;
}

Result ReadScene(Reader* in, Sink* sink) {
  uint8_t fh[16];
  if (!in->Bytes(fh, sizeof fh)) return Result::kDamaged;
  if (std::memcmp(fh, "ZSD", 4) != 0) return Result::kBadSceneMagic;
  uint32_t version = 0;
  Take(fh, 4, &version);
  if (version != kVersion) return Result::kBadVersion;
  uint8_t b[96];
  if (!in->Bytes(b, sizeof b)) return Result::kDamaged;
  SceneHeader h;
  std::memcpy(h.name, b, kNameSize);
  if (!Terminated(h.name)) return Result::kDamaged;
  Take(b, 64, &h.firstFrame);
  Take(b, 68, &h.lastFrame);
  Take(b, 72, &h.frameValueA);
  Take(b, 76, &h.frameValueB);
  Take(b, 80, &h.itemCount);
  Take(b, 84, &h.aspect);
  Take(b, 88, &h.fovA);
  Take(b, 92, &h.fovB);
  // The camera item and every further item need at least their record and channel headers.
  constexpr int64_t kItemMinimum = kItemBytes + VornSceneItem::kChannels * kChannelBytes;
  // The 1 added is the camera item, in 64 bits so that the largest count does not wrap. An item
  // takes at least 92 + 9 x 12 = 200 bytes, so 1,000 bytes left allow an itemCount of 4 at most.
  if (h.itemCount < 0 || !in->Holds(int64_t{h.itemCount} + 1, kItemMinimum))
    return Result::kDamaged;
  sink->SceneHeaderRead(h);
  for (int32_t i = -1; i < h.itemCount; ++i)
    if (!ReadItem(in, sink, i)) return Result::kDamaged;
  return Result::kComplete;
}

}  // namespace

Result Walk(std::FILE* f, int64_t size, Sink* sink) {
  Reader in(f, size);
  const Result models = ReadModels(&in, sink);
  return models != Result::kComplete ? models : ReadScene(&in, sink);
}

}  // namespace vornzsf
