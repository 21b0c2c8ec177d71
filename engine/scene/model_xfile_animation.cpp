// X-file animation sets: each Animation becomes a track bound by name to the frames it
// references, with its rotation, scale, position and matrix keys.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/scene/animation.h"
#include "engine/scene/frame.h"
#include "engine/scene/model.h"
#include "engine/scene/model_xfile.h"

namespace {

enum KeyType : uint32_t { kRotation = 0, kScale = 1, kPosition = 2, kMatrix = 4 };

// One key as the file gives it: its time and the values it declares.
struct RawKey {
  int32_t time;
  const uint8_t* values;
};

uint32_t ValuesOf(uint32_t keyType) {
  switch (keyType) {
    case kRotation: return 4;
    case kScale:
    case kPosition: return 3;
    case kMatrix: return 16;
    default: return 0;
  }
}

uint32_t U32At(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

float F32At(const uint8_t* p, uint32_t i) {
  float v;
  std::memcpy(&v, p + 4 * size_t{i}, 4);
  return v;
}

// The keys of the block that hold the values of their kind, in time order (stable). Each key
// is walked with its own value count; the walk stops where the data ends.
std::vector<RawKey> ReadKeys(const uint8_t* data, size_t size, uint32_t wanted) {
  std::vector<RawKey> keys;
  if (size < 8) return keys;
  const uint32_t count = U32At(data + 4);
  size_t at = 8;
  for (uint32_t k = 0; k < count && size - at >= 8; ++k) {
    const int32_t time = static_cast<int32_t>(U32At(data + at));
    const uint32_t values = U32At(data + at + 4);
    at += 8;
    if (values > (size - at) / 4) break;
    if (values == wanted) keys.push_back({time, data + at});
    at += 4 * size_t{values};
  }
  std::stable_sort(keys.begin(), keys.end(),
                   [](const RawKey& a, const RawKey& b) { return a.time < b.time; });
  return keys;
}

// The keys of one AnimationKey block into the track, replacing those of the same kind.
void StoreKeys(VornAnimation* track, const uint8_t* data, size_t size) {
  if (size < 8) return;
  const uint32_t type = U32At(data);
  const uint32_t wanted = ValuesOf(type);
  if (wanted == 0) return;
  const std::vector<RawKey> keys = ReadKeys(data, size, wanted);
  const auto n = static_cast<uint32_t>(keys.size());
  if (type == kRotation) {
    auto* out = new VornRotationKey[n];
    for (uint32_t i = 0; i < n; ++i) {
      // The file gives w, x, y, z.
      const uint8_t* v = keys[i].values;
      out[i] = {keys[i].time, F32At(v, 1), F32At(v, 2), F32At(v, 3), F32At(v, 0)};
    }
    delete[] track->rotationKeys;
    track->rotationKeys = out;
    track->rotationCount = n;
  } else if (type == kMatrix) {
    auto* out = new VornMatrixKey[n];
    for (uint32_t i = 0; i < n; ++i) {
      float m[16];
      std::memcpy(m, keys[i].values, sizeof m);
      out[i].time = keys[i].time;
      out[i].matrix.SetFloats(m);
    }
    delete[] track->matrixKeys;
    track->matrixKeys = out;
    track->matrixCount = n;
  } else {
    auto* out = new VornVectorKey[n];
    for (uint32_t i = 0; i < n; ++i) {
      const uint8_t* v = keys[i].values;
      out[i].time = keys[i].time;
      out[i].value = VornVector(F32At(v, 0), F32At(v, 1), F32At(v, 2));
    }
    VornVectorKey*& slot = type == kScale ? track->scaleKeys : track->positionKeys;
    uint32_t& count = type == kScale ? track->scaleCount : track->positionCount;
    delete[] slot;
    slot = out;
    count = n;
  }
}

// The frame a reference names, bound to the track: the track takes the name and every frame
// of that name gets the track.
void BindReference(IDirectXFileDataReference* reference, VornAnimation* track,
                   VornObjectList* frames) {
  IDirectXFileData* target = nullptr;
  if (FAILED(reference->Resolve(&target)) || !target) return;
  const GUID* type = VornXFileType(target);
  char name[VornFrame::kNameSize];
  VornXFileName(target, name);
  target->Release();
  if (!type || *type != TID_D3DRMFrame || name[0] == '\0') return;
  std::memcpy(track->name, name, sizeof track->name);
  for (VornObject* o = frames->GetTop(); o; o = o->GetNext()) {
    auto* frame = static_cast<VornFrame*>(o);
    if (frame->IsName(name) == 1) frame->SetAnimation(track);
  }
}

}  // namespace

void VornModel::LoadAnimationSet(IDirectXFileData* data, VornProgressCallback) {
  VornXFileEachData(data, [this](IDirectXFileData* child, const GUID* type) {
    if (type && *type == TID_D3DRMAnimation) LoadAnimation(child, nullptr);
  });
}

void VornModel::LoadAnimation(IDirectXFileData* data, VornProgressCallback) {
  auto* track = new VornAnimation();
  animations.InsertEnd(track);
  IDirectXFileObject* child = nullptr;
  while (SUCCEEDED(data->GetNextObject(&child)) && child) {
    IDirectXFileDataReference* reference = nullptr;
    IDirectXFileData* childData = nullptr;
    if (SUCCEEDED(child->QueryInterface(IID_IDirectXFileDataReference,
                                        reinterpret_cast<void**>(&reference))) &&
        reference) {
      BindReference(reference, track, &frames);
      reference->Release();
    } else if (SUCCEEDED(child->QueryInterface(IID_IDirectXFileData,
                                               reinterpret_cast<void**>(&childData))) &&
               childData) {
      const GUID* type = VornXFileType(childData);
      DWORD size = 0;
      void* bytes = nullptr;
      if (type && *type == TID_D3DRMAnimationKey &&
          SUCCEEDED(childData->GetData(nullptr, &size, &bytes)) && bytes)
        StoreKeys(track, static_cast<const uint8_t*>(bytes), size);
      childData->Release();
    }
    child->Release();
    child = nullptr;
  }
}
