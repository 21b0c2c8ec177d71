#include "engine/graphics/lzss.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr uint32_t N = VornLzss::kWindowSize;
constexpr uint32_t F = VornLzss::kLookAhead;
constexpr uint32_t kNone = N;  // "no node" in the match finder's trees
constexpr uint32_t kCallbackBytes = 65536;
// One whole group (flag byte + eight references) and the most it can expand to.
constexpr uint32_t kGroupSourceMax = 1 + 8 * 2;
constexpr uint32_t kGroupOutputMax = 8 * 18;

inline void Progress(VornProgressCallback callback) {
  if (callback) callback(0);
}

// The window is never materialised: window position p, read while output byte i is about to
// be written, holds output byte i - d with d = (write position - p) mod 4096 (0 meaning
// 4096); before 4096 bytes exist, the positions behind the start hold the zero fill.
inline uint32_t Distance(uint32_t written, uint32_t windowPos) {
  uint32_t d = (VornLzss::kStartPosition + written - windowPos) & (N - 1);
  return d == 0 ? N : d;
}

inline void CopyReference(uint8_t* out, uint32_t i, uint32_t d, uint32_t len) {
  if (d <= i) {
    const uint8_t* from = out + i - d;
    if (d >= 18) {
      // No overlap: a fixed-size copy; the few bytes past len are rewritten by later tokens
      // and stay inside the group's reserve that the fast path checked.
      std::memcpy(out + i, from, 18);
    } else {
      for (uint32_t k = 0; k < len; ++k) out[i + k] = from[k];
    }
    return;
  }
  for (uint32_t k = 0; k < len; ++k) out[i + k] = (i + k >= d) ? out[i + k - d] : 0;
}

}  // namespace

uint32_t VornLzss::Decode(const uint8_t* source, uint32_t sourceSize, uint8_t** destination,
                          uint32_t size, VornProgressCallback callback) {
  if (size == 0 || destination == nullptr || *destination == nullptr) return 0;
  Progress(callback);
  uint8_t* out = *destination;
  const uint8_t* s = source;
  const uint8_t* end = source + sourceSize;
  uint32_t i = 0;
  uint32_t refBytes = 0;
  for (;;) {
    // A group of the fast path can end exactly at size: the output is complete.
    if (i >= size) return 1;
    if (callback == nullptr && static_cast<size_t>(end - s) >= kGroupSourceMax &&
        size - i >= kGroupOutputMax) {
      uint32_t flags = *s++;
      if (flags == 0xFF) {  // eight literals
        std::memcpy(out + i, s, 8);
        i += 8;
        s += 8;
        continue;
      }
      for (int t = 0; t < 8; ++t, flags >>= 1) {
        if (flags & 1) {
          out[i++] = *s++;
        } else {
          uint32_t b0 = s[0];
          uint32_t b1 = s[1];
          s += 2;
          uint32_t len = (b1 & 0x0F) + 3;
          CopyReference(out, i, Distance(i, b0 | ((b1 & 0xF0) << 4)), len);
          i += len;
        }
      }
      continue;
    }
    // Near either end: every byte checked, stop exactly at size.
    if (s >= end) return 0;
    uint32_t flags = *s++;
    for (int t = 0; t < 8; ++t, flags >>= 1) {
      if (flags & 1) {
        if (s >= end) return 0;
        out[i++] = *s++;
        if (i == size) return 1;
      } else {
        if (end - s < 2) return 0;
        uint32_t b0 = s[0];
        uint32_t b1 = s[1];
        s += 2;
        uint32_t len = (b1 & 0x0F) + 3;
        uint32_t d = Distance(i, b0 | ((b1 & 0xF0) << 4));
        for (uint32_t k = 0; k < len; ++k) {
          out[i] = i >= d ? out[i - d] : 0;
          if (++i == size) return 1;
          if (++refBytes == kCallbackBytes) {
            refBytes = 0;
            Progress(callback);
          }
        }
      }
      Progress(callback);
    }
  }
}

namespace {

// Binary-tree match finder: one tree per first byte, strings compared over F bytes.
struct Encoder {
  uint8_t text[N + F - 1];
  uint32_t left[N + 1];
  uint32_t right[N + 257];  // N+1 .. N+256 are the roots
  uint32_t parent[N + 1];
  uint32_t matchPosition;
  uint32_t matchLength;

  void InsertNode(uint32_t r) {
    int cmp = 1;
    const uint8_t* key = &text[r];
    uint32_t p = N + 1 + key[0];
    right[r] = left[r] = kNone;
    matchLength = 0;
    for (;;) {
      if (cmp >= 0) {
        if (right[p] != kNone) {
          p = right[p];
        } else {
          right[p] = r;
          parent[r] = p;
          return;
        }
      } else {
        if (left[p] != kNone) {
          p = left[p];
        } else {
          left[p] = r;
          parent[r] = p;
          return;
        }
      }
      uint32_t i = 1;
      for (; i < F; ++i) {
        cmp = static_cast<int>(key[i]) - static_cast<int>(text[p + i]);
        if (cmp != 0) break;
      }
      if (i > matchLength) {
        matchPosition = p;
        matchLength = i;
        if (i >= F) break;
      }
    }
    // A full match: the new string takes the old node's place.
    parent[r] = parent[p];
    left[r] = left[p];
    right[r] = right[p];
    parent[left[p]] = r;
    parent[right[p]] = r;
    if (right[parent[p]] == p)
      right[parent[p]] = r;
    else
      left[parent[p]] = r;
    parent[p] = kNone;
  }

