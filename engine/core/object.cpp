#include "engine/core/object.h"

VornObject::~VornObject() { Unlink(); }

void VornObject::Unlink() {
  if (list_ != nullptr) {
    list_->Erase(this);
  }
}

int32_t VornObject::Release() {
  if (refCount_ == 0) {
    return 0;
  }
  refCount_ -= 1;
  if (refCount_ == 0) {
    delete this;
    return 0;
  }
  return static_cast<int32_t>(refCount_);
}

void VornObject::AddRef() { refCount_ += 1; }

VornObjectList::~VornObjectList() { ReleaseAll(); }

void VornObjectList::Init() {
  // The forgotten objects are detached (owner null) so that their later release cannot unlink
  // them from the list this one has become again.
  for (VornObject* object = head_; object != nullptr; object = object->next_) {
    object->list_ = nullptr;
  }
  head_ = nullptr;
  tail_ = nullptr;
  count_ = 0;
}

void VornObjectList::ReleaseAll() {
  // Each object is taken off the list before its release, so that a survivor ends up in no
  // list and a destructor that releases other objects of this list finds it consistent.
  while (head_ != nullptr) {
    VornObject* object = head_;
    Erase(object);
    object->Release();
  }
  Init();
}

VornObject* VornObjectList::GetData(uint32_t n) const {
  if (n >= count_) {
    return nullptr;
  }
  VornObject* object = head_;
  for (uint32_t i = 0; i < n && object != nullptr; ++i) {
    object = object->next_;
  }
  return object;
}

void VornObjectList::InsertTop(VornObject* object) {
  if (object->list_ != nullptr) {
    object->list_->Erase(object);
  }
  object->list_ = this;
  object->prev_ = nullptr;
  object->next_ = head_;
  if (head_ != nullptr) {
    head_->prev_ = object;
  } else {
    tail_ = object;
  }
  head_ = object;
  count_ += 1;
}

void VornObjectList::InsertEnd(VornObject* object) {
  if (object->list_ != nullptr) {
    object->list_->Erase(object);
  }
  object->list_ = this;
  object->prev_ = tail_;
  object->next_ = nullptr;
  if (tail_ != nullptr) {
    tail_->next_ = object;
  } else {
    head_ = object;
  }
  tail_ = object;
  count_ += 1;
}

void VornObjectList::Erase(VornObject* object) {
  if (object == nullptr || object->list_ != this) {
    return;
  }
  object->list_ = nullptr;
  if (object->prev_ != nullptr) {
    object->prev_->next_ = object->next_;
  } else {
    head_ = object->next_;
  }
  if (object->next_ != nullptr) {
    object->next_->prev_ = object->prev_;
  } else {
    tail_ = object->prev_;
  }
  // The object's own links are left as they were: a walker standing on it can still step on.
  count_ -= 1;
}
