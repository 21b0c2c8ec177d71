// Track evaluation: key search, interpolation of vectors, slerp of conjugated quaternions, and
// the nearer of two matrix keys.
#include "engine/scene/animation.h"

#include <cmath>
#include <cstdint>

#include "platform/d3dx8math.h"

namespace {

VornMatrix matrixResult, scaleResult, translationResult, rotationResult;

// One step of the recursive search, over any key type; `self` is the track's own search for
// that type. Never leaves [keys, keys + count - 1], whatever the times.
template <typename Key, typename Search>
Key* SearchStep(Key* keys, int32_t count, int32_t time, Search self) {
  if (count <= 1) return keys;
  const int32_t mid = count / 2;
  if (keys[mid].time > time) return self(keys, mid);
  if (mid + 1 < count && keys[mid + 1].time < time) return self(keys + mid + 1, count - mid - 1);
  return keys + mid;
}

// The interval of a time strictly inside the keys: p and the key after it, and the fraction.
template <typename Key>
struct Interval {
  const Key* p = nullptr;
  const Key* q = nullptr;
  float f = 0.0f;
};

template <typename Key>
Interval<Key> Between(Key* found, const Key* keys, int32_t count, float time) {
  if (found >= keys + count - 1) found = const_cast<Key*>(keys + count - 2);
  Interval<Key> in{found, found + 1, 0.0f};
  // Keys of one time: the earlier key holds (no division by zero).
  if (in.q->time != in.p->time)
    in.f = (time - static_cast<float>(in.p->time)) /
           static_cast<float>(static_cast<int64_t>(in.q->time) - in.p->time);
  return in;
}

// Which case a time falls in: -1 before (or at) the first key, 1 at or after the last, 0 inside.
template <typename Key>
int Side(const Key* keys, uint32_t count, int32_t ti) {
  if (ti <= keys[0].time) return -1;
  if (ti >= keys[count - 1].time) return 1;
  return 0;
}

// Toward zero, held to the i32 range (a NaN counts as the lowest time).
int32_t Truncate(float time) {
  if (!(time > -2147483648.0f)) return INT32_MIN;
  if (time >= 2147483648.0f) return INT32_MAX;
  return static_cast<int32_t>(std::trunc(time));
}

bool Vector(VornAnimation* track, VornVectorKey* keys, uint32_t count, float time, bool scale,
            VornVector* out) {
  if (!keys || count == 0) return false;
  const int32_t ti = Truncate(time);
  const int side = Side(keys, count, ti);
  if (side != 0) {
    *out = keys[side < 0 ? 0 : count - 1].value;
    return true;
  }
  VornVectorKey* found = scale ? track->FindScaleKey(keys, static_cast<int32_t>(count), ti)
                               : track->FindPositionKey(keys, static_cast<int32_t>(count), ti);
  const Interval<VornVectorKey> in = Between(found, keys, static_cast<int32_t>(count), time);
  const VornVector& a = in.p->value;
  const VornVector& b = in.q->value;
  out->Set(a.x + (b.x - a.x) * in.f, a.y + (b.y - a.y) * in.f, a.z + (b.z - a.z) * in.f);
  return true;
}

D3DXQUATERNION Conjugate(const VornRotationKey& k) { return D3DXQUATERNION(-k.x, -k.y, -k.z, k.w); }

}  // namespace

VornAnimation::VornAnimation() = default;

VornAnimation::~VornAnimation() {
  delete[] rotationKeys;
  delete[] scaleKeys;
  delete[] positionKeys;
  delete[] matrixKeys;
}

VornMatrixKey* VornAnimation::FindMatrixKey(VornMatrixKey* keys, int32_t count, int32_t time) {
  return SearchStep(keys, count, time, [this, time](VornMatrixKey* k, int32_t n) {
    return FindMatrixKey(k, n, time);
  });
}

VornVectorKey* VornAnimation::FindPositionKey(VornVectorKey* keys, int32_t count, int32_t time) {
  return SearchStep(keys, count, time, [this, time](VornVectorKey* k, int32_t n) {
    return FindPositionKey(k, n, time);
  });
}

VornRotationKey* VornAnimation::FindRotationKey(VornRotationKey* keys, int32_t count,
                                                int32_t time) {
  return SearchStep(keys, count, time, [this, time](VornRotationKey* k, int32_t n) {
    return FindRotationKey(k, n, time);
  });
}

VornVectorKey* VornAnimation::FindScaleKey(VornVectorKey* keys, int32_t count, int32_t time) {
  return SearchStep(keys, count, time,
                    [this, time](VornVectorKey* k, int32_t n) { return FindScaleKey(k, n, time); });
}

VornMatrix* VornAnimation::GetScaleAt(float time) {
  VornVector v(1.0f, 1.0f, 1.0f);
  Vector(this, scaleKeys, scaleCount, time, true, &v);
  scaleResult.Scaling(v.x, v.y, v.z);
  return &scaleResult;
}

VornMatrix* VornAnimation::GetTranslationAt(float time) {
  VornVector v;
  Vector(this, positionKeys, positionCount, time, false, &v);
  translationResult.Translation(v.x, v.y, v.z);
  return &translationResult;
}

VornMatrix* VornAnimation::GetRotationAt(float time) {
  D3DXQUATERNION q(0.0f, 0.0f, 0.0f, 1.0f);
  const uint32_t n = rotationCount;
  if (rotationKeys && n > 0) {
    const int side = Side(rotationKeys, n, Truncate(time));
    if (side != 0) {
      q = Conjugate(rotationKeys[side < 0 ? 0 : n - 1]);
    } else {
      const float last = static_cast<float>(rotationKeys[n - 1].time);
      const float reduced = last != 0.0f ? std::fmod(time, last) : time;
      VornRotationKey* found =
          FindRotationKey(rotationKeys, static_cast<int32_t>(n), Truncate(reduced));
      const Interval<VornRotationKey> in =
          Between(found, rotationKeys, static_cast<int32_t>(n), reduced);
      const D3DXQUATERNION a = Conjugate(*in.p), b = Conjugate(*in.q);
      D3DXQuaternionSlerp(&q, &a, &b, in.f);
    }
  }
  D3DXMATRIX m;
  D3DXMatrixRotationQuaternion(&m, &q);
  rotationResult.FromD3DMatrix(m);
  return &rotationResult;
}

VornMatrix* VornAnimation::GetMatrixAt(float time) {
  const uint32_t n = matrixCount;
  if (!matrixKeys || n == 0) {
    matrixResult.Identity();
    return &matrixResult;
  }
  const int side = Side(matrixKeys, n, Truncate(time));
  if (side != 0) {
    matrixResult = matrixKeys[side < 0 ? 0 : n - 1].matrix;
    return &matrixResult;
  }
  const Interval<VornMatrixKey> in =
      Between(FindMatrixKey(matrixKeys, static_cast<int32_t>(n), Truncate(time)), matrixKeys,
              static_cast<int32_t>(n), time);
  matrixResult = in.f <= 0.5f || in.p->time == in.q->time ? in.p->matrix : in.q->matrix;
  return &matrixResult;
}
