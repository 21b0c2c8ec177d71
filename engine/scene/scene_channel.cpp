// Key channels: behaviours outside the keys and the interpolation of each key shape.
#include <cmath>
#include <new>

#include "engine/scene/scene_item.h"

namespace {

// Stores a keyed curve and reads it back at a time. SetKeys builds a private linked array, and
// Evaluate walks it. A time outside the keys goes through a behaviour first, which either gives
// the result at once or changes the time and perhaps adds an offset. Evaluate then picks a pair of
// neighbouring keys and hands them to one interpolator. The Hermite path gets its end tangents
// from Outgoing and Incoming, while the 2D Bezier path first solves for the curve parameter with
// BezierTime. Keys must arrive in ascending time, because nothing here sorts them.
constexpr float kThird = 0.33333334f;
constexpr int kBezierSteps = 64;

}  // namespace

VornSceneChannel::~VornSceneChannel() { delete[] keys_; }

bool VornSceneChannel::SetKeys(const VornSceneKey* keys, int32_t count) {
  // The old array goes first, so the argument must not point into the keys already held. A count
  // of zero or less just empties the channel and succeeds.
  delete[] keys_;
  keys_ = nullptr;
  keyCount_ = 0;
  if (count <= 0) return true;
  keys_ = new (std::nothrow) VornSceneKey[count];
  if (!keys_) return false;
  keyCount_ = count;
  for (int32_t i = 0; i < count; ++i) {
    keys_[i] = keys[i];
    // The copied links would still refer to the caller's array, so both are rewritten; a null link
    // marks an end key for the tangent code.
    keys_[i].previous = i > 0 ? &keys_[i - 1] : nullptr;
    keys_[i].next = i + 1 < count ? &keys_[i + 1] : nullptr;
  }
  return true;
}

void VornSceneChannel::HermiteBasis(float u, float* h1, float* h2, float* h3, float* h4) {
  // The first two weights sum to 1 and blend the values; the other two blend the tangents and
  // vanish at both ends. At u = 0.5 they are 0.5, 0.5, 0.125 and -0.125.
  const float u2 = u * u, u3 = u2 * u;
  *h2 = 3.0f * u2 - 2.0f * u3;
  *h1 = 1.0f - *h2;
  *h4 = u3 - u2;
  *h3 = *h4 - u2 + u;
}

float VornSceneChannel::Outgoing(const VornSceneKey* k0, const VornSceneKey* k1) {
  const VornSceneKey* p = k0->previous;
  switch (k0->shape) {
    case kVornSceneTcb: {
      // p0, p1 and p2 act as tension, continuity and bias; a weighs the change before k0 and b the
      // change after it.
      const float a = (1.0f - k0->p0) * (1.0f + k0->p1) * (1.0f + k0->p2);
      const float b = (1.0f - k0->p0) * (1.0f - k0->p1) * (1.0f - k0->p2);
      const float d = k1->value - k0->value;
      if (!p) return b * d;
      const float span = k1->time - p->time;
      if (span == 0.0f) return 0.0f;
      // The tangent is a value change per interval, so it is scaled by this interval's share of
      // the two around the key. With p0 to p2 zero, times 0, 10, 30 and values 0, 5, 25, the
      // middle key leaves with 20 / 30 * (5 + 20), about 16.7.
      return (k1->time - k0->time) / span * (a * (k0->value - p->value) + b * d);
    }
    case kVornSceneHermite:
    case kVornSceneBezier: {
      if (!p) return k0->p4;
      const float span = k1->time - p->time;
      return span == 0.0f ? 0.0f : k0->p4 * ((k1->time - k0->time) / span);
    }
    default: return 0.0f;
  }
}

float VornSceneChannel::Incoming(const VornSceneKey* k0, const VornSceneKey* k1) {
  const VornSceneKey* n = k1->next;
  switch (k1->shape) {
    case kVornSceneTcb: {
      // The p1 signs are swapped against Outgoing, so a nonzero p1 makes the two sides of a key
      // differ.
      const float a = (1.0f - k1->p0) * (1.0f - k1->p1) * (1.0f + k1->p2);
      const float b = (1.0f - k1->p0) * (1.0f + k1->p1) * (1.0f - k1->p2);
      const float d = k1->value - k0->value;
      if (!n) return a * d;
      const float span = n->time - k0->time;
      if (span == 0.0f) return 0.0f;
      return (k1->time - k0->time) / span * (b * (n->value - k1->value) + a * d);
    }
    case kVornSceneHermite:
    case kVornSceneBezier: {
      if (!n) return k1->p3;
      const float span = n->time - k0->time;
      return span == 0.0f ? 0.0f : k1->p3 * ((k1->time - k0->time) / span);
    }
    default: return 0.0f;
  }
}

float VornSceneChannel::InterpolateHermite(float time, const VornSceneKey* k0,
                                           const VornSceneKey* k1) {
  float h1, h2, h3, h4;
  HermiteBasis((time - k0->time) / (k1->time - k0->time), &h1, &h2, &h3, &h4);
  return h1 * k0->value + h2 * k1->value + h3 * Outgoing(k0, k1) + h4 * Incoming(k0, k1);
}

float VornSceneChannel::InterpolateLinear(float time, const VornSceneKey* k0,
                                          const VornSceneKey* k1) {
  return k0->value + (k1->value - k0->value) * (time - k0->time) / (k1->time - k0->time);
}

float VornSceneChannel::InterpolateStep(float, const VornSceneKey* k0, const VornSceneKey*) {
  return k0->value;
}