  void DeleteNode(uint32_t p) {
    if (parent[p] == kNone) return;
    uint32_t q;
    if (right[p] == kNone) {
      q = left[p];
    } else if (left[p] == kNone) {
      q = right[p];
    } else {
      q = left[p];
      if (right[q] != kNone) {
        do {
          q = right[q];
        } while (right[q] != kNone);
        right[parent[q]] = left[q];
        parent[left[q]] = parent[q];
        left[q] = left[p];
        parent[left[p]] = q;
      }
      right[q] = right[p];
      parent[right[p]] = q;
    }
    parent[q] = parent[p];
    if (right[parent[p]] == p)
      right[parent[p]] = q;
    else
      left[parent[p]] = q;
    parent[p] = kNone;
  }
};

}  // namespace

uint32_t VornLzss::Encode(const uint8_t* source, uint8_t** destination, uint32_t size,
                          uint32_t* outputSize, VornProgressCallback callback) {
  if (destination) *destination = nullptr;
  if (outputSize) *outputSize = 0;
  if (source == nullptr || destination == nullptr || size < 9) return 0;

  // Value-initialised: the whole window and its 15-byte mirror start at zero, so the match
  // finder never compares bytes that were never written (a short input leaves part of the
  // look-ahead and the mirror unfilled) and the same input always packs to the same bytes.
  std::unique_ptr<Encoder> e(new (std::nothrow) Encoder());
  if (!e) return 0;
  for (uint32_t i = N + 1; i <= N + 256; ++i) e->right[i] = kNone;
  for (uint32_t i = 0; i < N; ++i) e->parent[i] = kNone;
  e->matchPosition = 0;
  e->matchLength = 0;

  uint8_t group[17];
  group[0] = 0;
  uint32_t groupLen = 1;
  uint8_t mask = 1;
  uint32_t s = 0;
  uint32_t r = kStartPosition;
  uint64_t total = 0;
  const uint64_t limit = static_cast<uint64_t>(size) - 8;
  Progress(callback);
  std::memset(e->text, 0, r);

  uint32_t in = 0;
  uint32_t len = 0;
  for (; len < F && in < size; ++len) e->text[r + len] = source[in++];
  for (uint32_t i = 1; i <= F; ++i) e->InsertNode(r - i);
  e->InsertNode(r);
  Progress(callback);

  size_t capacity = ((static_cast<size_t>(limit) + 4095) / 4096) * 4096;
  uint8_t* output = static_cast<uint8_t*>(std::malloc(capacity));
  if (!output) return 0;

  uint32_t sinceCallback = 0;
  bool failed = false;
  do {
    if (e->matchLength > len) e->matchLength = len;
    if (e->matchLength <= kThreshold) {
      e->matchLength = 1;
      group[0] |= mask;
      group[groupLen++] = e->text[r];
    } else {
      group[groupLen++] = static_cast<uint8_t>(e->matchPosition & 0xFF);
      group[groupLen++] = static_cast<uint8_t>(((e->matchPosition >> 4) & 0xF0) |
                                               (e->matchLength - (kThreshold + 1)));
    }
    mask = static_cast<uint8_t>(mask << 1);
    if (mask == 0) {
      if (total + groupLen >= limit) {
        failed = true;
        break;
      }
      std::memcpy(output + total, group, groupLen);
      total += groupLen;
      group[0] = 0;
      groupLen = 1;
      mask = 1;
    }
    uint32_t lastMatchLength = e->matchLength;
    uint32_t i = 0;
    for (; i < lastMatchLength && in < size; ++i) {
      uint8_t c = source[in++];
      e->DeleteNode(s);
      e->text[s] = c;
      if (s < F - 1) e->text[s + N] = c;
      s = (s + 1) & (N - 1);
      r = (r + 1) & (N - 1);
      e->InsertNode(r);
      if (++sinceCallback == kCallbackBytes) {
        sinceCallback = 0;
        Progress(callback);
      }
    }
    for (; i < lastMatchLength; ++i) {
      e->DeleteNode(s);
      s = (s + 1) & (N - 1);
      r = (r + 1) & (N - 1);
      if (--len) e->InsertNode(r);
    }
    Progress(callback);
  } while (len > 0);

  if (!failed && groupLen > 1) {
    if (total + groupLen >= limit) {
      failed = true;
    } else {
      std::memcpy(output + total, group, groupLen);
      total += groupLen;
    }
  }
  if (failed || total >= limit) {
    std::free(output);
    return 0;
  }
  *destination = output;
  if (outputSize) *outputSize = static_cast<uint32_t>(total);
  return 1;
}

void VornLzss::FreeOutput(uint8_t* output) { std::free(output); }
