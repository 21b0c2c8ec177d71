// Reference-counted engine objects and the intrusive per-module lists that hold them.
//
// Every engine resource derives from VornObject. A module's creator allocates the object with
// new, its constructor links it into the module's VornObjectList, and the caller receives one
// reference. The last Release deletes the object; the base destructor unlinks it. A list owns no
// reference of its own: it only links its objects so that the module can walk them (device loss)
// and release what is left at shutdown.
//
// Main thread only: neither counts nor lists are locked.
#pragma once

#include <cstdint>

class VornObjectList;

class VornObject {
 public:
  VornObject() = default;
  VornObject(const VornObject&) = delete;
  VornObject& operator=(const VornObject&) = delete;

  // Unlinks the object from its list (if any). Derived destructors run before it.
  virtual ~VornObject();

  // Drops one reference and returns the new count; at 0 the object deletes itself (it must have
  // been allocated with new). A release on a count of 0 is a caller error: it returns 0 and
  // leaves the object alone.
  virtual int32_t Release();
  virtual void AddRef();

  uint32_t GetRefCount() const { return refCount_; }
  VornObjectList* GetOwnerList() const { return list_; }
  VornObject* GetPrev() const { return prev_; }
  VornObject* GetNext() const { return next_; }  // meaningless while in no list

 protected:
  // Takes the object out of its owner list; a no-op when it is in none.
  void Unlink();

 private:
  friend class VornObjectList;

  uint32_t refCount_ = 1;
  VornObjectList* list_ = nullptr;
  VornObject* prev_ = nullptr;
  VornObject* next_ = nullptr;
};

// Intrusive doubly linked list of VornObject. A module's list is a static object: it is
// constant-initialised (so it is usable from any other static initialiser) and its destructor
// releases whatever is still listed at program exit.
class VornObjectList {
 public:
  constexpr VornObjectList() noexcept = default;
  VornObjectList(const VornObjectList&) = delete;
  VornObjectList& operator=(const VornObjectList&) = delete;
  ~VornObjectList();

  // Empties the list without releasing anything: the objects it held stay alive, in no list.
  void Init();

  // Releases every listed object once, from the head, and empties the list. Objects that
  // survive (they held further references) are detached: their owner list becomes null, so a
  // later Release of theirs leaves this list alone.
  void ReleaseAll();

  VornObject* GetTop() const { return head_; }
  VornObject* GetEnd() const { return tail_; }
  uint32_t GetCount() const { return count_; }

  // The n-th object from the head, counting from 0; null when n >= count.
  VornObject* GetData(uint32_t n) const;

  // Link the object at the head / tail, first taking it out of any list it is in (this one too).
  void InsertTop(VornObject* object);
  void InsertEnd(VornObject* object);

  // Unlinks the object when this list is its owner; otherwise does nothing.
  void Erase(VornObject* object);

 private:
  VornObject* head_ = nullptr;
  VornObject* tail_ = nullptr;
  uint32_t count_ = 0;
};
