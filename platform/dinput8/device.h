// A device over one hardware port (internal).
#pragma once

#include <memory>
#include <vector>

#include "platform/dinput8/hardware.h"

namespace platform::dinput {

class Device final : public platform::ComObject<IDirectInputDevice8A> {
 public:
  // Keeps a reference to the input object that made it.
  Device(IUnknown* parent, std::shared_ptr<Port> port);

  HRESULT STDMETHODCALLTYPE GetCapabilities(LPDIDEVCAPS caps) override;
  HRESULT STDMETHODCALLTYPE EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, LPVOID ref,
                                        DWORD flags) override;
  HRESULT STDMETHODCALLTYPE GetProperty(REFGUID property, LPDIPROPHEADER header) override;
  HRESULT STDMETHODCALLTYPE SetProperty(REFGUID property, LPCDIPROPHEADER header) override;
  HRESULT STDMETHODCALLTYPE Acquire() override;
  HRESULT STDMETHODCALLTYPE Unacquire() override;
  HRESULT STDMETHODCALLTYPE GetDeviceState(DWORD cbData, LPVOID data) override;
  HRESULT STDMETHODCALLTYPE GetDeviceData(DWORD cbObjectData, LPDIDEVICEOBJECTDATA data,
                                          LPDWORD inOut, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE SetDataFormat(LPCDIDATAFORMAT format) override;
  HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND hwnd, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE GetDeviceInfo(LPDIDEVICEINSTANCEA info) override;
  HRESULT STDMETHODCALLTYPE Poll() override;

  // Fills a device description as enumeration reports it.
  static void Describe(const Port& port, DIDEVICEINSTANCEA* info);

 protected:
  ~Device() override;
  void* FindInterface(REFIID iid) override;

 private:
  struct Binding {
    size_t object;  // index into the port's objects
    DWORD offset;   // where the format puts it
  };

  // Drops acquisition when the foreground rule or the hardware says so; true while acquired.
  bool StillAcquired();
  void Drop();
  // Index of the object a property names, or -1.
  int PropertyObject(const DIPROPHEADER& header) const;
  // Moves new key events into the device buffer (dropping what does not fit).
  void CollectEvents();
  DWORD Format(const HardwareObject& o, const Snapshot& s) const;

  IUnknown* parent_;
  std::shared_ptr<Port> port_;
  bool hasFormat_ = false;
  DWORD dataSize_ = 0;
  std::vector<Binding> bindings_;
  std::vector<DWORD> centredPovs_;  // hat fields of the format that no hardware hat fills
  HWND window_ = nullptr;
  DWORD cooperation_ = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;
  bool acquired_ = false;
  DWORD bufferSize_ = 0;
  uint64_t consumed_ = 0;
  bool overflow_ = false;
  std::vector<DIDEVICEOBJECTDATA> buffer_;
  LONG rangeMin_[kMaxAxes] = {};
  LONG rangeMax_[kMaxAxes] = {};
};

}  // namespace platform::dinput
