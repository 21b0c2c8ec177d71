// The component core: IUnknown, apartment entry per thread, and CoCreateInstance over the table
// of classes the platform's back ends register (input, filter graph, media streams, ...).
// Interfaces are plain C++ abstract classes; there is no binary interface and no marshalling.
#pragma once

#include <atomic>

#include "platform/win32_types.h"

// Defines a GUID constant usable in headers (one definition across the program).
#define DEFINE_GUID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
  inline constexpr GUID name = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}

DEFINE_GUID(GUID_NULL, 0x00000000, 0x0000, 0x0000, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00);
DEFINE_GUID(IID_IUnknown, 0x00000000, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
            0x46);

// Every interface derives from IUnknown. An object starts with one reference (the creator's)
// and destroys itself when Release brings the count to 0. QueryInterface adds a reference to
// the interface it hands out; unknown interfaces give E_NOINTERFACE and a null pointer.
struct IUnknown {
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;

 protected:
  virtual ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;

#define CLSCTX_INPROC_SERVER 0x1u
#define CLSCTX_INPROC_HANDLER 0x2u
#define CLSCTX_LOCAL_SERVER 0x4u
#define CLSCTX_REMOTE_SERVER 0x10u
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#define CLSCTX_ALL \
  (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)

#define COINIT_MULTITHREADED 0x0u
#define COINIT_APARTMENTTHREADED 0x2u

// Enters the component library on the calling thread: S_OK the first time, S_FALSE when the
// thread has already entered (each call still needs its CoUninitialize). reserved must be null.
HRESULT CoInitialize(LPVOID reserved);
HRESULT CoInitializeEx(LPVOID reserved, DWORD flags);
// Leaves once; the thread is out when every CoInitialize has been matched. Extra calls do
// nothing.
void CoUninitialize(void);

// Creates an object of a registered class and returns the interface iid of it. Our classes are
// all in-process: class_context must include CLSCTX_INPROC_SERVER. Results: S_OK;
// CO_E_NOTINITIALIZED when the calling thread has not entered; REGDB_E_CLASSNOTREG for a class
// nobody registered (or no in-process context); CLASS_E_NOAGGREGATION for an outer object;
// E_POINTER for a null out pointer; else the factory's result. *object is null on failure.
HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD class_context, REFIID iid,
                         LPVOID* object);

namespace platform {

// Makes a new object of a class and returns its interface iid in *object (one reference),
// or a failure (E_NOINTERFACE, E_OUTOFMEMORY...) with *object null.
using ComFactory = HRESULT (*)(REFIID iid, void** object);

// Adds a class to CoCreateInstance's table; a second registration of the same class replaces
// the first. Safe from static initialisers of any library (every program links the platform
// libraries whole, so a registering file needs nothing else to be linked in).
void RegisterComClass(const CLSID& clsid, ComFactory factory);

// Reference counting and IUnknown for our own classes: derive from ComObject<I1, I2, ...> (the
// interfaces the class implements) and override FindInterface to map every IID the object
// answers (other than IID_IUnknown) to the matching interface pointer of this:
//
//   void* FindInterface(REFIID iid) override {
//     if (iid == IID_IMediaControl) return static_cast<IMediaControl*>(this);
//     return nullptr;
//   }
//
// The count is atomic, so references may be taken and dropped on any thread. The object starts
// with one reference and is deleted by the Release that brings the count to 0.
template <class First, class... Rest>
class ComObject : public First, public Rest... {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    void* found = iid == IID_IUnknown ? static_cast<IUnknown*>(static_cast<First*>(this))
                                      : FindInterface(iid);
    *object = found;
    if (found == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    return references_.fetch_add(1, std::memory_order_relaxed) + 1;
  }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
  }

 protected:
  ComObject() = default;
  ~ComObject() override = default;
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  // The interface of this object that answers iid, or null. IID_IUnknown is handled already.
  virtual void* FindInterface(REFIID iid) = 0;

 private:
  std::atomic<ULONG> references_{1};
};

// Hands out the interface iid of a freshly made object (holding the creator's reference) and
// drops the creator's reference: the usual ending of a ComFactory.
inline HRESULT HandOut(IUnknown* created, REFIID iid, void** object) {
  if (object == nullptr) {
    created->Release();
    return E_POINTER;
  }
  HRESULT result = created->QueryInterface(iid, object);
  created->Release();
  return result;
}

}  // namespace platform
