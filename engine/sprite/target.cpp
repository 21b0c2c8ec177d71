/*
 * Gives raw pixel access to two drawing targets through a single Lock and Unlock pair that serves
 * both records. Set names the targets, Begin or BeginFirst fills a record, and End or EndFirst
 * gives the lock back. Each of these passes its own Slot and the other one too, because the back
 * buffer's lock may be held for both. Objects join the module list when built, and Finalize
 * releases that list.
 */
#include "engine/sprite/target.h"

#include <cstring>
#include <new>

#include "engine/graphics/graphics.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"

namespace {

VornObjectList targetList;

}  // namespace

VornObjectList& VornTarget::List() { return targetList; }

uint32_t VornTarget::Initialize() {
  targetList.Init();
  return 1;
}

void VornTarget::Finalize() { targetList.ReleaseAll(); }

VornTarget::VornTarget() {
  targetList.InsertEnd(this);
  firstKind_ = secondKind_ = 0;
  firstObject_ = secondObject_ = nullptr;
  std::memset(&firstLock_, 0, sizeof firstLock_);
  std::memset(&secondLock_, 0, sizeof secondLock_);
  set_ = firstLocked_ = secondLocked_ = 0;
}

// Null when memory runs out; the constructor has not run then, so nothing has entered the list.
VornTarget* CreateTarget() { return new (std::nothrow) VornTarget(); }

VornTarget::~VornTarget() {
  // If both records hold the back buffer, the first one's flag keeps it locked through this call
  // and the next line unlocks it.
  Unlock(Second(), First());
  Unlock(First(), Second());
}

void VornTarget::Set(uint32_t firstKind, VornObject* first, uint32_t secondKind,
                     VornObject* second) {
  // Locks still held on the old targets would be left behind.
  Unlock(Second(), First());
  Unlock(First(), Second());
  std::memset(&firstLock_, 0, sizeof firstLock_);
  std::memset(&secondLock_, 0, sizeof secondLock_);
  // The unlocks above read the old kind and object, so these are overwritten only now. An old
  // object whose lock was held must still be alive when Set is called.
  firstKind_ = firstKind;
  firstObject_ = first;
  secondKind_ = secondKind;
  secondObject_ = second;
  set_ = 1;
}

uint32_t VornTarget::Lock(const Slot& slot, const Slot& other) {
  if (!set_) return 0;
  // Locks do not nest: a second Begin returns 1 without touching the target, and one End undoes
  // both.
  if (*slot.locked) return 1;
  VornTargetLock& lock = *slot.lock;
  switch (*slot.kind) {
    case kVornTargetBackBuffer: {
      const bool shared = *other.kind == kVornTargetBackBuffer && *other.locked;
      // A failing return here or below comes before the locked flag is set, so a later End on this
      // slot does nothing.
      if (!VornGraphics::LockBackBuffer(&lock.bits, &lock.pitch)) return 0;
      if (shared) {
        lock.bits = other.lock->bits;
        lock.pitch = other.lock->pitch;
      }
      lock.format = VornGraphics::GetBackBufferFormat();
      lock.width = static_cast<int32_t>(VornGraphics::GetBackBufferWidth());
      lock.height = static_cast<int32_t>(VornGraphics::GetBackBufferHeight());
      break;
    }
    case kVornTargetTexture: {
      auto* texture = static_cast<VornTexture*>(*slot.object);
      if (!texture || !texture->Lock(&lock.bits, &lock.pitch)) return 0;
      lock.format = texture->GetFormat();
      lock.width = texture->GetWidth();
      lock.height = texture->GetHeight();
      break;
    }
    case kVornTargetSurface: {
      auto* surface = static_cast<VornSurface*>(*slot.object);
      if (!surface || !surface->Lock(&lock.bits, &lock.pitch)) return 0;
      lock.format = surface->GetFormat();
      lock.width = surface->GetWidth();
      lock.height = surface->GetHeight();
      break;
    }
    default: return 0;
  }
  *slot.locked = 1;
  return 1;
}

void VornTarget::Unlock(const Slot& slot, const Slot& other) {
  if (!*slot.locked) return;
  *slot.locked = 0;
  switch (*slot.kind) {
    case kVornTargetBackBuffer:
      // The back buffer has one lock for both records: it goes when neither holds it.
      if (!(*other.kind == kVornTargetBackBuffer && *other.locked))
        VornGraphics::UnlockBackBuffer();
      break;
    // No null check is needed: the flag is set only after a lock through this same object
    // succeeded, and Set unlocks before it replaces the pointer.
    case kVornTargetTexture: static_cast<VornTexture*>(*slot.object)->Unlock(); break;
    case kVornTargetSurface: static_cast<VornSurface*>(*slot.object)->Unlock(); break;
    default: break;
  }
}

uint32_t VornTarget::Begin() { return Lock(Second(), First()); }
uint32_t VornTarget::BeginFirst() { return Lock(First(), Second()); }
void VornTarget::End() { Unlock(Second(), First()); }
void VornTarget::EndFirst() { Unlock(First(), Second()); }

uint32_t VornTarget::Process(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                             uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                             uint32_t, uint32_t, uint32_t, uint32_t) {
  return 1;
}

uint32_t VornTarget::Query(uint32_t, uint32_t) { return 1; }
