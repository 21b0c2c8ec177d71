/*
 * Compares two pictures under lock, or a picture with a fresh load of an archive entry that is
 * released afterwards.
 */
#include "game/harness/picture_pixels.h"

#include <cstdint>
#include <cstring>

#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"

namespace {

template <typename Picture>
bool SamePixels(Picture* a, Picture* b) {
  // Checked before locking, because rows of unlike size or format have no matching bytes.
  if (!a || !b || a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight() ||
      a->GetFormat() != b->GetFormat())
    return false;
  void* pa = nullptr;
  void* pb = nullptr;
  int32_t pitchA = 0, pitchB = 0;
  if (!a->Lock(&pa, &pitchA)) return false;
  if (!b->Lock(&pb, &pitchB)) {
    a->Unlock();
    return false;
  }
  // Unequal pitches end the comparison at once, since one row length has to serve both pictures.
  bool same = pitchA == pitchB;
  for (int y = 0; same && y < a->GetHeight(); ++y)
    same = std::memcmp(static_cast<uint8_t*>(pa) + y * pitchA,
                       static_cast<uint8_t*>(pb) + y * pitchB, static_cast<size_t>(pitchA)) == 0;
  a->Unlock();
  b->Unlock();
  return same;
}

template <typename Picture>
bool Shows(Picture* picture, Picture* fresh) {
  const bool same = SamePixels(picture, fresh);
  // Shows owns the fresh copy and releases it whatever the result; picture stays with the caller.
  if (fresh) fresh->Release();
  return same;
}

}  // namespace

bool SamePicture(VornSurface* a, VornSurface* b) { return SamePixels(a, b); }
bool SamePicture(VornTexture* a, VornTexture* b) { return SamePixels(a, b); }

bool ShowsEntry(VornSurface* picture, const char* archive, const char* entry) {
  return Shows(picture, CreateSurface(archive, entry, 1, nullptr));
}

bool ShowsEntry(VornTexture* picture, const char* archive, const char* entry) {
  return Shows(picture, CreateTexture(archive, entry, 1, nullptr));
}
