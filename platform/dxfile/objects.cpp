/*
 * Exposes a parsed document through COM objects that read it in place. A data object hands out its
 * node's name, id, type and raw bytes, and walks the node's children with a cursor: embedded
 * children come out as further data objects, the others as reference objects. A reference stays
 * unresolved until Resolve looks its target up in the document and wraps it in a new data object.
 * The objects hold raw pointers into the document, beside a shared pointer that keeps it alive.
 */
#include "platform/dxfile/objects.h"

#include <cstring>

namespace platform::dxfile {

namespace {

class DataReference final : public ComObject<IDirectXFileDataReference> {
 public:
  DataReference(std::shared_ptr<const Document> document, const Child* child)
      : document_(std::move(document)), child_(child) {}

  HRESULT STDMETHODCALLTYPE GetName(LPSTR name, DWORD* length) override {
    return CopyName(child_->referenceName, name, length);
  }
  HRESULT STDMETHODCALLTYPE GetId(GUID* id) override {
    if (!id) return DXFILEERR_BADVALUE;
    *id = child_->referenceId;
    return DXFILE_OK;
  }
  // The target is looked up on each call, and the object made for it has its own child cursor, so
  // resolving twice gives two independent walks.
  HRESULT STDMETHODCALLTYPE Resolve(IDirectXFileData** data) override {
    if (!data) return DXFILEERR_BADVALUE;
    *data = nullptr;
    const Node* target = document_->Find(child_->referenceName, child_->referenceId);
    if (!target) return DXFILEERR_NOTFOUND;
    *data = MakeDataObject(document_, target);
    return DXFILE_OK;
  }

 protected:
  void* FindInterface(REFIID iid) override {
    if (iid == IID_IDirectXFileDataReference || iid == IID_IDirectXFileObject)
      return static_cast<IDirectXFileDataReference*>(this);
    return nullptr;
  }

 private:
  std::shared_ptr<const Document> document_;
  const Child* child_;
};

class DataObject final : public ComObject<IDirectXFileData> {
 public:
  DataObject(std::shared_ptr<const Document> document, const Node* node)
      : document_(std::move(document)), node_(node) {}

  HRESULT STDMETHODCALLTYPE GetName(LPSTR name, DWORD* length) override {
    return CopyName(node_->name, name, length);
  }
  HRESULT STDMETHODCALLTYPE GetId(GUID* id) override {
    if (!id) return DXFILEERR_BADVALUE;
    *id = node_->id;
    return DXFILE_OK;
  }
  // Gives a pointer into the node's own bytes, not a copy, so something must hold the document
  // while it is used. A null member selects the whole data; zero length succeeds with size 0 and a
  // null pointer.
  HRESULT STDMETHODCALLTYPE GetData(LPCSTR member, DWORD* size, void** data) override {
    if (!size || !data) return DXFILEERR_BADVALUE;
    size_t offset = 0, length = node_->bytes.size();
    if (member) {
      const std::vector<Member>& members = node_->type->members;
      size_t i = 0;
      while (i < members.size() && members[i].name != member) ++i;
      if (i == members.size()) return DXFILEERR_BADDATAREFERENCE;
      // slots runs parallel to the type's members, so the index found by name serves both.
      offset = node_->slots[i].offset;
      length = node_->slots[i].size;
    }
    *size = static_cast<DWORD>(length);
    *data = length ? const_cast<uint8_t*>(node_->bytes.data() + offset) : nullptr;
    return DXFILE_OK;
  }
  HRESULT STDMETHODCALLTYPE GetType(const GUID** type) override {
    if (!type) return DXFILEERR_BADVALUE;
    *type = &node_->type->id;
    return DXFILE_OK;
  }
  HRESULT STDMETHODCALLTYPE GetNextObject(IDirectXFileObject** child) override {
    if (!child) return DXFILEERR_BADVALUE;
    *child = nullptr;
    if (next_ >= node_->children.size()) return DXFILEERR_NOMOREOBJECTS;
    // The cursor moves forward and nothing here resets it; a fresh walk needs a new data object.
    const Child& c = node_->children[next_++];
    if (c.data)
      *child = MakeDataObject(document_, c.data.get());
    else
      *child = new DataReference(document_, &c);
    return DXFILE_OK;
  }

 protected:
  void* FindInterface(REFIID iid) override {
    if (iid == IID_IDirectXFileData || iid == IID_IDirectXFileObject)
      return static_cast<IDirectXFileData*>(this);
    return nullptr;
  }

 private:
  std::shared_ptr<const Document> document_;
  const Node* node_;
  size_t next_ = 0;
};

}  // namespace

IDirectXFileData* MakeDataObject(std::shared_ptr<const Document> document, const Node* node) {
  return new DataObject(std::move(document), node);
}

// The length counts the terminating zero: "Cube" needs 5. An empty name needs 0, yet a buffer with
// room still gets a terminator. A null buffer just asks for the length, and a short buffer fails
// with *length unchanged.
HRESULT CopyName(const std::string& name, LPSTR buffer, DWORD* length) {
  if (!length) return DXFILEERR_BADVALUE;
  const DWORD needed = name.empty() ? 0 : static_cast<DWORD>(name.size() + 1);
  if (!buffer) {
    *length = needed;
    return DXFILE_OK;
  }
  if (*length < needed) return DXFILEERR_BADVALUE;
  if (needed)
    std::memcpy(buffer, name.c_str(), needed);
  else if (*length > 0)
    buffer[0] = 0;
  *length = needed;
  return DXFILE_OK;
}

}  // namespace platform::dxfile
