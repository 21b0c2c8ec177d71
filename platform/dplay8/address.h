// The address object: named components, each a value of one data type.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dplay8.h"
#include "platform/testing/dplay8.h"

namespace platform::dplay8 {

struct Component {
  std::u16string name;
  DWORD type;
  std::vector<uint8_t> data;
};

class Address final : public ComObject<IDirectPlay8Address> {
 public:
  Address();
  explicit Address(std::vector<Component> components);

  HRESULT STDMETHODCALLTYPE BuildFromURLA(CHAR* url) override;
  HRESULT STDMETHODCALLTYPE Duplicate(IDirectPlay8Address** copy) override;
  HRESULT STDMETHODCALLTYPE AddComponent(const WCHAR* name, const void* data, DWORD size,
                                         DWORD type) override;

  // The typed view of the known components.
  testing::DirectPlayAddressContents Contents() const;

 protected:
  ~Address() override;
  void* FindInterface(REFIID iid) override;

 private:
  HRESULT Put(std::u16string name, DWORD type, const uint8_t* data, size_t size);

  std::vector<Component> components_;
};

// Our own address objects only: any IDirectPlay8Address of this program is one.
inline Address* AsAddress(IDirectPlay8Address* address) { return static_cast<Address*>(address); }

HRESULT CreateAddress(REFIID iid, void** object);

}  // namespace platform::dplay8