float VornSceneChannel::Bezier(float x0, float x1, float x2, float x3, float s) {
  const float c = 3.0f * (x1 - x0);
  const float b = 3.0f * (x2 - x1) - c;
  const float a = x3 - x0 - c - b;
  return a * s * s * s + b * s * s + c * s + x0;
}

float VornSceneChannel::BezierTime(float x0, float x1, float x2, float x3, float time, float* s0,
                                   float* s1) {
  float s = *s0;
  for (int step = 0; step < kBezierSteps; ++step) {
    // Halving relies on time rising with s. For time points 0, 10, 20, 30 and time 7.5, s = 0.5
    // gives 15, which is too late, and s = 0.25 then gives 7.5.
    s = *s0 + (*s1 - *s0) * 0.5f;
    const float x = Bezier(x0, x1, x2, x3, s);
    if (std::fabs(static_cast<double>(time) - static_cast<double>(x)) <=
        static_cast<double>(0.0001f))
      return s;
    if (x > time)
      *s1 = s;
    else
      *s0 = s;
  }
  return s;
}

float VornSceneChannel::InterpolateBezier2D(float time, const VornSceneKey* k0,
                                            const VornSceneKey* k1) {
  // Only k1 is sure to be a 2D Bezier key here. A k0 of another shape has no handle offset in p2,
  // so its time handle is put a third of the way along.
  const bool own = k0->shape == kVornSceneBezier2D;
  const float ta = k0->time, tb = k1->time;
  const float x1 = own ? ta + k0->p2 : ta + (tb - ta) * kThird;
  float s0 = 0.0f, s1 = 1.0f;
  const float s = BezierTime(ta, x1, tb + k1->p0, tb, time, &s0, &s1);
  const float y1 = own ? k0->value + k0->p3 : k0->value + k0->p1 * kThird;
  return Bezier(k0->value, y1, k1->value + k1->p1, k1->value, s);
}

float VornSceneChannel::Range(float v, float lo, float hi, int32_t* n) {
  const float r = hi - lo;
  if (r == 0.0f) {
    if (n) *n = 0;
    return lo;
  }
  const float w = lo + v - r * static_cast<float>(std::floor(static_cast<double>(v) / r));
  // The half added before truncation rounds to the nearest whole wrap. With lo 0 and hi 30, v = 70
  // gives w = 10 and n = 2, and v = -10 gives w = 20 and n = -1.
  if (n) *n = -static_cast<int32_t>(std::trunc((w - v) / r + (w > v ? 0.5f : -0.5f)));
  return w;
}

float VornSceneChannel::Evaluate(float time, float defaultValue) {
  if (keyCount_ <= 0 || !keys_) return defaultValue;
  const VornSceneKey* s = &keys_[0];
  const VornSceneKey* e = &keys_[keyCount_ - 1];
  float offset = 0.0f;
  int32_t n = 0;
  const bool before = time < s->time;
  const bool after = !before && time > e->time;
  if (before || after) {
    switch (before ? preBehaviour_ : postBehaviour_) {
      // Reset gives 0 and not defaultValue, which serves only a channel without keys.
      case kVornSceneReset: return 0.0f;
      case kVornSceneConstant: return before ? s->value : e->value;
      case kVornSceneRepeat: time = Range(time, s->time, e->time); break;
      case kVornSceneOscillate:
        time = Range(time, s->time, e->time, &n);
        // Odd wraps run backwards: with keys from 0 to 30, time 40 wraps to 10 with n = 1 and
        // becomes 20.
        if (n % 2 != 0) time = (e->time - s->time) - time;
        break;
      case kVornSceneOffsetRepeat:
        time = Range(time, s->time, e->time, &n);
        // Each wrap adds the curve's whole rise, so values going from 5 to 8 gain 6 after two
        // wraps.
        offset = static_cast<float>(n) * (e->value - s->value);
        break;
      case kVornSceneLinear: {
        // Without a neighbour (one key, or keys at one time) there is no slope: the key holds.
        if (before) {
          if (!s->next || s->next->time == s->time) return s->value;
          return Outgoing(s, s->next) / (s->next->time - s->time) * (time - s->time) + s->value;
        }
        if (!e->previous || e->previous->time == e->time) return e->value;
        return Incoming(e->previous, e) / (e->time - e->previous->time) * (time - e->time) +
               e->value;
      }
      // An unknown behaviour leaves the time as it is, and the end interval's interpolator is then
      // run past its keys.
      default: break;
    }
  }
  // A single key has no next, so the search below would follow a null link.
  if (keyCount_ == 1) return s->value + offset;
  // The search never passes the last pair of keys, whatever the time left by the behaviours.
  const VornSceneKey* k0 = s;
  while (k0->next != e && time > k0->next->time) k0 = k0->next;
  const VornSceneKey* k1 = k0->next;
  // Keys at one time would make the interpolators divide by zero.
  if (k1->time == k0->time) return k1->value + offset;
  float v = 0.0f;
  switch (k1->shape) {
    case kVornSceneTcb:
    case kVornSceneHermite:
    case kVornSceneBezier: v = InterpolateHermite(time, k0, k1); break;
    case kVornSceneLinearKey: v = InterpolateLinear(time, k0, k1); break;
    case kVornSceneStepped: v = InterpolateStep(time, k0, k1); break;
    case kVornSceneBezier2D: v = InterpolateBezier2D(time, k0, k1); break;
    default: break;
  }
  return v + offset;
}
