// VornTarget: direct access to the pixels of two drawing targets at once. Each target is the
// back buffer (kind 0), a VornTexture (1, its system-memory copy) or a VornSurface (2); Begin
// and BeginFirst lock them and record pointer, pitch, format and size, End and EndFirst unlock.
// The object holds no references to the textures and surfaces it names.
//
// Both targets may be the back buffer: they then share its one lock (the second record copies
// pointer and pitch) and the buffer is unlocked once neither holds it. The destructor unlocks
// what is still locked. Main thread only; nothing is logged.
#pragma once

#include <cstdint>

#include "engine/core/object.h"
#include "platform/d3d8.h"

class VornTexture;
class VornSurface;

enum : uint32_t {
  kVornTargetBackBuffer = 0,
  kVornTargetTexture = 1,
  kVornTargetSurface = 2,
};

struct VornTargetLock {
  int32_t reserved[4];  // cleared by Set, read by nothing
  int32_t width;
  int32_t height;
  void* bits;
  int32_t pitch;
  D3DFORMAT format;
};

class VornTarget : public VornObject {
 public:
  // Module start and stop (with the graphics device).
  static uint32_t Initialize();
  static void Finalize();
  static VornObjectList& List();

  ~VornTarget() override;

  // 1 when the second / first target is locked, else 0 (a failed lock, a kind outside 0 to 2,
  // or no Set yet).
  virtual uint32_t Begin();
  virtual uint32_t BeginFirst();
  virtual void End();
  virtual void EndFirst();
  // Hooks that do nothing and report success.
  virtual uint32_t Process(uint32_t a0, uint32_t a1, uint32_t a2, uint32_t a3, uint32_t a4,
                           uint32_t a5, uint32_t a6, uint32_t a7, uint32_t a8, uint32_t a9,
                           uint32_t a10, uint32_t a11, uint32_t a12, uint32_t a13, uint32_t a14,
                           uint32_t a15, uint32_t a16, uint32_t a17);
  // Clears both lock records (ending any lock still held), then stores kinds and objects.
  virtual void Set(uint32_t firstKind, VornObject* first, uint32_t secondKind, VornObject* second);
  virtual uint32_t Query(uint32_t a0, uint32_t a1);

  const VornTargetLock& GetFirstLock() const { return firstLock_; }
  const VornTargetLock& GetSecondLock() const { return secondLock_; }

 private:
  friend VornTarget* CreateTarget();
  VornTarget();

  struct Slot {
    uint32_t* kind;
    VornObject** object;
    VornTargetLock* lock;
    uint32_t* locked;
  };
  uint32_t Lock(const Slot& slot, const Slot& other);
  void Unlock(const Slot& slot, const Slot& other);
  Slot First() { return {&firstKind_, &firstObject_, &firstLock_, &firstLocked_}; }
  Slot Second() { return {&secondKind_, &secondObject_, &secondLock_, &secondLocked_}; }

  uint32_t firstKind_;
  uint32_t secondKind_;
  VornObject* secondObject_;
  VornObject* firstObject_;
  VornTargetLock secondLock_;
  VornTargetLock firstLock_;
  uint32_t set_;
  uint32_t firstLocked_;
  uint32_t secondLocked_;
};

// A new object at the end of the module list; Set comes before any other operation.
VornTarget* CreateTarget();
